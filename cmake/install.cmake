# cmake --install: the headers (include/mirror/), the static libraries, the tools and a CMake package,
# so that a program says find_package(mirror CONFIG) and links mirror::wrappers and mirror::launcher.
include(CMakePackageConfigHelpers)
get_property(install_targets GLOBAL PROPERTY MIRROR_INSTALL_TARGETS)
install(TARGETS ${install_targets} mirror_stb mirror_spirv_cross EXPORT mirror-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
set(MIRROR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/mirror)
install(EXPORT mirror-targets NAMESPACE mirror:: DESTINATION ${MIRROR_CMAKE_DIR} COMPONENT development)
configure_package_config_file(cmake/mirror-config.cmake.in ${PROJECT_BINARY_DIR}/mirror-config.cmake
  INSTALL_DESTINATION ${MIRROR_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/mirror-config-version.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/mirror-config.cmake ${PROJECT_BINARY_DIR}/mirror-config-version.cmake
  DESTINATION ${MIRROR_CMAKE_DIR} COMPONENT development)
foreach(tool fxcheck xinfo make_assets)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT development)
  endif()
endforeach()

# A Debian package of the same files: cpack -G DEB in the build folder (scripts/package).
set(CPACK_PACKAGE_NAME mirror-dev)
set(CPACK_PACKAGE_VENDOR "The mirror room project")
set(CPACK_PACKAGE_CONTACT "mirror room developers <mirror@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
# Static libraries: a program that links them needs the development packages of what they use.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-dev, libepoxy-dev, libegl-dev, libgl-dev, libgl1-mesa-dri, glslang-dev, \
libspirv-cross-c-shared-dev, libfreetype-dev, libfontconfig-dev, fonts-liberation2, libstb-dev, zlib1g-dev, \
pkg-config, cmake")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};development;/")
include(CPack)
