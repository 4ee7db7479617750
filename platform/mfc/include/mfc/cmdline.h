// CCommandLineInfo: what a program's command line asks for, read argument by
// argument through ParseParam ("/x" and "-x" are flags).
#pragma once

#include "mfc/cstring.h"
#include "mfc/object.h"

class CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

  CCommandLineInfo() = default;
  // One argument: a flag's text without its "/" or "-", or a parameter. Flags known here:
  // nologo, p, pt, dde, Embedding, Automation, Register/Regserver, Unregister/Unregserver;
  // the first parameter is the file (FileNew becomes FileOpen), after pt the printer, driver and port.
  virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;
};
