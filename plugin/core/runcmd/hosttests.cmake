# The run-command commands in the draweditor program (read after editor/).
if(NOT TARGET draweditor OR NOT TARGET qor_host_session)
  return()
endif()

qor_add_test(NAME runcmd_host_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/runcmd_host_test.cpp
  LIBS qor_host_session qor_registry qor_afx
  TIMEOUT 300)
target_compile_definitions(runcmd_host_test PRIVATE QOR_KVTOOLS_MODULE="$<TARGET_FILE:KVTools2017X>")
add_dependencies(runcmd_host_test KVTools2017X draweditor)
