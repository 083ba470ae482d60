# Raw receipt jobs go to the local spooler through libcups.
find_package(Cups REQUIRED)
target_link_libraries(app PUBLIC Cups::Cups)
