// A popup menu of command ids. The program's command ids (32776, 57600 …)
// are beyond the range menus accept for their items, so each item gets an
// id of the menu's own and the menu hands the command id to its handler.
#pragma once

#include <wx/menu.h>

#include <functional>
#include <map>

class CCommandMenu {
 public:
  explicit CCommandMenu(std::function<void(int command)> onCommand);
  wxMenuItem* Append(int command, const wxString& label, const wxBitmap& bitmap = wxNullBitmap);
  wxMenuItem* AppendRadio(int command, const wxString& label, bool checked);
  void AppendSeparator() { m_menu.AppendSeparator(); }
  void Enable(int command, bool enable);
  // The command of an item id (0 when none).
  int CommandOf(int itemId) const;
  wxMenu& Menu() { return m_menu; }

 private:
  wxMenu m_menu;
  std::map<int, int> m_commands;  // item id -> command id
  std::function<void(int)> m_onCommand;
};
