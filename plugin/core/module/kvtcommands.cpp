#include "kvtcommands.h"

#include <array>
#include <cwchar>
#include <utility>

#include "arx/services/adslib.h"

namespace {

// Global name, local name; the command object of each is named beside it.
constexpr std::array<KvtCommandEntry, kKvtCommandCount> kTable = {{
    {L"KVT_CFTXWJ", L"CFTXWJ"},    // CBatSplit::Execute()
    {L"KVT_DYTXWJ", L"DYTXWJ"},    // CBatPlot::Execute()
    {L"KVT_DZYHML", L"DZYHML"},    // CBatDefcmd::Execute()
    {L"KVT_QLTXWJ", L"QLTXWJ"},    // CBatPurge::Execute()
    {L"KVT_SCTXWJ", L"SCTXWJ"},    // CBatExport::Execute()
    {L"KVT_THWBNR", L"THWBNR"},    // CBatReplace::Execute()
    {L"KVT_TQTZML", L"TQTZML"},    // BatCatalga::Execute()
    {L"KVT_WBCZGL", L"WBCZGL"},    // CBatXrefManger::Execute()
    {L"KVT_YXZDML", L"YXZDML"},    // CBatRuncmd::Execute()
    {L"KVT_TJTFGS", L"TJTFGS"},    // CBatTotal::Execute()
    {L"KVT_CLTFXX", L"CLTFXX"},    // CBatFrame::Execute()
    {L"KVT_CLTFXC", L"CLTFXC"},    // CBatFrame::CountFrames()
    {L"KVT_YHDYML", L"YHDYML"},    // CBatUser::Execute()
    {L"KVT_WJYLBC", L"WJYLBC"},    // CBatView::Execute()
    {L"KVT_PLCLQM", L"PLCLQM"},    // CBatMark::Execute()
    {L"KVT_XGWBYS", L"XGWBYS"},    // CBatStyle::Execute()
    {L"KVT_XGDHWB", L"XGDHWB"},    // CBatText::Execute()
    {L"KVT_PLTHTK", L"PLTHTK"},    // CBatBlockReplace::Execute()
    {L"KVT_CJTFXX", L"CJTFXX"},    // CBatFrameExtend::Execute()
    {L"KVT_CJTFXC", L"CJTFXC"},    // CBatFrameExtend::CountFrames()
    {L"KVT_DGTFXX", L"DGTFXX"},    // CBatFrameMult::Execute()
    {L"KVT_DGTFXC", L"DGTFXC"},    // CBatFrameMult::CountFrames()
    {L"KVT_SXTFXX", L"SXTFXX"},    // CBatFrameAttr::Execute()
    {L"KVT_SXTFXC", L"SXTFXC"},    // CBatFrameAttr::CountFrames()
    {L"KVT_SXTZML", L"SXTZML"},    // BatAttrCatalga::Execute()
    {L"KVT_TQTKSX", L"TQTKSX"},    // CBatAttribTab::Execute()
    {L"KVT_XGTCCS", L"XGTCCS"},    // CBatLayer::Execute()
    {L"KVT_XGSTSX", L"XGSTSX"},    // CBatEntity::Execute()
    {L"KVT_CXTK", L"CXTK"},        // CBatCxtk::Execute(0)
    {L"KVT_CXQY", L"CXQY"},        // CBatCxtk::Execute(1)
    {L"KVT_PLDYEX", L"PLDYEX"},    // CBatNewPlot::Execute(0)
    {L"KVT_PLDYEXL", L"PLDYEXL"},  // CBatNewPlot::Execute(1)
    {L"KVT_PLDYEXA", L"PLDYEXA"},  // CBatNewPlot::Execute(2)
    {L"KVT_CJWDHJ", L"CJWDHJ"},    // CBatInitEnviron::Execute()
    {L"KVT_PLXGSX", L"PLXGSX"},    // CBatAttribModify::Execute()
}};

// The command objects plugged in, by table position. Filled while the
// module's static objects are built, before the editor sends the load
// message.
std::array<KvtCommandRunner, kKvtCommandCount>& Runners() {
  static std::array<KvtCommandRunner, kKvtCommandCount> runners{};
  return runners;
}

int IndexOf(const wchar_t* globalName) {
  if (globalName == nullptr) return -1;
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (std::wcscmp(kTable[i].globalName, globalName) == 0) return static_cast<int>(i);
  }
  return -1;
}

template <std::size_t Index>
void Handler() {
  KvtRunCommand(Index);
}

template <std::size_t... Index>
constexpr std::array<KvtCommandHandler, kKvtCommandCount> MakeHandlers(std::index_sequence<Index...>) {
  return {&Handler<Index>...};
}

constexpr std::array<KvtCommandHandler, kKvtCommandCount> kHandlers =
    MakeHandlers(std::make_index_sequence<kKvtCommandCount>());

}  // namespace

const KvtCommandEntry* KvtCommandTable() { return kTable.data(); }

KvtCommandHandler KvtCommandHandlerAt(std::size_t index) {
  return index < kHandlers.size() ? kHandlers[index] : nullptr;
}

bool KvtRegisterCommandObject(const wchar_t* globalName, KvtCommandRunner runner) {
  const int index = IndexOf(globalName);
  if (index < 0 || runner == nullptr || Runners()[static_cast<std::size_t>(index)] != nullptr) return false;
  Runners()[static_cast<std::size_t>(index)] = runner;
  return true;
}

KvtCommandRunner KvtFindCommandObject(const wchar_t* globalName) {
  const int index = IndexOf(globalName);
  return index < 0 ? nullptr : Runners()[static_cast<std::size_t>(index)];
}

const wchar_t* KvtNotAvailableFormat() { return L"命令%s尚未提供，没有执行任何操作。\n"; }

void KvtRunCommand(std::size_t index) {
  if (index >= kTable.size()) return;
  if (KvtCommandRunner run = Runners()[index]) {
    run();
    return;
  }
  acutPrintf(KvtNotAvailableFormat(), kTable[index].globalName);
}
