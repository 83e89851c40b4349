add_executable(vantel ${CMAKE_CURRENT_LIST_DIR}/vantel.cpp)
target_link_libraries(vantel PRIVATE console cli)
vantel_warnings(vantel)
