# Turns files into a C++ source holding their bytes, so the library carries its own resources.
# embed_resources(OUTPUT out.cpp ENTRIES "TYPE|NAME|file" ...)
function(embed_resources)
  cmake_parse_arguments(ARG "" "OUTPUT" "ENTRIES" ${ARGN})
  set(files)
  set(args)
  foreach(entry IN LISTS ARG_ENTRIES)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 2 file)
    list(APPEND files "${file}")
    list(APPEND args "${entry}")
  endforeach()
  string(REPLACE ";" "@" packed "${args}")
  add_custom_command(
    OUTPUT "${ARG_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ARG_OUTPUT} -DENTRIES=${packed}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedResourcesScript.cmake
    DEPENDS ${files} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedResourcesScript.cmake
    COMMENT "Embedding library resources"
    VERBATIM)
endfunction()
