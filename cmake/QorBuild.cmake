# Shared build settings and small helpers for every target of the project.

add_library(qor_warnings INTERFACE)
target_compile_options(qor_warnings INTERFACE -Wall -Wextra)
if(QOR_WERROR)
  target_compile_options(qor_warnings INTERFACE -Werror)
endif()

# Modules loaded into the editor must really go away when it unloads them; a
# symbol bound as unique (the standard library's inline statics are, by
# default) pins a shared object in memory. So nothing is built with them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-gnu-unique)
endif()

# Link options of the modules the editor loads: every symbol resolved at
# link time (a missing one shows there, not when the editor loads the
# module), and the module's references to its own code bound inside it
# (-Bsymbolic: the host carries copies of the same static libraries). Clang
# puts its sanitizer runtimes into the executable only, so with sanitizers
# their symbols stay for the program to resolve.
set(QOR_MODULE_LINK_OPTIONS -Wl,--no-undefined -Wl,-Bsymbolic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(QOR_MODULE_LINK_OPTIONS -Wl,-Bsymbolic)
endif()

# wxWidgets as imported targets (wx::base for the non-window code, wx::core
# for windows) with SYSTEM includes, so that its headers never trip our
# warning flags.
find_program(WX_CONFIG NAMES wx-config REQUIRED)
function(qor_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags OUTPUT_VARIABLE cxxflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs} OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(cxxflags UNIX_COMMAND "${cxxflags}")
  separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
  set(includes "")
  set(defines "")
  set(options "")
  foreach(f IN LISTS cxxflags)
    if(f MATCHES "^-I(.*)")
      list(APPEND includes "${CMAKE_MATCH_1}")
    elseif(f MATCHES "^-D(.*)")
      list(APPEND defines "${CMAKE_MATCH_1}")
    else()
      list(APPEND options "${f}")
    endif()
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_COMPILE_DEFINITIONS "${defines}"
    INTERFACE_COMPILE_OPTIONS "${options}"
    INTERFACE_LINK_LIBRARIES "${ldflags}")
endfunction()
qor_wx_target(wx::base "base")
qor_wx_target(wx::core "core,base")
# The main window: the ribbon and the dockable panes.
qor_wx_target(wx::aui "aui,core,base")
qor_wx_target(wx::ribbon "ribbon,core,base")

# qor_add_test(NAME name SOURCES a_test.cpp ... LIBS lib ... [XVFB])
# One GoogleTest binary; its cases are discovered when ctest runs, so no test
# binary ever runs during the build. With XVFB every case (and the
# discovery) runs under its own X server (tests/support/xserver-run, -noreset),
# for tests of windows.
find_program(QOR_XVFB Xvfb)
set(QOR_XSERVER_RUN ${CMAKE_SOURCE_DIR}/tests/support/xserver-run)
function(qor_add_test)
  cmake_parse_arguments(T "XVFB" "NAME;TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qor_test_support GTest::gtest qor_warnings)
  if(T_XVFB)
    if(NOT QOR_XVFB)
      message(WARNING "${T_NAME}: Xvfb not found; its window tests are not registered")
      return()
    endif()
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
      "${QOR_XSERVER_RUN};-noreset;-screen;0;1600x1200x24;--")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Sanitized code runs several times slower (a test that reads thousands of
  # cut drawings takes a minute instead of five seconds): the time a test is
  # given grows with it, so that a loaded machine does not fail it.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
  endif()
  # Listing the cases starts an X server for the window tests; on a loaded
  # machine that takes longer than the default 5 seconds.
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} ${T_PROPERTIES})
endfunction()

# qor_add_fuzz_target(NAME name SOURCES a_fuzz.cpp ... LIBS lib ... [INCLUDES dir ...])
# A libFuzzer target (the fuzz preset, clang, QOR_FUZZ on), finding the
# staged shared libraries where it is built.
function(qor_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_include_directories(${F_NAME} PRIVATE ${F_INCLUDES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} qor_warnings)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES BUILD_RPATH "${QOR_STAGE_BIN}")
endfunction()

# qor_stage_sdk(TARGET name DIR folder HEADERS header... [DEPENDS target...])
# Copies an SDK's headers into a folder of the stage, with the afx headers
# they include (the strings and arrays a plug-in exchanges with the
# program) in its afx/ folder. ${name}_STAMP names the step's output.
function(qor_stage_sdk)
  cmake_parse_arguments(S "" "TARGET;DIR" "HEADERS;DEPENDS" ${ARGN})
  set(afx
    ${PROJECT_SOURCE_DIR}/platform/afx/include/afx/cstring.h
    ${PROJECT_SOURCE_DIR}/platform/afx/include/afx/carray.h
    ${PROJECT_SOURCE_DIR}/platform/afx/include/afx/exception.h
    ${PROJECT_SOURCE_DIR}/platform/afx/include/afx/wintypes.h)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${S_TARGET}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${S_DIR}/afx
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${S_HEADERS} ${S_DIR}/
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${afx} ${S_DIR}/afx/
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${S_HEADERS} ${afx}
    COMMENT "Staging the headers of ${S_DIR}")
  add_custom_target(${S_TARGET} ALL DEPENDS ${stamp} ${S_DEPENDS})
  set(${S_TARGET}_STAMP ${stamp} PARENT_SCOPE)
endfunction()
