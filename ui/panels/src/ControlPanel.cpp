// CControlPanel: construction, applying the skin and the extended shape.
#include "panels/ControlPanel.h"

#include "app/MainFrame.h"

namespace {
// The digit elements of the two clocks, in the order of the panel's digit members.
constexpr int kDigitIds[12] = {32795, 32794, 32797, 32796, 32799, 32798,
                               33124, 33123, 33125, 33126, 33127, 33128};
}  // namespace

CControlPanel::CControlPanel(CMainFrame* frame, CSkinGroup* group) : CSkinDialog(frame, group), m_owner(frame) {}

CControlPanel::~CControlPanel() {
  if (m_infoLabel.GetSafeHwnd()) m_infoLabel.DestroyWindow();
}

void CControlPanel::OnSkinApplied() {
  // The panel belongs to the frame it was built for; keys pressed on it act as in the frame.
  m_frame = m_owner;
  if (m_frame && m_frame->m_hAccelTable) SetAccelerators(m_frame->m_hAccelTable);
  CSkinGroup* group = GetSkinGroup();
  if (!group) return;
  for (int i = 0; i < 12; ++i) {
    CSkinObject* element = group->FindObjectById(kDigitIds[i]);
    m_digits[i] = element ? element->GetStaticWindow() : nullptr;
  }
  if (m_infoLabel.GetSafeHwnd()) m_infoLabel.DestroyWindow();
  ResetSliders();
}

void CControlPanel::ToggleExtendedShape() {
  if (!m_frame) return;
  if (!GetMaskRegion(0).GetSafeHandle() || !GetMaskRegion(1).GetSafeHandle()) LoadMasks();
  if (!GetMaskRegion(0).GetSafeHandle() || !GetMaskRegion(1).GetSafeHandle()) return;
  switch (m_frame->GetPanelMode()) {
    case 0:
      SetRegion(&GetMaskRegion(1), TRUE);
      SetExtendedShape(true);
      m_frame->SetPanelMode(1);
      break;
    case 1:
      SetRegion(&GetMaskRegion(0), TRUE);
      SetExtendedShape(false);
      m_frame->SetPanelMode(0);
      break;
    default:
      break;
  }
  Invalidate();
}
