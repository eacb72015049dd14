/*
 * Keeps one handler for the whole program, which SetMessageHandler swaps and ShowMessage calls;
 * with none set, caption and text go to standard error and the owner is ignored.
 */
#include "formula/messagebox.h"

#include <cstdio>

namespace qorformula {
namespace {
MessageHandler g_handler = nullptr;
}  // namespace

MessageHandler SetMessageHandler(MessageHandler handler) {
  MessageHandler previous = g_handler;
  g_handler = handler;
  return previous;
}

void ShowMessage(HWND owner, const CString& text, const CString& caption) {
  if (g_handler) {
    g_handler(owner, text, caption);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", caption.ToUtf8String().c_str(), text.ToUtf8String().c_str());
}

}  // namespace qorformula
