# Plotting through the program: the plot members and -PLOT, on the plot
# engine's fixture drawings.
qor_add_test(NAME editor_plot_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/plot_test.cpp
  LIBS qor_host_session qor_registry qor_afx
  PROPERTIES FIXTURES_REQUIRED plot_fixtures
  TIMEOUT 300)
target_compile_definitions(editor_plot_test PRIVATE QOR_PLOT_FIXTURES="${QOR_PLOT_FIXTURES}")
add_dependencies(editor_plot_test draweditor)
