// A store that cannot be used is kept under a new name and recreated empty;
// the call that finds it answers ERROR_REGISTRY_RECOVERED, one message goes
// to standard error, and everything after that works on the new store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

namespace fs = std::filesystem;

class StoreRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::getenv("QOR_REGISTRY_DIR");
    UseFreshFolder();
  }
  // Points the store at a new, empty folder.
  void UseFreshFolder() {
    dir_ = qortest::MakeTempSubdir("store");
    setenv("QOR_REGISTRY_DIR", dir_.c_str(), 1);
    qreg::CloseStores();
  }
  void TearDown() override {
    qreg::CloseStores();
    setenv("QOR_REGISTRY_DIR", saved_.c_str(), 1);
  }

  std::string StorePath() const { return dir_ + "/HKCU.db"; }

  // The files that were moved aside.
  std::vector<std::string> Aside() const {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("HKCU.db.broken-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos)
        found.push_back(e.path().string());
    }
    return found;
  }

  std::string saved_;
  std::string dir_;
};

LONG WriteMark(DWORD v) { return qreg::WriteDword(HKEY_CURRENT_USER, L"SOFTWARE\\Mark", L"v", v); }
LONG ReadMark(DWORD& v) { return qreg::ReadDword(HKEY_CURRENT_USER, L"SOFTWARE\\Mark", L"v", v); }

int CountLines(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
  return n;
}

void MakeForeignDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('keep me');", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

TEST_F(StoreRecovery, UnusableStoresAreMovedAsideAndRecreated) {
  struct BrokenCase {
    const char* what;
    std::function<void(const std::string& path)> spoil;
  };
  const BrokenCase cases[] = {
      {"a text file", [](const std::string& p) { qortest::WriteFile(p, std::string(5000, 'g') + "garbage\n"); }},
      {"a folder", [](const std::string& p) {
         fs::create_directory(p);
         qortest::WriteFile(p + "/inside", "x");
       }},
      {"a database of another program", [](const std::string& p) { MakeForeignDatabase(p); }},
      // A process that was killed leaves its values in the log; then the
      // store's file is cut to nothing. SQLite would take the empty file
      // for a new database and drop the log.
      {"a store cut to 0 bytes, its values still in the log", [](const std::string& p) {
         const pid_t child = fork();
         ASSERT_GE(child, 0);
         if (child == 0) _exit(WriteMark(7) == ERROR_SUCCESS ? 0 : 1);  // _exit: killed, nothing closes
         int status = 0;
         ASSERT_EQ(waitpid(child, &status, 0), child);
         ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
         ASSERT_GT(fs::file_size(p + "-wal"), 0u);
         fs::resize_file(p, 0);
       }},
      {"a store cut to a few bytes", [](const std::string& p) {
         ASSERT_EQ(WriteMark(7), ERROR_SUCCESS);
         qreg::CloseStores();
         fs::resize_file(p, 10);
       }},
      {"a store with damaged pages", [](const std::string& p) {
         for (int i = 0; i < 400; ++i)
           ASSERT_EQ(qreg::WriteString(HKEY_CURRENT_USER, (L"SOFTWARE\\Many\\K" + std::to_wstring(i)).c_str(), L"v",
                                       CString(std::string(200, 'v'))),
                     ERROR_SUCCESS);
         qreg::CloseStores();  // the last connection folds the log into the file
         ASSERT_TRUE(!fs::exists(p + "-wal") || fs::file_size(p + "-wal") == 0);
         std::string bytes = qortest::ReadFile(p);
         ASSERT_GT(bytes.size(), 40000u);
         for (size_t i = 8192; i + 4096 < bytes.size(); ++i) bytes[i] = static_cast<char>(0x5A ^ (i * 7));
         qortest::WriteFile(p, bytes);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseFreshFolder();
    c.spoil(StorePath());
    const std::string before = fs::is_regular_file(StorePath()) ? qortest::ReadFile(StorePath()) : std::string();

    testing::internal::CaptureStderr();
    DWORD v = 0;
    EXPECT_EQ(ReadMark(v), ERROR_REGISTRY_RECOVERED);
    // The call after it sees the empty store (the caller's default applies),
    // and writes work again.
    EXPECT_EQ(ReadMark(v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(WriteMark(5), ERROR_SUCCESS);
    EXPECT_EQ(ReadMark(v), ERROR_SUCCESS);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(err, "qor: the registry store"), 1) << err;
    EXPECT_NE(err.find("kept as"), std::string::npos) << err;

    // The broken file is kept, unchanged.
    const auto aside = Aside();
    ASSERT_EQ(aside.size(), 1u);
    if (!before.empty()) {
      EXPECT_TRUE(qortest::ReadFile(aside[0]) == before) << "the broken file was changed";
    }
    // And the store is a store again for the next process.
    qreg::CloseStores();
    EXPECT_EQ(ReadMark(v), ERROR_SUCCESS);
    EXPECT_EQ(v, 5u);
  }
}

TEST_F(StoreRecovery, NoFileIsAFreshStore) {
  ASSERT_FALSE(fs::exists(StorePath()));
  testing::internal::CaptureStderr();
  EXPECT_EQ(WriteMark(1), ERROR_SUCCESS);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(Aside().empty());
}

// A process that ends leaves every value in the store's file itself: a copy
// of that file alone, without its log, holds them.
TEST_F(StoreRecovery, AProcessThatEndsLeavesItsValuesInTheStoreFile) {
  const std::string qorreg = qortest::ShellQuoted(QOR_QORREG) + " ";
  std::string out;
  ASSERT_EQ(qortest::RunCommand(qorreg + "add 'HKCU\\SOFTWARE\\Mark' /v v /t REG_DWORD /d 4 /f", &out), 0) << out;
  // This process closing its last connection does the same.
  ASSERT_EQ(qreg::WriteDword(HKEY_CURRENT_USER, L"SOFTWARE\\Mine", L"v", 5), ERROR_SUCCESS);
  // Another process keeps the store open meanwhile (qorreg asking whether
  // to overwrite), so that closing is not the end of every connection, where
  // SQLite would fold the log anyway.
  int toHolder[2];
  int fromHolder[2];
  ASSERT_EQ(pipe(toHolder), 0);
  ASSERT_EQ(pipe(fromHolder), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    dup2(toHolder[0], 0);
    dup2(fromHolder[1], 1);
    execl(QOR_QORREG, QOR_QORREG, "add", "HKCU\\SOFTWARE\\Mark", "/v", "v", "/d", "x", nullptr);
    _exit(127);
  }
  close(toHolder[0]);
  close(fromHolder[1]);
  std::string asked;
  char c = 0;
  while (asked.find("(Yes/No)?") == std::string::npos && read(fromHolder[0], &c, 1) == 1) asked += c;
  ASSERT_NE(asked.find("(Yes/No)?"), std::string::npos) << asked;
  qreg::CloseStores();

  const std::string copy = qortest::MakeTempSubdir("copy");
  fs::copy_file(StorePath(), copy + "/HKCU.db");
  ASSERT_EQ(qortest::RunCommand(
                "QOR_REGISTRY_DIR=" + qortest::ShellQuoted(copy) + " " + qorreg + "query 'HKCU\\SOFTWARE' /s", &out),
            0)
      << out;
  EXPECT_NE(out.find("v    REG_DWORD    0x4"), std::string::npos) << out;
  EXPECT_NE(out.find("v    REG_DWORD    0x5"), std::string::npos) << out;

  ASSERT_EQ(write(toHolder[1], "no\n", 3), 3);
  close(toHolder[1]);
  close(fromHolder[0]);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
}

// Another process found the store broken and put a new one in its place:
// this process's connection follows it to the new store.
TEST_F(StoreRecovery, OtherProcessRecoversWhileThisOneHasAConnection) {
  ASSERT_EQ(WriteMark(1), ERROR_SUCCESS);
  ASSERT_EQ(qreg::WriteDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Machine", L"v", 9), ERROR_SUCCESS);
  // What a failing disk might leave behind: garbage where the store was.
  for (const char* ext : {"", "-wal", "-shm"}) fs::rename(StorePath() + ext, StorePath() + ".lost" + ext);
  qortest::WriteFile(StorePath(), std::string(8192, '#'));

  const std::string qorreg = qortest::ShellQuoted(QOR_QORREG) + " ";
  std::string out;
  EXPECT_EQ(qortest::RunCommand(qorreg + "query 'HKCU\\SOFTWARE\\Mark' /v v", &out), 1);
  EXPECT_EQ(CountLines(out, "qor: the registry store"), 1) << out;
  EXPECT_NE(out.find("has been recreated"), std::string::npos) << out;
  ASSERT_EQ(qortest::RunCommand(qorreg + "add 'HKCU\\SOFTWARE\\Mark' /v v /t REG_DWORD /d 2 /f", &out), 0) << out;
  ASSERT_EQ(Aside().size(), 1u);

  testing::internal::CaptureStderr();
  DWORD v = 0;
  EXPECT_EQ(ReadMark(v), ERROR_SUCCESS);
  EXPECT_EQ(v, 2u);
  EXPECT_EQ(WriteMark(3), ERROR_SUCCESS);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(qortest::RunCommand(qorreg + "query 'HKCU\\SOFTWARE\\Mark' /v v", &out), 0) << out;
  EXPECT_NE(out.find("REG_DWORD    0x3"), std::string::npos) << out;
  // The other root's store is untouched.
  EXPECT_EQ(qreg::ReadDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Machine", L"v", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 9u);
}

// This process finds the store replaced by garbage under its connection.
TEST_F(StoreRecovery, StoreReplacedUnderAnOpenConnection) {
  ASSERT_EQ(WriteMark(1), ERROR_SUCCESS);
  for (const char* ext : {"", "-wal", "-shm"}) fs::rename(StorePath() + ext, StorePath() + ".lost" + ext);
  qortest::WriteFile(StorePath(), std::string(8192, '#'));

  testing::internal::CaptureStderr();
  DWORD v = 0;
  EXPECT_EQ(ReadMark(v), ERROR_REGISTRY_RECOVERED);
  EXPECT_EQ(ReadMark(v), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(CountLines(testing::internal::GetCapturedStderr(), "qor: the registry store"), 1);
  EXPECT_EQ(Aside().size(), 1u);
}

TEST_F(StoreRecovery, UnusableFolderFailsClearlyAndMovesNothing) {
  ASSERT_EQ(WriteMark(1), ERROR_SUCCESS);
  // A registry folder that cannot exist: its parent is a file.
  const std::string blocker = qortest::WriteFile(dir_ + "/blocker", "x");
  setenv("QOR_REGISTRY_DIR", (blocker + "/registry").c_str(), 1);
  qreg::CloseStores();
  testing::internal::CaptureStderr();
  DWORD v = 0;
  EXPECT_EQ(ReadMark(v), ERROR_CANTOPEN);
  EXPECT_EQ(WriteMark(2), ERROR_CANTOPEN);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountLines(err, "qor: "), 1) << err;
  EXPECT_EQ(CountLines(err, "$QOR_REGISTRY_DIR"), 1) << err;
  EXPECT_TRUE(fs::is_regular_file(blocker));

  setenv("QOR_REGISTRY_DIR", dir_.c_str(), 1);
  qreg::CloseStores();
  EXPECT_EQ(ReadMark(v), ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);
  EXPECT_TRUE(Aside().empty());
}

// A registry folder that others can write into is not used: the store holds
// the commands that automation starts.
TEST_F(StoreRecovery, AFolderOthersCanWriteIntoIsRefused) {
  const std::string shared = qortest::MakeTempSubdir("shared");
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  setenv("QOR_REGISTRY_DIR", shared.c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(WriteMark(1), ERROR_CANTOPEN);
  DWORD v = 0;
  EXPECT_EQ(ReadMark(v), ERROR_CANTOPEN);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountLines(err, "qor: refusing the folder " + shared), 1) << err;
  EXPECT_TRUE(fs::is_empty(shared));
  struct stat st {};
  ASSERT_EQ(stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 01777u);
}

// A child forked after this process opened its connection opens its own;
// the parent's connection goes on working.
TEST_F(StoreRecovery, ForkedChildUsesItsOwnConnection) {
  ASSERT_EQ(WriteMark(1), ERROR_SUCCESS);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DWORD seen = 0;
    const bool ok = ReadMark(seen) == ERROR_SUCCESS && seen == 1 && WriteMark(2) == ERROR_SUCCESS;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  DWORD v = 0;
  EXPECT_EQ(ReadMark(v), ERROR_SUCCESS);
  EXPECT_EQ(v, 2u);
  EXPECT_EQ(WriteMark(3), ERROR_SUCCESS);
  qreg::CloseStores();
  EXPECT_EQ(ReadMark(v), ERROR_SUCCESS);
  EXPECT_EQ(v, 3u);
}

}  // namespace
