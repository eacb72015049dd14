# The plot core's tests through the draweditor program with the test build
# of the module, on the plot engine's fixture drawings; the reviewed
# low-resolution pictures lie in expected/ (QOR_UPDATE_EXPECTED=1 writes
# them anew from a run, to be looked at before they are kept). Read at the
# end of the top-level folder.
if(NOT TARGET qor_host_session OR NOT TARGET KVToolsPlotTest)
  return()
endif()
qor_add_test(NAME output_plotcore_test
  SOURCES ${CMAKE_SOURCE_DIR}/plugin/output/tests/plotcore_test.cpp
  LIBS qor_host_session qor_registry qor_afx qor_plot
  PROPERTIES FIXTURES_REQUIRED plot_fixtures
  TIMEOUT 300)
target_compile_definitions(output_plotcore_test PRIVATE
  QOR_PLOT_FIXTURES="${QOR_PLOT_FIXTURES}"
  QOR_PLOT_EXPECTED="${CMAKE_SOURCE_DIR}/plugin/output/tests/expected"
  QOR_PLOT_TEST_MODULE="$<TARGET_FILE:KVToolsPlotTest>")
add_dependencies(output_plotcore_test KVToolsPlotTest draweditor)

qor_add_test(NAME output_batplot_test
  SOURCES ${CMAKE_SOURCE_DIR}/plugin/output/tests/batplot_test.cpp
  LIBS qor_host_session qor_registry qor_afx
  TIMEOUT 300)
target_compile_definitions(output_batplot_test PRIVATE
  QOR_OLDPLOT_TESTS="${CMAKE_SOURCE_DIR}/plugin/output/tests"
  QOR_PLOT_TEST_MODULE="$<TARGET_FILE:KVToolsPlotTest>")
add_dependencies(output_batplot_test KVToolsPlotTest draweditor)

# The signature command in an editor session in the test process (an
# insertion made to fail).
if(TARGET qor_module_testutil)
  qor_add_test(NAME output_session_test
    SOURCES ${CMAKE_SOURCE_DIR}/plugin/output/tests/batmark_test.cpp
    LIBS qor_output qor_module_testutil)
  target_include_directories(output_session_test PRIVATE ${CMAKE_SOURCE_DIR}/plugin/core/module)
endif()
