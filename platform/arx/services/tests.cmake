qor_add_test(NAME arx_services_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/adslib_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cmdstack_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/docman_test.cpp
  LIBS qor_arx)
