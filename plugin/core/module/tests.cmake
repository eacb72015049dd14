# Tests of the module-only part.
# - module_unit_test: what needs no editor (geometry, number texts, the
#   user-extension record, the command table, the debug log).
# - module_session_test: the command base, system variables, database
#   operations, selection and the jig in an editor session of the test
#   process (the host's own session library), on fixture drawings made with
#   ezdxf; results read back with ezdxf.
# - module_host_test: KVTools2017X.arx loaded into a session in the test
#   process, and into the draweditor program through automation.
qor_add_test(NAME module_unit_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kvtgeom_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/batchcommandinfo_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kvtcommands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/debuglog_test.cpp
  LIBS qor_module_core)

# A test build of the module with one command object plugged in by a
# library of its own, as a subsystem does.
add_library(qor_module_testpart OBJECT ${CMAKE_CURRENT_LIST_DIR}/testpart/testpart.cpp)
target_link_libraries(qor_module_testpart PUBLIC qor_module_core PRIVATE qor_warnings)
qor_add_kvtools_module(KVToolsPartTest ${CMAKE_CURRENT_BINARY_DIR})
qor_module_link_part(KVToolsPartTest qor_module_testpart)

# The editor comes later in the build than plugin/core: the tests that need
# it are defined once every folder has been read.
# (Arguments of a deferred call are expanded when it runs, hence EVAL.)
cmake_language(EVAL CODE
  "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL include [[${CMAKE_CURRENT_LIST_DIR}/hosttests.cmake]])")
