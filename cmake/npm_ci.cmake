cmake_minimum_required(VERSION 3.25)
# Installs a folder's npm packages with `npm ci`, only when node_modules is
# missing or package-lock.json changed since the last install.
# Usage: cmake -DDIR=folder -DSTAMP=file -P npm_ci.cmake
file(SHA256 "${DIR}/package-lock.json" lock_hash)
set(installed "")
if(EXISTS "${STAMP}")
  file(READ "${STAMP}" installed)
endif()
if(NOT IS_DIRECTORY "${DIR}/node_modules" OR NOT installed STREQUAL lock_hash)
  find_program(NPM npm REQUIRED)
  execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${DIR}")
  endif()
  file(WRITE "${STAMP}" "${lock_hash}")
endif()
