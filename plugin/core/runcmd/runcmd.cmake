# The run-command, user-command and view commands of the module's core
# (KVT_YXZDML, KVT_DZYHML, KVT_WJYLBC), plugged into KVTools2017X.arx.
if(NOT TARGET qor_module_core)
  return()
endif()

add_library(qor_runcmd OBJECT ${CMAKE_CURRENT_LIST_DIR}/batruncmd.cpp)
target_include_directories(qor_runcmd PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(qor_runcmd PUBLIC qor_module_core PRIVATE qor_warnings)
qor_module_add_part(qor_runcmd)

# Its host test needs the editor, which comes later in the build.
cmake_language(EVAL CODE
  "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL include [[${CMAKE_CURRENT_LIST_DIR}/hosttests.cmake]])")
