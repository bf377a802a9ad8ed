# How the project's libraries are declared. A library's users see the headers it offers and nothing
# else of the source tree: the build tree holds a public include tree per library (build/include/),
# made of links to the headers, and `cmake --install` copies the same headers to include/mirror/.
include(GNUInstallDirs)
set(MIRROR_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
set(MIRROR_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/mirror)

# project_public_headers(TREE dir...): links to every dir/*.h under build/include/TREE/dir/, and the
# headers' installation unless TREE is NOINSTALL_-prefixed.
function(project_public_headers tree install)
  foreach(dir IN LISTS ARGN)
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    set(folder ${MIRROR_INCLUDE_ROOT}/${tree}/${dir})
    file(GLOB links ${folder}/*.h)
    foreach(link IN LISTS links)
      get_filename_component(file ${link} NAME)
      if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${dir}/${file})
        file(REMOVE ${link})
      endif()
    endforeach()
    file(MAKE_DIRECTORY ${folder})
    foreach(header IN LISTS headers)
      get_filename_component(file ${header} NAME)
      file(CREATE_LINK ${header} ${folder}/${file} SYMBOLIC COPY_ON_ERROR)
    endforeach()
    if(install AND MIRROR_INSTALL)
      install(FILES ${headers} DESTINATION ${MIRROR_INSTALL_INCLUDEDIR}/${dir} COMPONENT development)
    endif()
  endforeach()
endfunction()

# The platform layer's public headers: platform/*.h, what the system and its users may include.
project_public_headers(platform TRUE platform)

# The whole source tree, for the layer's own folders, the tools, tests and benchmarks.
add_library(mirror_source_tree INTERFACE)
target_include_directories(mirror_source_tree INTERFACE ${PROJECT_SOURCE_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/gl_free.cmake)
# Links that bring GL or a window system along, which a GL_FREE library may not take.
set(MIRROR_GL_DEPS PkgConfig::EPOXY PkgConfig::EGL SDL2::SDL2)

# project_library(NAME [LAYER] [NOINSTALL] [GL_FREE] [EXPORT name] DIRS dir... DEPS lib...): a static
# library of every .cpp in the folders (not their subfolders), or an interface library while they have
# no sources. LAYER: a library of the platform layer, whose users see platform/*.h. Otherwise the
# folders' own headers are the library's public ones. GL_FREE: the folders include no GL header and
# the library links only GL-free ones (see cmake/gl_free.cmake). Known to users as mirror::EXPORT (by
# default the name without its plat_/sys_ prefix, platform_ for the layer).
function(project_library name)
  cmake_parse_arguments(ARG "LAYER;NOINSTALL;GL_FREE" "EXPORT" "DIRS;DEPS" ${ARGN})
  if(ARG_GL_FREE)
    project_check_gl_free(${name} "${ARG_DIRS}" "${ARG_DEPS}")
  endif()
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
    target_compile_options(${name} PRIVATE ${PROJECT_WARNINGS})
    target_compile_features(${name} PUBLIC cxx_std_20)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  if(ARG_LAYER)
    if(sources)
      target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    endif()
    set(tree platform)
  else()
    set(install TRUE)
    if(ARG_NOINSTALL)
      set(install FALSE)
    endif()
    project_public_headers(${name} ${install} ${ARG_DIRS})
    set(tree ${name})
  endif()
  target_include_directories(${name} ${scope}
    $<BUILD_INTERFACE:${MIRROR_INCLUDE_ROOT}/${tree}> $<INSTALL_INTERFACE:${MIRROR_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
  project_export(${name} "${ARG_EXPORT}" ${ARG_NOINSTALL})
endfunction()

# Refuses a GL_FREE library whose folders include GL or which links a library that is not GL-free, and
# records its folders for the test layering.gl_free.
function(project_check_gl_free name dirs deps)
  mirror_gl_includes(found ${PROJECT_SOURCE_DIR} ${dirs})
  if(found)
    list(JOIN found "\n  " shown)
    message(FATAL_ERROR "${name} is GL-free, but includes GL:\n  ${shown}")
  endif()
  foreach(dep IN LISTS deps)
    if(dep IN_LIST MIRROR_GL_DEPS)
      message(FATAL_ERROR "${name} is GL-free, but links ${dep}")
    endif()
    if(dep MATCHES "^(plat|sys)_")
      get_property(free GLOBAL PROPERTY MIRROR_GL_FREE_${dep})
      if(NOT free)
        message(FATAL_ERROR "${name} is GL-free, but links ${dep}, which is not")
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY MIRROR_GL_FREE_${name} TRUE)
  set_property(GLOBAL APPEND PROPERTY MIRROR_GL_FREE_DIRS ${dirs})
endfunction()

# project_umbrella(NAME EXPORT lib...): one target that brings the libraries, mirror::EXPORT.
function(project_umbrella name export)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${ARGN})
  project_export(${name} ${export} FALSE)
endfunction()

# The mirror:: name of a target, in this build (an alias) and in the installed package.
function(project_export name export noinstall)
  if(NOT export)
    string(REGEX REPLACE "^plat_" "platform_" export ${name})
    string(REGEX REPLACE "^sys_" "" export ${export})
  endif()
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${export})
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    set_target_properties(${name} PROPERTIES OUTPUT_NAME mirror_${export})
  endif()
  add_library(mirror::${export} ALIAS ${name})
  if(NOT noinstall)
    set_property(GLOBAL APPEND PROPERTY MIRROR_INSTALL_TARGETS ${name})
  endif()
endfunction()
