// The answers of a host without the services (tests, the fuzz target).
#include "lisp/host.h"

namespace lisp {

Host::~Host() = default;

void Host::Print(const std::wstring& text) { (void)text; }
void Host::PrintLine(const std::wstring& text) { Print(L"\n" + text + L"\n"); }
void Host::Alert(const std::wstring& text) { PrintLine(text); }

bool Host::GetVar(const std::wstring&, Value&) { return false; }
bool Host::SetVar(const std::wstring&, const Value&) { return false; }

CommandOutcome Host::Command(const std::vector<Value>&, bool, int) { return CommandOutcome::Rejected; }

void Host::InitGet(int, const std::wstring&) {}
PromptAnswer Host::Prompt(PromptKind, const std::wstring&, const Value&) { return PromptAnswer{}; }

std::optional<HostName> Host::SSGet(const std::wstring&, const Value&, const Value&, const Value&, std::wstring*) {
  return std::nullopt;
}
void Host::ReleaseSet(const HostName&) {}
int Host::SSLength(const HostName&) { return -1; }
std::optional<HostName> Host::SSName(const HostName&, int) { return std::nullopt; }
std::optional<HostName> Host::SSAdd(const HostName*, const HostName*) { return std::nullopt; }
bool Host::SSDel(const HostName&, const HostName&) { return false; }
bool Host::SSMemb(const HostName&, const HostName&) { return false; }

Value Host::EntGet(const HostName&, const Value&) { return Value(); }
bool Host::EntMod(const Value&, std::wstring*) { return false; }
std::optional<HostName> Host::EntMake(const Value&, std::wstring*) { return std::nullopt; }
bool Host::EntDel(const HostName&) { return false; }
std::optional<HostName> Host::EntNext(const HostName*) { return std::nullopt; }
std::optional<HostName> Host::EntLast() { return std::nullopt; }
std::optional<HostName> Host::HandEnt(const std::wstring&) { return std::nullopt; }
bool Host::EntUpd(const HostName&) { return false; }
Value Host::TblNext(const std::wstring&, bool) { return Value(); }
Value Host::TblSearch(const std::wstring&, const std::wstring&, bool) { return Value(); }
std::optional<HostName> Host::TblObjName(const std::wstring&, const std::wstring&) { return std::nullopt; }

bool Host::ArxLoad(const std::wstring&, std::wstring* why) {
  if (why) *why = L"modules cannot be loaded here";
  return false;
}
bool Host::ArxUnload(const std::wstring&, std::wstring* why) {
  if (why) *why = L"modules cannot be unloaded here";
  return false;
}

}  // namespace lisp
