#include "afx/module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "afx/filename.h"
#include "testsupport/testenv.h"

namespace {

bool IsMapped(const CString& fileName) {
  const CStringArray paths = afx::LoadedModulePaths();
  for (int i = 0; i < paths.GetSize(); ++i)
    if (paths[i].AfterLast(L'/') == fileName) return true;
  return false;
}

// The folder of the mapped module with that file name ("" when none).
CString FolderOf(const CString& fileName) {
  const CStringArray paths = afx::LoadedModulePaths();
  for (int i = 0; i < paths.GetSize(); ++i)
    if (paths[i].AfterLast(L'/') == fileName) return paths[i].BeforeLast(L'/');
  return CString();
}

TEST(Module, FindsAMappedLibraryByItsFileNameWithoutLoadingIt) {
  const CString path = CString::FromUTF8(QOR_PROBE_LIBRARY);
  const CString name = path.AfterLast(L'/');
  const CString folder = path.BeforeLast(L'/');
  // Not mapped yet: not found, and the lookup does not map it.
  EXPECT_EQ(GetModuleHandle(name.wc_str()), nullptr);
  EXPECT_EQ(GetModuleHandle(path.wc_str()), nullptr);
  EXPECT_FALSE(IsMapped(name));

  void* own = ::dlopen(QOR_PROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(own, nullptr);
  CString upper = name;
  upper.MakeUpper();
  CString backslashes = folder + L"/" + name;
  backslashes.Replace(L'/', L'\\');
  const struct {
    CString query;
    bool found;
  } cases[] = {
      {name, true},
      {upper, true},                         // the file name in any case
      {folder + L"/" + upper, true},         // its folder as written
      {folder + L"/./" + name, true},        // the same folder
      {backslashes, true},                   // "\" separates too
      {L"/no/such/folder/" + name, false},   // another folder
      {folder.Upper() + L"/" + name, false},  // folders are compared as the file system does
      {L"QorProbeLib", false},               // no extension added
      {L"", false},
      {folder + L"/", false},
  };
  for (const auto& c : cases) {
    HMODULE module = GetModuleHandle(c.query.wc_str());
    EXPECT_EQ(module != nullptr, c.found) << c.query;
    if (module == nullptr) continue;
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "QorProbeAnswer"));
    ASSERT_NE(answer, nullptr) << c.query;
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
  }
  EXPECT_EQ(GetProcAddress(nullptr, "QorProbeAnswer"), nullptr);
  // The lookups took no reference: one close unmaps it.
  ::dlclose(own);
  EXPECT_FALSE(IsMapped(name));
  EXPECT_EQ(GetModuleHandle(name.wc_str()), nullptr);
}

// A module installed in a folder named in GBK (copied from Windows): listed
// and found by its name's bytes.
TEST(Module, AModuleInAFolderNamedInGbkIsFoundByItsBytes) {
  const std::string folder = qortest::MakeTempSubdir("modules") + "/\xD6\xD0\xCE\xC4";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string copy = qortest::WriteFile(folder + "/\xB2\xE5\xBC\xFE.so", qortest::ReadFile(QOR_PROBE_LIBRARY));
  void* own = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(own, nullptr) << ::dlerror();
  const CString path = afx::FileNameToText(copy);
  const CStringArray paths = afx::LoadedModulePaths();
  bool listed = false;
  for (int i = 0; i < paths.GetSize(); ++i) listed = listed || paths[i] == path;
  EXPECT_TRUE(listed);
  EXPECT_EQ(GetModuleHandle(path.wc_str()), own);
  ::dlclose(own);
}

TEST(Module, FindsTheRunTimeLibraryThatTheProgramUses) {
  const CString folder = FolderOf(L"libc.so.6");
  ASSERT_FALSE(folder.IsEmpty());
  HMODULE libc = GetModuleHandle(L"LIBC.SO.6");
  ASSERT_NE(libc, nullptr);
  EXPECT_EQ(GetModuleHandle((folder + L"/libc.so.6").wc_str()), libc);
  auto pid = reinterpret_cast<pid_t (*)()>(GetProcAddress(libc, "getpid"));
  ASSERT_NE(pid, nullptr);
  EXPECT_EQ(pid(), ::getpid());
}

}  // namespace
