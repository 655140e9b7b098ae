# The window shell: its library, the embedded page and the bridge script.
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

# The page: ui/dist built from ui/ when the page exists there, else the small
# stand-in page kept beside the shell.
set(UI_DIR ${PROJECT_SOURCE_DIR}/ui)
set(UI_C ${CMAKE_CURRENT_BINARY_DIR}/recursos_ui.c)
if(EXISTS ${UI_DIR}/package.json)
  find_program(NPM npm REQUIRED)
  file(GLOB_RECURSE UI_FONTES CONFIGURE_DEPENDS ${UI_DIR}/src/* ${UI_DIR}/public/*)
  file(GLOB UI_RAIZ CONFIGURE_DEPENDS ${UI_DIR}/*.html ${UI_DIR}/*.json ${UI_DIR}/*.js
       ${UI_DIR}/*.mjs ${UI_DIR}/*.ts)
  set(UI_CARIMBO ${CMAKE_CURRENT_BINARY_DIR}/ui_dist.carimbo)
  add_custom_command(
    OUTPUT ${UI_CARIMBO}
    COMMAND ${CMAKE_COMMAND} -DDIR=${UI_DIR} -DSTAMP=${CMAKE_CURRENT_BINARY_DIR}/ui_npm_ci.carimbo
            -P ${PROJECT_SOURCE_DIR}/cmake/npm_ci.cmake
    COMMAND ${NPM} run build
    COMMAND ${CMAKE_COMMAND} -E touch ${UI_CARIMBO}
    WORKING_DIRECTORY ${UI_DIR}
    DEPENDS ${UI_FONTES} ${UI_RAIZ} ${PROJECT_SOURCE_DIR}/cmake/npm_ci.cmake
    COMMENT "Building the page (ui/)"
    VERBATIM)
  set(UI_DIST ${UI_DIR}/dist)
  set(UI_DEPENDE ${UI_CARIMBO})
else()
  set(UI_DIST ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/reserva)
  file(GLOB_RECURSE UI_DEPENDE CONFIGURE_DEPENDS ${UI_DIST}/*)
endif()
add_custom_command(
  OUTPUT ${UI_C}
  COMMAND ${CMAKE_COMMAND} -DDIST=${UI_DIST} -DOUT=${UI_C} -DCOMPILER=${GLIB_COMPILE_RESOURCES}
          -P ${PROJECT_SOURCE_DIR}/cmake/recursos_ui.cmake
  DEPENDS ${UI_DEPENDE} ${PROJECT_SOURCE_DIR}/cmake/recursos_ui.cmake
  COMMENT "Embedding the page"
  VERBATIM)

set(PONTE_CPP ${CMAKE_CURRENT_BINARY_DIR}/scripts_shell.cpp)
add_custom_command(
  OUTPUT ${PONTE_CPP}
  COMMAND ${CMAKE_COMMAND} -DOUT=${PONTE_CPP} -DSYMBOL=SHELL_SCRIPTS
          -DFILES=${CMAKE_CURRENT_SOURCE_DIR}/src/shell/ponte.js -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/ponte.js ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
  VERBATIM)

file(GLOB SHELL_SRC CONFIGURE_DEPENDS src/shell/*.cpp)
add_library(app_shell OBJECT ${SHELL_SRC} ${UI_C} ${PONTE_CPP})
set_target_properties(app_shell PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(app_shell PUBLIC app_core PkgConfig::WEBKIT)
# Its log lines (G_MESSAGES_DEBUG=tavori shows "page ready").
target_compile_definitions(app_shell PRIVATE G_LOG_DOMAIN="tavori")
# The generated resource source is C; quiet about what it does not use.
set_source_files_properties(${UI_C} PROPERTIES COMPILE_OPTIONS "-Wno-unused-parameter")

# The shared object the window mode loads: the shell alone. What it calls in
# the program (the dispatcher, the engine, the messages) it finds in the
# executable, which exports it (exportados.lst), so the process keeps one
# copy of their state.
add_library(app_janela MODULE $<TARGET_OBJECTS:app_shell>)
target_link_libraries(app_janela PRIVATE PkgConfig::WEBKIT)
set_target_properties(app_janela PROPERTIES LINKER_LANGUAGE CXX OUTPUT_NAME tavori_janela
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
# The copy the executable carries, without debug information.
set(JANELA_SO ${CMAKE_CURRENT_BINARY_DIR}/tavori_janela.embutida)
add_custom_command(
  OUTPUT ${JANELA_SO}
  COMMAND ${CMAKE_OBJCOPY} --strip-debug $<TARGET_FILE:app_janela> ${JANELA_SO}
  DEPENDS app_janela
  VERBATIM)

file(GLOB SHELL_TESTS CONFIGURE_DEPENDS tests/shell/*.cpp)
if(SHELL_TESTS)
  add_executable(shell_tests ${SHELL_TESTS})
  target_link_libraries(shell_tests PRIVATE app_shell GTest::gtest_main)
  gtest_discover_tests(shell_tests DISCOVERY_TIMEOUT 60)
endif()
