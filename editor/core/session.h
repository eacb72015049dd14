// The editor session: everything one draweditor process holds (documents,
// system variables, command line, selection sets, loaded modules, the main
// frame's title and icons, the command-line history) and the editor
// services it installs for the modules (qarx::EditorHost).
//
// Everything runs on the main thread. A command-line call (SendCommand, a
// line typed in the window) reads its input from the text it was given and
// from what commands queue with sendStringToExecute; a prompt that finds no
// input left is cancelled as by Esc, unless the user types in the window.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arx/services/accmd.h"
#include "arx/services/editorhost.h"
#include "docmanager.h"
#include "input.h"
#include "lispevaluator.h"
#include "log.h"
#include "selection.h"
#include "sysvars.h"
#include "ui.h"

namespace editor {

class ModuleLoader;

// The editor's main frame: title and icons, shown by the window when there
// is one.
class EditorMainFrame final : public CAcadMainFrame {
 public:
  explicit EditorMainFrame(EditorUi*& ui) : m_ui(ui) {}
  CString GetWindowText() const override { return m_title; }
  void SetWindowText(const ACHAR* text) override;
  LRESULT SendMessage(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0) override;
  HICON BigIcon() const { return m_big; }
  HICON SmallIcon() const { return m_small; }

 private:
  EditorUi*& m_ui;
  CString m_title = L"AutoCAD 2017";
  HICON m_big = nullptr;
  HICON m_small = nullptr;
};

// The host's application services, installed while the session lives:
// the working database (kept by the base) and who the host is.
class EditorHostServices final : public AcDbHostApplicationServices {
 public:
  EditorHostServices();
  ~EditorHostServices() override;
  EditorHostServices(const EditorHostServices&) = delete;
  EditorHostServices& operator=(const EditorHostServices&) = delete;
  const ACHAR* product() const override;
  const ACHAR* companyName() const override;
};

// Thrown through a command that keeps prompting after its input ran out.
struct CommandRunaway {};

class EditorSession final : public qarx::EditorHost {
 public:
  struct Options {
    std::string logPath;     // the command-line history file ("" for none)
    std::string hostFolder;  // the program's folder (ACADPREFIX), its bytes
  };

  explicit EditorSession(const Options& options);
  ~EditorSession() override;
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  // The program's folder (ACADPREFIX).
  const std::string& HostFolder() const { return m_options.hostFolder; }
  EditorDocManager& Docs() { return m_docs; }
  SysVars& Vars() { return m_vars; }
  // The releases SAVEFORMAT and SAVE2007AS give for saving DWG files.
  SaveReleases CurrentSaveReleases() const;
  CommandLog& Log() { return m_log; }
  ModuleLoader& Modules() { return *m_modules; }
  EditorMainFrame& Frame() { return m_frame; }
  SelectionSets& Sets() { return m_sets; }
  EditorUi& Ui() { return *m_ui; }
  // The window (not owned); nullptr for none.
  void SetUi(EditorUi* ui);

  // Runs text as typed on the command line; returns when the text and all
  // that it queued have run. interactive: typed by the user in the window
  // (prompts without input wait for the user).
  void Execute(const wxString& text, bool interactive = false);
  // Runs text queued for the current document outside a command-line call.
  void RunQueuedInput();
  // Runs a script file as a command-line call of its own (see script.cpp);
  // false when it cannot be read (the reason is printed).
  bool RunScriptFile(const wxString& path, wxString* why = nullptr);
  // Input the user typed or picked while a prompt waits for it.
  void SupplyUserInput(const wxString& text);
  void SupplyUserPoint(const AcGePoint3d& ucsPoint);
  // True while a command runs.
  bool CommandActive() const { return !m_activeCommands.empty(); }
  wxString ActiveCommandNames() const;
  // Called whenever a command starts (true) or the last one ends (false).
  void SetBusyListener(std::function<void(bool)> listener) { m_busyListener = std::move(listener); }
  // The LISP evaluator (not owned; see lispevaluator.h); nullptr for none,
  // and then expressions are answered "LISP not available".
  void SetLispEvaluator(LispEvaluator* evaluator);
  LispEvaluator* GetLispEvaluator() const { return m_lisp == &m_noLisp ? nullptr : m_lisp; }
  // The answers of one (command …) call (see lispevaluator.h).
  FeedResult FeedCommand(std::deque<InputItem> answers);
  // Lines of the command line (commands typed, LISP at the command prompt)
  // that failed since the session began: an unknown command, a command
  // that refused, failed or was cancelled, a LISP error.
  unsigned long FailedLines() const { return m_failedLines; }

  // What ends a LISP evaluation that runs ("; error: Function cancelled"),
  // asked by the evaluator as it goes: Esc in the window, the host told to
  // quit, the automation call that runs it cancelled by its client, or the
  // line's time running out.
  bool LispShouldStop();
  // The host is told to quit (from any thread): the evaluation that runs
  // ends, and so does every later one and the script that runs.
  void StopForQuit() { m_stopForQuit.store(true); }
  // The time a line of the command line may evaluate LISP for; zero: no limit.
  void SetLispTimeLimit(std::chrono::milliseconds limit) { m_lispTimeLimit = limit; }

  // Prints a line on the command line (a line end is added when missing).
  void PrintLine(const wxString& text);

  // ---- qarx::EditorHost
  void Print(const wxString& text) override;
  int MessageBox(const wxString& text, const wxString& caption, unsigned type) override;
  CAcadMainFrame* MainFrame() override { return &m_frame; }
  int GetVar(const wxString& name, resbuf* result) override;
  int SetVar(const wxString& name, const resbuf* value) override;
  int CommandS(const resbuf* args) override;
  int Trans(const ads_point pt, const resbuf* from, const resbuf* to, bool displacement,
            ads_point result) override;
  bool UserBreak() override;
  int SetProgressMeter(const wxString& label, int minPos, int maxPos) override;
  int SetProgressMeterPos(int pos) override;
  void RestoreStatusBar() override;
  int InitGet(int flags, const wxString& keywords) override;
  int GetPoint(const ads_real* base, const wxString& prompt, bool corner, ads_point result) override;
  int GetInt(const wxString& prompt, int* result) override;
  int GetReal(const wxString& prompt, double* result) override;
  int GetString(bool cronly, const wxString& prompt, wxString& result) override;
  int GetKword(const wxString& prompt, wxString& result) override;
  int GetInput(wxString& result) override;
  int EntSel(const wxString& prompt, ads_name entity, ads_point point) override;
  int SSGet(const wxString& mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss) override;
  int SSFree(const ads_name ss) override;
  int SSLength(const ads_name ss, Adesk::Int32* length) override;
  int SSName(const ads_name ss, Adesk::Int32 index, ads_name entity) override;
  int SSAdd(const ads_name entity, const ads_name ss, ads_name result) override;
  int SSDel(const ads_name entity, const ads_name ss) override;
  qarx::JigInput AcquireJigInput(const wxString& prompt, const wxString& keywords, const AcGePoint3d* base) override;
  void ShowDragEntity(AcDbEntity* entity) override;
  void UpdateDisplay() override { m_ui->DocumentsChanged(); }

  // ---- for the built-in commands
  // One input for a prompt, echoed in the history; nullopt when cancelled
  // (Esc, or no input left).
  std::optional<InputItem> ReadInput(const wxString& prompt, ReadMode mode = ReadMode::Token);
  // The command that runs failed or refused (the reason is printed): the
  // command call that ran it answers RTREJ.
  void FailCommand(const wxString& why);
  // Asks until one of the keywords is typed (their capitals abbreviate
  // them): the keyword, def for Enter (nullopt when def is empty, as for a
  // cancel).
  std::optional<wxString> ReadKeyword(const wxString& prompt, const std::vector<wxString>& words,
                                      const wxString& def = wxString());
  // A point typed or given as an input (user coordinates).
  std::optional<AcGePoint3d> PointFromItem(const InputItem& item);
  // A value in the current document's view: the aspect of the screen.
  double ScreenAspect() const;
  EditorDocument* CurrentDocument() const { return m_docs.Current(); }

  struct Keywords {
    int flags = 0;
    std::vector<wxString> words;
  };
  static std::optional<wxString> MatchKeyword(const Keywords& kw, const wxString& text);

 private:
  struct Builtin {
    std::function<void()> run;
    bool transparent = false;  // may run inside another command ("'ZOOM")
  };
  struct ActiveCommand {
    wxString name;
    bool failed = false;
    bool cancelled = false;  // a prompt of its own was cancelled
  };
  enum class Dispatch { Unknown, Done, Failed, Cancelled };
  // Where TakeInput found an input: the item and the number of contexts
  // down to and including the one it came from.
  struct Taken {
    std::optional<InputItem> item;
    size_t level = 0;
  };
  // Answers "LISP not available" while no evaluator is installed.
  class NoLisp final : public LispEvaluator {
   public:
    explicit NoLisp(EditorSession& s) : m_s(s) {}
    bool EvaluateAtCommand(const wxString&) override;
    std::optional<InputItem> EvaluateAtPrompt(const wxString&) override;
    bool HasCommand(const wxString&) override { return false; }
    bool RunCommand(const wxString&) override { return false; }
    LispContinuation ContinueForInput() override { return LispContinuation::Ended; }

   private:
    EditorSession& m_s;
  };

  // A command-line call reading source.
  void RunCall(std::unique_ptr<InputSource> source, bool interactive);
  void RunContext();
  // Runs the commands of an isolated or LISP context that is pushed:
  // RTNORM, RTCAN (a command was cancelled) or RTREJ (one was unknown or
  // failed).
  int RunCommandItems();
  Dispatch DispatchToken(const InputItem& item);
  // Runs a command typed with a leading apostrophe at a prompt when it may
  // run inside another; false when it is no such command.
  bool RunTransparent(const wxString& typed);
  Taken TakeInput(size_t level, const wxString& prompt, ReadMode mode);
  LispContinuation ContinueLisp(InputContext& ctx);
  // Each runs one command and answers how it ended.
  Dispatch RunModuleCommand(AcEdCommand* command);
  Dispatch RunBuiltin(const wxString& name, const Builtin& builtin);
  Dispatch RunLispCommand(const wxString& name);
  Dispatch RunVariableCommand(const VarDef& def);
  // Where input the user gives at a prompt goes.
  InputContext* UserInputTarget() const;
  // Closes what the command left open (anything not open before it
  // started), with one warning line per object.
  void CloseObjectsLeftOpen(const wxString& command, const AcDbObjectIdArray& openBefore);
  void BeginCommand(const wxString& name);
  // Ends the innermost command; how it ended.
  Dispatch EndCommand();
  // A prompt of the innermost command was cancelled.
  void NoteCancel();
  void RegisterBuiltins();
  std::optional<VarValue> ComputedVariable(const wxString& name);
  int SetComputedVariable(const wxString& name, const VarValue& value);

  // Prompt helpers: keywords set by acedInitGet apply to the next prompt.
  Keywords TakeInitGet();
  // The prompt of GetInt and GetReal; value reads a number from an input
  // item (or none), the RSG_NOZERO and RSG_NONEG rules apply to it.
  template <typename T, typename Value>
  int GetNumber(const wxString& prompt, const wchar_t* invalid, Value value, T* result);
  std::optional<AcDbObjectId> EntityFromItem(const InputItem& item);
  // enterFirst (when given): whether the first answer was a bare Enter.
  int InteractiveSelection(const wxString& selectPrompt, const wxString& removePrompt, const EntityFilter& filter,
                           bool single, std::vector<AcDbObjectId>& ids, bool* enterFirst = nullptr);

  // Builtins.
  void CmdZoom();
  void CmdRegen();
  void CmdQsave();
  void CmdSaveas();
  void CmdSetvar();
  void CmdScript();
  void CmdUndo();
  void CmdPurge();
  void CmdWblock();
  void CmdXref();
  void CmdExport();
  // The output file of -WBLOCK and EXPORT (cmd_write.cpp): false when the
  // prompt was cancelled; refusal says why the file is not to be written
  // (the command still reads its other answers).
  // An empty answer takes defaultName when there is one.
  bool AskOutputFile(const wxString& prompt, const wxString& defaultExtension, wxString& path, wxString& refusal,
                     const wxString& defaultName = wxString());
  // Draws entities as the current view shows them into an .eps or .bmp.
  bool DrawSelection(const std::vector<AcDbObjectId>& ids, const wxString& ext, const wxString& path, wxString& why);
  // A script's text for the command line (".scr" added to a name without
  // extension, comment lines left out); false with the reason.
  bool LoadScript(const wxString& name, wxString& text, wxString& why) const;
  // ZOOM's operations on the current view (zoom.cpp).
  struct ZoomScaleRequest {
    double factor;
    bool ofView;  // of the current view, else of the limits
  };
  void ZoomWindow(const AcGePoint3d& ucs1, const AcGePoint3d& ucs2);
  void ZoomExtents();
  void ZoomScaled(const ZoomScaleRequest& request);
  // Fits a box of world coordinates into the view.
  void ZoomToWorldBox(const AcDbExtents& world);
  // The current space's extents (when it has any) and limits (asked, or
  // without extents), added to box.
  bool SpaceBox(bool extents, bool limits, AcDbExtents& box);

  Options m_options;
  NoWindow m_noWindow;
  EditorUi* m_ui;
  CommandLog m_log;
  SysVars m_vars;
  // Before the documents: it holds the working database while they live.
  EditorHostServices m_services;
  EditorDocManager m_docs;
  SelectionSets m_sets;
  EditorMainFrame m_frame;
  std::unique_ptr<ModuleLoader> m_modules;
  std::map<wxString, Builtin> m_builtins;
  std::vector<std::unique_ptr<InputContext>> m_contexts;
  std::vector<ActiveCommand> m_activeCommands;
  // The context a prompt waits on for the user (the window's answer goes
  // there).
  InputContext* m_waitingContext = nullptr;
  // The LISP context whose waiting command asked the evaluator for more:
  // a (command …) call then feeds it (FeedResult::Taken).
  InputContext* m_resumeTarget = nullptr;
  unsigned long m_failedLines = 0;
  std::atomic<bool> m_stopForQuit{false};
  std::chrono::milliseconds m_lispTimeLimit{0};
  std::chrono::steady_clock::time_point m_lineStarted;
  Keywords m_initGet;
  wxString m_lastKeyword;
  std::vector<AcDbObjectId> m_previousSelection;
  int m_cancelledPrompts = 0;
  bool m_echo = true;
  std::function<void(bool)> m_busyListener;
  NoLisp m_noLisp{*this};
  LispEvaluator* m_lisp = &m_noLisp;
  wxString m_progressLabel;
  int m_progressMin = 0;
  int m_progressMax = 0;
};

}  // namespace editor
