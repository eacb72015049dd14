// Input of the command line: a stack of sources (the text of one command
// line call, text queued with sendStringToExecute, the arguments of a
// synchronous command call, what the user types) read token by token.
//
// Text is read as the editor's command line reads it: a blank or a line end
// ends a token (for a prompt that takes blanks, only a line end); a token
// that ends at once (two blanks in a row, a blank after a blank) is a bare
// Enter; "^C" is Esc. A "(" at the start of a token reads a whole LISP
// expression, up to its matching ")". At a file-name prompt a name in
// double quotes may hold blanks.
#pragma once

#include <wx/string.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "arx/db/adscodes.h"
#include "arx/ge/ge.h"

namespace editor {

struct InputItem {
  // Pause: LISP's pause, the answer comes from the input around the LISP.
  // SelectionSet: a set's name (entity) answers a selection prompt with all
  // its entities.
  enum Kind { Text, Point, Number, Entity, Cancel, Lisp, Pause, SelectionSet };
  Kind kind = Text;
  wxString text;               // Text (also the typed form of the others), Lisp
  double point[3] = {0, 0, 0};  // Point, in the current user system
  double number = 0;            // Number
  Adesk::LongPtr entity[2] = {0, 0};  // Entity, SelectionSet

  static InputItem MakeText(const wxString& t) {
    InputItem i;
    i.kind = Text;
    i.text = t;
    return i;
  }
  static InputItem MakeNumber(double v, const wxString& typed) {
    InputItem i;
    i.kind = Number;
    i.number = v;
    i.text = typed;
    return i;
  }
  static InputItem MakePoint(double x, double y, double z) {
    InputItem i;
    i.kind = Point;
    i.point[0] = x;
    i.point[1] = y;
    i.point[2] = z;
    return i;
  }
  static InputItem MakePause() {
    InputItem i;
    i.kind = Pause;
    return i;
  }
  static InputItem MakeCancel() {
    InputItem i;
    i.kind = Cancel;
    return i;
  }
  bool IsEnter() const { return kind == Text && text.empty(); }
  // How the item reads in the history.
  wxString Echo() const;
};

// How a prompt reads text: a token (a blank or a line end ends it), a whole
// line (blanks belong to it), or a file name (a token, or a name in double
// quotes with blanks in it).
enum class ReadMode { Token, Line, FileName };

class InputSource {
 public:
  explicit InputSource(const wxString& text);
  explicit InputSource(std::deque<InputItem> items);
  bool Exhausted() const;
  // The next item.
  std::optional<InputItem> Next(ReadMode mode);
  // Consumes an Esc ("^C" or a cancel item) when it is the next input.
  bool TakeCancel();
  // Consumes the next item when it is a text that accept takes.
  std::optional<wxString> TakeTextIf(const std::function<bool(const wxString&)>& accept);
  // A script file's text.
  bool IsScript() const { return m_isScript; }
  void SetScript() { m_isScript = true; }

 private:
  std::wstring m_text;
  size_t m_pos = 0;
  std::deque<InputItem> m_items;
  bool m_isText;
  bool m_isScript = false;
};

// The sources of one command-line call; the last is read first.
//
// Kinds: a command-line call (SendCommand, a line typed in the window, a
// script) that takes what commands queue; an isolated call whose arguments
// are its only input (acedCommandS); the answers of LISP (command …) calls,
// which, when used up, ask the evaluator for more and then read on from the
// context beneath.
class InputContext {
 public:
  enum class Kind { Call, Isolated, LispFeed };
  // What the LISP run that feeds a context is doing.
  enum class Feeder { Running, Resuming, Ended, Failed };

  InputContext(bool interactive, Kind kind) : m_interactive(interactive), m_kind(kind) {}
  void Push(std::unique_ptr<InputSource> source) { m_sources.push_back(std::move(source)); }
  // The next item of the topmost source that has one; nullopt when all are
  // used up.
  std::optional<InputItem> Next(ReadMode mode);
  bool Empty();
  // Consumes an Esc when it is the next input of the topmost source.
  bool TakeCancel();
  // Consumes the next input of the topmost source when it is a text that
  // accept takes (a token, as a prompt would read it); nothing otherwise.
  std::optional<wxString> TakeTextIf(const std::function<bool(const wxString&)>& accept);
  // Drops the script's source that is read (the topmost one); false when
  // no script runs in this context.
  bool DropScript();
  bool RunsScript() const;
  bool Interactive() const { return m_interactive; }
  bool Isolated() const { return m_kind == Kind::Isolated; }
  Kind GetKind() const { return m_kind; }
  Feeder GetFeeder() const { return m_feeder; }
  void SetFeeder(Feeder f) { m_feeder = f; }

 private:
  std::vector<std::unique_ptr<InputSource>> m_sources;
  bool m_interactive;
  Kind m_kind;
  Feeder m_feeder = Feeder::Running;
};

// Reads a point typed as "x,y" or "x,y,z", relative to last as "@dx,dy[,dz]"
// or "@distance<angle" (degrees). nullopt when the text is no point.
std::optional<AcGePoint3d> ParsePoint(const wxString& text, const AcGePoint3d& last);
// A real number in the C locale; nullopt otherwise.
std::optional<double> ParseReal(const wxString& text);
// An integer; nullopt otherwise.
std::optional<long> ParseInteger(const wxString& text);

}  // namespace editor
