# The protector of the saved sign-in.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(app PUBLIC PkgConfig::SODIUM)
