// The renaming commands' windows in qorgallery.
#include <sstream>

#include "gallery.h"
#include "maineditgui/renamewindows.h"
#include "mainui/uiseams.h"

namespace {

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }
std::string Result(int result) { return result == IDOK ? "IDOK" : "IDCANCEL"; }

const bool added = [] {
  qorgallery::AddEntry("editfilename", "增加文件序号 (numbering with its preview)", [] {
    CEditFileNameDlg dialog;
    dialog.m_strFirstName = L"桥左幅第一联一般构造.dwg";
    dialog.m_params.m_strStart = L"1";
    dialog.m_params.m_strTemp = L"*-";
    dialog.m_params.m_nLen = 2;
    const int result = EditFileNameWindow(dialog);
    std::ostringstream out;
    out << "result " << Result(result) << ", template " << Utf8(dialog.m_params.m_strTemp) << ", type "
        << dialog.m_params.m_nType << ", preview " << Utf8(dialog.GetPreview());
    return out.str();
  });
  qorgallery::AddEntry("bridgefilename", "桥梁专业文件排序 (bridge renaming options)", [] {
    CBridgeFileNameEdit dialog;
    dialog.m_nAutoNum = 1;
    const int result = BridgeFileNameWindow(dialog);
    std::ostringstream out;
    out << "result " << Result(result) << ", AutoNum " << dialog.m_nAutoNum << ", AutoTrim " << dialog.m_nAutoTrim;
    return out.str();
  });
  return true;
}();

}  // namespace
