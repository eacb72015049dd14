/*
 * Rewrites a list file in place so that its entries become relative to the list's own folder or
 * absolute; blank and unparsable lines go back as they were read.
 */
#include "mainshell/listconvert.h"

#include "afx/encoding.h"
#include "afx/textfile.h"
#include "mainshell/listfile.h"

BOOL ConvertListFile(const CString& pathIn, BOOL relative, CString* error) {
  const CString path = AbsoluteListPath(pathIn);
  CStringArray lines;
  afx::TextEncoding encoding = afx::TextEncoding::Gbk;
  if (!afx::ReadTextFileLines(path, lines, error, &encoding)) return FALSE;
  const CString folder = GetPathFolder(path);
  bool gbk = encoding == afx::TextEncoding::Gbk;
  for (int i = 0; i < lines.GetSize(); ++i) {
    CString line = lines[i];
    line.Trim();
    CDwgFileInfo entry;
    if (line.IsEmpty() || !ParseListLine(line, folder, entry)) continue;
    lines[i] = FormatListLine(entry, folder, relative);
    // Goes only from GBK to UTF-8: one converted line that GBK cannot hold switches the whole
    // file.
    gbk = gbk && afx::GbkCanHold(lines[i]);
  }
  return afx::WriteTextFileLines(path, lines, gbk ? afx::TextEncoding::Gbk : afx::TextEncoding::Utf8Bom, error);
}
