// The subtitle image exchange: each redrawn subtitle page as a complete BMP
// file in the shared memory "Teletext_Subtitle", announced to the main window.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/objects.h"

namespace norvue {

constexpr char kSubtitleMemoryName[] = "Teletext_Subtitle";
constexpr DWORD kSubtitleMemoryBytes = 1u << 20;
constexpr int kSubtitleWidth = 400;
constexpr int kSubtitleHeight = 300;
constexpr COLORREF kSubtitleTransparent = RGB(16, 0, 16);  // what black is drawn as in subtitle mode
// A main window that takes longer to answer an image notification stops the viewer
// waiting; no new image overwrites the one it has not answered for yet.
constexpr UINT kNotifyTimeoutMs = 1000;
constexpr UINT kProbeTimeoutMs = 50;  // the once-a-second check whether that answer has come

// The information header of the image and its colour table.
struct SubtitleBitmapInfo {
  BITMAPINFOHEADER header{};
  std::vector<RGBQUAD> colours;  // 2^d entries for d below 24, else none
  uint32_t FileSize() const;     // 14 + 40 + 4 x colours + image size
};

// Depth of the image for a display of planes x bits: the next of 1, 4, 8, 16, 24, 32.
int SubtitleBits(int displayBits);
// The header for a 400 x 300 image at the depth of bmp.
SubtitleBitmapInfo MakeSubtitleBitmapInfo(HBITMAP bmp);
// Writes the BMP file of the top-left 400 x 300 pixels of bmp into memory;
// answers the file size, 0 when it does not fit in size bytes or bmp cannot be read.
uint32_t CopySubtitleImage(const SubtitleBitmapInfo& info, HBITMAP bmp, HDC dc, BYTE* memory, size_t size);

// Writes bmp whole as a BMP file (Windows path) at the next depth of its own;
// false when it cannot be read or the file not written (an older file of that
// name then stays whole).
bool ExportBitmapFile(HBITMAP bmp, HDC dc, const char* path);
// The colour table of a palette image of the page colours (none from 24 bits).
std::vector<RGBQUAD> PageColourTable(int bits);

// The viewer's mapping of "Teletext_Subtitle": created and mapped whole.
class CSubtitleMemory {
 public:
  CSubtitleMemory() = default;
  ~CSubtitleMemory() { Close(); }
  CSubtitleMemory(const CSubtitleMemory&) = delete;
  CSubtitleMemory& operator=(const CSubtitleMemory&) = delete;
  bool Open();   // false when the memory cannot be created or mapped
  void Close();  // unmaps the view and closes the handle
  BYTE* View() const { return m_pView; }
  size_t Size() const { return m_nSize; }  // the view's bytes: an existing mapping may be smaller

 private:
  HANDLE m_hMapping = nullptr;
  BYTE* m_pView = nullptr;
  size_t m_nSize = 0;
};

// Finds the main window by class: "SarnoviteClass", else "MovrelClass"; null when none.
HWND FindMainWindow();

}  // namespace norvue
