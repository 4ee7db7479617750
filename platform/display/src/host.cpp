// The host window: an SDL2 window on its own thread showing the composed desktop
// scaled to its size, turning mouse, wheel and key events into injected input.
#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "display/display.h"
#include "display_thread.h"
#include "keys.h"
#include "video.h"
#include "win32/input.h"
#include "win32/metrics.h"

namespace display {
namespace {

struct Host {
  UINT lastKeyDown = 0;  // of the host thread: the key whose character TranslateMessage makes
  DisplayThread t;
  std::atomic<uint32_t> windowId{0};
};

Host& H() {
  static Host h;
  return h;
}

void Feed(const SDL_Event& e) {
  if (InjectKeyOrWheel(e, &H().lastKeyDown)) return;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      win32::InjectMouseMove(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      win32::MouseButton b = ButtonOf(e.button.button);
      win32::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
      break;
    }
    case SDL_QUIT:
      H().t.quit = true;
      break;
  }
}

void Run(HostOptions opt) {
  Host& h = H();
  auto report = [&](bool ok) { h.t.Started(ok); };
  if (!StartVideo()) {
    report(false);
    return;
  }
  int w = GetSystemMetrics(SM_CXSCREEN), ht = GetSystemMetrics(SM_CYSCREEN);
  int x = opt.x < 0 ? SDL_WINDOWPOS_CENTERED : opt.x, y = opt.y < 0 ? SDL_WINDOWPOS_CENTERED : opt.y;
  SDL_Window* win = SDL_CreateWindow(opt.title.c_str(), x, y, opt.width > 0 ? opt.width : w / 2,
                                     opt.height > 0 ? opt.height : ht / 2, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!ren) {
    if (win) SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    report(false);
    return;
  }
  SDL_RenderSetLogicalSize(ren, w, ht);  // scales the desktop and maps mouse points back to it
  SDL_Texture* tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, ht);
  SDL_StartTextInput();
  h.windowId = SDL_GetWindowID(win);
  h.t.running = true;
  report(true);
  gdi::Frame frame;
  uint32_t period = static_cast<uint32_t>(1000 / (opt.fps > 0 ? opt.fps : 30));
  while (!h.t.stop) {
    uint32_t start = SDL_GetTicks();
    SDL_Event e;
    while (SDL_PollEvent(&e)) Feed(e);
    gdi::ComposeDesktop(&frame);
    if (frame.width == w && frame.height == ht) {
      SDL_UpdateTexture(tex, nullptr, frame.pixels.data(), w * 4);
      SDL_RenderClear(ren);
      SDL_RenderCopy(ren, tex, nullptr, nullptr);
      SDL_RenderPresent(ren);
    }
    uint32_t spent = SDL_GetTicks() - start;
    if (spent < period) SDL_WaitEventTimeout(nullptr, static_cast<int>(period - spent));
  }
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  // The video subsystem stays up: quitting it unloads the X libraries it opened, and
  // a later host would load them again.
  h.windowId = 0;
  h.t.running = false;
}

}  // namespace

bool ShouldShow() {
  const char* headless = std::getenv("SARNOVITE_HEADLESS");
  if (headless && *headless && std::string(headless) != "0") return false;
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

bool StartHost(const HostOptions& options) { return H().t.Start([options] { Run(options); }); }

void StopHost() { H().t.Stop(); }

bool HostRunning() { return H().t.running; }
uint32_t HostWindowId() { return H().windowId; }
bool HostQuitRequested() { return H().t.quit; }

}  // namespace display
