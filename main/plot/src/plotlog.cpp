#include "mainplot/plotlog.h"

#include "afx/encoding.h"
#include "afx/filename.h"

BOOL CPlotLog::Open(const CString& path, const std::tm& now) {
  Close();
  m_file.reset(std::fopen(afx::FileNameToBytes(path).c_str(), "wb"));
  if (!m_file) return FALSE;
  m_strPath = path;
  CString header;
  header.Format(L";;打印时间：%04d-%02d-%02d %02d:%02d:%02d\n", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                now.tm_hour, now.tm_min, now.tm_sec);
  Write(header);
  Write(L";;可以通过以下设置取消打印日志，设置与注册→控制参数→命令选项→图纸打印\n");
  return TRUE;
}

void CPlotLog::Write(const CString& text) {
  if (!m_file) return;
  CString lines = text;
  lines.Replace(L"\n", L"\r\n");
  const std::string bytes = afx::GbkEncodeLossy(lines);
  std::fwrite(bytes.data(), 1, bytes.size(), m_file.get());
  std::fflush(m_file.get());
}

void CPlotLog::Close() { m_file.reset(); }

CString CPlotLog::Separator() { return CString(L'-', 51); }
