# The settings library is tested in both builds: views, access masks and
# some defaults differ between them. The main program's test also runs the
# plug-in's build in a process of its own (settings_probe) to see that both
# builds share one set of values.
add_executable(settings_probe ${CMAKE_CURRENT_LIST_DIR}/settings_probe.cpp)
target_link_libraries(settings_probe PRIVATE qor_core_plugin qor_warnings)

foreach(build main plugin)
  qor_add_test(NAME settings_${build}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/regeditbase_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/commandcontrol_test.cpp
    LIBS qor_core_${build})
endforeach()
add_dependencies(settings_main_test settings_probe)
target_compile_definitions(settings_main_test PRIVATE QOR_SETTINGS_PLUGIN_PROBE="$<TARGET_FILE:settings_probe>")
