// The older plot's settings entry without an editor: the layer-notification
// notice and the refusal when no plot device is known, with nothing
// written; an empty list after OK starts nothing.
#include "mainplot/autocadcomplot.h"

#include <gtest/gtest.h>

#include "maincore/systemvariable.h"
#include "mainplot/newplotui.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"
#include "settings/commandcontrol.h"

namespace {

struct OldPlotEntry : ::testing::Test {
  void SetUp() override {
    previousBoxes = qorui::SetMessageBoxUi(&boxes);
    previousReports = qorui::SetOutputReportSink(&reports);
    previousUi = SetNewPlotUi(&ui);
  }
  void TearDown() override {
    SetNewPlotUi(previousUi);
    qorui::SetMessageBoxUi(previousBoxes);
    qorui::SetOutputReportSink(previousReports);
  }
  qorui::CScriptedMessageBoxUi boxes;
  qorui::CRecordedOutputReport reports;
  CScriptedNewPlotUi ui;
  qorui::IMessageBoxUi* previousBoxes = nullptr;
  qorui::IOutputReportSink* previousReports = nullptr;
  INewPlotUi* previousUi = nullptr;
};

TEST_F(OldPlotEntry, NoticeByLayerNotifyAndNoDeviceRefuses) {
  struct Case {
    int layerNotify;
    int remembered;
    size_t notices;
  } cases[] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
  for (const Case& c : cases) {
    CCommandControl().SetIValue(L"LayerNotify1", c.layerNotify);
    CSystemVariable().SetCmdShow(L"Plot", c.remembered);
    ui.m_infos.clear();
    boxes.Clear();
    CAutoCADComPlot plot;
    plot.m_params.m_nPageIndex = 5;
    EXPECT_FALSE(plot.EditParams());
    ASSERT_EQ(ui.m_infos.size(), c.notices) << c.layerNotify << c.remembered;
    if (c.notices) {
      EXPECT_TRUE(ui.m_infos[0].StartsWith(L"图层协调会导致批量打印中断或卡住"));
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, CString(L"系统未能正确检测到打印机，请稍后重新！"));
    EXPECT_EQ(boxes.Boxes()[0].caption, CString(L"未能检测打印机"));
    // Nothing reached the profile.
    DWORD index = 77;
    EXPECT_NE(qreg::ReadDword(HKEY_CURRENT_USER, plot.GetProfileKey(), L"PageIndex", index), ERROR_SUCCESS);
  }
  // RunBatch ends at the settings: nothing reported.
  CAutoCADComPlot plot;
  EXPECT_FALSE(plot.RunBatch());
  EXPECT_TRUE(reports.Reports().empty());
}

}  // namespace
