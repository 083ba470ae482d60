# Location fixes for the visit log and the service visits.
find_package(Qt6 6.4 REQUIRED COMPONENTS Positioning)
target_link_libraries(app PUBLIC Qt6::Positioning)
