// The transponder editor of the satellite scan menu.
#include "satellite/SatelliteEditDlg.h"

#include <cstdlib>
#include <iterator>

#include "app/AppGlobals.h"
#include "app/DialogTexts.h"
#include "app/LanguageText.h"
#include "mfc/ddx.h"
#include "satellite/SatelliteScanMenuDlg.h"
#include "win32/msgbox.h"

namespace {

constexpr int kEditAddMode = 1;
constexpr int kTransponderColumn = 1;  // "<frequency>/<symbol rate>/<H or V>"
constexpr int kModulationColumn = 2;

// Index 0, an index past the table and the -1 of an empty selection all give code 0.
int ModulationCode(int index) {
  const int count = static_cast<int>(std::size(kSatelliteModulations));
  return index > 0 && index < count ? kSatelliteModulations[index].code : 0;
}

// The text must match exactly, case included; an unknown text gives index 0, the first table
// entry.
int ModulationIndex(const CString& text) {
  for (int i = 0; i < static_cast<int>(std::size(kSatelliteModulations)); ++i)
    if (text == kSatelliteModulations[i].text) return i;
  return 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSatelliteEditDlg, CDialog)
  ON_BN_CLICKED(kEditDeleteId, &CSatelliteEditDlg::OnDelete)
END_MESSAGE_MAP()

CSatelliteEditDlg::CSatelliteEditDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CSatelliteEditDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kEditFrequencyId, m_uFrequency);
  DDX_Text(pDX, kEditSymbolRateId, m_uSymbolRate);
  DDX_CBIndex(pDX, kEditPolarizationId, m_nPolarization);
  DDX_CBIndex(pDX, kEditModulationId, m_nModulation);
}

BOOL CSatelliteEditDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_pOwner) return FALSE;
  ApplyDialogTexts(this, "Dialog19", true);
  if (m_pOwner->m_nEditMode == kEditAddMode) {
    GetDlgItem(kEditDeleteId)->ShowWindow(SW_HIDE);
    SetWindowText("Satellite Add");
  }
  // The order matters: the index is the stored polarization, 0 for V and 1 for H. The modulation
  // items likewise follow the table, because ModulationCode uses the index to look up the code.
  for (const char* text : {"V", "H"})
    SendDlgItemMessage(kEditPolarizationId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  for (const SatelliteModulation& m : kSatelliteModulations)
    SendDlgItemMessage(kEditModulationId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m.text));

  // The selected row of the menu, also when adding: "<frequency>/<rate>/<H or V>".
  CListCtrl& list = m_pOwner->GetList();
  const int row = list.GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0) {
    // For "11778/27500/V" first is 5 and second 11: Left(5) gives 11778, Mid(6, 5) gives 27500 and
    // Mid(12) gives "V", so index 0. Without any slash the whole text is read as the frequency,
    // and the symbol rate and polarization keep their values.
    const CString carrier = list.GetItemText(row, kTransponderColumn);
    const int first = carrier.Find('/');
    const int second = first < 0 ? -1 : carrier.Find('/', first + 1);
    m_uFrequency = static_cast<UINT>(std::strtoul(carrier.Left(first < 0 ? carrier.GetLength() : first), nullptr, 10));
    if (first >= 0)
      m_uSymbolRate = static_cast<UINT>(
          std::strtoul(second < 0 ? carrier.Mid(first + 1) : carrier.Mid(first + 1, second - first - 1), nullptr, 10));
    const CString side = second < 0 ? CString() : carrier.Mid(second + 1);
    if (side.CompareNoCase("V") == 0) m_nPolarization = 0;
    if (side.CompareNoCase("H") == 0) m_nPolarization = 1;
    m_nModulation = ModulationIndex(list.GetItemText(row, kModulationColumn));
    // Remembers the carrier as the row showed it. Update and delete look for this one in the file,
    // since the fields may be edited before the button is pressed.
    m_old.frequency = m_uFrequency;
    m_old.symbolRate = m_uSymbolRate;
    m_old.polarization = static_cast<uint32_t>(m_nPolarization);
    m_old.modulation = static_cast<uint32_t>(ModulationCode(m_nModulation));
  }
  // Comes after the combos are filled, because a selection by index needs the items to exist.
  UpdateData(FALSE);
  return TRUE;
}

void CSatelliteEditDlg::OnOK() {
  // When a number does not read, the dialog stays open and nothing is written.
  if (!UpdateData(TRUE) || !m_pOwner) return;
  TransponderValues values;
  values.frequency = m_uFrequency;
  values.symbolRate = m_uSymbolRate;
  // H is 1; V and no selection both give 0.
  values.polarization = m_nPolarization == 1 ? 1 : 0;
  values.modulation = static_cast<uint32_t>(ModulationCode(m_nModulation));
  CSatelliteDatabase database;
  if (m_pOwner->m_nEditMode == kEditAddMode)
    database.AddTransponder(m_pOwner->GetPosition(), values);
  else
    database.UpdateTransponder(m_pOwner->GetPosition(), m_old, values);
  // Reached after the write, so the file is already changed when the dialog closes.
  CDialog::OnOK();
}

void CSatelliteEditDlg::OnDelete() {
  if (!m_pOwner) return;
  const CString question = GetLanguageText(g_strLanguageFile, "String63");
  // "No" is the default button, so a plain Enter keeps the transponder.
  if (MessageBox(question, nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  if (!UpdateData(TRUE)) return;
  CSatelliteDatabase database;
  // Deletes the carrier the dialog was opened with, not what the fields now say.
  database.DeleteTransponder(m_pOwner->GetPosition(), m_old);
  CDialog::OnOK();
}
