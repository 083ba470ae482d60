# The allocator of every program and test that runs the application: mimalloc. glibc's
# arenas made the UI thread wait on their locks while workers freed a catalogue, and a
# trim of hundreds of megabytes held them for tens of milliseconds. Linked by the library's
# users too, so that it comes before the C library and serves the whole process.
find_package(mimalloc 2.0 REQUIRED)
target_link_libraries(app PUBLIC "$<LINK_LIBRARY:LOADED,mimalloc>")
