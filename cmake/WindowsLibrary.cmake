# The Windows form of the plug-in: the exports by their plain names through a .def file made from
# the version script's list, and the resources compiled into the library by windres with a
# version resource of the project's version.
enable_language(RC)

# fetchling_windows_library(TARGET EXPORTS_MAP RESOURCE_DIR)
function(fetchling_windows_library target exports_map resource_dir)
  file(READ ${exports_map} map)
  string(REGEX REPLACE ".*global:(.*)local:.*" "\\1" names "${map}")
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" names "${names}")
  list(JOIN names "\n  " lines)
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  # Written only when the list changes, so an unchanged list relinks nothing.
  file(CONFIGURE OUTPUT ${def} CONTENT "LIBRARY ${target}.mfx\nEXPORTS\n  ${lines}\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exports_map})

  set(FETCHLING_RESOURCE_DIR ${resource_dir})
  file(READ ${resource_dir}/string_1.txt FETCHLING_STRING_1)
  string(STRIP "${FETCHLING_STRING_1}" FETCHLING_STRING_1)
  configure_file(${resource_dir}/Fetchling.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${resource_dir}/Fetchling.json;${resource_dir}/Fetchling.png;${resource_dir}/kpx_magic_number.bin")
  target_sources(${target} PRIVATE ${def} ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  # The stdcall definitions carry their argument size (_GetInfos@4); the .def's plain names are
  # matched to them (stdcall fix-up) and exported plain (kill-at): the host finds them so.
  target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at
    -Wl,--no-undefined)
  # What a game maker installs carries no symbols or debug information; a page heap's build keeps
  # them, for the backtrace of a fault.
  if(NOT FETCHLING_PAGE_HEAP)
    target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-s>)
  endif()
endfunction()
