# The program's icon (resource 101): the set data/icon.png (48 pixels), data/icon-32.png and
# data/icon-16.png, embedded into plat_win32 at every build so that each appears once its file exists.
# Included by the top-level CMakeLists.txt after plat_win32 is defined.
set(EMBEDDED_ICON_SOURCE ${PROJECT_BINARY_DIR}/generated/embedded_icon.cpp)
set(ICON_SET "${PROJECT_SOURCE_DIR}/data/icon.png|${PROJECT_SOURCE_DIR}/data/icon-32.png|${PROJECT_SOURCE_DIR}/data/icon-16.png")
add_custom_target(embed_icon
  COMMAND ${CMAKE_COMMAND} "-DICON_PNGS=${ICON_SET}" -DOUTPUT=${EMBEDDED_ICON_SOURCE}
          -P ${CMAKE_CURRENT_LIST_DIR}/embed_icon.cmake
  BYPRODUCTS ${EMBEDDED_ICON_SOURCE}
  VERBATIM)
target_sources(plat_win32 PRIVATE ${EMBEDDED_ICON_SOURCE})
add_dependencies(plat_win32 embed_icon)
