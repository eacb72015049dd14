// The tips of the day: "Tip.dat" in the install folder, an archive of the
// tip count, then per tip its number and text, and the end mark 0.
#pragma once

#include <vector>

#include "afx/cstring.h"

inline constexpr const wchar_t* kBuiltInTip =
    L"按住左边Shift键后点击鼠标右键，快捷菜单中总出现打开文件和打开目录选项。";

class CTipFile {
 public:
  struct Tip {
    int m_nNumber = 0;
    CString m_strText;
  };

  // Reads the file in one pass that ends at the end mark, at the count's
  // last tip or where the file ends (a broken or short file keeps the tips
  // read before). FALSE when the file cannot be opened or has no count.
  BOOL Open(const CString& path);
  int GetCount() const { return m_nCount; }
  const std::vector<Tip>& Tips() const { return m_tips; }

  // The tip to show for the stored index, and the index after it: an index
  // beyond the count starts again at 1; the tip of that number, else tip 1;
  // FALSE when the file has neither (the built-in tip stays).
  BOOL TakeTip(int& index, CString& text) const;

  // Writes a tip file (the staged one is made with it).
  static BOOL Write(const CString& path, const std::vector<CString>& tips, CString* error = nullptr);

 private:
  int m_nCount = 0;
  std::vector<Tip> m_tips;
};
