# The program's icon (resource 101): data/icon.png, embedded into plat_win32 at every build so that it
# appears once the file exists. Included by the top-level CMakeLists.txt after plat_win32 is defined.
set(EMBEDDED_ICON_SOURCE ${PROJECT_BINARY_DIR}/generated/embedded_icon.cpp)
add_custom_target(embed_icon
  COMMAND ${CMAKE_COMMAND} -DICON_PNG=${PROJECT_SOURCE_DIR}/data/icon.png -DOUTPUT=${EMBEDDED_ICON_SOURCE}
          -P ${CMAKE_CURRENT_LIST_DIR}/embed_icon.cmake
  BYPRODUCTS ${EMBEDDED_ICON_SOURCE}
  VERBATIM)
target_sources(plat_win32 PRIVATE ${EMBEDDED_ICON_SOURCE})
add_dependencies(plat_win32 embed_icon)
