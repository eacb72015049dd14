/*
 * Keeps the tables of ribbon buttons, application menu entries and looks, together with lookups by
 * id and the code that puts a look on a ribbon bar. Each table is a function-local static, built
 * on the first call and handed out by const reference, so references and pointers into it stay
 * valid while the program runs. RibbonLabel searches the ribbon and then the menu.
 * FindApplicationLook supplies the kind of entry that ApplyApplicationLook turns into an art
 * provider.
 */
#include "mainwnd/ribbon.h"

#include <wx/ribbon/art.h>
#include <wx/ribbon/bar.h>

#include "mainshell/producttexts.h"
#include "mainwnd/commandids.h"

using namespace cmd;
using I = RibbonIcon;

// The nesting is category, panel, button. A new button needs a command id, a label and a
// RibbonIcon value with its own case in the icon painter; without that case its picture stays
// fully transparent.
const std::vector<CRibbonCategory>& RibbonLayout() {
  static const std::vector<CRibbonCategory> layout = {
      {L"文件列表",
       {{L"文件列表",
         {{ID_LIST_ADDFILE, L"添加文件", I::AddFile},
          {ID_LIST_ADDFOLDER, L"添加目录", I::AddFolder},
          {ID_LIST_PASTE, L"粘贴文件", I::Paste},
          {ID_LIST_READLIST, L"读入列表", I::ReadList},
          {ID_LIST_REMOVE, L"移除文件", I::Remove}}},
        {L"文件操作",
         {{ID_LIST_OPENFILE, L"打开文件", I::OpenFile},
          {ID_LIST_MOVEUP, L"文件上移", I::MoveUp},
          {ID_LIST_MOVEDOWN, L"文件下移", I::MoveDown}}},
        {L"文件选择",
         {{ID_LIST_SELECTALL, L"全部选择", I::SelectAll},
          {ID_LIST_INVERT, L"反向选择", I::Invert},
          {ID_LIST_FIND, L"条件搜索", I::Find},
          {ID_LIST_SAMENAME, L"同名文件", I::SameName},
          {ID_LIST_SAMESTATE, L"同类文件", I::SameState}}},
        {L"列表操作",
         {{ID_LIST_SORT, L"文件排序", I::Sort},
          {ID_LIST_NUMBER, L"添加序号", I::Number},
          {ID_LIST_BRIDGE, L"桥梁专用", I::Bridge}}}}},
      {L"批量处理",
       {{L"打印", {{ID_FMENU_PLOT, L"批量打印", I::Plot}}},
        {L"图幅操作",
         {{ID_FMENU_COUNT, L"图幅统计", I::Count},
          {ID_FMENU_SPLIT, L"拆分图幅", I::Split},
          {ID_FMENU_EXPORT, L"输出图片", I::Export},
          {ID_FMENU_MARK, L"图纸签名", I::Sign}}},
        {L"图幅信息",
         {{ID_FMENU_FRAME, L"符号模式", I::FrameSymbol},
          {ID_FMENU_EXTFRAME, L"公式模式", I::FrameFormula},
          {ID_FMENU_MULTCODE, L"组合模式", I::FrameCombine},
          {ID_FMENU_AFRAME, L"属性模式", I::FrameAttribute}}},
        {L"目录提取", {{ID_FMENU_CAT, L"文本方式", I::CatalogText}, {ID_FMENU_ACAT, L"属性方式", I::CatalogAttribute}}},
        {L"批量操作",
         {{ID_FMENU_PURGE, L"批量清理", I::Purge},
          {ID_FMENU_VIEW, L"预览保存", I::PreviewSave},
          {ID_FMENU_XREFMAN, L"参照管理", I::Xref},
          {ID_FMENU_LAYER, L"图层修改", I::Layer},
          {ID_FMENU_ENT, L"实体修改", I::Entity, true},
          {ID_FMENU_ENV, L"环境创建", I::Environment}}},
        {L"图块操作", {{ID_FMENU_BLOCK, L"图块替换", I::BlockReplace}, {ID_FMENU_ATTR, L"提取属性", I::ExtractAttribute}}},
        {L"文本操作",
         {{ID_FMENU_REPLACE, L"文本替换", I::TextReplace},
          {ID_FMENU_STYLE, L"修改样式", I::TextStyle},
          {ID_FMENU_TEXT, L"文本修改", I::TextEdit},
          {ID_FMENU_MATR, L"属性修改", I::AttributeEdit}}},
        {L"高级功能", {{ID_FMENU_RUNCMD, L"指定命令", I::RunCommand}, {ID_FMENU_DEFCMD, L"定制命令", I::CustomCommand}}}}},
      {product::kSettingsCategory,
       {{L"信息列表", {{ID_FMENU_AUTOWIDTH, L"适应列宽", I::FitColumns}, {ID_LIST_OUTPUTINFO, L"信息输出", I::OutputInfo}}},
        {L"系统设置",
         {{ID_SYSTEM_OPTIONS, L"系统选项", I::Options},
          {ID_FILE_FILTER, L"文件过滤", I::Filter},
          {ID_PLATFORM_CHOICE, L"平台选择", I::Platform}}},
        {L"操作设置", {{ID_CONTROL_PARAMS, L"控制参数", I::ControlParams}, {ID_PREPOST_COMMANDS, L"前后处理", I::PrePost}}},
        {L"使用帮助",
         {{ID_HELP_TOPICS, L"帮助主题", I::Help},
          {ID_SHOW_TIPS, L"日积月累", I::Tips},
          {ID_INSTALL_FOLDER, L"安装目录", I::InstallFolder}}},
        {L"开发商",
         {{ID_WEB_SITE, L"官方网站", I::WebSite},
          {ID_SEND_MAIL, L"电子邮件", I::Mail},
          {ID_FMENU_UPDATE, L"在线升级", I::Update},
          {ID_APP_ABOUT, L"关于我们", I::About}}}}},
  };
  return layout;
}

// The ampersand marks the access key. RibbonLabel returns these texts unchanged, so a lookup of
// ID_FILE_OPEN yields "打开(&O)..." with the ampersand and the dots.
const std::vector<CRibbonButton>& ApplicationMenu() {
  static const std::vector<CRibbonButton> menu = {
      {ID_FILE_NEW, L"新建(&N)", I::NewList},
      {ID_FILE_OPEN, L"打开(&O)...", I::OpenList},
      {ID_FILE_SAVE, L"保存(&S)", I::SaveList},
      {ID_FILE_SAVE_AS, L"另存为(&A)...", I::SaveListAs},
      {ID_APP_EXIT, L"退出(&X)", I::Exit},
  };
  return menu;
}

// The first match wins, so an id that stood in both tables would get its ribbon label. An unknown
// id gives an empty string, not an error.
CString RibbonLabel(int id) {
  for (const CRibbonCategory& category : RibbonLayout())
    for (const CRibbonPanel& panel : category.m_panels)
      for (const CRibbonButton& button : panel.m_buttons)
        if (button.m_nId == id) return button.m_pszLabel;
  for (const CRibbonButton& button : ApplicationMenu())
    if (button.m_nId == id) return button.m_pszLabel;
  return CString();
}

// An entry holds the id, a text or null, the choice between flat and rounded art, and three
// colours written as 0xRRGGBB. Ids 205 to 210 have no text, so code that shows the texts must
// check for null. Ids 211 to 214 do not exist.
const std::vector<CApplicationLook>& ApplicationLooks() {
  // The styles of the original framework, each as the art and colours that
  // come nearest: the default and the older Office and Windows looks flat,
  // the Office 2007 and Windows 7 looks in the rounded ribbon art.
  static const std::vector<CApplicationLook> looks = {
      {205, nullptr, true, 0xD4D0C8, 0x316AC5, 0x808080},
      {206, nullptr, true, 0xF6F6F6, 0x4F6BA8, 0xB6BDD2},
      {207, nullptr, false, 0xECE9D8, 0x316AC5, 0xD6DFF7},
      {208, nullptr, false, 0xC3DAF9, 0x3E6EB8, 0xFFD28E},
      {209, nullptr, true, 0xEEEDE5, 0x3D5B96, 0xC1D2EE},
      {210, nullptr, true, 0xE9ECEE, 0x3E6FB5, 0xC7D7EE},
      {215, L"Office 2007 (蓝色样式)(&B)", false, 0xC2D9F6, 0x15428B, 0xFFD58A},
      {216, L"Office 2007 (黑色样式)(&L)", false, 0x535353, 0xC9C9C9, 0xFFD58A},
      {217, L"Office 2007 (银色样式)(&S)", false, 0xD7DCE4, 0x4C535C, 0xFFD58A},
      {218, L"Office 2007 (水绿色样式)(&A)", false, 0xC8E3E1, 0x2C6A67, 0xFFD58A},
      {219, L"Windows 7(&D)", false, 0xDAE6F4, 0x1E395B, 0xF5E7B4},
  };
  return looks;
}

// Null is the answer for an id without an entry, such as 211, so an id that comes from stored
// settings must be checked before use. The pointer leads into the static table and must not be
// deleted.
const CApplicationLook* FindApplicationLook(int id) {
  for (const CApplicationLook& look : ApplicationLooks())
    if (look.m_nId == id) return &look;
  return nullptr;
}

void ApplyApplicationLook(wxRibbonBar* ribbon, const CApplicationLook& look) {
  // Takes the bytes from the top down: 0xC2D9F6 becomes red 194, green 217, blue 246.
  auto colour = [](unsigned rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); };
  wxRibbonArtProvider* art = look.m_bAuiArt ? static_cast<wxRibbonArtProvider*>(new wxRibbonAUIArtProvider)
                                            : static_cast<wxRibbonArtProvider*>(new wxRibbonMSWArtProvider);
  // The colours are set while the provider is still private to this function, so the ribbon is
  // laid out and painted once with the finished scheme.
  art->SetColourScheme(colour(look.m_primary), colour(look.m_secondary), colour(look.m_tertiary));
  // The ribbon bar takes ownership of the provider, so it is not deleted here, and each call needs
  // a new one instead of a shared object.
  ribbon->SetArtProvider(art);
  // Another provider brings other margins and sizes, so the bar has to be laid out again before it
  // is repainted.
  ribbon->Realize();
  ribbon->Refresh();
}
