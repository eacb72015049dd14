# The module-only part of plugin/core and the drawing-editor module
# KVTools2017X.arx itself.
#
# - qor_module_core (static library): application-independent module code:
#   command base, system variables, debug log, user-extension record,
#   database operations, drag entity and jig, geometry and selection
#   utilities, and the command table. The subsystems whose command objects
#   derive from CKWTCmdBase link it.
# - KVTools2017X (shared module KVTools2017X.arx, staged to bin/): the
#   application object and its entry points, built on qor_module_core.
#
# A subsystem plugs its command objects in (KVT_COMMAND_OBJECT, see
# module/kvtcommands.h) and joins its library (an OBJECT library that links
# qor_module_core) to the module with
#   qor_module_add_part(<library>)
if(NOT TARGET qor_arx OR NOT TARGET qor_formula_editor)
  return()
endif()

add_library(qor_module_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/autocadvar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/batchcommandinfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debuglog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dragentity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvtcommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kvtgeom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kwtcmdbase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kwtselect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xyzbasedraw.cpp)
# wx::core for the desktop's default program that shows the debug log; the
# editor has the window libraries loaded anyway.
target_link_libraries(qor_module_core PUBLIC qor_core_plugin qor_arx wx::core PRIVATE qor_warnings)

# The module's resources (its icon) as data in the module.
set(QOR_MODULE_RESOURCES_CPP ${CMAKE_CURRENT_BINARY_DIR}/kvtresources.cpp)
file(READ ${CMAKE_CURRENT_LIST_DIR}/res/kvtools.png QOR_MODULE_ICON_HEX HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," QOR_MODULE_ICON_BYTES "${QOR_MODULE_ICON_HEX}")
file(CONFIGURE OUTPUT ${QOR_MODULE_RESOURCES_CPP} CONTENT [[
// Made by module.cmake from res/kvtools.png.
#include "kvtresources.h"

namespace {
const unsigned char kIcon200[] = {@QOR_MODULE_ICON_BYTES@};
}  // namespace

KvtResource KvtFindResource(int id) {
  if (id == 200) return KvtResource{kIcon200, sizeof kIcon200};
  return KvtResource{};
}
]] @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/res/kvtools.png)

# qor_add_kvtools_module(<target> <folder>): the module built from the
# application and qor_module_core, as <target>.arx in <folder>.
function(qor_add_kvtools_module target folder)
  add_library(${target} MODULE ${QOR_MODULE_SOURCE_DIR}/kvtapp.cpp ${QOR_MODULE_RESOURCES_CPP})
  target_include_directories(${target} PRIVATE ${QOR_MODULE_SOURCE_DIR})
  # The formula language's editor functions and the window system's
  # clipboard are wired to the editor when the module loads.
  target_link_libraries(${target} PRIVATE qor_module_core qor_formula_editor qor_clipboard_wx qor_warnings)
  # Every reference the module makes to its own code and data stays inside
  # it (-Bsymbolic): the host carries copies of the same static libraries,
  # and a module that bound to those would share their state.
  target_link_options(${target} PRIVATE ${QOR_MODULE_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${target}
    SUFFIX ".arx"
    LIBRARY_OUTPUT_DIRECTORY ${folder}
    INSTALL_RPATH "$ORIGIN")
  # Staged beside libqor_arx.so, the module finds it through $ORIGIN alone,
  # so the staged folder can move; a build elsewhere keeps the build path.
  if(folder STREQUAL QOR_STAGE_BIN)
    set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  endif()
endfunction()
set(QOR_MODULE_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})

# qor_module_link_part(<module> <library>): links a library of command
# objects into a module, so that its KVT_COMMAND_OBJECT lines are linked in
# although nothing refers to them. Make the library an OBJECT library (its
# objects are linked once each); a STATIC one is linked whole, which works
# only while no other part depends on it.
function(qor_module_link_part module library)
  get_target_property(type ${library} TYPE)
  if(type STREQUAL "OBJECT_LIBRARY")
    target_link_libraries(${module} PRIVATE ${library})
  else()
    target_link_libraries(${module} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
    set_property(TARGET ${module} PROPERTY LINK_LIBRARY_OVERRIDE_${library} WHOLE_ARCHIVE)
  endif()
endfunction()

qor_add_kvtools_module(KVTools2017X ${QOR_STAGE_BIN})

# qor_module_add_part(<library>): a subsystem's command objects join
# KVTools2017X.arx.
function(qor_module_add_part library)
  qor_module_link_part(KVTools2017X ${library})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/tests.cmake)
