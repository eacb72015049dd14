// The SQLite side of the registry: one database file per root (HKCU.db and
// HKLM.db in the registry folder), one connection per process and file,
// opened lazily and never carried into a forked child. Each registry call is
// one transaction (writes BEGIN IMMEDIATE), so two processes can read and
// write at once and no write is lost.
//
// A lock file beside each database guards the file's identity: every call
// holds it shared; moving a broken store aside takes it exclusively. So a
// process never writes into a file that another process has just moved
// aside, and a store is never moved aside twice.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "afx/wintypes.h"
#include "keypath.h"

namespace qreg::detail {

// A failed SQLite step inside a call's body; Store::Run catches it.
struct SqlFailure {
  int code;
};

// A prepared statement of the connection's cache, reset when it goes out of
// scope.
class Stmt {
 public:
  explicit Stmt(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& Bind(int index, std::string_view text);
  Stmt& Bind(int index, std::int64_t value);
  Stmt& BindBlob(int index, const void* data, size_t size);
  // true when a row is ready; false when done.
  bool Step();
  std::string Text(int column);
  std::int64_t Int(int column);
  std::string_view Blob(int column);

 private:
  sqlite3_stmt* stmt_;
};

class Db {
 public:
  explicit Db(sqlite3* db) : db_(db) {}
  ~Db();
  Stmt Prepare(const char* sql);
  void Exec(const char* sql);
  sqlite3* raw() const { return db_; }

 private:
  sqlite3* db_;
  std::map<const char*, sqlite3_stmt*> cache_;
};

// The keys every store has from the start (SOFTWARE, and in the machine's
// store SOFTWARE\Classes and SOFTWARE\WOW6432Node); they cannot be deleted.
bool IsBaseKey(StoreId id, const std::string& foldedPath);

class Store {
 public:
  // The body runs inside one transaction; a body that answers anything but
  // ERROR_SUCCESS has its changes rolled back.
  using Body = std::function<LONG(Db&)>;

  static Store& Get(StoreId id);
  // Closes the connections of this process, after copying the values of the
  // write-ahead log into the store's file; the next call opens them again.
  // Runs at the process's exit. A call always reaches the store in the
  // registry folder of its moment: a connection to another folder's store is
  // closed first.
  static void CloseAll();

  LONG Read(const Body& body) { return Run(false, body); }
  LONG Write(const Body& body) { return Run(true, body); }

 private:
  friend struct StoreForkGuard;
  explicit Store(StoreId id) : id_(id) {}
  LONG Run(bool write, const Body& body);
  enum class Opened { Ok, Recovered, Failed };
  Opened Acquire(std::string* why);
  Opened Open(bool suspect, std::string* why);
  enum class Check { Ok, Broken, Transient };
  Check TryOpen(std::string* why);
  int Transact(bool write, const Body& body, LONG* answer);
  bool MoveAside(std::string* asidePath, std::string* why);
  void CloseDb();
  void CheckpointAndClose();
  void ForgetAfterFork();
  void LockFile(int operation);
  bool SameFileAsOpened() const;
  std::string FileName() const;

  static int BusyHandler(void* self, int count);

  StoreId id_;
  std::mutex mutex_;
  pid_t pid_ = 0;
  std::string path_;
  std::string folder_;  // the registry folder's name when path_ was set
  int lockFd_ = -1;
  Db* db_ = nullptr;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  bool reportedUnusable_ = false;
  std::chrono::steady_clock::time_point busySince_{};
};

}  // namespace qreg::detail
