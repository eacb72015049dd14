# Beside the shared part of plugin/core:
# - qor_clipboard_wx: the window system's clipboard (wx::core) for the
#   programs with a GUI; it brings no copy of the shared part, so link it
#   with qor_core_main or qor_core_plugin.
# - qor_formula_editor: the formula extension that reads the drawing editor,
#   for the module only.
# - qorcalc: evaluates formulas line by line, for tests and by hand.
add_library(qor_clipboard_wx STATIC ${CMAKE_CURRENT_LIST_DIR}/wxclipboard.cpp)
target_include_directories(qor_clipboard_wx PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(qor_clipboard_wx PUBLIC qor_afx wx::core PRIVATE qor_warnings)

add_library(qor_formula_editor STATIC ${CMAKE_CURRENT_LIST_DIR}/autocadstringanalyse.cpp)
target_link_libraries(qor_formula_editor PUBLIC qor_core_plugin PRIVATE qor_warnings)

add_executable(qorcalc ${CMAKE_CURRENT_LIST_DIR}/qorcalc.cpp)
target_link_libraries(qorcalc PRIVATE qor_core_plugin qor_warnings)
set_target_properties(qorcalc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QOR_STAGE_BIN})
