# Texts of the screens: one file per area under core/texts/screens, so areas
# built side by side never edit the same table.
file(GLOB screen_texts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/app/core/texts/screens/*.json)
if(screen_texts)
  qt_add_resources(app screen_texts
    PREFIX /texts/screens
    BASE ${PROJECT_SOURCE_DIR}/src/app/core/texts/screens
    FILES ${screen_texts})
endif()
