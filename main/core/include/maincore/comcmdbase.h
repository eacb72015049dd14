// The root of the main program's command objects: the command profile, the
// report lines of a batch run, the install folders and the version text.
#pragma once

#include "afx/cstring.h"
#include "profile/commandprofile.h"
#include "settings/regeditbase.h"

inline constexpr double kProgramVersion = 5.5;

class CGetAutoCADBaseInfo : public CQORRegeditBase {
 public:
  CGetAutoCADBaseInfo() = default;
  ~CGetAutoCADBaseInfo() override = default;
};

class CKWTComCmdBase : public CGetAutoCADBaseInfo, public CQORCommandProfile {
 public:
  CKWTComCmdBase() = default;
  ~CKWTComCmdBase() override = default;

  // The command's section under QORSoftProf ("KVT_PLDYEX").
  void SetProfileName(const CString& name) { SetCommandName(name); }
  const CString& GetProfileName() const { return GetCommandName(); }
  static CString FormatIndexName(const CString& name, int index) { return GetIndexName(name, index); }

  // Report lines: "执行文件：" with the path (code 4); TRUE processes the file.
  virtual BOOL BeginFile(int index, const CString& path);
  // "执行结果：" (5), the extra text when given (8, a line each), the
  // separator (3).
  virtual BOOL EndFile(int unused, const CString& result, const CString* extra = nullptr);
  // "%s，结束时间：%s" (6), the separator (3) and an empty line (1).
  virtual BOOL EndCommand(const CString& summary);

  // The shared folder of the installation: HKLM "CommonFile", else
  // "QorSoft Share" in the user's data folder. Always TRUE.
  static BOOL GetCommonFolder(CString& folder);
  // The data folder: HKLM "CommonData", else "QorSoft/KVTool" in the user's
  // data folder. Always TRUE.
  static BOOL GetDataFolder(CString& folder);
  // HKLM "Location"; FALSE (folder untouched) when it cannot be read.
  static BOOL FindInstallLocation(CString& folder);
  // "（V5.50）".
  static CString GetVersionText();
  // The local time as "%H:%M:%S", as the report lines show it.
  static CString GetReportTime();
};
