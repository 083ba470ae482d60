# The JSON reader is header-only; make sure it is there.
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/reader.h REQUIRED)
target_include_directories(app SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIR})
