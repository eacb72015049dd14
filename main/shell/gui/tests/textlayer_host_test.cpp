// The environment, layer, text replacement and single-line text commands
// from their ribbon buttons, with the real drawing editor and plug-in: each
// opens its sheet, the user sets one control and confirms, the run ends
// with its rows and summary and the drawing holds the change (ezdxf).
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "editcommandtest.h"
#include "mainwnd/commandids.h"
#include "testsupport/testenv.h"

namespace mwtest {
namespace {

const CString kProfiles = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\";

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

class TextLayerCommandsWithHost : public EditCommandTest {
 protected:
  // The command of the ribbon id with the sheet's script, until the
  // summary line.
  std::string RunFromRibbon(int id, const wchar_t* summary, std::vector<std::function<void(wxDialog*)>> scripts) {
    std::string caption;
    auto first = scripts.front();
    scripts.front() = [&caption, first](wxDialog* sheet) {
      caption = Utf8(sheet->GetTitle());
      first(sheet);
    };
    guitest::RunModal(
        [&] {
          ClickRibbon(id);
          EXPECT_TRUE(RunUntil([&] { return HasOutputLine(summary); }, 120000)) << Utf8(wxString(summary));
          return 0;
        },
        scripts);
    return caption;
  }
  std::string Probe(const char* file, const std::string& expression) {
    return qortest::Ezdxf(m_dir + "/" + file, expression);
  }
};

TEST_F(TextLayerCommandsWithHost, EnvironmentAndLayerFromTheirButtons) {
  StartWithHost({"plain.dxf", "edit.dxf"});
  const std::string environ = RunFromRibbon(cmd::ID_FMENU_ENV, L"执行环境创建操作的文件有",
                                            {[](wxDialog* sheet) {
                                               guitest::Click(guitest::Find(sheet, 1186));  // 添加
                                               guitest::Click(guitest::Find(sheet, wxID_OK));
                                             },
                                             [](wxDialog* layer) {
                                               guitest::FindAs<wxTextCtrl>(layer, 1190)->SetValue(L"环境层");
                                               guitest::Click(guitest::Find(layer, 1123));  // 不打印图层
                                               guitest::Click(guitest::Find(layer, wxID_OK));
                                             }});
  EXPECT_EQ(environ, "创建绘图环境（V5.50）");
  EXPECT_EQ(Result(0), CString(L"新建图层1个，修改图层0个，新建样式0个，修改样式0个"));
  EXPECT_EQ(Probe("plain.dxf", "(lambda l: [l.dxf.name, l.dxf.plot])(d.layers.get('环境层'))"), "['环境层', 0]");

  // The new colour was 3 from a run before; the user ticks the colour change.
  qreg::WriteDword(HKEY_CURRENT_USER, kProfiles + L"KVT_XGTCCS", L"NewLayerColor", 3);
  qreg::WriteDword(HKEY_CURRENT_USER, kProfiles + L"KVT_XGTCCS", L"LayerOperator", 1);
  const std::string layer =
      RunFromRibbon(cmd::ID_FMENU_LAYER, L"执行图层修改的文件有", {[](wxDialog* sheet) {
                      wxWindow* first = guitest::ShowPage(sheet, 0);
                      guitest::Click(guitest::Find(first, 1407));  // 图层名称作为搜索条件
                      guitest::FindAs<wxComboBox>(first, 1409)->SetValue(L"WALL");
                      guitest::Click(guitest::Find(guitest::ShowPage(sheet, 2), 1436));  // 修改颜色
                      guitest::Click(guitest::Find(sheet, wxID_OK));
                    }});
  EXPECT_EQ(layer, "修改图层参数（V5.50）");
  EXPECT_EQ(Result(1), CString(L"找到图层1个，修改1个"));
  EXPECT_EQ(Probe("edit.dxf", "d.layers.get('WALL').color"), "3");
}

TEST_F(TextLayerCommandsWithHost, ReplacementAndSingleLineTextFromTheirButtons) {
  StartWithHost({"edit.dxf"});
  qreg::WriteDword(HKEY_CURRENT_USER, kProfiles + L"KVT_THWBNR", L"Mult", 0);
  const std::string replace =
      RunFromRibbon(cmd::ID_FMENU_REPLACE, L"执行替换操作的文件有", {[](wxDialog* sheet) {
                      wxWindow* first = guitest::ShowPage(sheet, 0);
                      guitest::FindAs<wxTextCtrl>(first, 1252)->SetValue(L"小心");
                      guitest::FindAs<wxTextCtrl>(first, 1253)->SetValue(L"注意");
                      guitest::Click(guitest::Find(first, 1015));  // 换: 注意 becomes 小心
                      guitest::Click(guitest::Find(sheet, wxID_OK));
                    }});
  EXPECT_EQ(replace, "批量替换文本（V5.50）");
  EXPECT_EQ(Result(0).Find(L"替换"), 0) << Utf8(Result(0));
  EXPECT_EQ(Probe("edit.dxf", "'小心' in [t.dxf.text for t in d.modelspace().query('TEXT')]"), "True");

  qreg::WriteDword(HKEY_CURRENT_USER, kProfiles + L"KVT_XGDHWB", L"HasTextContent", 1);
  qreg::WriteDword(HKEY_CURRENT_USER, kProfiles + L"KVT_XGDHWB", L"TextContentOperate", 1);
  qreg::WriteString(HKEY_CURRENT_USER, kProfiles + L"KVT_XGDHWB", L"TextContentValue", L"AB");
  const std::string text =
      RunFromRibbon(cmd::ID_FMENU_TEXT, L"执行文本修改的文件有", {[](wxDialog* sheet) {
                      wxWindow* fourth = guitest::ShowPage(sheet, 3);
                      guitest::Click(guitest::Find(fourth, 1018));  // 修改文本高度
                      guitest::FindAs<wxTextCtrl>(fourth, 1019)->SetValue(L"7.5");
                      guitest::Click(guitest::Find(sheet, wxID_OK));
                    }});
  EXPECT_EQ(text, "修改单行文本（V5.50）");
  EXPECT_EQ(Result(0), CString(L"找到单行文本1个，修改1个"));
  EXPECT_EQ(Probe("edit.dxf", "[t.dxf.height for t in d.modelspace().query('TEXT') if t.dxf.text == 'AB']"), "[7.5]");
}

}  // namespace
}  // namespace mwtest
