# The companion programs' icons (res/*.png, drawn by res/make_icons.py),
# built in as data: qor_panel_icondata holds the PNG bytes (no windows, for
# the applet library), qor_panel_icons the wxWidgets bundles.
include_guard(GLOBAL)
set(QOR_PANEL_RES ${CMAKE_CURRENT_LIST_DIR})
set(QOR_PANEL_ICON_CPP ${CMAKE_BINARY_DIR}/Panel/res/icondata.cpp)
file(GLOB QOR_PANEL_PNGS ${QOR_PANEL_RES}/*.png)
list(SORT QOR_PANEL_PNGS)
set(arrays "")
set(items "")
set(n 0)
foreach(png IN LISTS QOR_PANEL_PNGS)
  get_filename_component(stem ${png} NAME_WE)
  string(REGEX MATCH "^([a-z]+)-([0-9]+)-([0-9]+)$" _ ${stem})
  set(program ${CMAKE_MATCH_1})
  set(id ${CMAKE_MATCH_2})
  set(size ${CMAKE_MATCH_3})
  file(READ ${png} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kPng${n}[] = {${bytes}};\n")
  string(APPEND items "{\"${program}\", ${id}, ${size}, kPng${n}, sizeof kPng${n}},\n")
  math(EXPR n "${n} + 1")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${png})
endforeach()
file(CONFIGURE OUTPUT ${QOR_PANEL_ICON_CPP} CONTENT [[
// Made by Panel/res/icons.cmake from Panel/res/*.png.
#include "panelres/icondata.h"

namespace {
@arrays@
const CEmbeddedPng kIcons[] = {
@items@
};
}  // namespace

std::span<const CEmbeddedPng> EmbeddedPngs() { return kIcons; }
]] @ONLY)
add_library(qor_panel_icondata STATIC ${QOR_PANEL_ICON_CPP} ${QOR_PANEL_RES}/src/icondata.cpp)
target_include_directories(qor_panel_icondata PUBLIC ${QOR_PANEL_RES}/include)
target_link_libraries(qor_panel_icondata PRIVATE qor_warnings)
add_library(qor_panel_icons STATIC ${QOR_PANEL_RES}/src/panelicons.cpp)
target_link_libraries(qor_panel_icons PUBLIC qor_panel_icondata wx::core PRIVATE qor_warnings)

# The host's program icon beside its start file, as a CAD platform's icon
# lies beside its program.
configure_file(${QOR_PANEL_RES}/stage/acad.png ${QOR_STAGE_EDITOR}/acad.png COPYONLY)
