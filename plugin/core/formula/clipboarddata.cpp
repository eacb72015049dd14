/*
 * Forwards every clipboard request to one process-wide backend pointer, which is not owned here:
 * replacing it hands back the old one and deletes nothing.
 */
#include "formula/clipboarddata.h"

namespace {
CQORClipboardData::Backend* g_backend = nullptr;
}  // namespace

CQORClipboardData::Backend* CQORClipboardData::SetBackend(Backend* backend) {
  Backend* previous = g_backend;
  g_backend = backend;
  return previous;
}

BOOL CQORClipboardData::GetClipText(CString& text) {
  if (!g_backend) return FALSE;
  // Read into a copy, so a failing backend cannot leave half a result in the caller's text.
  CString copy;
  if (!g_backend->GetText(copy)) return FALSE;
  text = copy;
  return TRUE;
}

BOOL CQORClipboardData::SetClipText(const CString& text) { return g_backend && g_backend->SetText(text) ? TRUE : FALSE; }
BOOL CQORClipboardData::HasClipText() { return g_backend && g_backend->HasText() ? TRUE : FALSE; }
BOOL CQORClipboardData::HasMetafile() { return g_backend && g_backend->HasMetafile() ? TRUE : FALSE; }
