# Command profiles: readers and writers of both command bases.
list(APPEND QOR_CORE_SHARED_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/batplotparams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commandprofile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frameinfoitems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/framesearchparams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markparams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pagesizerule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newplotparams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plotexchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plotfilenames.cpp)
