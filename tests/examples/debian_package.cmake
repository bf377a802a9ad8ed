# cmake -DCPACK=... -DBUILD_DIR=... -DWORK_DIR=... -P debian_package.cmake
# The Debian package CPack makes from the build (as scripts/package does) holds the headers, the static
# libraries, the CMake package and the tools under /usr, and says what a program that links it needs.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(GLOB packages ${WORK_DIR}/mirror-dev_*_*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package, found '${packages}':\n${output}")
endif()
execute_process(COMMAND dpkg-deb --contents ${packages} OUTPUT_VARIABLE contents RESULT_VARIABLE result)
execute_process(COMMAND dpkg-deb --field ${packages} Depends OUTPUT_VARIABLE depends)
foreach(file usr/include/mirror/device/graphics_device.h usr/include/mirror/platform/d3d10.h
             usr/lib/libmirror_device.a usr/lib/libmirror_platform_d3d10.a usr/lib/libmirror_launcher.a
             usr/lib/cmake/mirror/mirror-config.cmake usr/lib/cmake/mirror/mirror-targets.cmake usr/bin/xinfo
             usr/bin/fxcheck)
  string(FIND "${contents}" "./${file}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package has no /${file}:\n${contents}")
  endif()
endforeach()
# What the sources of the layer keep to themselves stays out.
if(contents MATCHES "include/mirror/platform/d3d10/" OR contents MATCHES "libmirror_app")
  message(FATAL_ERROR "the package holds the layer's own headers or the demonstration:\n${contents}")
endif()
foreach(package libsdl2-dev libepoxy-dev glslang-dev libfreetype-dev)
  if(NOT depends MATCHES "${package}")
    message(FATAL_ERROR "the package does not depend on ${package}: ${depends}")
  endif()
endforeach()
