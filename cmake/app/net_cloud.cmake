# The hosted server's address is a value of the build, not a user setting.
set(QEL_CLOUD_URL "https://cloud.orvanesoft.com" CACHE STRING "Address of the hosted (cloud) server")
target_compile_definitions(app PRIVATE QEL_CLOUD_URL="${QEL_CLOUD_URL}")
