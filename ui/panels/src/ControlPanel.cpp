// CControlPanel: construction, applying the skin and the extended shape.
#include "panels/ControlPanel.h"

#include "app/MainFrame.h"

CControlPanel::CControlPanel(CMainFrame* frame, CSkinGroup* group) : CSkinDialog(frame, group), m_owner(frame) {}

CControlPanel::~CControlPanel() {
  if (m_infoLabel.GetSafeHwnd()) m_infoLabel.DestroyWindow();
}

void CControlPanel::OnSkinApplied() {}

void CControlPanel::ToggleExtendedShape() {}
