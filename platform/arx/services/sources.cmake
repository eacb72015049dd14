# Runtime classes, module framework, command stack and the editor services
# (their implementation is installed by the host at start).
list(APPEND QOR_ARX_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/rxobject.cpp)
