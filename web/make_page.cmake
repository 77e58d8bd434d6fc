# Makes the page folder PAGE from the sources in SOURCE: the script is the figures' layout,
# their drawing and the page's own script in one file; the script and the stylesheet go
# without their comments and indentation; the module MODULE, compressed in gzip's format by
# zopfli (ZOPFLI), which packs tighter than gzip itself, and written in Z85 by BASENC (five
# characters for four bytes: a quarter more, where base64 is a third more), takes the place
# of @TBEAM_MODULE@ in the script, its compressed size that of @TBEAM_MODULE_SIZE@, and the
# version VERSION that of @TBEAM_VERSION@ in every file. Run with cmake -P.

foreach(variable IN ITEMS MODULE SOURCE PAGE VERSION ZOPFLI BASENC TRUNCATE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make_page.cmake: ${variable} is not set")
  endif()
endforeach()

# zopfli writes no name and no time, so the same module makes the same page. Z85 takes
# whole groups of four bytes: the last is filled with zeros, which the script cuts off.
set(packed ${PAGE}.module.gz)
execute_process(COMMAND ${ZOPFLI} --gzip -c ${MODULE} OUTPUT_FILE ${packed} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_page.cmake: could not compress ${MODULE} (${status})")
endif()
file(SIZE ${packed} packed_size)
math(EXPR groups_size "(${packed_size} + 3) / 4 * 4")
execute_process(COMMAND ${TRUNCATE} -s ${groups_size} ${packed} RESULT_VARIABLE status)
execute_process(
  COMMAND ${BASENC} --z85 -w 0 ${packed}
  OUTPUT_VARIABLE encoded
  RESULT_VARIABLE encode_status)
file(REMOVE ${packed})
if(NOT status EQUAL 0 OR NOT encode_status EQUAL 0 OR encoded STREQUAL "")
  message(FATAL_ERROR "make_page.cmake: could not write ${MODULE} in Z85 (${encode_status})")
endif()

file(MAKE_DIRECTORY ${PAGE})
set(index.html_parts index.html)
set(tbeam.css_parts tbeam.css)
set(tbeam.js_parts figures.js drawing.js tbeam.js)
foreach(name IN ITEMS index.html tbeam.css tbeam.js)
  set(text "")
  foreach(part IN LISTS ${name}_parts)
    file(READ ${SOURCE}/${part} part_text)
    string(APPEND text "${part_text}")
  endforeach()
  # The sources' comments and indentation stay in the sources: the page is smaller without
  # them. No string of the script spans lines, so no string loses a blank.
  if(name STREQUAL "tbeam.js")
    string(REGEX REPLACE "\n[ ]*//[^\n]*" "" text "${text}")
  elseif(name STREQUAL "tbeam.css")
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  endif()
  if(NOT name STREQUAL "index.html")
    string(REGEX REPLACE "\n[ ]+" "\n" text "${text}")
    string(REGEX REPLACE "\n\n+" "\n" text "${text}")
  endif()
  string(REPLACE "@TBEAM_VERSION@" "${VERSION}" text "${text}")
  string(REPLACE "@TBEAM_MODULE_SIZE@" "${packed_size}" text "${text}")
  string(REPLACE "@TBEAM_MODULE@" "${encoded}" text "${text}")
  file(WRITE ${PAGE}/${name} "${text}")
endforeach()
