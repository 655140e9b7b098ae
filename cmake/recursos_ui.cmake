cmake_minimum_required(VERSION 3.25)
# Packs every file of the page's build folder into one GResource C source
# under /tavori/ui (paths as the page asks for them).
# Usage: cmake -DDIST=folder -DOUT=file.c -DCOMPILER=glib-compile-resources -P recursos_ui.cmake
file(GLOB_RECURSE files RELATIVE "${DIST}" "${DIST}/*")
list(SORT files)
if(NOT "index.html" IN_LIST files)
  message(FATAL_ERROR "${DIST} has no index.html")
endif()
set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/tavori/ui\">\n")
foreach(f IN LISTS files)
  # Text compresses well; images and web fonts are compressed already.
  set(compress "")
  if(f MATCHES "\\.(html|js|mjs|css|json|svg|map|txt)$")
    set(compress " compressed=\"true\"")
  endif()
  string(REPLACE "&" "&amp;" nome "${f}")
  string(REPLACE "<" "&lt;" nome "${nome}")
  string(APPEND xml "    <file${compress}>${nome}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")
file(WRITE "${OUT}.xml" "${xml}")
execute_process(COMMAND "${COMPILER}" --generate-source --c-name tavori_ui --sourcedir "${DIST}"
                        --target "${OUT}.new" "${OUT}.xml"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "glib-compile-resources failed")
endif()
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
