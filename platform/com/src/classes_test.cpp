// Finding and starting a server through the registry store: ProgID ->
// CLSID -> LocalServer32, then the running object table.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "com/afxdisp.h"
#include "registry/winreg.h"
#include "rot.h"
#include "startcmd.h"
#include "testobjects.h"
#include "testsupport/testenv.h"

namespace {

using namespace std::chrono_literals;

// The text form of comtest::kClsidTestApp; the first test fails if the two drift apart.
const wchar_t* kClsidText = L"{5B0C1E4A-3D2F-4A8B-9C61-7E2D4F0A1B23}";

// A null startCommand leaves LocalServer32 unwritten. A failing ASSERT here ends only this helper,
// not the test that called it.
void Register(const CString& progId, const CString& clsid, const CString* startCommand) {
  ASSERT_EQ(qreg::WriteString(HKEY_CLASSES_ROOT, progId + L"\\CLSID", L"", clsid), ERROR_SUCCESS);
  if (startCommand) {
    ASSERT_EQ(qreg::WriteString(HKEY_CLASSES_ROOT, CString(L"CLSID\\") + clsid + L"\\LocalServer32", L"", *startCommand),
              ERROR_SUCCESS);
  }
}

// The program path goes in without quotes, which the test for paths with blanks depends on.
CString ServerCommand(const std::string& program) { return CString(program + " /Automation --lifetime 60"); }

LONG PidOf(COleDispatchDriver& d) {
  LONG pid = 0;
  d.GetProperty(comtest::kPid, VT_I4, &pid);
  return pid;
}

// Signal 0 delivers nothing and only asks whether the pid exists. It also succeeds for a zombie,
// so this passes only once the process has been reaped. The wait is about 5 s at most (500 polls
// of 10 ms).
void ExpectEnds(int pid) {
  for (int k = 0; k < 500 && kill(pid, 0) == 0; ++k) std::this_thread::sleep_for(10ms);
  EXPECT_NE(kill(pid, 0), 0) << "server " << pid << " still runs";
}

TEST(ClassesTest, CreateDispatchStartsTheRegisteredServerAndAttachFindsTheNewest) {
  const CString command = ServerCommand(QOR_COM_TEST_SERVER);
  Register(comtest::kProgId, kClsidText, &command);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(comtest::kProgId, &clsid), S_OK);
  EXPECT_EQ(clsid, comtest::kClsidTestApp);

  COleDispatchDriver first;
  // Starts as S_OK because CreateDispatch writes m_sc only when it fails.
  COleException error(S_OK);
  ASSERT_TRUE(first.CreateDispatch(comtest::kProgId, &error)) << std::hex << error.m_sc;
  const LONG firstPid = PidOf(first);
  EXPECT_NE(firstPid, getpid());
  EXPECT_EQ(getsid(firstPid), firstPid);  // detached into a session of its own

  COleDispatchDriver second;
  ASSERT_TRUE(second.CreateDispatch(clsid));
  const LONG secondPid = PidOf(second);
  // CreateServerObject accepts only the process it has just started, so a second call must not
  // share the first server.
  EXPECT_NE(secondPid, firstPid);

  IUnknown* unknown = nullptr;
  // GetActiveObject takes the first live entry that connects, so the expected pid also holds
  // rot::Live to listing the newest server first.
  ASSERT_EQ(GetActiveObject(clsid, nullptr, &unknown), S_OK);
  // The downcast holds because GetActiveObject stores an IDispatch pointer in its IUnknown result.
  COleDispatchDriver attached(static_cast<IDispatch*>(unknown));
  EXPECT_EQ(PidOf(attached), secondPid);

  // Started by automation, each quits when its last client lets go; the
  // reaper leaves no zombie behind.
  first.ReleaseDispatch();
  ExpectEnds(firstPid);
  // This server has two clients, so both drivers must let go before its end can be expected.
  second.ReleaseDispatch();
  attached.ReleaseDispatch();
  ExpectEnds(secondPid);
}

TEST(ClassesTest, AStartCommandWithBlanksInItsPathNeedsNoQuotes) {
  const std::string dir = qortest::MakeTempSubdir("Program Files") + "/Draw Editor";
  std::filesystem::create_directories(dir);
  const std::string program = dir + "/acad.exe";
  std::filesystem::copy_file(QOR_COM_TEST_SERVER, program);
  // The same program is registered first bare and then quoted. Both rounds use one ProgID, so the
  // second command replaces the first.
  for (const CString& command : {ServerCommand(program), CString("\"" + program + "\" /Automation --lifetime 60")}) {
    Register(L"QorTest.Spaced", kClsidText, &command);
    COleDispatchDriver d;
    ASSERT_TRUE(d.CreateDispatch(L"QorTest.Spaced")) << command;
    const LONG pid = PidOf(d);
    d.ReleaseDispatch();
    ExpectEnds(pid);
  }
}

TEST(ClassesTest, AStartThatCannotWorkAnswersFalseWithTheReason) {
  const std::string scratch = qortest::MakeTempSubdir("bad");
  const std::string notExecutable = qortest::WriteFile(scratch + "/plain.txt", "text");
  // Each registered case has a CLSID text of its own, so a LocalServer32 written for one case
  // cannot answer for another.
  struct Case {
    const wchar_t* progId;
    CString clsid;
    CString command;  // empty: no LocalServer32 key
    HRESULT expected;
  } cases[] = {
      {L"QorTest.Missing", L"", L"", REGDB_E_CLASSNOTREG},
      {L"QorTest.BadClsid", L"not-a-clsid", L"", CO_E_CLASSSTRING},
      {L"QorTest.NoServer", L"{11111111-2222-3333-4444-555555555555}", L"", REGDB_E_CLASSNOTREG},
      {L"QorTest.Blank", L"{11111111-2222-3333-4444-555555555556}", L"   ", CO_E_APPNOTFOUND},
      {L"QorTest.NoFile", L"{11111111-2222-3333-4444-555555555557}", L"/no/such/editor /Automation",
       CO_E_SERVER_EXEC_FAILURE},
      {L"QorTest.NotExecutable", L"{11111111-2222-3333-4444-555555555558}", CString(notExecutable),
       CO_E_SERVER_EXEC_FAILURE},
      {L"QorTest.Quits", L"{11111111-2222-3333-4444-555555555559}", L"/bin/false", CO_E_SERVER_EXEC_FAILURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.progId).ToUtf8String());
    // Without a clsid nothing is registered and the ProgID lookup itself must fail; without a
    // command the lookup succeeds but no server is found.
    if (!c.clsid.empty()) Register(c.progId, c.clsid, c.command.empty() ? nullptr : &c.command);
    COleDispatchDriver d;
    COleException error(S_OK);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(d.CreateDispatch(c.progId, &error));
    EXPECT_EQ(error.m_sc, c.expected) << std::hex << error.m_sc;
    EXPECT_EQ(d.m_lpDispatch, nullptr);
    // Far below the 60 s start timeout: a program that exits early, such as /bin/false, must be
    // noticed by its end and not by waiting out the deadline.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  }
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(L"", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID(L"QorTest.Missing", &clsid), REGDB_E_CLASSNOTREG);
}

}  // namespace
