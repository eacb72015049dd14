/*
 * Fills a popup menu by command id and hands the chosen command to one callback. wxID_ANY gives
 * the items ids of their own, and a map leads from them back to the commands.
 */
#include "mainwnd/commandmenu.h"

CCommandMenu::CCommandMenu(std::function<void(int)> onCommand) : m_onCommand(std::move(onCommand)) {
  m_menu.Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    const int command = CommandOf(e.GetId());
    if (command && m_onCommand) m_onCommand(command);
  });
}

wxMenuItem* CCommandMenu::Append(int command, const wxString& label, const wxBitmap& bitmap) {
  auto* item = new wxMenuItem(&m_menu, wxID_ANY, label);
  if (bitmap.IsOk()) item->SetBitmap(bitmap);
  m_menu.Append(item);
  m_commands[item->GetId()] = command;
  return item;
}

wxMenuItem* CCommandMenu::AppendRadio(int command, const wxString& label, bool checked) {
  wxMenuItem* item = m_menu.AppendRadioItem(wxID_ANY, label);
  item->Check(checked);
  m_commands[item->GetId()] = command;
  return item;
}

void CCommandMenu::Enable(int command, bool enable) {
  for (const auto& [item, cmd] : m_commands)
    if (cmd == command) m_menu.Enable(item, enable);
}

// Returns 0 for an item the map does not hold, and the menu handler then calls nothing.
int CCommandMenu::CommandOf(int itemId) const {
  const auto it = m_commands.find(itemId);
  return it == m_commands.end() ? 0 : it->second;
}
