// CAboutDlg: the About box (template IDD_ABOUTBOX): the program's name and
// version in its texts.
#pragma once

#include "app/resource.h"
#include "mfc/dialog.h"

class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

  // FALSE without the application's main window; else the language texts,
  // then "<program> <version>" in IDC_ABOUT_VERSION.
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;  // m_strVersion <-> IDC_ABOUT_VERSION

  CString m_strVersion;  // the text of IDC_ABOUT_VERSION
};

// The version text of the About box: "Version Information" of the settings, else the built version.
CString AboutVersionText(const CString& versionInfo);
