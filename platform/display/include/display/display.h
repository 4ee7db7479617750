// Where windows become visible: pictures of the desktop or of one window (headless,
// the default), and a real window on the host's desktop through SDL2.
#pragma once

#include <cstdint>
#include <string>

#include "gdi/paint.h"

namespace display {

// Writes a frame as PNG or BMP (by the file's extension, PNG otherwise); false on failure.
bool SavePng(const gdi::Frame& frame, const std::string& hostPath);
bool SaveBmp(const gdi::Frame& frame, const std::string& hostPath);
bool SaveFrame(const gdi::Frame& frame, const std::string& hostPath);
bool LoadPng(const std::string& hostPath, gdi::Frame* out);  // false for a missing or bad file

// The whole desktop or one window (with its children), composed now and saved.
bool Screenshot(const std::string& hostPath);
bool ScreenshotWindow(HWND hwnd, const std::string& hostPath);
// A stable 64-bit hash of a frame's size and pixels (FNV-1a), for tests that keep no picture.
uint64_t FrameHash(const gdi::Frame& frame);

// Takes "--screenshot FILE" (or "--screenshot=FILE") out of argv; the file, or empty.
std::string TakeScreenshotOption(int* argc, char** argv);

// The real window. ShouldShow: a display is there (DISPLAY or WAYLAND_DISPLAY) and
// SARNOVITE_HEADLESS is not set.
bool ShouldShow();
struct HostOptions {
  std::string title = "Sarnovite";
  int fps = 30;
  int x = -1, y = -1;            // on the host's screen; centred when negative
  int width = 0, height = 0;     // half the desktop when 0
};
// Opens a host window on its own thread that shows the desktop scaled to its size and
// feeds mouse, wheel and keys back as input; false when SDL2 cannot open one.
bool StartHost(const HostOptions& options = {});
void StopHost();            // closes the host window; nothing when none is open
bool HostRunning();         // the host window is open
uint32_t HostWindowId();    // its SDL window id, 0 without one
bool HostQuitRequested();   // the host window's close button was pressed

// Native windows: every visible top-level window of the layer becomes an SDL2 window
// of its own at its place on the host's screen (borderless, shaped by its region or
// colour key, topmost and task-bar entry as the layer's styles say, full screen while
// it covers a monitor; composed only when it changed, only the changed area uploaded);
// a move or resize by the window manager reaches the layer as SetWindowPos does.
// The layer's screen size becomes the host's. On its own thread; false when SDL2 cannot start.
bool StartNativeWindows(int fps = 30);
void StopNativeWindows();
bool NativeWindowsRunning();
bool NativeQuitRequested();
// What the native windows did for one layer window since they started.
struct NativeStats {
  uint64_t composed = 0, uploaded = 0;
  RECT lastUpload{};  // in window coordinates
};
NativeStats NativeWindowStats(HWND hwnd);

}  // namespace display
