#include "maincore/controltip.h"

#include <gtest/gtest.h>

#include "maincore/resourceoverride.h"

namespace {

TEST(ControlTip, NotationBecomesMarkup) {
  const CString rule = L"<br><ct=0xFF0000><hr=100%><br><ct=0x008000>";
  struct Case {
    const wchar_t* text;
    CString markup;
  } cases[] = {
      {L"$1图纸编号起点横坐标$2坐标值为相对图框定位点",
       CString(L"<ct=0xFF00FF><al_c>图纸编号起点横坐标") + rule + L"注：坐标值为相对图框定位点"},
      // No notation: only the line breaks change.
      {L"plain", L"plain"},
      {L"a\nb", L"a<br>b"},
      // The only break lies in the title: the note is still left-aligned.
      {L"$1t1\nt2$2n", CString(L"<ct=0xFF00FF><al_c>t1<br>t2") + rule + L"<al_l>注：n"},
      // A break but no "$2": several lines, no rule, no "注：".
      {L"$1t\nx", L"<ct=0xFF00FF><al_c>t<br>x"},
      // Every "$1" and "$2" is replaced.
      {L"$1a$2b$1c$2d", CString(L"<ct=0xFF00FF><al_c>a") + rule + L"注：b<ct=0xFF00FF><al_c>c" + rule + L"注：d"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertControlTip(c.text), c.markup) << CString(c.text).ToUtf8String();
}

TEST(ModuleResourceOverride, NestedScopesRestoreWhatTheyFound) {
  int other = 0;
  const HINSTANCE foreign = reinterpret_cast<HINSTANCE>(&other);
  const HINSTANCE program = AfxGetInstanceHandle();
  AfxSetResourceHandle(foreign);
  {
    CModuleResourceOverride outer;
    EXPECT_EQ(AfxGetResourceHandle(), program);
    {
      CModuleResourceOverride inner;
      EXPECT_EQ(AfxGetResourceHandle(), program);
      AfxSetResourceHandle(foreign);  // something inside switches again
    }
    EXPECT_EQ(AfxGetResourceHandle(), program);  // the inner scope put back what it found
  }
  EXPECT_EQ(AfxGetResourceHandle(), foreign);
  AfxSetResourceHandle(nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), program);
}

}  // namespace
