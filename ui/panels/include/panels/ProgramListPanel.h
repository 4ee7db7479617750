// CProgramListPanel: the skinned channel list (group "Favorite_List"). Nine
// category lists of the frame's program lists, one shown at a time; filter
// buttons switch the category, sort buttons cycle number, name and class, the
// panel alone scrolls its lists, and a double click plays through the frame.
#pragma once

#include <array>
#include <memory>

#include "app/ProgramRecord.h"
#include "mfc/gdi_objects.h"
#include "panels/ProgramListCtrl.h"
#include "skin/SkinDialog.h"

class CMainFrame;
class CImageList;

namespace programlist {

// Element command ids of the group "Favorite_List".
enum Command : UINT {
  kClose = 32788,
  kDown = ID_LIST_DOWN,
  kUp = ID_LIST_UP,
  kScramble = 32893,
  kFreeToAir = 32894,
  kTv = 32895,
  kRadio = 32896,
  kSatellite = 32890,
  kCable = 32897,
  kTerrestrial = 32898,
  kAnalog = 33112,
  kAllTypes = 33113,  // in the skin, handled nowhere
  kAscend = 33115,
  kDescend = 33116,
  kFm = 33150,
  kMoveSlider = 32786,
  kMoveSlider2 = 32789,
  kView = 32787,
};
constexpr UINT kFavoriteListCommand = 32864;  // the frame's show / hide of the panel
constexpr UINT kListControlId = 1263;
constexpr UINT kIconBitmapId = 178;            // nine 16-pixel icons, mask RGB(0, 128, 128)

// Categories: index 0..8 stands for categories 1..8 and 10.
constexpr int kCategoryCount = 9;
constexpr int kFmCategory = 10;
constexpr int kAnalogCategory = 8;
int CategoryIndex(int category);  // -1 for 9 and anything outside 1..8, 10
int CategoryOfIndex(int index);
// The filter button of a category, or 0.
UINT FilterCommand(int category);

// Whether a record of the category's source list shows in the category (1..7 on the favourites,
// 8 on the analog list, 10 on the FM list).
bool CategoryTakes(int category, const ProgramRecord& record);
// Icon of a row: TV 2 (3 red-marked), radio 4 (5 red-marked); FM rows use 8.
int RowIcon(const ProgramRecord& record);
constexpr int kFmIcon = 8;
// Column 2 of an FM row: "<name> [<MHz>.<hundredths>MHZ]", the hundredths two digits.
CString FmLabel(const ProgramRecord& record);
// Column 2 of a row: the service name without leading blanks.
CString ServiceName(const ProgramRecord& record);
// A fresh record of the AV input 998 ("S-VIDEO") or 999 ("Composite").
ProgramRecord AvInputRecord(int number, int avDevice, int analogTvInput, int countryCode);
// The four list-view samples of the background averaged channel by channel.
COLORREF AverageColor(const COLORREF samples[4]);
// Rows that fit a list window of height listHeight with rows of rowHeight; 0 without a row height.
int RowsPerPage(int listHeight, int rowHeight);
// Next sort column when a sort button is pressed again in its own direction: 1 -> 2 -> 3 -> 1.
int NextSortColumn(int column);
// The language key of a sort button's tooltip, or "" when the table leaves it unchanged.
CString SortTooltipKey(UINT button, int direction, int column);

}  // namespace programlist

class CProgramListPanel : public CSkinDialog {
 public:
  CProgramListPanel(CMainFrame* frame, CSkinGroup* group);
  ~CProgramListPanel() override;

  static const SkinElementDesc* ElementTable();
  static int ElementCount();

  int BindElementTable() override;
  void OnSkinApplied() override;
  void ToggleExtendedShape() override {}

  // Operations of the frame; each does nothing while the lists it needs are missing.
  void MoveSelection(int code);
  void SelectChannel(int number);
  void SelectPlayingChannel(int number);
  void SelectFmChannel(int number);  // the FM list's row of a station number
  void SelectChannelAndScrollTop(int number);
  void RestoreSelection();
  void SetFmRow(const ProgramRecord& record, CProgramListCtrl* list, int row);

  int GetCurrentCategory() const { return m_category; }
  int GetCurrentRow() const { return m_currentRow; }
  CProgramListCtrl* GetList(int category) const;  // null for a missing list or category
  CProgramListCtrl* GetVisibleList() const;       // the first visible of the nine
  int GetRowsPerPage() const { return m_rowsPerPage; }
  int GetTopRow(int category) const;
  int GetSortColumn() const { return m_sortColumn; }
  BOOL IsPressed(UINT command) const;  // the pressed state of a toggling button
  COLORREF GetListBackground() const { return m_listBackground; }

 protected:
  afx_msg void OnDestroy();
  afx_msg LRESULT OnProgramListClick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnProgramListDblClk(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSliderPos(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSkinButtonHover(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClose();
  afx_msg void OnListUp();
  afx_msg void OnListDown();
  afx_msg void OnFilter(UINT command);
  afx_msg void OnAscend();
  afx_msg void OnDescend();
  DECLARE_MESSAGE_MAP()

 private:
  // The toggling buttons: the sort buttons and the filter buttons.
  static constexpr int kToggleCount = 11;
  static const UINT kToggles[kToggleCount];
  int ToggleIndex(UINT command) const;
  void SetPressed(UINT command, BOOL pressed);
  void UpdateFilterButtons();
  void ShowFilterButtons();

  int& TopRow(int category);
  int& RememberedRow(int category);
  bool HasLists(int first, int last) const;  // lists of categories first..last (1..8 are indexes)

  CProgramListCtrl* CreateListControl(const RECT& rect);
  void FillCategoryList(int category);
  void AddProgramRow(const ProgramRecord& record, CProgramListCtrl* list, int row);
  void InsertRow(CProgramListCtrl* list, int row, int number, const CString& name, const CString& className, int icon);
  void EnterCategory(int category);
  void RefreshAllLists();
  void SortCurrentList();
  void UpdateListScrollBar(CProgramListCtrl* list, int count, int pos);
  void UpdateScrollSlider(int category, int count);
  void ScrollListTo(CProgramListCtrl* list, int from, int to);
  bool SelectNumber(CProgramListCtrl* list, int number);
  void ReadBackgroundColor(const RECT& view);
  void MeasureRowsPerPage();
  void OnSortButton(int direction);  // 1 ascending, 2 descending
  void Sorted(UINT pressed, UINT released, int direction);

  // Playing a double-clicked row.
  ProgramRecord* FindFavorite(const CString& name, int number) const;
  ProgramRecord* FindByNumber(ProgramNode* head, int number) const;
  void Play(ProgramRecord* record);  // through the frame
  void PlayFmRow(CProgramListCtrl* list, int deviceState);
  void PlayAnalogRow(CProgramListCtrl* list, bool conflict);
  void PlayFavoriteRow(CProgramListCtrl* list, int category, bool conflict);
  bool AskStopRecording();  // "String93": TRUE when the recording was ended
  void StorePlayedRow(int category);

  CMainFrame* m_frame;  // borrowed
  std::array<std::unique_ptr<CProgramListCtrl>, programlist::kCategoryCount> m_lists;
  int m_rowsPerPage = 0;
  BOOL m_pressed[kToggleCount] = {};
  int m_itemCount = 0;
  CFont m_listFont;
  std::unique_ptr<CImageList> m_icons;
  int m_topRow[programlist::kCategoryCount] = {};
  int m_rememberedRow[programlist::kCategoryCount] = {};
  int m_horzPos[programlist::kCategoryCount - 1] = {};
  int m_category = 2;
  int m_currentRow = 0;
  int m_sortColumn = 1;
  COLORREF m_listBackground = 0;
  std::unique_ptr<ProgramRecord> m_avRecord;  // the AV input record last played
};
