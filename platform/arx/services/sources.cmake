# Editor services: the module framework, the command stack, the document
# manager interface, jigs and the aced… functions, which forward to the
# implementation the host installs at start (arx/services/editorhost.h).
list(APPEND QOR_ARX_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/aced.cpp
  ${CMAKE_CURRENT_LIST_DIR}/adslib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arxapp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cmdstack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/docman.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jig.cpp)
