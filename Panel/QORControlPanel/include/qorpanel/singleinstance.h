// One control panel per user: the first start holds the lock
// "QORSOFTCONTROLCENTER" and listens on a socket of that name in the
// runtime folder; a later start asks it to come to the front and ends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

class wxSingleInstanceChecker;

class CPanelInstance {
 public:
  CPanelInstance();
  ~CPanelInstance();
  CPanelInstance(const CPanelInstance&) = delete;
  CPanelInstance& operator=(const CPanelInstance&) = delete;

  // TRUE when this start holds the lock (it is the first).
  bool IsFirst() const;
  // The first start: answers every later start's request by calling raise
  // (from the listening thread; the caller moves it to the window's
  // thread) and then telling the caller it was done.
  bool Listen(std::function<void()> raise);
  // A later start: asks the first to come to the front; true when it
  // answered within timeoutMs.
  bool AskFirstToRaise(int timeoutMs = 10000) const;

  static std::string SocketPath();

 private:
  std::unique_ptr<wxSingleInstanceChecker> m_checker;
  int m_listener = -1;
  int m_stop[2] = {-1, -1};
  std::thread m_thread;
};
