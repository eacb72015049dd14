/*
 * Holds the process-wide state that a waiting client uses: the call timings, the one registered
 * message filter and the message pump. CreateServerObject asks for the registered filter and calls
 * OnMessagePending at each pending interval, which runs the pump if one is set. The pump is shared
 * by all filters.
 */
#include <mutex>

#include "com/afxdisp.h"

namespace com {
namespace {
CallTimings g_timings;
}  // namespace

const CallTimings& GetCallTimings() { return g_timings; }
void SetCallTimings(const CallTimings& timings) { g_timings = timings; }

}  // namespace com

namespace {
COleMessageFilter* g_registered = nullptr;
// Built on first use, so the pump can be set even during static initialisation.
std::function<void()>& Pump() {
  static std::function<void()> pump;
  return pump;
}
}  // namespace

COleMessageFilter::COleMessageFilter() = default;

COleMessageFilter::~COleMessageFilter() { Revoke(); }

BOOL COleMessageFilter::Register() {
  g_registered = this;
  return TRUE;
}

void COleMessageFilter::Revoke() {
  // Only the filter now registered is removed, so destroying an older one leaves its successor in
  // place.
  if (g_registered == this) g_registered = nullptr;
}

int COleMessageFilter::OnBusyDialog(HTASK) { return 3; }
int COleMessageFilter::OnNotRespondingDialog(HTASK) { return 3; }

BOOL COleMessageFilter::OnMessagePending(const MSG*) {
  if (Pump()) Pump()();
  return FALSE;
}

void COleMessageFilter::SetMessagePump(std::function<void()> pump) { Pump() = std::move(pump); }

COleMessageFilter* COleMessageFilter::GetRegistered() { return g_registered; }
