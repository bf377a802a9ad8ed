# cmake -DBUILD_DIR=... -DREPO_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... [-DEXTRA_FLAGS=...]
#       -P outside_project.cmake
# The package as a user meets it: cmake --install into a fresh prefix, an outside project configured
# with only CMAKE_PREFIX_PATH pointing there, built, and its program run headless to a screenshot.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(build ${WORK_DIR}/build)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
endfunction()

run("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file include/mirror/device/graphics_device.h include/mirror/platform/d3d10.h)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the installed package has no ${file}")
  endif()
endforeach()
# Nothing of the source tree may leak into the package's usage requirements.
file(GLOB_RECURSE exports ${prefix}/*/mirror-targets*.cmake)
foreach(export IN LISTS exports)
  file(READ ${export} text)
  foreach(folder ${BUILD_DIR} ${REPO_DIR})
    get_filename_component(real ${folder} REALPATH)
    string(FIND "${text}" "${real}/" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${export} names ${real}, which its users do not have")
    endif()
  endforeach()
endforeach()

run("configuring the outside project" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
run("building the outside project" ${CMAKE_COMMAND} --build ${build})
run("running the outside program" ${CMAKE_COMMAND} -E chdir ${build} ${build}/triangle --headless --frames 2
    --screenshot ${build}/shot.png)
if(NOT EXISTS ${build}/shot.png)
  message(FATAL_ERROR "the outside program wrote no screenshot")
endif()
