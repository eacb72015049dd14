# The formula part's libraries and tool (targets.cmake), its tests and, with
# QOR_FUZZ, its libFuzzer targets.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)

set(QOR_FORMULA_DIR ${CMAKE_CURRENT_LIST_DIR})
qor_add_test(NAME formula_test
  SOURCES
    ${QOR_FORMULA_DIR}/autocadstringanalyse_test.cpp
    ${QOR_FORMULA_DIR}/basestringanalyse_test.cpp
    ${QOR_FORMULA_DIR}/builtins_test.cpp
    ${QOR_FORMULA_DIR}/filestringanalyse_test.cpp
    ${QOR_FORMULA_DIR}/getvalfromstring_test.cpp
    ${QOR_FORMULA_DIR}/matching_test.cpp
    ${QOR_FORMULA_DIR}/qorcalc_test.cpp
    ${QOR_FORMULA_DIR}/qorstring_test.cpp
    ${QOR_FORMULA_DIR}/steelpropinfo_test.cpp
    ${QOR_FORMULA_DIR}/stringreplace_test.cpp
  LIBS qor_formula_editor)
add_dependencies(formula_test qorcalc)

qor_add_test(NAME formula_wxclipboard_test
  SOURCES ${QOR_FORMULA_DIR}/wxclipboard_test.cpp
  LIBS qor_clipboard_wx qor_core_main)
if(QOR_XVFB)
  # Both cases in one process, twice: the one without a display leaves
  # nothing behind that stops the one with a display.
  add_test(NAME WxClipboard.RoundTripUnderXvfb
    COMMAND ${QOR_XSERVER_RUN} -- $<TARGET_FILE:formula_wxclipboard_test> --gtest_repeat=2)
  set_tests_properties(WxClipboard.RoundTripUnderXvfb PROPERTIES TIMEOUT 60)
endif()

if(QOR_FUZZ)
  foreach(target formula template)
    add_executable(qor_${target}_fuzz ${QOR_FORMULA_DIR}/fuzz/${target}_fuzz.cpp)
    target_link_libraries(qor_${target}_fuzz PRIVATE qor_core_plugin qor_warnings)
    target_link_options(qor_${target}_fuzz PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
