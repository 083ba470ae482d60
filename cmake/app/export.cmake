# The workbook writer builds its ZIP container with zlib's deflate and crc32.
find_package(ZLIB REQUIRED)
target_link_libraries(app PUBLIC ZLIB::ZLIB)
