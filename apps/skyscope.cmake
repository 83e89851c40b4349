add_executable(skyscope ${CMAKE_CURRENT_LIST_DIR}/skyscope.cpp)
target_link_libraries(skyscope PRIVATE viewer cli)
vantel_warnings(skyscope)
