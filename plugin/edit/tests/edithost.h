// What the drawing-edit commands' host tests share: the host with the
// plug-in, the fixture drawings (make_fixtures.py) and their labels, a
// private copy of a drawing run through one command line and saved under a
// new name, and the comparison of that copy with the original by
// compare.py with the changes the case expects.
#pragma once

#include <string>
#include <vector>

#include "afx/cstring.h"
#include "hostsession.h"

namespace edittest {

class EditHostTest : public qortest::HostSessionTest {
 protected:
  void SetUp() override;

  // The fixture folder (written once per test program).
  static const std::string& Fixtures();

  struct Run {
    std::string original;  // the fixture drawing
    std::string saved;     // the copy as the host saved it after the command
    std::string printed;   // what the command line showed meanwhile
  };
  // Opens a private copy of the fixture drawing, sends the command line,
  // and saves the copy under a new name.
  Run RunCommandOn(const std::string& drawing, const wchar_t* commandLine);
  // compare.py's report of the saved copy against its original with the
  // changes expected (JSON, "@label" for the handles of labels.json); empty
  // when the copy has those changes and nothing else.
  static std::string Differences(const Run& run, const std::string& expectJson);
  // A Python expression on the saved copy (read with ezdxf as d).
  static std::string Ezdxf(const Run& run, const std::string& expression);
};

// JSON text of a string.
std::string Json(const std::string& text);

}  // namespace edittest

namespace edittest {

// One value of a command's profile as a case writes it.
struct ProfileValue {
  ProfileValue(const wchar_t* n, int v) : name(n), isText(false), number(v) {}
  ProfileValue(const wchar_t* n, const wchar_t* v) : name(n), isText(true), text(v) {}
  const wchar_t* name;
  bool isText;
  int number = 0;
  CString text;
};

// Removes every value of a command's profile section.
void ClearProfile(const CString& section);
// Clears the section and writes the values.
void WriteProfile(const CString& section, const std::vector<ProfileValue>& values);

}  // namespace edittest
