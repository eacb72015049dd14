qor_add_test(NAME arx_services_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/rxobject_test.cpp
  LIBS qor_arx)
