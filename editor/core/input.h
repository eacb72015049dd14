// Input of the command line: a stack of sources (the text of one command
// line call, text queued with sendStringToExecute, the arguments of a
// synchronous command call, what the user types) read token by token.
//
// Text is read as the editor's command line reads it: a blank or a line end
// ends a token (for a prompt that takes blanks, only a line end); a token
// that ends at once (two blanks in a row, a blank after a blank) is a bare
// Enter; "^C" is Esc. A "(" at the start of a token reads a whole LISP
// expression, up to its matching ")".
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
  enum Kind { Text, Point, Number, Entity, Cancel, Lisp };
  Kind kind = Text;
  wxString text;               // Text (also the typed form of the others), Lisp
  double point[3] = {0, 0, 0};  // Point, in the current user system
  double number = 0;            // Number
  Adesk::LongPtr entity[2] = {0, 0};

  static InputItem MakeText(const wxString& t) {
    InputItem i;
    i.kind = Text;
    i.text = t;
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

class InputSource {
 public:
  explicit InputSource(const wxString& text);
  explicit InputSource(std::deque<InputItem> items);
  bool Exhausted() const;
  // The next item; wholeLine: blanks belong to the text.
  std::optional<InputItem> Next(bool wholeLine);
  // Consumes an Esc ("^C" or a cancel item) when it is the next input.
  bool TakeCancel();
  // Consumes the next item when it is a text that accept takes.
  std::optional<wxString> TakeTextIf(const std::function<bool(const wxString&)>& accept);

 private:
  std::wstring m_text;
  size_t m_pos = 0;
  std::deque<InputItem> m_items;
  bool m_isText;
};

// The sources of one command-line call; the last is read first.
class InputContext {
 public:
  InputContext(bool interactive, bool isolated) : m_interactive(interactive), m_isolated(isolated) {}
  void Push(std::unique_ptr<InputSource> source) { m_sources.push_back(std::move(source)); }
  // The next item of the topmost source that has one; nullopt when all are
  // used up.
  std::optional<InputItem> Next(bool wholeLine);
  bool Empty();
  // Consumes an Esc when it is the next input of the topmost source.
  bool TakeCancel();
  // Consumes the next input of the topmost source when it is a text that
  // accept takes (a token, as a prompt would read it); nothing otherwise.
  std::optional<wxString> TakeTextIf(const std::function<bool(const wxString&)>& accept);
  bool Interactive() const { return m_interactive; }
  bool Isolated() const { return m_isolated; }

 private:
  std::vector<std::unique_ptr<InputSource>> m_sources;
  bool m_interactive;
  bool m_isolated;
};

// Reads a point typed as "x,y" or "x,y,z", relative to last as "@dx,dy[,dz]"
// or "@distance<angle" (degrees). nullopt when the text is no point.
std::optional<AcGePoint3d> ParsePoint(const wxString& text, const AcGePoint3d& last);
// A real number in the C locale; nullopt otherwise.
std::optional<double> ParseReal(const wxString& text);
// An integer; nullopt otherwise.
std::optional<long> ParseInteger(const wxString& text);

}  // namespace editor
