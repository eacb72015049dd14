#include "maincore/resourceoverride.h"

namespace {

// The program's module is a fixed token: nothing is loaded through it.
char g_programModule;
HINSTANCE ProgramModule() { return reinterpret_cast<HINSTANCE>(&g_programModule); }
HINSTANCE g_resourceModule = nullptr;  // null: the program's own

}  // namespace

HINSTANCE AfxGetInstanceHandle() { return ProgramModule(); }
HINSTANCE AfxGetResourceHandle() { return g_resourceModule ? g_resourceModule : ProgramModule(); }
void AfxSetResourceHandle(HINSTANCE module) { g_resourceModule = module; }

CModuleResourceOverride::CModuleResourceOverride() : m_hSaved(AfxGetResourceHandle()) {
  if (AfxGetInstanceHandle() != nullptr) AfxSetResourceHandle(AfxGetInstanceHandle());
}

CModuleResourceOverride::~CModuleResourceOverride() { AfxSetResourceHandle(m_hSaved); }
