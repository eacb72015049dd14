# The module's tests that need the editor (see tests.cmake); read at the end
# of the top-level folder, after editor/.
if(NOT TARGET draweditor_core OR NOT TARGET draweditor OR NOT TARGET qor_host_session)
  return()
endif()

add_library(qor_module_testutil STATIC ${CMAKE_CURRENT_LIST_DIR}/module_testutil.cpp)
target_link_libraries(qor_module_testutil PUBLIC draweditor_core qor_test_support GTest::gtest PRIVATE qor_warnings)

qor_add_test(NAME module_session_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/autocadvar_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kwtcmdbase_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xyzbasedraw_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kwtselect_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dragentity_test.cpp
  LIBS qor_module_core qor_module_testutil)

qor_add_test(NAME module_host_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/module_app_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/module_host_test.cpp
  LIBS qor_module_core qor_module_testutil qor_host_session
  TIMEOUT 300)
target_compile_definitions(module_host_test PRIVATE
  QOR_KVTOOLS_MODULE="$<TARGET_FILE:KVTools2017X>"
  QOR_KVTOOLS_PART_TEST_MODULE="$<TARGET_FILE:KVToolsPartTest>")
add_dependencies(module_host_test KVTools2017X KVToolsPartTest draweditor)
