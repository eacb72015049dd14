# The formula language and its helpers (numerals, bar tables, numeric
# evaluator, templates, condition matching, clipboard text); compiled into
# both builds of plugin/core. The window system's clipboard and the
# extension that reads the drawing editor live in their own libraries
# (targets.cmake), so that this part needs neither wx::core nor the editor.
list(APPEND QOR_CORE_SHARED_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/basestringanalyse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtins.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clipboarddata.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fileinfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filestringanalyse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/getvalfromstring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matching.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messagebox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operatevar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qorstring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/steelpropinfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stringreplace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/textutil.cpp)
