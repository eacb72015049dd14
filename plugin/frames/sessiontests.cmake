# The frame tests that need the editor: in-process sessions on the fixture
# drawings (frames_session_test) and the draweditor program with the
# plug-in (frames_host_test). Read at the end of the top-level folder.
if(NOT TARGET qor_module_testutil OR NOT TARGET qor_host_session)
  return()
endif()
set(QOR_FRAMES_DIR ${CMAKE_SOURCE_DIR}/plugin/frames)
set(QOR_FRAMES_FIXTURES ${CMAKE_BINARY_DIR}/plugin/frames/fixtures)

# The truth files, for the tests of both builds (plug-in and main program).
add_library(qor_frames_truth STATIC ${QOR_FRAMES_DIR}/frames_truth.cpp)
target_include_directories(qor_frames_truth PUBLIC ${QOR_FRAMES_DIR} ${CMAKE_SOURCE_DIR}/plugin/core
  PRIVATE ${CMAKE_SOURCE_DIR}/platform/com/src)
target_link_libraries(qor_frames_truth PUBLIC qor_arx qor_test_support GTest::gtest PRIVATE qor_com qor_warnings)
target_compile_definitions(qor_frames_truth PRIVATE QOR_FRAMES_FIXTURES="${QOR_FRAMES_FIXTURES}")
add_dependencies(qor_frames_truth qor_frames_fixtures)

add_library(qor_frames_testutil STATIC ${QOR_FRAMES_DIR}/frames_testutil.cpp)
target_include_directories(qor_frames_testutil PUBLIC ${QOR_FRAMES_DIR} ${CMAKE_SOURCE_DIR}/plugin/core/module)
target_link_libraries(qor_frames_testutil PUBLIC qor_frames qor_frames_truth qor_module_testutil PRIVATE qor_warnings)

qor_add_test(NAME frames_session_test
  SOURCES
    ${QOR_FRAMES_DIR}/batcxtk_test.cpp
    ${QOR_FRAMES_DIR}/batframebase_test.cpp
    ${QOR_FRAMES_DIR}/frameareaanalyse_test.cpp
  LIBS qor_frames_testutil)
