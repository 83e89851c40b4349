add_executable(vantel-decode ${CMAKE_CURRENT_LIST_DIR}/vantel-decode.cpp)
target_link_libraries(vantel-decode PRIVATE decode cli)
vantel_warnings(vantel-decode)
set_target_properties(vantel-decode PROPERTIES AUTOMOC OFF)
