#include "settings/dsdebuging.h"

#include <atomic>

namespace {
std::atomic<CQORDSDebuging::Listener> g_listener{nullptr};
}  // namespace

CQORDSDebuging::~CQORDSDebuging() = default;

int CQORDSDebuging::ReportError(const CString& message, const CString& className, const CString& operation,
                                const CString& number) {
  if (const Listener listener = g_listener.load()) listener(message, className, operation, number);
  return 0;
}

CQORDSDebuging::Listener CQORDSDebuging::SetListener(Listener listener) { return g_listener.exchange(listener); }
