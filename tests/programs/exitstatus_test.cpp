// Every program of the project, run as a user runs it from a shell: a step
// that fails answers a non-zero exit status with its reason, and the same
// step that works answers 0. The commands run without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/testenv.h"

namespace {

std::string Program(const char* path) { return qortest::ShellQuoted(path); }

struct Step {
  const char* what;
  std::string command;  // run by the shell in the test's folder
  int status;
  const char* said;  // part of what it printed, "" for anything
};

TEST(Programs, AFailedStepIsANonZeroStatus) {
  const std::string dir = qortest::MakeTempSubdir("programs");
  const std::string q = qortest::ShellQuoted(dir);
  // A GBK list, one that is not GBK, a drawing, a script.
  qortest::WriteFile(dir + "/good.kwp", "0*" + dir + "/a.dxf\r\n");
  qortest::WriteFile(dir + "/bad.kwp", "0*\xFF\xFE.dwg\r\n");
  qortest::WriteFile(dir + "/a.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  qortest::WriteFile(dir + "/ok.scr", "SETVAR PDSIZE 2\n");
  qortest::WriteFile(dir + "/bad.scr", "NOSUCH\n");
  qortest::WriteFile(dir + "/tips.txt", "第一条\n");
  qortest::WriteFile(dir + "/file", "");
  const Step steps[] = {
      {"plenar converts a list", Program(QOR_PROGRAM_PLENAR) + " " + q + "/good.kwp PR", 0, ""},
      {"plenar refuses a list that is not GBK", Program(QOR_PROGRAM_PLENAR) + " " + q + "/bad.kwp PR", 1,
       "is not valid GBK"},
      {"plenar with a missing list", Program(QOR_PROGRAM_PLENAR) + " " + q + "/missing.kwp PA", 1,
       "No such file or directory"},
      {"draweditor runs a script", Program(QOR_PROGRAM_DRAWEDITOR) + " --headless --script " + q + "/ok.scr " + q + "/a.dxf",
       0, ""},
      {"draweditor with a failed script line",
       Program(QOR_PROGRAM_DRAWEDITOR) + " --headless --script " + q + "/bad.scr " + q + "/a.dxf", 1, "Unknown command"},
      {"draweditor with a missing drawing",
       Program(QOR_PROGRAM_DRAWEDITOR) + " --headless --script " + q + "/ok.scr " + q + "/missing.dxf", 1,
       "No such file or directory"},
      {"dxfroundtrip", Program(QOR_PROGRAM_DXFROUNDTRIP) + " " + q + "/a.dxf " + q + "/b.dxf", 0, ""},
      {"dxfroundtrip with a missing drawing", Program(QOR_PROGRAM_DXFROUNDTRIP) + " " + q + "/missing.dxf " + q + "/b.dxf",
       1, "No such file or directory"},
      {"plotrender with a missing drawing", Program(QOR_PROGRAM_PLOTRENDER) + " " + q + "/missing.dxf " + q + "/a.png", 1,
       "No such file or directory"},
      {"plotrender with an empty window",
       Program(QOR_PROGRAM_PLOTRENDER) + " --window=10,0,10,5 " + q + "/a.dxf " + q + "/a.png", 2, "X0 < X1"},
      {"plotrender with no resolution", Program(QOR_PROGRAM_PLOTRENDER) + " --dpi=x " + q + "/a.dxf " + q + "/a.png", 2,
       "dots per inch"},
      {"qorplotstyles", Program(QOR_PROGRAM_QORPLOTSTYLES) + " " + q + "/styles", 0, ""},
      {"qorplotstyles into a file", Program(QOR_PROGRAM_QORPLOTSTYLES) + " " + q + "/file/styles", 1, ""},
      {"qorpdfmerge with a missing file",
       "printf 'pages\\0%s\\0' " + q + "/missing.pdf | " + Program(QOR_PROGRAM_QORPDFMERGE), 1,
       "No such file or directory"},
      {"qorreg with a missing key", Program(QOR_PROGRAM_QORREG) + " query 'HKCU\\No\\Such'", 1, "unable to find"},
      {"qorsetup with no staged install", Program(QOR_PROGRAM_QORSETUP) + " --register " + q + "/missing", 1,
       "no staged install"},
      {"qorstart with no editor installed", Program(QOR_PROGRAM_QORSTART), 1, "no drawing editor is installed"},
      {"qormaketips", Program(QOR_PROGRAM_QORMAKETIPS) + " " + q + "/tips.txt " + q + "/Tip.dat", 0, ""},
      {"qormaketips with missing tips", Program(QOR_PROGRAM_QORMAKETIPS) + " " + q + "/missing.txt " + q + "/Tip.dat", 1,
       "No such file or directory"},
      {"Gantrel into a folder it cannot make", Program(QOR_PROGRAM_GANTREL) + " --name X --dir " + q + "/file/x", 1, ""},
      // The window programs without a display say so; they aborted on the
      // toolkit's error (status 133).
      {"Gantrel's wizard without a display", Program(QOR_PROGRAM_GANTREL), 1, "needs a display"},
      {"QORControlPanel without a display", Program(QOR_PROGRAM_QORCONTROLPANEL), 1, "no display"},
      {"QORControlUpdate without a display", Program(QOR_PROGRAM_QORCONTROLUPDATE) + " " + q + "/update.cfg", 1,
       "no display"},
      {"QORControlPanel with a display that cannot be opened", "DISPLAY=:65000 " + Program(QOR_PROGRAM_QORCONTROLPANEL), 1,
       "the display :65000 cannot be opened"},
      {"qorgallery without a display", Program(QOR_PROGRAM_QORGALLERY) + " colorpopup", 1, "no display"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::string output;
    EXPECT_EQ(qortest::RunCommand("cd " + q + " && unset DISPLAY WAYLAND_DISPLAY && { " + step.command + "\n} </dev/null",
                                  &output),
              step.status)
        << step.command << "\n"
        << output;
    EXPECT_NE(output.find(step.said), std::string::npos) << output;
  }
}

}  // namespace
