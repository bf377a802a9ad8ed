# The Debian packages the library builds against (scripts/setup installs them). The installed package's
# mirror-config.cmake finds the same ones for the programs that link it.
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(glslang REQUIRED)
find_package(Threads REQUIRED)
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_path(SPIRV_CROSS_INCLUDE_DIR spirv_cross/spirv_glsl.hpp REQUIRED)
find_library(SPIRV_CROSS_GLSL spirv-cross-glsl REQUIRED)
find_library(SPIRV_CROSS_CORE spirv-cross-core REQUIRED)

# Neither ships a CMake package: header-only stb and SPIRV-Cross's static libraries as targets of ours.
add_library(mirror_stb INTERFACE)
target_include_directories(mirror_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
add_library(mirror_spirv_cross INTERFACE)
target_include_directories(mirror_spirv_cross SYSTEM INTERFACE ${SPIRV_CROSS_INCLUDE_DIR})
target_link_libraries(mirror_spirv_cross INTERFACE ${SPIRV_CROSS_GLSL} ${SPIRV_CROSS_CORE})
set_target_properties(mirror_stb PROPERTIES EXPORT_NAME stb)
set_target_properties(mirror_spirv_cross PROPERTIES EXPORT_NAME spirv_cross)
