#include "batruncmd.h"

#include "arx/services/adslib.h"
#include "arx/services/aced.h"
#include "module/kvtcommands.h"

CBatRuncmd::CBatRuncmd() {
  SetCommandName(L"KVT_YXZDML");
  ReadIValue(L"LoadFile", m_nLoadFile, 0);
  ReadSValue(L"FileName", m_strFileName, CString());
  ReadSValue(L"Command", m_strCommand, CString());
  ReadIValue(L"SaveFile", m_nSaveFile, 0);
}

int CBatRuncmd::Execute() {
  if (m_nLoadFile != 0 && !m_strFileName.IsEmpty()) LoadAppFile(m_strFileName);
  CString command = m_strCommand;
  command.Trim();
  if (command.IsEmpty()) {
    acutPrintf(L"空命令\n");
    return 0;
  }
  QueueCommandLine(command + L"\n");
  return 1;
}

CBatDefcmd::CBatDefcmd() {
  SetCommandName(L"KVT_DZYHML");
  ReadSValue(L"FileName", m_strFileName, CString());
}

int CBatDefcmd::Execute() {
  if (m_strFileName.IsEmpty()) return 0;
  LoadAppFile(m_strFileName);
  QueueCommandLine(L"KXPLENAR\n");
  return 1;
}

int CBatView::Execute() {
  acedCommandS(RTSTR, L"ZOOM", RTSTR, L"E", RTNONE);
  return 1;
}

KVT_COMMAND_OBJECT(KVT_YXZDML, CBatRuncmd, Execute());
KVT_COMMAND_OBJECT(KVT_DZYHML, CBatDefcmd, Execute());
KVT_COMMAND_OBJECT(KVT_WJYLBC, CBatView, Execute());
