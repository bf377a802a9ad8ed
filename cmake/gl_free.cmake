# The GL-free libraries: readers and compilers that tools, fuzz targets and tests take without a GL
# context. Their folders include no GL, EGL or window-system header and nothing of platform/gl/; the
# build refuses one at configure time, and the test layering.gl_free finds one added since.
# As a script: cmake -DGL_FREE_ROOT=dir -DGL_FREE_DIRS="a;b" -P cmake/gl_free.cmake

# mirror_gl_includes(OUT root dir...): "file:line: text" for every forbidden include in the folders
# (their own files, not their subfolders, as a library takes them).
function(mirror_gl_includes out root)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB files ${root}/${dir}/*.h ${root}/${dir}/*.cpp)
    foreach(file IN LISTS files)
      file(STRINGS ${file} lines)
      set(number 0)
      foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"](epoxy/|GL/|GLES|EGL/|SDL|platform/gl/)")
          file(RELATIVE_PATH shown ${root} ${file})
          list(APPEND found "${shown}:${number}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  mirror_gl_includes(found ${GL_FREE_ROOT} ${GL_FREE_DIRS})
  if(found)
    list(JOIN found "\n  " shown)
    message(FATAL_ERROR "GL include in a GL-free library:\n  ${shown}")
  endif()
  message(STATUS "GL-free: ${GL_FREE_DIRS}")
endif()
