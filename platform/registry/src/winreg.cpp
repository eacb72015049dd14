// The registry calls on top of the store. A handle keeps the path of its key
// (with the view already applied) and its access mask, never a row, so every
// call sees what the other process has written, and a key that another
// process deleted is noticed (ERROR_KEY_DELETED).
#include "registry/winreg.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "keypath.h"
#include "store.h"

using qreg::detail::AppendSubKey;
using qreg::detail::ApplyView;
using qreg::detail::Db;
using qreg::detail::Fold;
using qreg::detail::FoldedPath;
using qreg::detail::FromUtf8;
using qreg::detail::Stmt;
using qreg::detail::Store;
using qreg::detail::StoreId;
using qreg::detail::ToUtf8;

// What an HKEY points to. Resolve hands out whole copies of it, so nothing here may be a resource
// that a copy would share. parts and folded must always describe the same path: parts keeps the
// spelling that new key rows take their name from, folded is what the lookups compare.
struct HKEY__ {
  StoreId store = StoreId::CurrentUser;
  std::vector<std::wstring> parts;  // the key's path in its store, view applied
  // The text that keys.path, keys.parent and vals.key are matched against. It is empty for the
  // root of a store.
  std::string folded;
  // The rights Allows tests, already expanded by GrantedAccess and without the view flags.
  REGSAM access = 0;
  // Set by MakeRoot only. It exempts the root from the existence check in CheckHandleKey.
  bool predefined = false;
};

namespace {

// These two bits choose a path and grant nothing, so GrantedAccess strips them before a mask is
// kept.
constexpr REGSAM kViewFlags = KEY_WOW64_64KEY | KEY_WOW64_32KEY;
constexpr REGSAM kGenericRead = 0x80000000u;
constexpr REGSAM kGenericWrite = 0x40000000u;
constexpr REGSAM kGenericAll = 0x10000000u;
constexpr REGSAM kMaximumAllowed = 0x02000000u;
// Counted in wchar_t units without the terminator: a name of 16383 passes, one of 16384 is
// refused.
constexpr size_t kMaxValueName = 16383;

// The default view for calls that name none. It is read anew by each path lookup, so a change
// affects later opens, while handles already open keep the path they have.
std::atomic<ProcessBitness> g_bitness{ProcessBitness::Native64};

// Guards g_handles and the records it points to. It is held only for a lookup with its copy, an
// insert or an erase, not while the store is at work.
std::mutex g_handlesMutex;
// The handles given out and not yet closed. A caller's pointer is looked up here by value before
// it is dereferenced, so a stale or invented handle is refused without touching its memory.
std::unordered_set<const HKEY__*> g_handles;

HKEY__ MakeRoot(StoreId store, std::vector<std::wstring> parts) {
  HKEY__ k;
  k.store = store;
  // Has to come before the move below, which takes the contents of parts.
  k.folded = FoldedPath(parts);
  k.parts = std::move(parts);
  k.access = KEY_ALL_ACCESS;
  k.predefined = true;
  return k;
}

// A copy of what the handle stands for, so that a handle closed by another
// thread meanwhile cannot pull the data away under a call.
bool Resolve(HKEY key, HKEY__& out) {
  // HKEY_CLASSES_ROOT is no store of its own but a path inside LocalMachine, so a class written
  // through either root lands in the same rows.
  static const HKEY__ classesRoot = MakeRoot(StoreId::LocalMachine, {L"SOFTWARE", L"Classes"});
  static const HKEY__ currentUser = MakeRoot(StoreId::CurrentUser, {});
  static const HKEY__ localMachine = MakeRoot(StoreId::LocalMachine, {});
  if (key == HKEY_CLASSES_ROOT) {
    out = classesRoot;
  } else if (key == HKEY_CURRENT_USER) {
    out = currentUser;
  } else if (key == HKEY_LOCAL_MACHINE) {
    out = localMachine;
  } else {
    // The lock covers the copy as well as the lookup: released in between, RegCloseKey on another
    // thread could delete the record before it is copied.
    std::lock_guard lock(g_handlesMutex);
    if (!g_handles.count(key)) return false;
    out = *key;
  }
  return true;
}

// Registers a new record that lives until RegCloseKey. Callers reach this only after their store
// call succeeded, so a failed open or create leaves no handle behind.
HKEY NewHandle(StoreId store, std::vector<std::wstring> parts, std::string folded, REGSAM access) {
  auto* k = new HKEY__;
  k->store = store;
  k->parts = std::move(parts);
  k->folded = std::move(folded);
  k->access = access;
  std::lock_guard lock(g_handlesMutex);
  g_handles.insert(k);
  return k;
}

// Turns the requested mask into the specific rights that Allows tests. KEY_READ | KEY_WOW64_64KEY
// becomes plain KEY_READ, and the generic read bit adds all of KEY_READ. A mask of 0 stays 0: such
// a handle can be opened, but the calls that ask for a right refuse it.
REGSAM GrantedAccess(REGSAM sam) {
  REGSAM access = sam & ~kViewFlags;
  if (access & (kGenericAll | kMaximumAllowed)) access |= KEY_ALL_ACCESS;
  if (access & kGenericRead) access |= KEY_READ;
  if (access & kGenericWrite) access |= KEY_WRITE;
  return access;
}

// Every bit of needed must be there; having some of them is not enough.
bool Allows(const HKEY__& k, REGSAM needed) { return (k.access & needed) == needed; }

// An explicit view flag wins over the process bitness. Asking for both views is an error, and
// *view32 is then left alone.
LONG ViewOf(REGSAM sam, bool* view32) {
  const bool want64 = sam & KEY_WOW64_64KEY;
  const bool want32 = sam & KEY_WOW64_32KEY;
  if (want64 && want32) return ERROR_INVALID_PARAMETER;
  *view32 = want32 || (!want64 && g_bitness.load() == ProcessBitness::Wow64Process32);
  return ERROR_SUCCESS;
}

// The path of subKey under base in the view that sam selects. Opening the
// key itself ("" or null) stays where the handle is.
LONG TargetOf(const HKEY__& base, const wchar_t* subKey, REGSAM sam, std::vector<std::wstring>& parts) {
  bool view32 = false;
  if (const LONG rc = ViewOf(sam, &view32); rc != ERROR_SUCCESS) return rc;
  parts = base.parts;
  if (const LONG rc = AppendSubKey(subKey, parts); rc != ERROR_SUCCESS) return rc;
  // An unchanged length means that subKey added nothing, so the path stays even if sam names the
  // other view. Otherwise ApplyView gets the whole path, not just the new part, because whether a
  // key is redirected depends on where it sits below the store's root.
  if (parts.size() != base.parts.size()) ApplyView(base.store, view32, parts);
  return ERROR_SUCCESS;
}

// Null and "" give the same text, so both name the default value.
std::string FoldedName(const wchar_t* name) { return ToUtf8(Fold(name ? name : L"")); }

// An empty path is the root of a store, which counts as present without a row.
bool KeyExists(Db& db, const std::string& folded) {
  if (folded.empty()) return true;
  Stmt s = db.Prepare("SELECT 1 FROM keys WHERE path = ?1");
  return s.Bind(1, folded).Step();
}

// The handle's own key must still be there.
LONG CheckHandleKey(Db& db, const HKEY__& k) {
  // Reads as (predefined or exists) ? success : deleted. The flag is needed beside KeyExists
  // because HKEY_CLASSES_ROOT has a path that is not empty.
  return k.predefined || KeyExists(db, k.folded) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Copies a name with its terminating zero into a caller's buffer of
// *size characters.
LONG CopyName(const std::wstring& name, wchar_t* buffer, DWORD* size) {
  // The two outcomes count differently: a short buffer is told the size with the terminator, a
  // success the length without it. For a name of 13 characters, *size 13 fails and becomes 14, and
  // *size 14 succeeds and becomes 13.
  if (name.size() + 1 > *size) {
    *size = static_cast<DWORD>(name.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// With data null this is a size query: it succeeds and reports the full size. With data given,
// dataSize must not be null, which the callers check first. Nothing is copied when the buffer is
// short.
LONG CopyData(std::string_view bytes, BYTE* data, DWORD* dataSize) {
  if (data) {
    if (*dataSize < bytes.size()) {
      *dataSize = static_cast<DWORD>(bytes.size());
      return ERROR_MORE_DATA;
    }
    // An empty value may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  }
  if (dataSize) *dataSize = static_cast<DWORD>(bytes.size());
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD /*options*/, REGSAM sam, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  HKEY__ base;
  if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
  std::vector<std::wstring> parts;
  // Conflicting view flags and malformed paths are answered here, before the store is touched.
  if (const LONG rc = TargetOf(base, subKey, sam, parts); rc != ERROR_SUCCESS) return rc;
  std::string folded = FoldedPath(parts);
  const LONG rc = Store::Get(base.store).Read([&](Db& db) -> LONG {
    // Comes first so that a deleted base key answers ERROR_KEY_DELETED, not ERROR_FILE_NOT_FOUND
    // for the key below it.
    if (const LONG r = CheckHandleKey(db, base); r != ERROR_SUCCESS) return r;
    return KeyExists(db, folded) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
  if (rc == ERROR_SUCCESS) *result = NewHandle(base.store, std::move(parts), std::move(folded), GrantedAccess(sam));
  return rc;
}

LONG RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD reserved, wchar_t* /*keyClass*/, DWORD /*options*/,
                     REGSAM sam, void* /*security*/, PHKEY result, DWORD* disposition) {
  // Unlike RegOpenKeyExW, a null subKey is refused. An empty one passes and opens the base key
  // itself.
  if (!result || !subKey || reserved) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  HKEY__ base;
  if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
  std::vector<std::wstring> parts;
  if (const LONG rc = TargetOf(base, subKey, sam, parts); rc != ERROR_SUCCESS) return rc;
  std::string folded = FoldedPath(parts);
  bool created = false;
  // Most creates find the key there already: a read does not wait for the
  // other process's writes.
  LONG rc = Store::Get(base.store).Read([&](Db& db) -> LONG {
    if (const LONG r = CheckHandleKey(db, base); r != ERROR_SUCCESS) return r;
    return KeyExists(db, folded) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
  // Only a missing key leads to the write. The other process may have created the key or deleted
  // the base since the read, so the callback checks both again.
  if (rc == ERROR_FILE_NOT_FOUND) rc = Store::Get(base.store).Write([&](Db& db) -> LONG {
    created = false;
    if (const LONG r = CheckHandleKey(db, base); r != ERROR_SUCCESS) return r;
    // Walks from the top down, so a parent's row is there before its child's. For SOFTWARE\A\B
    // with only SOFTWARE present, n = 1 is skipped, n = 2 inserts A, and n = 3 inserts B and sets
    // created.
    for (size_t n = 1; n <= parts.size(); ++n) {
      const std::string path = FoldedPath(parts, n);
      if (KeyExists(db, path)) continue;
      // The right is asked for only when a key is really missing, so a read-only handle can still
      // open an existing key through this call. It is tested before the first insert, so a refusal
      // adds no rows.
      if (!Allows(base, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      Stmt ins = db.Prepare("INSERT INTO keys(path, parent, name) VALUES(?1, ?2, ?3)");
      ins.Bind(1, path).Bind(2, FoldedPath(parts, n - 1)).Bind(3, ToUtf8(parts[n - 1])).Step();
      // Only the last key counts for the disposition, not the intermediate ones.
      created = n == parts.size();
    }
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(base.store, std::move(parts), std::move(folded), GrantedAccess(sam));
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize) {
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  HKEY__ k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  if (!Allows(k, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  const std::string fold = FoldedName(valueName);
  return Store::Get(k.store).Read([&](Db& db) -> LONG {
    if (const LONG r = CheckHandleKey(db, k); r != ERROR_SUCCESS) return r;
    Stmt s = db.Prepare("SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
    if (!s.Bind(1, k.folded).Bind(2, fold).Step()) return ERROR_FILE_NOT_FOUND;
    // Set before the data is copied, so the caller learns the type even when the answer is
    // ERROR_MORE_DATA.
    if (type) *type = static_cast<DWORD>(s.Int(0));
    return CopyData(s.Blob(1), data, dataSize);
  });
}

LONG RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize) {
  // Null data with size 0 is allowed and stores an empty value.
  if (reserved || (!data && dataSize)) return ERROR_INVALID_PARAMETER;
  const std::wstring name = valueName ? valueName : L"";
  if (name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
  HKEY__ k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  if (!Allows(k, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return Store::Get(k.store).Write([&](Db& db) -> LONG {
    if (const LONG r = CheckHandleKey(db, k); r != ERROR_SUCCESS) return r;
    // An existing value keeps the spelling of its name, as on Windows.
    Stmt s = db.Prepare(
        "INSERT INTO vals(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    // The name goes in twice: folded to decide which row is meant, and as given for enumeration.
    // "Mark" and "MARK" therefore meet in one row.
    s.Bind(1, k.folded).Bind(2, ToUtf8(Fold(name))).Bind(3, ToUtf8(name)).Bind(4, static_cast<std::int64_t>(type));
    s.BindBlob(5, data, dataSize).Step();
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKeyW(HKEY key, const wchar_t* subKey) { return RegDeleteKeyExW(key, subKey, 0, 0); }

LONG RegDeleteKeyExW(HKEY key, const wchar_t* subKey, REGSAM sam, DWORD reserved) {
  if (!subKey || reserved) return ERROR_INVALID_PARAMETER;
  HKEY__ base;
  if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
  std::vector<std::wstring> parts;
  if (const LONG rc = TargetOf(base, subKey, sam, parts); rc != ERROR_SUCCESS) return rc;
  const std::string folded = FoldedPath(parts);
  // Decided from the path alone, before the write begins. The root of a store has no parts;
  // HKEY_CLASSES_ROOT with "" does have some and is caught by IsBaseKey.
  if (parts.empty() || qreg::detail::IsBaseKey(base.store, folded)) return ERROR_ACCESS_DENIED;
  return Store::Get(base.store).Write([&](Db& db) -> LONG {
    if (const LONG r = CheckHandleKey(db, base); r != ERROR_SUCCESS) return r;
    if (!KeyExists(db, folded)) return ERROR_FILE_NOT_FOUND;
    Stmt child = db.Prepare("SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    if (child.Bind(1, folded).Step()) return ERROR_KEY_HAS_CHILDREN;
    // Values are tied to their key by path only, so rows left here would reappear under a key
    // created later with the same path.
    db.Prepare("DELETE FROM vals WHERE key = ?1").Bind(1, folded).Step();
    db.Prepare("DELETE FROM keys WHERE path = ?1").Bind(1, folded).Step();
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValueW(HKEY key, const wchar_t* valueName) {
  HKEY__ k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  if (!Allows(k, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  const std::string fold = FoldedName(valueName);
  return Store::Get(k.store).Write([&](Db& db) -> LONG {
    if (const LONG r = CheckHandleKey(db, k); r != ERROR_SUCCESS) return r;
    db.Prepare("DELETE FROM vals WHERE key = ?1 AND fold = ?2").Bind(1, k.folded).Bind(2, fold).Step();
    // sqlite3_changes reports on the latest DELETE of this connection, so it has to be read before
    // any other statement changes rows. Zero means there was no such value.
    return sqlite3_changes(db.raw()) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, DWORD* reserved, wchar_t* keyClass,
                   DWORD* classSize, void* lastWriteTime) {
  if (!name || !nameSize || reserved) return ERROR_INVALID_PARAMETER;
  HKEY__ k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  if (!Allows(k, KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  const LONG rc = Store::Get(k.store).Read([&](Db& db) -> LONG {
    if (const LONG r = CheckHandleKey(db, k); r != ERROR_SUCCESS) return r;
    // The index is an offset into the rows as they are now. A caller that deletes while counting
    // up skips keys: with a, b and c, deleting a and then asking for index 1 yields c.
    Stmt s = db.Prepare("SELECT name FROM keys WHERE parent = ?1 ORDER BY path LIMIT 1 OFFSET ?2");
    if (!s.Bind(1, k.folded).Bind(2, static_cast<std::int64_t>(index)).Step()) return ERROR_NO_MORE_ITEMS;
    return CopyName(FromUtf8(s.Text(0)), name, nameSize);
  });
  if (rc == ERROR_SUCCESS) {
    // Keys carry no class text and no write time here.
    if (classSize) {
      // The terminator needs room for one character, hence the test of *classSize.
      if (keyClass && *classSize) keyClass[0] = 0;
      *classSize = 0;
    }
    // Eight bytes are the size of a FILETIME, so the caller's buffer must hold at least that.
    if (lastWriteTime) std::memset(lastWriteTime, 0, 8);
  }
  return rc;
}

LONG RegEnumValueW(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                   DWORD* dataSize) {
  if (!name || !nameSize || reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  HKEY__ k;
  if (!Resolve(key, k)) return ERROR_INVALID_HANDLE;
  if (!Allows(k, KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  return Store::Get(k.store).Read([&](Db& db) -> LONG {
    if (const LONG r = CheckHandleKey(db, k); r != ERROR_SUCCESS) return r;
    Stmt s = db.Prepare("SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY fold LIMIT 1 OFFSET ?2");
    if (!s.Bind(1, k.folded).Bind(2, static_cast<std::int64_t>(index)).Step()) return ERROR_NO_MORE_ITEMS;
    // The name goes first: if its buffer is short, type and data stay untouched. If only the data
    // is short, *nameSize already holds the length without the terminator, so the caller must set
    // it again before retrying.
    if (const LONG r = CopyName(FromUtf8(s.Text(0)), name, nameSize); r != ERROR_SUCCESS) return r;
    if (type) *type = static_cast<DWORD>(s.Int(1));
    return CopyData(s.Blob(2), data, dataSize);
  });
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  {
    std::lock_guard lock(g_handlesMutex);
    // When two threads close the same handle, only one erase succeeds; the other call gets
    // ERROR_INVALID_HANDLE and does not reach the delete.
    if (!g_handles.erase(key)) return ERROR_INVALID_HANDLE;
  }
  // Can run outside the lock: once erased, the record is out of reach of Resolve.
  delete key;
  return ERROR_SUCCESS;
}

void SetProcessBitness(ProcessBitness bitness) { g_bitness.store(bitness); }
ProcessBitness GetProcessBitness() { return g_bitness.load(); }

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)); }

// On FALSE, *wow64 is not written.
BOOL IsWow64Process(HANDLE process, BOOL* wow64) {
  // Only this process's own bitness is known here.
  if (!wow64 || process != GetCurrentProcess()) return FALSE;
  *wow64 = g_bitness.load() == ProcessBitness::Wow64Process32 ? TRUE : FALSE;
  return TRUE;
}

namespace qreg {
void CloseStores() { detail::Store::CloseAll(); }
}  // namespace qreg

// Any answer but success ends the list, so an invalid handle or one without KEY_ENUMERATE_SUB_KEYS
// gives an empty list.
std::vector<CString> qreg::SubKeyNames(HKEY key) {
  std::vector<CString> names;
  for (DWORD i = 0;; ++i) {
    // Windows keeps key names to 255 characters.
    wchar_t name[256];
    // Set again in every round, since the call replaces it with the length of the name found. 256
    // leaves room for 255 characters and the terminator.
    DWORD size = 256;
    if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, static_cast<int>(size));
  }
  return names;
}
