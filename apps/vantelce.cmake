add_executable(vantelce ${CMAKE_CURRENT_LIST_DIR}/vantelce.cpp)
target_link_libraries(vantelce PRIVATE handheld cli)
vantel_warnings(vantelce)
