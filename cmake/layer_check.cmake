# The layer check: a folder's library names, in DEPENDS, exactly the library
# folders whose headers it includes, and those lie below it in
# ORVANE_FOLDERS, so the link order and the layers are the ones the code has.
#
# Included, it defines orvane_check_includes for the configure (a new file
# joins a library there). Run as a script, it checks one library's files as
# they are now and touches a stamp; orvane_library makes that a build step
# that every build reruns for a library whose files changed, so an upward
# include added to an existing file fails the build:
#
#   cmake -D LIBRARY=<name> -D "FOLDERS=<ORVANE_FOLDERS>" -D "DIRECTORIES=<dirs>"
#         -D "DECLARED=<DEPENDS>" -D STAMP=<file> -P layer_check.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# The library folders a file includes from ("folder/..."), other than own.
function(orvane_included_folders source own folders out)
  set(found "")
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z0-9_]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([a-z0-9_]+)/.*$" "\\1" folder "${line}")
    if(NOT folder STREQUAL own AND folder IN_LIST folders)
      list(APPEND found ${folder})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# orvane_check_includes(<name> <files> <declared dependencies>...), against
# ORVANE_FOLDERS; a failure names the file that includes a higher layer.
function(orvane_check_includes name sources)
  set(found "")
  list(FIND ORVANE_FOLDERS ${name} own_rank)
  foreach(source ${sources})
    orvane_included_folders(${source} ${name} "${ORVANE_FOLDERS}" folders)
    foreach(folder ${folders})
      list(FIND ORVANE_FOLDERS ${folder} rank)
      if(rank GREATER own_rank)
        message(FATAL_ERROR "${name}/ includes ${folder}/, a higher layer (in ${source})")
      endif()
    endforeach()
    list(APPEND found ${folders})
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(declared "")
  foreach(dependency ${ARGN})
    if(dependency IN_LIST ORVANE_FOLDERS)
      list(APPEND declared ${dependency})
    endif()
  endforeach()
  list(SORT found)
  list(SORT declared)
  if(NOT found STREQUAL declared)
    message(FATAL_ERROR "${name}/ includes [${found}] but its library declares [${declared}]")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(ORVANE_FOLDERS ${FOLDERS})
  set(files "")
  foreach(directory ${DIRECTORIES})
    file(GLOB directory_files ${directory}/*.cpp ${directory}/*.h)
    list(APPEND files ${directory_files})
  endforeach()
  orvane_check_includes(${LIBRARY} "${files}" ${DECLARED})
  file(TOUCH ${STAMP})
endif()
