# The profile readers and writers, once per build (the number text differs).
foreach(build main plugin)
  qor_add_test(NAME core_profile_${build}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/commandprofile_test.cpp
    LIBS qor_core_${build})
endforeach()
