# cmake -DREPO_DIR=... -P check_cmake_folders.cmake
# The project's CMake files name its own folders (PROJECT_SOURCE_DIR, PROJECT_BINARY_DIR,
# CMAKE_CURRENT_*), never the top of whatever build includes it: as a part of another project,
# CMAKE_SOURCE_DIR and CMAKE_BINARY_DIR are that project's.
file(GLOB_RECURSE files RELATIVE ${REPO_DIR} ${REPO_DIR}/CMakeLists.txt ${REPO_DIR}/*/CMakeLists.txt ${REPO_DIR}/*.cmake
     ${REPO_DIR}/*.cmake.in)
set(bad)
foreach(file IN LISTS files)
  if(file MATCHES "^build" OR file MATCHES "/CMakeFiles/")
    continue()
  endif()
  file(STRINGS ${REPO_DIR}/${file} lines)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#" AND line MATCHES "CMAKE_(SOURCE|BINARY)_DIR")
      list(APPEND bad "${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " shown)
  message(FATAL_ERROR "use PROJECT_SOURCE_DIR / PROJECT_BINARY_DIR (or CMAKE_CURRENT_*) instead:\n  ${shown}")
endif()
