#include "store.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "afx/filename.h"
#include "afx/folders.h"
#include "registry/winreg.h"

namespace qreg::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Marks a database as a registry store ("QORR"), so that a foreign SQLite
// file that happens to sit under our name is moved aside, not written into.
constexpr int kApplicationId = 0x514F5252;
constexpr int kSchemaVersion = 1;
// How long a call waits for the other process's write before it gives up.
constexpr auto kBusyLimit = std::chrono::seconds(30);

constexpr const char* kSchema = R"(
CREATE TABLE keys(
  path TEXT PRIMARY KEY,  -- folded names joined by '\'
  parent TEXT NOT NULL,   -- folded path of the parent, '' at the top
  name TEXT NOT NULL      -- the name as first written
) WITHOUT ROWID;
CREATE INDEX keys_by_parent ON keys(parent, path);
CREATE TABLE vals(
  key TEXT NOT NULL,      -- folded path of the key, '' for the root
  fold TEXT NOT NULL,     -- folded value name
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(key, fold)
) WITHOUT ROWID;
)";

struct BaseKey {
  const char* path;
  const char* parent;
  const char* name;
};
// The keys every Windows installation has; they are there from the start
// and cannot be deleted.
constexpr BaseKey kUserBaseKeys[] = {{"SOFTWARE", "", "SOFTWARE"}};
constexpr BaseKey kMachineBaseKeys[] = {{"SOFTWARE", "", "SOFTWARE"},
                                        {"SOFTWARE\\CLASSES", "SOFTWARE", "Classes"},
                                        {"SOFTWARE\\WOW6432NODE", "SOFTWARE", "WOW6432Node"}};

bool IsCorruption(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Describe(int code) { return sqlite3_errstr(code); }

Store* g_stores[2] = {nullptr, nullptr};
std::once_flag g_storesOnce;

}  // namespace

// --- statements ---------------------------------------------------------

Stmt::~Stmt() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Stmt& Stmt::Bind(int index, std::string_view text) {
  const int rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) throw SqlFailure{rc};
  return *this;
}

Stmt& Stmt::Bind(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) throw SqlFailure{rc};
  return *this;
}

Stmt& Stmt::BindBlob(int index, const void* data, size_t size) {
  // A null pointer would bind SQL NULL; an empty value is a zero-length blob.
  const int rc = sqlite3_bind_blob64(stmt_, index, data ? data : "", size, SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) throw SqlFailure{rc};
  return *this;
}

bool Stmt::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw SqlFailure{rc};
}

std::string Stmt::Text(int column) {
  const auto* p = sqlite3_column_text(stmt_, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
           : std::string();
}

std::int64_t Stmt::Int(int column) { return sqlite3_column_int64(stmt_, column); }

std::string_view Stmt::Blob(int column) {
  const void* p = sqlite3_column_blob(stmt_, column);
  const int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string_view(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string_view();
}

Db::~Db() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
}

Stmt Db::Prepare(const char* sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      throw SqlFailure{rc};
    }
    it = cache_.emplace(sql, stmt).first;
  }
  return Stmt(it->second);
}

void Db::Exec(const char* sql) {
  Stmt stmt = Prepare(sql);
  while (stmt.Step()) {
  }
}

// --- the store ----------------------------------------------------------

// Nothing of a store may be half-way through a call when the process forks:
// the child would inherit a locked mutex. The child then drops the parent's
// connection unclosed (closing it could disturb the parent's locks and its
// write-ahead log) and opens its own on first use.
struct StoreForkGuard {
  static void Prepare() {
    for (Store* s : g_stores) s->mutex_.lock();
  }
  static void Release() {
    for (int i = 1; i >= 0; --i) g_stores[i]->mutex_.unlock();
  }
};

Store& Store::Get(StoreId id) {
  std::call_once(g_storesOnce, [] {
    g_stores[0] = new Store(StoreId::CurrentUser);
    g_stores[1] = new Store(StoreId::LocalMachine);
    pthread_atfork(&StoreForkGuard::Prepare, &StoreForkGuard::Release, &StoreForkGuard::Release);
    // A process that ends normally closes its connections, which folds the
    // log into the store's file.
    std::atexit(&Store::CloseAll);
  });
  return *g_stores[static_cast<int>(id)];
}

void Store::CloseAll() {
  for (StoreId id : {StoreId::CurrentUser, StoreId::LocalMachine}) {
    Store& s = Get(id);
    std::lock_guard lock(s.mutex_);
    if (s.pid_ != getpid()) s.ForgetAfterFork();
    s.CheckpointAndClose();
    if (s.lockFd_ >= 0) close(s.lockFd_);
    s.lockFd_ = -1;
    s.path_.clear();
    s.folder_.clear();
    s.reportedUnusable_ = false;
  }
}

bool IsBaseKey(StoreId id, const std::string& foldedPath) {
  if (id == StoreId::CurrentUser) {
    for (const auto& k : kUserBaseKeys)
      if (foldedPath == k.path) return true;
  } else {
    for (const auto& k : kMachineBaseKeys)
      if (foldedPath == k.path) return true;
  }
  return false;
}

std::string Store::FileName() const { return id_ == StoreId::CurrentUser ? "HKCU.db" : "HKLM.db"; }

int Store::BusyHandler(void* self, int count) {
  auto* store = static_cast<Store*>(self);
  const auto now = Clock::now();
  if (count == 0) store->busySince_ = now;
  if (now - store->busySince_ > kBusyLimit) return 0;
  // Registry writes take microseconds: poll briskly at first.
  std::this_thread::sleep_for(std::chrono::microseconds(count < 20 ? 50 : count < 200 ? 500 : 2000));
  return 1;
}

void Store::LockFile(int operation) {
  if (lockFd_ < 0) return;
  while (flock(lockFd_, operation) != 0 && errno == EINTR) {
  }
}

bool Store::SameFileAsOpened() const {
  struct stat st {};
  return stat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
}

void Store::CloseDb() {
  delete db_;
  db_ = nullptr;
}

void Store::CheckpointAndClose() {
  if (db_ != nullptr) {
    // The log's values go into the store's file, so that the file alone
    // holds every value once this process is done with it; never into a
    // file another process has moved aside meanwhile. Passive: at exit,
    // nobody waits for another process's readers.
    LockFile(LOCK_SH);
    if (SameFileAsOpened()) sqlite3_wal_checkpoint_v2(db_->raw(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    LockFile(LOCK_UN);
  }
  CloseDb();
}

void Store::ForgetAfterFork() {
  db_ = nullptr;  // deliberately not closed, see StoreForkGuard
  if (lockFd_ >= 0) close(lockFd_);
  lockFd_ = -1;
  pid_ = getpid();
}

namespace {

// What SQLite would make of a file that does not start as a database: an
// empty file (cut to 0 bytes) it silently takes for a new database and
// drops the log that may still hold the values; a short one it may take for
// anything. Such a file is a broken store.
bool HasDatabaseHeader(const std::string& path, std::string* why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return true;  // not readable as a file: SQLite says why
  static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
  char head[sizeof kMagic] = {};
  ssize_t got = 0;
  while (got < static_cast<ssize_t>(sizeof head)) {
    const ssize_t n = read(fd, head + got, sizeof head - static_cast<size_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  close(fd);
  if (got == 0) {
    *why = "the file is empty (0 bytes)";
    return false;
  }
  if (got < static_cast<ssize_t>(sizeof head) || std::memcmp(head, kMagic, sizeof head) != 0) {
    *why = "the file is not a database";
    return false;
  }
  return true;
}

}  // namespace

Store::Check Store::TryOpen(std::string* why) {
  struct stat before {};
  const bool existed = stat(path_.c_str(), &before) == 0;
  if (existed && S_ISREG(before.st_mode) && !HasDatabaseHeader(path_, why)) return Check::Broken;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    *why = raw ? sqlite3_errmsg(raw) : Describe(rc);
    sqlite3_close_v2(raw);
    return existed ? Check::Broken : Check::Transient;
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_handler(raw, &Store::BusyHandler, this);
  db_ = new Db(raw);
  auto readText = [this](const char* sql) {
    Stmt s = db_->Prepare(sql);
    return s.Step() ? s.Text(0) : std::string();
  };
  auto readInt = [this](const char* sql) {
    Stmt s = db_->Prepare(sql);
    return s.Step() ? s.Int(0) : 0;
  };
  // What decides that a file is not a usable store only reads it: a file
  // that is moved aside is kept exactly as it was found.
  auto isForeign = [&] {
    return readInt("PRAGMA application_id") != kApplicationId &&
           (readInt("PRAGMA application_id") != 0 || readInt("SELECT count(*) FROM sqlite_schema") != 0);
  };
  try {
    if (const std::string verdict = readText("PRAGMA quick_check"); verdict != "ok") {
      *why = "damaged: " + verdict;
      CloseDb();
      return Check::Broken;
    }
    if (isForeign()) {
      *why = "a database of another program";
      CloseDb();
      return Check::Broken;
    }
    // Closing a connection never deletes the log or index file by name:
    // after another process has moved a broken store aside and made a new
    // one, those names belong to the new store.
    int persist = 1;
    sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    // Switching to the log needs the file to itself, and SQLite answers busy
    // at once, without the busy handler, while another process sets up the
    // same new store: it is tried again, as a busy transaction is.
    for (const auto deadline = Clock::now() + kBusyLimit;;) {
      try {
        db_->Exec("PRAGMA journal_mode=WAL");
        break;
      } catch (const SqlFailure& f) {
        if ((f.code & 0xFF) != SQLITE_BUSY || Clock::now() >= deadline) throw;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    db_->Exec("PRAGMA synchronous=NORMAL");
    db_->Exec("PRAGMA journal_size_limit=1048576");
    if (readInt("PRAGMA application_id") != kApplicationId) {
      db_->Exec("BEGIN IMMEDIATE");
      // Another process may have set the store up meanwhile.
      if (isForeign()) {
        db_->Exec("ROLLBACK");
        *why = "a database of another program";
        CloseDb();
        return Check::Broken;
      }
      if (readInt("PRAGMA application_id") != kApplicationId) {
        if (const int e = sqlite3_exec(raw, kSchema, nullptr, nullptr, nullptr); e != SQLITE_OK) throw SqlFailure{e};
        auto insertBaseKeys = [this](const auto& keys) {
          for (const BaseKey& k : keys) {
            Stmt ins = db_->Prepare("INSERT INTO keys(path, parent, name) VALUES(?1, ?2, ?3)");
            ins.Bind(1, k.path).Bind(2, k.parent).Bind(3, k.name).Step();
          }
        };
        if (id_ == StoreId::CurrentUser)
          insertBaseKeys(kUserBaseKeys);
        else
          insertBaseKeys(kMachineBaseKeys);
        const std::string ids = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
        if (const int e = sqlite3_exec(raw, ids.c_str(), nullptr, nullptr, nullptr); e != SQLITE_OK) throw SqlFailure{e};
      }
      db_->Exec("COMMIT");
    }
  } catch (const SqlFailure& f) {
    *why = Describe(f.code);
    if (!sqlite3_get_autocommit(raw)) sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    CloseDb();
    const int primary = f.code & 0xFF;
    return IsCorruption(f.code) || (existed && primary == SQLITE_CANTOPEN) ? Check::Broken : Check::Transient;
  }
  struct stat st {};
  if (stat(path_.c_str(), &st) != 0) {
    *why = "the file vanished while it was opened";
    CloseDb();
    return Check::Transient;
  }
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  return Check::Ok;
}

bool Store::MoveAside(std::string* asidePath, std::string* why) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm {};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // The first free name: an earlier broken store is never replaced.
  std::string aside = path_ + ".broken-" + stamp;
  int error = 0;
  for (int n = 2; (error = afx::RenameNoReplace(path_, aside)) == EEXIST; ++n)
    aside = path_ + ".broken-" + stamp + "-" + std::to_string(n);
  if (error != 0 && error != ENOENT) {
    *why = std::string("cannot move it aside: ") + std::strerror(error);
    return false;
  }
  // The log and index files belong to the broken file; they go with it.
  for (const char* ext : {"-wal", "-shm"}) afx::RenameNoReplace(path_ + ext, aside + ext);
  *asidePath = aside;
  return true;
}

Store::Opened Store::Open(bool suspect, std::string* why) {
  const std::string folder = afx::GetRegistryFolder();
  folder_ = afx::RegistryFolderName();
  if (folder.empty()) {
    // The folder's refusal said why and how to fix it.
    *why = "the registry folder is refused";
    return Opened::Failed;
  }
  path_ = folder + "/" + FileName();
  if (lockFd_ < 0) lockFd_ = open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

  if (!suspect) {
    LockFile(LOCK_SH);
    const Check first = TryOpen(why);
    if (first == Check::Ok) return Opened::Ok;
    LockFile(LOCK_UN);
    if (first == Check::Transient) {
      if (!reportedUnusable_) std::fprintf(stderr, "qor: the registry store %s cannot be opened: %s\n", path_.c_str(), why->c_str());
      reportedUnusable_ = true;
      return Opened::Failed;
    }
  }

  // Only one process decides about a broken store, and it decides about the
  // file it found broken, not about one that another process put in its
  // place in the meantime.
  LockFile(LOCK_EX);
  const dev_t brokenDev = dev_;
  const ino_t brokenIno = ino_;
  bool replacedMeanwhile = false;
  if (suspect) {
    struct stat st {};
    replacedMeanwhile = stat(path_.c_str(), &st) == 0 && (st.st_dev != brokenDev || st.st_ino != brokenIno);
  }
  if (!suspect || replacedMeanwhile) {
    std::string again;
    const Check second = TryOpen(&again);
    if (second == Check::Ok) {
      if (replacedMeanwhile) {
        LockFile(LOCK_UN);
        return Opened::Recovered;
      }
      LockFile(LOCK_SH);
      return Opened::Ok;
    }
    *why = again;
    if (second == Check::Transient) {
      LockFile(LOCK_UN);
      return Opened::Failed;
    }
  }

  std::string aside;
  std::string moveWhy;
  if (!MoveAside(&aside, &moveWhy)) {
    LockFile(LOCK_UN);
    std::fprintf(stderr, "qor: the registry store %s is unusable (%s) and %s\n", path_.c_str(), why->c_str(), moveWhy.c_str());
    return Opened::Failed;
  }
  std::string fresh;
  const Check created = TryOpen(&fresh);
  LockFile(LOCK_UN);
  if (created != Check::Ok) {
    std::fprintf(stderr, "qor: the registry store %s was unusable (%s), was moved to %s, and a new one cannot be created: %s\n",
                 path_.c_str(), why->c_str(), aside.c_str(), fresh.c_str());
    return Opened::Failed;
  }
  std::fprintf(stderr,
               "qor: the registry store %s was unusable (%s); it was kept as %s and a new, empty store was created, "
               "so default settings apply.\n",
               path_.c_str(), why->c_str(), aside.c_str());
  return Opened::Recovered;
}

Store::Opened Store::Acquire(std::string* why) {
  if (afx::RegistryFolderName() != folder_) {
    // The registry folder changed (in tests): the store is the one there.
    CheckpointAndClose();
    if (lockFd_ >= 0) close(lockFd_);
    lockFd_ = -1;
    reportedUnusable_ = false;
    folder_ = afx::RegistryFolderName();
  }
  if (db_) {
    LockFile(LOCK_SH);
    if (SameFileAsOpened()) return Opened::Ok;
    // Another process moved a broken store aside and made a new one.
    LockFile(LOCK_UN);
    CloseDb();
  }
  return Open(false, why);
}

int Store::Transact(bool write, const Body& body, LONG* answer) {
  try {
    db_->Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    *answer = body(*db_);
    db_->Exec(*answer == ERROR_SUCCESS || !write ? "COMMIT" : "ROLLBACK");
    return SQLITE_OK;
  } catch (const SqlFailure& f) {
    if (!sqlite3_get_autocommit(db_->raw())) sqlite3_exec(db_->raw(), "ROLLBACK", nullptr, nullptr, nullptr);
    return f.code;
  }
}

LONG Store::Run(bool write, const Body& body) {
  std::lock_guard lock(mutex_);
  if (pid_ != getpid()) ForgetAfterFork();
  const auto deadline = Clock::now() + kBusyLimit;
  for (;;) {
    std::string why;
    switch (Acquire(&why)) {
      case Opened::Ok:
        break;
      case Opened::Recovered:
        return ERROR_REGISTRY_RECOVERED;
      case Opened::Failed:
        return ERROR_CANTOPEN;
    }
    LONG answer = ERROR_SUCCESS;
    const int code = Transact(write, body, &answer);
    LockFile(LOCK_UN);
    if (code == SQLITE_OK) return answer;
    if (IsCorruption(code)) {
      why = Describe(code);
      CloseDb();
      return Open(true, &why) == Opened::Failed ? ERROR_CANTOPEN : ERROR_REGISTRY_RECOVERED;
    }
    const int primary = code & 0xFF;
    if ((primary == SQLITE_BUSY || primary == SQLITE_LOCKED) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    std::fprintf(stderr, "qor: registry store %s: %s\n", path_.c_str(), Describe(code).c_str());
    return write ? ERROR_CANTWRITE : ERROR_CANTREAD;
  }
}

}  // namespace qreg::detail
