qor_add_test(NAME arx_db_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../ge/ge_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/content_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dict_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/handles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/operations_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paperlimits_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shortestreal_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xref_test.cpp
  LIBS qor_arx qor_dxf)
