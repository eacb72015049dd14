/*
 * Renames the drawings of a file list in batches, either with serial numbers or by the bridge
 * span, side and drawing kind read from their names, the latter also sorting the list. Each
 * command's RunBatch asks for options, works out one new name per entry and adds them to a
 * CFileRenamer. Entries that cannot be renamed are refused before Plan, then RunRenames carries
 * out the plan and copies names, states and results back. Renamer entry i must stand for list
 * entry i throughout, because the results are written back by index alone.
 */
#include "mainedit/renamecommands.h"

#include <climits>

#include "afx/crt.h"
#include "afx/filename.h"
#include "mainshell/progress.h"
#include "mainui/uiseams.h"

// ---------------------------------------------------------------------------
// The common run.

CString CFileRenameCommand::CheckListedFile(const CString& path) {
  // The existence test comes first, since IsFileInUse also answers true for a missing path and
  // would give the wrong reason. An empty result means no objection.
  if (!afx::Exists(path)) return kRenameNotFound;
  if (afx::IsFileInUse(afx::FileNameToBytes(path))) return kRenameInUse;
  return CString();
}

// Needs a renamer already planned, with one entry for each list entry in list order. Cancelling
// ends the loop, but what was renamed by then stays renamed and is still passed on to the view.
void CFileRenameCommand::RunRenames(const CString& caption, CFileRenamer& renamer) {
  const int count = m_pFileList->GetSize();
  CProgressDlg progress;
  progress.Create();
  progress.SetWindowText(caption);
  progress.SetRange(count);
  SendFileState(0, kFileStateReset);
  bool renamed = false;
  for (int i = 0; i < count; ++i) {
    const CString path = (*m_pFileList)[i].GetFullPath();
    progress.PumpMessages();
    progress.SetPos(i);
    progress.SetFilePath(path);
    // Between steps only: a ring of renames is one step, never split.
    if (progress.CheckCancel()) break;
    // An earlier Run may have settled this entry as part of a chain or ring, and its result has
    // been sent by then.
    if (renamer.GetEntry(i).m_bDone) continue;
    SendFileState(i, kFileStateWorking);
    // Run returns the index of each entry it settled, not just i. For a swap of entries 0 and 1,
    // Run(0) returns both, and the loop then passes over 1.
    for (int k : renamer.Run(i)) {
      const CFileRenamer::Entry& entry = renamer.GetEntry(k);
      CDwgFileInfo& listed = (*m_pFileList)[k];
      // Names are compared instead of states, because a failed entry can also end under another
      // name, when a ring step could not be undone. The list must name the file where it really
      // is.
      if (listed.m_strName != entry.m_strName) {
        listed.m_strName = entry.m_strName;
        renamed = true;
      }
      SendFileState(k, entry.m_nState);
      SendFileResult(k, entry.m_strResult);
    }
  }
  progress.DestroyWindow();
  // One notice after the loop covers all changed names, and none is sent when no name changed.
  if (renamed && m_pView) m_pView->OnEntriesChanged();
}

// ---------------------------------------------------------------------------
// File numbering.

namespace {

// Lengths and positions in the name rule count UTF-16 units, so a character outside the basic
// plane counts as two.
std::u16string Utf16(const CString& text) { return text.ToUtf16(); }

// The pre-processings of the name part, n and t from "NVal".
std::u16string Preprocess(std::u16string name, int pdType, const std::u16string& t, int n) {
  const size_t count = name.size();
  // A count below 1 must not be cast to size_t, where a negative number would turn huge.
  const size_t un = n > 0 ? static_cast<size_t>(n) : 0;
  switch (pdType) {
    case 1:
      // Cases 1 and 2 remove n units and leave nothing when n reaches the length. The test before
      // substr also keeps count - un from wrapping below zero.
      if (n >= 1) name = count <= un ? std::u16string() : name.substr(un);
      break;
    case 2:
      if (n >= 1) name = count <= un ? std::u16string() : name.substr(0, count - un);
      break;
    case 3:
      // Cases 3 and 4 keep n units, so a name no longer than n stays whole.
      if (n >= 1 && count > un) name = name.substr(0, un);
      break;
    case 4:
      if (n >= 1 && count > un) name = name.substr(count - un);
      break;
    case 5: {
      // Cases 5 to 8 cut at the text t, which goes too. With "-", A-B-C gives B-C in case 5, A-B
      // in case 6, A in case 7 and C in case 8.
      const size_t at = name.find(t);
      if (at != std::u16string::npos) name = name.substr(at + t.size());
      break;
    }
    case 6: {
      const size_t at = name.rfind(t);
      if (at != std::u16string::npos) name = name.substr(0, at);
      break;
    }
    case 7: {
      const size_t at = name.find(t);
      // Unlike its three neighbours, this case empties the name when t does not occur.
      name = at == std::u16string::npos ? std::u16string() : name.substr(0, at);
      break;
    }
    case 8: {
      const size_t at = name.rfind(t);
      if (at != std::u16string::npos) name = name.substr(at + t.size());
      break;
    }
    default: break;
  }
  return name;
}

}  // namespace

// Builds a name from the pattern with the number put in, the pre-processed old name and the old
// extension. Number 1 with 3 digits, pattern "*-" and type 0 turns ABC.dwg into 001-ABC.dwg. The
// digits are a least width, so 1234 with 1 digit stays 1234.
CString CEditFileNameDlg::BuildFileName(const CString& nval, int digits, const CString& oldName, const CString& temp,
                                        int number, int type, int pdType) {
  CString numberText;
  numberText.Format(L"%d", number);
  while (numberText.GetLength() < digits) numberText = L"0" + numberText;

  const std::u16string old = Utf16(oldName);
  // The last four units count as the extension, whatever they are, so ABC.dwg splits into ABC and
  // .dwg. A name shorter than four units is all extension: ab with number 5 in front becomes 5ab.
  const size_t split = old.size() < 4 ? 0 : old.size() - 4;
  std::u16string name = old.substr(0, split);
  const std::u16string extension = old.substr(split);
  // Type 1 drops the old name part, so there is nothing to pre-process. An empty text must not get
  // through either, as find would match it at position 0. Text that is no number gives n = 0,
  // which turns cases 1 to 4 off.
  if (type != 1 && !nval.IsEmpty()) name = Preprocess(name, pdType, Utf16(nval), _wtoi(nval.wc_str()));

  CString pattern = temp;
  // Each "*" is replaced, so "[*]*" with 07 gives [07]07. A pattern without "*" carries no number,
  // and with type 1 all entries of one extension then want the same name.
  pattern.Replace(L"*", numberText);
  const CString part = CString::FromUtf16(name);
  CString result;
  switch (type) {
    case 0: result = pattern + part; break;
    case 1: result = pattern; break;
    case 2: result = part + pattern; break;
    default: result = part; break;
  }
  return result + CString::FromUtf16(extension);
}

CString CEditFileNameDlg::GetCaption() { return CString(L"增加文件序号") + CKWTComCmdBase::GetVersionText(); }

CString CEditFileNameDlg::GetPreview() const {
  // m_nLen counts from 0, so 2 means three digits: start 10 with "(*)" shows (010)ABC.dwg.
  // RunBatch adds the same 1, which keeps the preview true to the run.
  return BuildFileName(m_params.m_strNVal, m_params.m_nLen + 1, m_strFirstName, m_params.m_strTemp,
                       _wtoi(m_params.m_strStart.wc_str()), m_params.m_nType, m_params.m_nPDType);
}

BOOL CEditFileNameDlg::CheckOk() {
  // Only the template needs the test: the start goes through _wtoi, and NVal is only searched for
  // or counted with, so neither brings its own characters into the name.
  if (m_params.m_strTemp.FindOneOf(kIllegalCharacters) < 0) return TRUE;
  qorui::MessageBox(CString(L"文件名称中含有非法字符，文件名称中不能包括以下字符：\n") + kIllegalCharacters, L"文件名称错误",
                    MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

const std::vector<CString>& CEditFileNameDlg::StartItems() {
  static const std::vector<CString> items{L"0", L"1", L"10", L"100"};
  return items;
}
const std::vector<CString>& CEditFileNameDlg::TemplateItems() {
  static const std::vector<CString> items{L"*", L"N*", L"[*]", L"(*)", L"*-"};
  return items;
}
const std::vector<CString>& CEditFileNameDlg::TypeItems() {
  // The position in this list is the type that BuildFileName switches on: 0 in front, 1 replace, 2
  // behind. The order must not change alone.
  static const std::vector<CString> items{L"插入到前面", L"替换原名称", L"追加到后面"};
  return items;
}
const std::vector<CString>& CEditFileNameDlg::PreprocessingItems() {
  // The position is the pdType of Preprocess, 0 for none and 1 to 8 for its cases, so both must be
  // changed together.
  static const std::vector<CString> items{L"无",           L"删除前面n个字符", L"删除后面n个字符",
                                          L"保留前面n个字符", L"保留后面n个字符", L"删除前面到字符n",
                                          L"删除后面到字符n", L"保留前面到字符n", L"保留后面到字符n"};
  return items;
}

CAutoCADNrmName::CAutoCADNrmName() { SetProfileName(L"KVT_ZJWJXH"); }

BOOL CAutoCADNrmName::EditParams() {
  CEditFileNameDlg dialog;
  CFileNumberParams& p = dialog.m_params;
  ReadIValue(L"Type", p.m_nType, 0);
  ReadSValue(L"Temp", p.m_strTemp, L"*");
  ReadIValue(L"Len", p.m_nLen, 0);
  ReadSValue(L"Start", p.m_strStart, L"0");
  ReadSValue(L"NVal", p.m_strNVal, CString());
  p.m_nPDType = 0;
  if (m_pFileList && m_pFileList->GetSize() > 0) dialog.m_strFirstName = (*m_pFileList)[0].m_strName;
  if (dialog.DoModal() != IDOK) return FALSE;
  // No is the default button, so a stray Enter does not start the renaming.
  if (qorui::MessageBox(L"确实需要批量修改文件名称，在文件名称中增加序号吗（强烈建议修改前备份）？", L"确认继续",
                        MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
    return FALSE;
  // The choice is taken over and stored only after both the dialog and the question are accepted.
  // Either way out before this leaves the profile as it was.
  m_params = dialog.m_params;
  SaveIValue(L"Type", m_params.m_nType);
  SaveSValue(L"Temp", m_params.m_strTemp);
  SaveIValue(L"Len", m_params.m_nLen);
  SaveSValue(L"Start", m_params.m_strStart);
  SaveIValue(L"PDType", m_params.m_nPDType);
  SaveSValue(L"NVal", m_params.m_strNVal);
  return TRUE;
}

// TRUE means that the run took place, not that each file was renamed: failures are reported per
// entry, and a cancelled run returns TRUE as well.
BOOL CAutoCADNrmName::RunBatch() {
  if (!EditParams()) return FALSE;
  if (!m_pFileList || m_pFileList->GetSize() == 0) return FALSE;
  CFileRenamer renamer(m_rename);
  const int start = _wtoi(m_params.m_strStart.wc_str());
  for (int i = 0; i < m_pFileList->GetSize(); ++i) {
    const CDwgFileInfo& entry = (*m_pFileList)[i];
    // A failing entry still uses up its number.
    const CString newName = CEditFileNameDlg::BuildFileName(m_params.m_strNVal, m_params.m_nLen + 1, entry.m_strName,
                                                            m_params.m_strTemp, start + i, m_params.m_nType,
                                                            m_params.m_nPDType);
    renamer.Add(entry.m_strFolder, entry.m_strName, newName);
    // Refusals must be known before Plan, which counts the name of a refused entry as still taken.
    // An entry that wants that name is then refused too.
    const CString refusal = CheckListedFile(entry.GetFullPath());
    if (!refusal.IsEmpty()) renamer.Refuse(i, refusal);
  }
  renamer.Plan();
  RunRenames(L"增加文件序号", renamer);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Bridge drawings.

namespace {

// The empty text at 0 lets 10 and 20 end in 十 with nothing after it.
const wchar_t* const kDigitNumerals[] = {L"", L"一", L"二", L"三", L"四", L"五", L"六", L"七", L"八", L"九"};

// 1 to 99.
CString NumeralBelowHundred(int n) {
  if (n < 10) return kDigitNumerals[n];
  // From 10 to 19 no digit is spoken before 十: 11 is 十一, while 23 is 二十三.
  CString text = n < 20 ? CString() : CString(kDigitNumerals[n / 10]);
  return text + L"十" + kDigitNumerals[n % 10];
}

// Indexed by the pass of RecogniseBridgeFiles. The third text is empty because that pass cannot
// fail.
const wchar_t* const kPassLines[] = {
    L"程序目前只能处理上部结构现浇箱部分，以下文件无法识别（无第*联字样）！",
    L"程序目前只能处理上部结构现浇箱部分，以下文件无法识别（无联序号）！",
    L"",
    L"程序目前只能处理上部结构现浇箱部分，以下文件无法识别（无法图纸归类）！",
};

bool Contains(const CString& text, const wchar_t* word) { return text.Find(word) >= 0; }

// The record at a sorts after the one at b.
bool SortsAfter(const CFileNameSortExtendInfo& a, const CFileNameSortExtendInfo& b) {
  // The first difference decides: span, then side, then class. Equal records give false, so
  // SortBridgeFiles does not swap them with each other.
  if (a.m_nSpan != b.m_nSpan) return a.m_nSpan > b.m_nSpan;
  if (a.m_nSide != b.m_nSide) return a.m_nSide > b.m_nSide;
  return a.m_nClass > b.m_nClass;
}

}  // namespace

CString ChineseNumeral(int number) {
  // Outside 1 to 300 the result is empty. ParseSpanNumber tries just this range, so the two limits
  // belong together.
  if (number < 1 || number > 300) return CString();
  if (number < 100) return NumeralBelowHundred(number);
  CString text = CString(kDigitNumerals[number / 100]) + L"百";
  const int rest = number % 100;
  if (rest == 0) return text;
  // A missing tens digit is spoken as 零: 105 is 一百零五.
  if (rest < 10) return text + L"零" + kDigitNumerals[rest];
  // 一百一十: the tens digit is spoken after a hundred.
  return text + kDigitNumerals[rest / 10] + L"十" + kDigitNumerals[rest % 10];
}

// Reads a span written in ASCII digits or as a Chinese numeral. 0 stands for anything unreadable,
// so a written 0 is no span either.
int ParseSpanNumber(const CString& text) {
  if (text.IsEmpty()) return 0;
  bool digits = true;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] < L'0' || text[i] > L'9') digits = false;
  if (digits) {
    long long value = 0;
    // The loop stops once the value passes INT_MAX, long before a long long could overflow.
    // 99999999999 therefore gives 0, not a wrapped number.
    for (int i = 0; i < text.GetLength() && value <= INT_MAX; ++i) value = value * 10 + (text[i] - L'0');
    return value <= INT_MAX ? static_cast<int>(value) : 0;
  }
  // Only the exact spelling of ChineseNumeral matches: 一百一十 is 110, but 一百十 gives 0.
  for (int n = 1; n <= 300; ++n)
    if (text == ChineseNumeral(n)) return n;
  return 0;
}

// Returns the class that also serves as sort key, or -1 for no match. The order of the tests
// matters: 一般构造 wins over any other word, and the prestressed form of a cross beam is tested
// before the plain one. So 预应力中横梁 is 3 and 中横梁钢筋 is 4.
int ClassifyBridgeDrawing(const CString& name) {
  const bool prestress = Contains(name, L"预应力");
  if (Contains(name, L"一般构造")) return 0;
  if (prestress && !Contains(name, L"横梁")) return 1;
  if (Contains(name, L"普通钢筋")) return 2;
  if (prestress && Contains(name, L"中横梁")) return 3;
  if (Contains(name, L"中横梁")) return 4;
  if (prestress && Contains(name, L"端横梁")) return 5;
  // A prestressed name that gets here says 横梁 but neither 中横梁 nor 端横梁, as in 预应力横梁, and has no
  // class.
  if (prestress || !Contains(name, L"端横梁")) return -1;
  return 6;
}

BOOL CFileNameSortExtendInfo::RecogniseSpan(BOOL autoNum) {
  const int first = m_strFileName.Find(L"第");
  const int link = m_strFileName.Find(L"联");
  // The second test also covers a missing 联, since Find then gives -1, and a 联 standing before 第.
  if (first < 0 || link <= first) return FALSE;
  CString span = m_strFileName.Mid(first + 1, link - first - 1);
  span.Trim();
  m_nSpan = ParseSpanNumber(span);
  if (m_nSpan <= 0) return FALSE;
  if (autoNum) {
    CString number;
    number.Format(L"%02d", m_nSpan);
    // All between 第 and 联 is replaced, spaces included: 桥第 3 联 becomes 桥第03联. Two digits are a
    // least width, so 105 stays 105.
    m_strNewName = m_strFileName.Left(first + 1) + number + m_strFileName.Mid(link);
  }
  return TRUE;
}

void CFileNameSortExtendInfo::RecogniseSide(BOOL autoTrim) {
  const wchar_t* marker = L"第";
  m_nSide = 1;
  // This must be tested before 右幅第, which 左右幅第 contains. Otherwise a drawing for both sides would
  // count as side 2.
  if (Contains(m_strFileName, L"左右幅第")) {
    marker = L"左右幅第";
  } else if (Contains(m_strFileName, L"左幅第")) {
    marker = L"左幅第";
  } else if (Contains(m_strFileName, L"右幅第")) {
    marker = L"右幅第";
    m_nSide = 2;
  }
  // The position is looked up in the old name but cuts the new one. It fits because RecogniseSpan,
  // which must run first, leaves the text up to and including the first 第 alone. 某桥左幅第十二联 with
  // both options gives 左幅第12联.
  if (autoTrim) m_strNewName = m_strNewName.Mid(m_strFileName.Find(marker));
}

// Returns the index of the first record that fails, with the reason set, or -1. Each pass goes
// over all records before the next begins, so a late record failing an early pass is named before
// an early record failing a late one. After a failure the records are only partly filled.
int RecogniseBridgeFiles(std::vector<CFileNameSortExtendInfo>& records, BOOL autoNum, BOOL autoTrim, CString& reason) {
  for (int pass = 0; pass < 4; ++pass) {
    for (size_t i = 0; i < records.size(); ++i) {
      CFileNameSortExtendInfo& record = records[i];
      bool passed = true;
      switch (pass) {
        case 0: passed = Contains(record.m_strFileName, L"第") && Contains(record.m_strFileName, L"联"); break;
        case 1: passed = record.RecogniseSpan(autoNum); break;
        case 2: record.RecogniseSide(autoTrim); break;
        default:
          record.m_nClass = ClassifyBridgeDrawing(record.m_strFileName);
          passed = record.m_nClass >= 0;
          break;
      }
      if (!passed) {
        reason = kPassLines[pass];
        return static_cast<int>(i);
      }
    }
  }
  return -1;
}

// Needs records filled by RecogniseBridgeFiles. Records equal in span, side and class may change
// their order among themselves.
void SortBridgeFiles(std::vector<CFileNameSortExtendInfo>& records) {
  for (size_t i = 0; i < records.size(); ++i)
    for (size_t j = i + 1; j < records.size(); ++j)
      if (SortsAfter(records[i], records[j])) std::swap(records[i], records[j]);
}

CAutoCADBridgeFileName::CAutoCADBridgeFileName() { SetProfileName(L"KVT_QLWJPX"); }

BOOL CAutoCADBridgeFileName::EditParams() {
  CBridgeFileNameEdit dialog;
  ReadIValue(L"AutoNum", dialog.m_nAutoNum, 0);
  ReadIValue(L"AutoTrim", dialog.m_nAutoTrim, 0);
  if (dialog.DoModal() != IDOK) return FALSE;
  // Sorting alone changes no file name, so the question comes only when one of the two options is
  // on.
  if ((dialog.m_nAutoNum || dialog.m_nAutoTrim) &&
      qorui::MessageBox(L"本操作无法撤销，确实需要批量修改文件名称吗（强烈建议修改前备份）？", L"确认继续",
                        MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
    return FALSE;
  m_nAutoNum = dialog.m_nAutoNum;
  m_nAutoTrim = dialog.m_nAutoTrim;
  SaveIValue(L"AutoNum", m_nAutoNum);
  SaveIValue(L"AutoTrim", m_nAutoTrim);
  return TRUE;
}

BOOL CAutoCADBridgeFileName::RunBatch() {
  if (!EditParams()) return FALSE;
  if (!m_pFileList || m_pFileList->GetSize() == 0) return FALSE;
  std::vector<CFileNameSortExtendInfo> records;
  // The records are copies that remember their list position, so a file that is not recognised
  // ends the run with the list untouched.
  for (int i = 0; i < m_pFileList->GetSize(); ++i) records.emplace_back((*m_pFileList)[i], i);
  CString reason;
  const int failed = RecogniseBridgeFiles(records, m_nAutoNum, m_nAutoTrim, reason);
  if (failed >= 0) {
    qorui::MessageBox(reason + L"\n" + records[static_cast<size_t>(failed)].m_entry.GetFullPath(), L"无法识别",
                      MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  SortBridgeFiles(records);
  // Element i is the old position of the entry now at i: {2, 0, 1} says that the third entry comes
  // first.
  std::vector<int> order;
  for (const CFileNameSortExtendInfo& record : records) order.push_back(record.m_nListIndex);
  if (!m_pView) return FALSE;
  // List and view take the new order before any renaming, so that renamer index, list row and view
  // row agree in RunRenames.
  for (size_t i = 0; i < records.size(); ++i) (*m_pFileList)[static_cast<int>(i)] = records[i].m_entry;
  m_pView->OnEntriesMoved(order);

  CFileRenamer renamer(m_rename);
  for (size_t i = 0; i < records.size(); ++i) {
    const CFileNameSortExtendInfo& record = records[i];
    const int index = renamer.Add(record.m_strFolder, record.m_strFileName, record.m_strNewName);
    // An unchanged name is refused here with its own text. Plan would otherwise refuse it as an
    // existing target.
    const CString refusal =
        record.m_strNewName == record.m_strFileName ? CString(L"不需要改名") : CheckListedFile(record.m_entry.GetFullPath());
    if (!refusal.IsEmpty()) renamer.Refuse(index, refusal);
  }
  renamer.Plan();
  RunRenames(L"批量修改文件名称（桥梁特征）", renamer);
  return TRUE;
}
