# fetchling_include_root(TARGET FOLDER...): lets TARGET's sources and users include
# "NAME/file.hpp" for each FOLDER (its path, absolute or from the current source folder; NAME its
# last part) and nothing else. The root is a folder of the build that holds one link per FOLDER, so a library reaches
# only its own headers and those of the libraries it links: an include that points back up the
# layers (or sideways) fails to compile.
function(fetchling_include_root target)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/include_roots/${target})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS ARGN)
    get_filename_component(path ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(name ${path} NAME)
    file(CREATE_LINK ${path} ${root}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()
