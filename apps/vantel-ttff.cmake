add_executable(vantel-ttff ${CMAKE_CURRENT_LIST_DIR}/vantel-ttff.cpp)
target_link_libraries(vantel-ttff PRIVATE campaign cli)
vantel_warnings(vantel-ttff)
set_target_properties(vantel-ttff PROPERTIES AUTOMOC OFF)
