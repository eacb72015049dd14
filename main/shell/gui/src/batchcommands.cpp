#include "mainwnd/batchcommands.h"

#include <map>

#include "mainedit/editcommands.h"
#include "mainedit/renamecommands.h"
#include "mainedit/usercommands.h"
#include "mainframes/catalogue.h"
#include "mainframes/framecommands.h"
#include "mainplot/autocadcomplot.h"
#include "mainplot/newplot.h"
#include "mainwnd/commandids.h"
#include "mainwnd/ribbon.h"
#include "settings/commandcontrol.h"

using namespace cmd;

namespace {

// 批量打印: the older plot with PlotVerType 0 (our editor is always a release
// after 2004), else the new plot.
CString RunBatchPlot(CPlenar2010View& view) {
  if (CCommandControl().GetPlotVerType() == 0) return RunBatchCommand<CAutoCADComPlot>(view);
  return RunBatchCommand<CAutoCADComNewPlot>(view);
}

// The batch commands of the ribbon, one line each: the ribbon id, the title
// the backup question names (nullptr: the command asks none), and the
// runner. A command whose class is built runs through
// &RunBatchCommand<ItsClass>; until then the runner stays nullptr and the
// command says that it is not provided yet. The batch plot chooses its
// class by the release and the option PlotVerType in a runner of its own.
const CBatchCommandEntry kBatchCommands[] = {
    {ID_FMENU_PLOT, nullptr, &RunBatchPlot},           // CAutoCADComNewPlot / CAutoCADComPlot
    {ID_FMENU_COUNT, nullptr, &RunBatchCommand<CAutoCADComTotal>},
    {ID_FMENU_SPLIT, nullptr, &RunBatchCommand<CAutoCADComSplit>},
    {ID_FMENU_EXPORT, nullptr, &RunBatchCommand<CAutoCADComExport>},
    {ID_FMENU_MARK, L"批量处理签名", &RunBatchCommand<CAutoCADComMark>},
    {ID_FMENU_FRAME, L"图幅信息处理", &RunBatchCommand<CAutoCADComFrame>},
    {ID_FMENU_EXTFRAME, L"图幅信息处理", &RunBatchCommand<CAutoCADComExtendFrame>},
    {ID_FMENU_MULTCODE, L"图幅信息处理", &RunBatchCommand<CAutoCADComMultFrame>},
    {ID_FMENU_AFRAME, L"图幅信息处理", &RunBatchCommand<CAutoCADComAttrFrame>},
    {ID_FMENU_CAT, nullptr, &RunBatchCommand<CAutoCADComCatalog>},
    {ID_FMENU_ACAT, nullptr, &RunBatchCommand<CAutoCADComAttrCatalog>},
    {ID_FMENU_PURGE, L"清理图形文件", &RunBatchCommand<CAutoCADComPurge>},
    {ID_FMENU_VIEW, L"文件预览保存", &RunBatchCommand<CAutoCADComView>},
    {ID_FMENU_XREFMAN, L"外部参照管理", &RunBatchCommand<CAutoCADComXrefMan>},
    {ID_FMENU_LAYER, L"修改图层参数", &RunBatchCommand<CAutoCADComLayer>},
    {ID_FMENU_ENT, L"修改实体属性", &RunBatchCommand<CAutoCADComEntity>},
    {ID_FMENU_ENV, L"创建文档环境", &RunBatchCommand<CAutoCADComEnviron>},
    {ID_FMENU_BLOCK, L"批量替换图块", &RunBatchCommand<CAutoCADComBlockReplace>},
    {ID_FMENU_ATTR, L"提取图块属性", &RunBatchCommand<CAutoCADComAttribTab>},
    {ID_FMENU_REPLACE, L"替换文本内容", &RunBatchCommand<CAutoCADComReplace>},
    {ID_FMENU_STYLE, L"修改文本样式", &RunBatchCommand<CAutoCADComStyle>},
    {ID_FMENU_TEXT, L"修改单行文本", &RunBatchCommand<CAutoCADComText>},
    {ID_FMENU_MATR, L"图块属性修改", &RunBatchCommand<CAutoCADComAttribModify>},
    {ID_FMENU_RUNCMD, nullptr, &RunBatchCommand<CAutoCADComRuncmd>},
    {ID_FMENU_DEFCMD, nullptr, &RunBatchCommand<CAutoCADComDefcmd>},
    // The list commands that rename files without the editor (no guard but
    // the empty list, which their runner checks).
    {ID_LIST_NUMBER, nullptr, &RunBatchCommand<CAutoCADNrmName>, false},
    {ID_LIST_BRIDGE, nullptr, &RunBatchCommand<CAutoCADBridgeFileName>, false},
};

std::map<int, CBatchCommandEntry>& Overrides() {
  static std::map<int, CBatchCommandEntry> overrides;
  return overrides;
}

}  // namespace

const CBatchCommandEntry* FindBatchCommand(int id) {
  const auto it = Overrides().find(id);
  if (it != Overrides().end()) return &it->second;
  for (const CBatchCommandEntry& entry : kBatchCommands)
    if (entry.m_nId == id) return &entry;
  return nullptr;
}

void OverrideBatchCommand(int id, const wchar_t* backupTitle, BatchCommandRunner run) {
  const CBatchCommandEntry* existing = FindBatchCommand(id);
  Overrides()[id] = CBatchCommandEntry{id, backupTitle, std::move(run), existing ? existing->m_bNeedsEditor : true};
}

CString NotProvidedMessage(int id) {
  CString text;
  text.Format(L"命令%s尚未提供，没有执行任何操作。", RibbonLabel(id));
  return text;
}
