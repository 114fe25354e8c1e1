# A library exports the headers it lists among its sources, and no others:
# each gets a link under build/include/<target>/<prefix>/, which is the
# library's only public include folder. So `#include "login/settings/x.h"`
# compiles only for a target that links the settings library, and a folder
# nested in another library's folder (app/errors in app) stays its own.
function(ulmira_export_headers target prefix)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  # Anew on every configure, so a header moved or dropped is no longer found here.
  file(REMOVE_RECURSE ${root})
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.h$")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE header)
      cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE relative)
      cmake_path(APPEND root ${prefix} ${relative} OUTPUT_VARIABLE link)
      cmake_path(NORMAL_PATH link)
      cmake_path(GET link PARENT_PATH folder)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${header} ${link} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
