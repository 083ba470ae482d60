# Exported files are shown in the desktop's file manager, asked over D-Bus.
if(NOT WIN32)
  find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
  find_package(QCoro6 REQUIRED COMPONENTS DBus)
  target_link_libraries(app PUBLIC Qt6::DBus QCoro6::DBus)
endif()
