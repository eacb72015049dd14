# The drawing-edit commands in the draweditor program with the plug-in:
# the profile written, the command line sent to a private copy of a fixture
# drawing, the copy saved under a new name and compared with the original
# (platform/dxf/tests/compare.py with the changes each case expects).
# Read at the end of the top-level folder.
if(NOT TARGET draweditor OR NOT TARGET qor_host_session)
  return()
endif()
set(QOR_EDIT_DIR ${CMAKE_SOURCE_DIR}/plugin/edit)

qor_add_test(NAME edit_host_test
  SOURCES
    ${QOR_EDIT_DIR}/tests/edithost.cpp
    ${QOR_EDIT_DIR}/tests/batattrib_test.cpp
    ${QOR_EDIT_DIR}/tests/batblockreplace_test.cpp
    ${QOR_EDIT_DIR}/tests/batdwg_test.cpp
    ${QOR_EDIT_DIR}/tests/batlayer_test.cpp
    ${QOR_EDIT_DIR}/tests/batpurge_test.cpp
    ${QOR_EDIT_DIR}/tests/batreplace_test.cpp
    ${QOR_EDIT_DIR}/tests/batstyle_test.cpp
    ${QOR_EDIT_DIR}/tests/batxref_test.cpp
  LIBS qor_host_session qor_test_support qor_core_plugin qor_afx
  TIMEOUT 600)
target_include_directories(edit_host_test PRIVATE ${QOR_EDIT_DIR}/tests)
target_compile_definitions(edit_host_test PRIVATE QOR_KVTOOLS_MODULE="$<TARGET_FILE:KVTools2017X>"
  QOR_DWG_FIXTURES="${CMAKE_SOURCE_DIR}/platform/dwg/tests/fixtures")
add_dependencies(edit_host_test KVTools2017X draweditor)
