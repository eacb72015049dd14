#include "mainedit/editwindows.h"

#include "mainui/uiseams.h"

namespace {
EditWindowEditor& Installed() {
  static EditWindowEditor editor;
  return editor;
}
}  // namespace

EditWindowEditor SetEditWindowEditor(EditWindowEditor editor) {
  EditWindowEditor previous = std::move(Installed());
  Installed() = std::move(editor);
  return previous;
}

int EditWindow(CEditWindowRecord& record) {
  if (Installed()) return Installed()(record);
  return record.CheckOk() ? IDOK : IDCANCEL;
}
