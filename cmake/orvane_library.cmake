# orvane_library(<name> [DEPENDS <libraries>...] [SUBFOLDERS <folders>...]),
# called from a folder's CMakeLists.txt. It reads ORVANE_FOLDERS (the library
# folders from the lowest layer up), ORVANE_LIBRARY_OPTIONS (compile options
# of every library) and ORVANE_PCH (whether the tree precompiles the
# orvane_pch target's header).
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/layer_check.cmake)

# The layer check of one library as a build step: it reruns whenever one of
# the library's files (or the check) changed since it last passed, and the
# library builds only after it; a file added to the folder reconfigures,
# which checks it there.
function(orvane_layer_check_step name directories files declared)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/layer_check.cmake)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_layers.stamp)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${CMAKE_COMMAND} -D LIBRARY=${name} "-D FOLDERS=${ORVANE_FOLDERS}"
                             "-D DIRECTORIES=${directories}" "-D DECLARED=${declared}" -D STAMP=${stamp}
                             -P ${script}
                     DEPENDS ${files} ${script}
                     COMMENT "Checking the layers of ${name}/" VERBATIM)
  add_custom_target(${name}_layers ALL DEPENDS ${stamp})
endfunction()

# One static library per subsystem folder; its sources are every .cpp in it
# (and in the folders listed in SUBFOLDERS).
function(orvane_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SUBFOLDERS" ${ARGN})
  set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(subfolder ${ARG_SUBFOLDERS})
    list(APPEND folders ${CMAKE_CURRENT_SOURCE_DIR}/${subfolder})
  endforeach()
  set(sources "")
  set(headers "")
  foreach(folder ${folders})
    file(GLOB folder_sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    file(GLOB folder_headers CONFIGURE_DEPENDS ${folder}/*.h)
    list(APPEND sources ${folder_sources})
    list(APPEND headers ${folder_headers})
  endforeach()
  orvane_check_includes(${name} "${sources};${headers}" ${ARG_DEPENDS})
  orvane_layer_check_step(${name} "${folders}" "${sources};${headers}" "${ARG_DEPENDS}")
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
    target_compile_options(${name} PRIVATE ${ORVANE_LIBRARY_OPTIONS})
    if(ORVANE_PCH)
      target_precompile_headers(${name} REUSE_FROM orvane_pch)
    endif()
  else()
    # Header-only so far.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
  add_dependencies(${name} ${name}_layers)
  set_property(GLOBAL APPEND PROPERTY ORVANE_LIBRARIES ${name})
endfunction()

