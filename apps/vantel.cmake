add_executable(vantel ${CMAKE_CURRENT_LIST_DIR}/vantel.cpp)
target_link_libraries(vantel PRIVATE console)
vantel_warnings(vantel)
