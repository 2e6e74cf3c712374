# Removes the files the last `cmake --install` of this build tree put
# (install_manifest.txt, in the working folder), then the program's own
# folders they leave empty. Files already gone are said and
# passed over; a file that cannot be removed fails the run.
# Usage: cmake -P uninstall.cmake (the build tree the working folder)
if(NOT EXISTS install_manifest.txt)
  message(FATAL_ERROR "no install_manifest.txt here: nothing was installed from this build tree")
endif()
file(STRINGS install_manifest.txt files)
set(folders)
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    file(REMOVE "${file}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
      message(FATAL_ERROR "could not remove ${file}")
    endif()
    message(STATUS "Removed: ${file}")
  else()
    message(STATUS "Already gone: ${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()
# The folders of our own (share/doc/zopzap), once empty; others (the
# icon theme's, applications/) may be the user's or another program's.
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  get_filename_component(name "${folder}" NAME)
  file(GLOB left "${folder}/*")
  if(name STREQUAL "zopzap" AND IS_DIRECTORY "${folder}" AND NOT left)
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
file(REMOVE install_manifest.txt)
