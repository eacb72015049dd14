// Every command id of the main window, with the values of the original
// design: the ribbon sends them, the context menus and keys share them.
#pragma once

namespace cmd {

// The application button's menu.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_APP_ABOUT = 57664;
// The four newest lists of the application menu: 1199 + shown − position.
inline constexpr int ID_RECENT_LIST_BASE = 1199;
// The second ids of the list-file commands.
inline constexpr int ID_LIST_SAVE = 32782;
inline constexpr int ID_LIST_SAVE_AS = 32783;
inline constexpr int ID_LIST_OPEN = 32784;
inline constexpr int ID_LIST_NEW = 32785;

// The visual styles, and the caption bar.
inline constexpr int ID_VIEW_APPLOOK_FIRST = 205;
inline constexpr int ID_VIEW_APPLOOK_VS_2008 = 210;
inline constexpr int ID_VIEW_APPLOOK_OFF_2007_BLUE = 215;
inline constexpr int ID_VIEW_APPLOOK_WINDOWS_7 = 219;
inline constexpr int ID_VIEW_APPLOOK_LAST = 219;
inline constexpr int ID_TOOLS_OPTIONS = 220;
inline constexpr int ID_VIEW_CAPTION_BAR = 221;

// 文件列表
inline constexpr int ID_LIST_ADDFILE = 32777;
inline constexpr int ID_LIST_ADDFOLDER = 32804;
inline constexpr int ID_LIST_PASTE = 32870;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_LIST_READLIST = 32812;
inline constexpr int ID_LIST_REMOVE = 32778;
inline constexpr int ID_LIST_OPENFILE = 32801;
inline constexpr int ID_LIST_OPENFOLDER = 32802;
inline constexpr int ID_LIST_MOVEUP = 32779;
inline constexpr int ID_LIST_MOVEDOWN = 32780;
inline constexpr int ID_LIST_SELECTALL = 32781;
inline constexpr int ID_LIST_INVERT = 32776;
inline constexpr int ID_LIST_FIND = 32839;
inline constexpr int ID_LIST_SAMENAME = 32844;
inline constexpr int ID_LIST_SAMESTATE = 32856;
inline constexpr int ID_LIST_SORT = 32811;
inline constexpr int ID_LIST_NUMBER = 32813;
inline constexpr int ID_LIST_BRIDGE = 32869;
inline constexpr int ID_LIST_MAKEMAIN = 33010;
inline constexpr int ID_LIST_MAKESUB = 33011;
inline constexpr int ID_LIST_RENAME = 32788;
// Command 32793 runs FitColumns when it reaches the view.
inline constexpr int ID_LIST_FITCOLUMNS = 32793;

// 批量处理
inline constexpr int ID_FMENU_PLOT = 32786;
inline constexpr int ID_FMENU_COUNT = 32815;
inline constexpr int ID_FMENU_SPLIT = 32800;
inline constexpr int ID_FMENU_EXPORT = 32794;
inline constexpr int ID_FMENU_MARK = 32846;
inline constexpr int ID_FMENU_FRAME = 32816;
inline constexpr int ID_FMENU_EXTFRAME = 32868;
inline constexpr int ID_FMENU_MULTCODE = 32872;
inline constexpr int ID_FMENU_AFRAME = 32876;
inline constexpr int ID_FMENU_CAT = 32809;
inline constexpr int ID_FMENU_ACAT = 32877;
inline constexpr int ID_FMENU_PURGE = 32775;
inline constexpr int ID_FMENU_VIEW = 32845;
inline constexpr int ID_FMENU_XREFMAN = 32803;
inline constexpr int ID_FMENU_LAYER = 32879;
inline constexpr int ID_FMENU_ENT = 32773;
inline constexpr int ID_FMENU_ENV = 32881;
inline constexpr int ID_FMENU_BLOCK = 32867;
inline constexpr int ID_FMENU_ATTR = 32878;
inline constexpr int ID_FMENU_REPLACE = 32798;
inline constexpr int ID_FMENU_STYLE = 32865;
inline constexpr int ID_FMENU_TEXT = 32866;
inline constexpr int ID_FMENU_MATR = 32774;
inline constexpr int ID_FMENU_RUNCMD = 32795;
inline constexpr int ID_FMENU_DEFCMD = 32796;

// The settings category.
inline constexpr int ID_FMENU_AUTOWIDTH = 32859;
inline constexpr int ID_LIST_OUTPUTINFO = 32821;
inline constexpr int ID_SYSTEM_OPTIONS = 32848;
inline constexpr int ID_FILE_FILTER = 32790;
inline constexpr int ID_PLATFORM_CHOICE = 32810;
inline constexpr int ID_CONTROL_PARAMS = 32871;
inline constexpr int ID_PREPOST_COMMANDS = 32789;
inline constexpr int ID_HELP_TOPICS = 32814;
inline constexpr int ID_SHOW_TIPS = 32847;
inline constexpr int ID_INSTALL_FOLDER = 32875;
inline constexpr int ID_WEB_SITE = 32823;
inline constexpr int ID_SEND_MAIL = 32824;
inline constexpr int ID_FMENU_UPDATE = 32825;

// The output pane's list (its own menu; ids shared with other commands,
// handled by the list before they go anywhere else).
inline constexpr int ID_OUTPUT_SELECTALL = 32793;
inline constexpr int ID_OUTPUT_INVERT = 32794;
inline constexpr int ID_OUTPUT_DESELECT = 32795;
inline constexpr int ID_OUTPUT_SELECTMODE = 32796;
inline constexpr int ID_OUTPUT_COPY = 57634;
inline constexpr int ID_OUTPUT_OPENFOLDER = 32797;
inline constexpr int ID_OUTPUT_CLEAR = 57632;

// The workspace pane.
inline constexpr int ID_WORKSPACE_NEW = 33001;
inline constexpr int ID_WORKSPACE_OPEN = 33002;
inline constexpr int ID_WORKSPACE_SAVE = 33003;
inline constexpr int ID_WORKSPACE_SAVE_AS = 33004;
inline constexpr int ID_WORKSPACE_ADDLIST = 33005;
inline constexpr int ID_WORKSPACE_CLEAR = 33006;
inline constexpr int ID_WORKSPACE_OPENLIST = 33007;
inline constexpr int ID_WORKSPACE_SAVELIST = 33008;
inline constexpr int ID_WORKSPACE_REMOVELIST = 33009;

// Window ids of the panes.
inline constexpr int ID_PANE_WORKSPACE = 133;
inline constexpr int ID_PANE_OUTPUT = 149;

}  // namespace cmd
