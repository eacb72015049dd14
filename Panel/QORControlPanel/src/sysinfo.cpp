/*
 * Collects the texts for the panel's system information: system name and version, language,
 * computer and login name, administrator status, and the installed products. Functions that take
 * their input as arguments do the parsing, and thin wrappers feed them from uname, /etc/os-release
 * and the environment. Failures aren't reported; they show up as an empty text, a language id of
 * 0, a FALSE flag or an empty list.
 */
#include "qorpanel/sysinfo.h"

#include <grp.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "registry/winreg.h"
#include "settings/productkey.h"

namespace {

// A file that can't be opened gives an empty string.
std::string ReadAll(const char* path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

CString OsReleaseName(const std::string& osRelease, const std::string& sysname, const std::string& release) {
  std::istringstream in(osRelease);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string value = line.substr(12);
    // Only a matching pair of quotes is removed; the length check keeps a single quote character
    // from counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // An empty value doesn't end the search, so a later line or the fallback below can still
    // supply the name.
    if (!value.empty()) return CString(value);
  }
  if (sysname.empty()) return CString();
  return CString(release.empty() ? sysname : sysname + " " + release);
}

CString KernelVersionText(const std::string& release) {
  int major = 0, minor = 0, patch = 0, used = 0;
  const int n = std::sscanf(release.c_str(), "%d.%d.%d%n", &major, &minor, &patch, &used);
  if (n < 2) return CString();
  if (n == 2) {
    // With just two numbers the first scan stops before %n, so a second, shorter scan finds the
    // offset: 4 for "4.19".
    used = 0;
    std::sscanf(release.c_str(), "%d.%d%n", &major, &minor, &used);
  }
  std::string suffix = release.substr(static_cast<size_t>(used));
  while (!suffix.empty() && (suffix.front() == '-' || suffix.front() == '.' || suffix.front() == '+')) suffix.erase(0, 1);
  CString text;
  text.Format(L"%d.%d.%d %s Build %d", major, minor, patch, CString(suffix), patch);
  return text;
}

// Returns the system's name and puts the kernel version into versionText.
CString GetWindowsVersionName(CString& versionText) {
  struct utsname u {};
  const bool haveUname = uname(&u) == 0;
  versionText = haveUname ? KernelVersionText(u.release) : CString();
  return OsReleaseName(ReadAll("/etc/os-release"), haveUname ? u.sysname : "", haveUname ? u.release : "");
}

BOOL IsWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

unsigned LanguageIdOfLocale(const std::string& locale) {
  static const struct {
    const char* name;
    unsigned id;
  } table[] = {
      {"zh_CN", 0x804}, {"zh_SG", 0x1004}, {"zh_TW", 0x404}, {"zh_HK", 0xC04}, {"zh_MO", 0x1404}, {"en_US", 0x409},
      {"en_GB", 0x809}, {"en_AU", 0xC09},  {"en_CA", 0x1009}, {"ja_JP", 0x411}, {"ko_KR", 0x412},  {"de_DE", 0x407},
      {"fr_FR", 0x40C}, {"es_ES", 0xC0A},  {"it_IT", 0x410}, {"ru_RU", 0x419}, {"pt_BR", 0x416},  {"pt_PT", 0x816},
      {"nl_NL", 0x413}, {"pl_PL", 0x415},  {"sv_SE", 0x41D}, {"tr_TR", 0x41F}, {"vi_VN", 0x42A},  {"th_TH", 0x41E},
  };
  // Cuts off encoding and modifier: "de_DE@euro" becomes "de_DE". Without either, the whole text
  // is compared.
  const std::string name = locale.substr(0, locale.find_first_of(".@"));
  for (const auto& entry : table)
    if (name == entry.name) return entry.id;
  return 0;
}

// The first variable that isn't empty decides, even if its locale is unknown: LC_ALL=C gives 0
// whatever LANG says.
unsigned GetDefaultLanguageId() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = getenv(var); value && *value) return LanguageIdOfLocale(value);
  return 0;
}

CString LanguageText(unsigned id) {
  // 2052 is 0x804, the id of zh_CN.
  if (id == 2052) return L"简体中文";
  CString text;
  text.Format(L"%x", id);
  return text;
}

CString GetComputerNameText() {
  char name[256] = "";
  // One byte is held back, so the zeroed buffer ends in a null even if the name is cut.
  if (gethostname(name, sizeof name - 1) != 0) return CString();
  return CString(std::string(name));
}

CString GetLoginNameText() {
  if (const passwd* pw = getpwuid(geteuid())) return CString(std::string(pw->pw_name));
  return CString();
}

// The flag is cleared first, so an unknown account or a failed group lookup ends as FALSE. User id
// 0 is enough by itself; otherwise membership in one of the named groups decides.
void IsUserAdministrator(const CString& account, BOOL& flag) {
  flag = FALSE;
  const passwd* pw = getpwnam(account.ToUtf8String().c_str());
  if (!pw) return;
  if (pw->pw_uid == 0) {
    flag = TRUE;
    return;
  }
  int count = 64;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  // When 64 entries are too few, the call fails and puts the needed number into count, which sizes
  // the second try.
  if (getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<size_t>(count));
    if (getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0) return;
  }
  // Drops the unused entries, which would otherwise be looked up as group 0.
  groups.resize(static_cast<size_t>(count));
  for (gid_t gid : groups)
    if (const group* g = getgrgid(gid))
      for (const char* admin : {"sudo", "wheel", "admin"})
        if (std::string(g->gr_name) == admin) flag = TRUE;
}

std::vector<CInstalledProduct> ReadInstalledProducts() {
  std::vector<CInstalledProduct> products;
  const CString rootPath = CString(L"Software\\") + kQorCompanyName;
  HKEY root = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, rootPath, 0, KEY_READ | KEY_WOW64_64KEY, &root) != ERROR_SUCCESS) return products;
  for (const CString& name : qreg::SubKeyNames(root)) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, name, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) continue;
    // Uses the open key, so it must be called before RegCloseKey below. A missing value or one
    // that isn't text gives an empty string.
    auto text = [key](const wchar_t* value) {
      DWORD type = 0;
      std::string data;
      if (qreg::QueryValue(key, value, type, data) != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return CString();
      return qreg::DecodeRegSz(data);
    };
    CInstalledProduct product;
    product.name = name;
    product.versionRow = L"软件版本：" + text(L"Version");
    product.locationRow = L"安装路径：" + text(L"Location");
    const CString time = text(L"Time");
    // A missing and an empty time both show the placeholder, while the version and location rows
    // just keep their label.
    product.timeRow = L"安装时间：" + (time.IsEmpty() ? CString(L"<未记录>") : time);
    products.push_back(product);
    RegCloseKey(key);
  }
  RegCloseKey(root);
  return products;
}
