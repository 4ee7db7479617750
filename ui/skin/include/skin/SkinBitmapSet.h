// CSkinBitmapSet: the state images (or frames) of one control side by side in
// one strip bitmap, loaded from the skin folder or built from handles.
#pragma once

#include "mfc/dc.h"
#include "mfc/gdi_objects.h"
#include "mfc/wnd.h"

// State bits of the images; each has a fixed cell in the strip.
enum SkinState : DWORD {
  SKIN_STATE_NORMAL = 1,
  SKIN_STATE_DOWN = 2,
  SKIN_STATE_HOVER = 4,
  SKIN_STATE_DISABLED = 8,
  SKIN_STATE_TOGGLED = 16,
  SKIN_STATE_TOGGLED_DOWN = 32,
  SKIN_STATE_TOGGLED_HOVER = 64,
  SKIN_STATE_TOGGLED_DISABLED = 128,
  SKIN_STATE_HIGHLIGHT = 256,
};

class CSkinBitmapSet : public CBitmap {
 public:
  CSkinBitmapSet();
  ~CSkinBitmapSet() override;

  static int CellOfState(DWORD state);  // The cell of a state bit; 0 for any other value.

  // Loads name + "U.bmp" (then the fallback name), "D", "H", "X", "HS" and the toggled
  // images, then the mask; FALSE when no normal image is found.
  virtual BOOL Load();
  // Takes the eight handles (normal, down, hover, disabled, toggled ...); FALSE without a normal one.
  BOOL SetBitmaps(HBITMAP normal, HBITMAP down, HBITMAP hover, HBITMAP disabled, HBITMAP toggled,
                  HBITMAP toggledDown, HBITMAP toggledHover, HBITMAP toggledDisabled);
  BOOL LoadToggleBitmaps();  // "DU", "DD", "DH", "DX" into cells 4-7; FALSE without a strip or a "DU" image.
  // Reads name + ".bmp" (after "//") as a grid of cells of the cell size, keeping cells whose
  // pixel at a third of the cell is not white; FALSE when the file or the cell size is missing.
  virtual BOOL LoadFrames(int unused = 0);
  virtual DWORD GetStateMask() const { return m_stateMask; }
  // A new cell-sized bitmap of the state's image in out; FALSE when the state is absent.
  virtual BOOL GetStateBitmap(DWORD state, CBitmap* out, CWnd* owner = nullptr);
  // The same by cell index; FALSE when the strip is empty or index >= frame count.
  virtual BOOL GetCellBitmap(int index, CBitmap* out, CWnd* owner = nullptr);
  // Copies bitmap into cell index of the strip held by dc; FALSE on a bad dc, bitmap or index.
  virtual BOOL PutCell(CDC* dc, CBitmap* bitmap, int index);
  int GetFrameCount() const { return m_frameCount; }
  SIZE GetCellSize() const { return SIZE{m_cellRect.right, m_cellRect.bottom}; }

  void SetName(LPCSTR name) { m_name = name; }
  const CString& GetName() const { return m_name; }
  void SetFallbackName(LPCSTR name) { m_fallbackName = name; }
  void SetCellRect(const RECT& r) { m_cellRect = r; }
  void SetOwner(CWnd* owner) { if (!m_owner) m_owner = owner; }  // Only the first owner is kept.
  // Cuts the owner's window region by name + "_Mask.bmp" when that file and an owner exist.
  void ApplyMaskRegion();

 private:
  BOOL LoadImageFile(LPCSTR suffix, CBitmap& out) const;
  BOOL CreateStrip(int cells);
  BOOL CopyCell(int index, CBitmap* out);

  CRgn m_maskRegion;
  DWORD m_stateMask = 0;
  RECT m_cellRect = {0, 0, 0, 0};
  int m_cellCapacity = 0;
  CString m_name;
  int m_frameCount = 0;
  CWnd* m_owner = nullptr;
  CString m_fallbackName;
};
