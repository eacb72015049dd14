# The registry settings library, the control options, the progress values
# and the silent error sink; compiled into both builds of plugin/core.
list(APPEND QOR_CORE_SHARED_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/commandcontrol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsdebuging.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multthreadregedit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/regeditbase.cpp)
