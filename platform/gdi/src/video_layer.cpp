// The video layers' registry and their part in composition. Pictures are
// immutable once handed over: composition takes a reference under the lock
// and copies the pixels after letting it go.
#include <algorithm>
#include <map>
#include <mutex>

#include "damage.h"
#include "gdi_internal.h"
#include "video_layer.h"
#include "win32/window.h"

namespace gdi {
namespace {

struct Layer {
  VideoPlacement where;
  std::shared_ptr<const VideoPicture> picture;
  uint64_t presented = 0;
};

// The mutex guards both the map and the counter. Ids count up from 1, so 0 is not handed out as
// the first.
struct Registry {
  std::mutex m;
  std::map<VideoLayerId, Layer> layers;
  VideoLayerId next = 0;
};

Registry& R() {
  // Allocated once and never freed, so threads still running at exit don't find it destroyed.
  static auto* r = new Registry;
  return *r;
}

// A keyed layer drawn in this composition: where its key went, and its picture.
struct Keyed {
  std::vector<RECT> area;  // frame coordinates
  POINT at;                // frame point of the picture's corner
  uint32_t key;
  std::shared_ptr<const VideoPicture> picture;
};
// ComposeVideoLayers adds to this list and FinishVideoLayers empties it, so both must run on the
// same thread for a given frame.
thread_local std::vector<Keyed> t_keyed;

// The layer's rectangle in its owner's window coordinates.
RECT InWindow(HWND owner, RECT r) {
  RECT w{};
  GetWindowRect(owner, &w);
  POINT o{0, 0};
  ClientToScreen(owner, &o);
  // Placements are in client coordinates but damage is in window ones. With the window at
  // (100,100) and its client corner at (104,126), the rectangle moves by (4,26).
  OffsetRect(&r, o.x - w.left, o.y - w.top);
  return r;
}

void Damage(const VideoPlacement& where) {
  if (where.owner && where.visible && IsWindow(where.owner)) MarkDamage(where.owner, InWindow(where.owner, where.rect));
}

void CopyPicture(Frame& out, const VideoPicture& p, POINT at, const std::vector<RECT>& area) {
  for (const RECT& c : area) {
    // Pixels are copied one to one, without scaling. Where the area reaches past the picture, the
    // frame keeps what it had.
    const int left = std::max<int>(c.left, at.x), right = std::min<int>(c.right, at.x + p.width);
    if (left >= right) continue;
    const int top = std::max<int>(c.top, at.y), bottom = std::min<int>(c.bottom, at.y + p.height);
    for (int y = top; y < bottom; ++y) {
      const uint32_t* src = p.pixels.data() + size_t(y - at.y) * p.width + (left - at.x);
      uint32_t* dst = out.pixels.data() + size_t(y) * out.width + left;
      for (int i = 0; i < right - left; ++i) dst[i] = src[i] & 0xFFFFFF;  // the top byte is no colour
    }
  }
}

}  // namespace

VideoLayerId AddVideoLayer() {
  std::lock_guard<std::mutex> l(R().m);
  VideoLayerId id = ++R().next;
  // Indexing the map creates the entry, with a default placement and no picture.
  R().layers[id];
  return id;
}

void RemoveVideoLayer(VideoLayerId id) {
  VideoPlacement was;
  {
    std::lock_guard<std::mutex> l(R().m);
    auto it = R().layers.find(id);
    if (it == R().layers.end()) return;
    // The placement is copied out under the lock and damaged after its release, so no window call
    // runs with the registry locked.
    was = it->second.where;
    R().layers.erase(it);
  }
  Damage(was);
}

void PlaceVideoLayer(VideoLayerId id, const VideoPlacement& where) {
  VideoPlacement was;
  {
    std::lock_guard<std::mutex> l(R().m);
    auto it = R().layers.find(id);
    if (it == R().layers.end()) return;
    was = it->second.where;
    it->second.where = where;
  }
  // The old place needs redrawing as well as the new one, or the picture would linger where it
  // was.
  Damage(was);
  Damage(where);
}

void PresentVideo(VideoLayerId id, std::shared_ptr<const VideoPicture> picture) {
  VideoPlacement where;
  {
    std::lock_guard<std::mutex> l(R().m);
    auto it = R().layers.find(id);
    if (it == R().layers.end()) return;
    it->second.picture = std::move(picture);
    // Counts each picture handed over, even while the layer is hidden and nothing gets damaged.
    ++it->second.presented;
    where = it->second.where;
  }
  Damage(where);
}

uint64_t PresentedVideoCount(VideoLayerId id) {
  std::lock_guard<std::mutex> l(R().m);
  auto it = R().layers.find(id);
  return it == R().layers.end() ? 0 : it->second.presented;
}

void ComposeVideoLayers(HWND h, Frame& out, POINT client, const std::vector<RECT>& clip) {
  std::vector<Layer> mine;
  {
    std::lock_guard<std::mutex> l(R().m);
    // The copies share ownership of their pictures, so a layer may be removed or given a new
    // picture while this one is drawn. The map runs in id order, so layers added later are drawn
    // over earlier ones.
    for (const auto& [id, layer] : R().layers)
      if (layer.where.owner == h && layer.where.visible) mine.push_back(layer);
  }
  for (const Layer& layer : mine) {
    RECT r = layer.where.rect;
    OffsetRect(&r, client.x, client.y);
    std::vector<RECT> area = Combine(clip, Normalize({r}), RGN_AND);
    if (area.empty()) continue;
    const POINT at{r.left, r.top};
    if (layer.where.keyed) {
      // The key colour goes in now and the picture waits for FinishVideoLayers. Anything composed
      // over the key in between stays in front. With no picture yet, the key colour stays visible.
      const uint32_t key = ToPixel(layer.where.key);
      for (const RECT& c : area)
        for (int y = c.top; y < c.bottom; ++y)
          std::fill_n(out.pixels.data() + size_t(y) * out.width + c.left, c.right - c.left, key);
      if (layer.picture) t_keyed.push_back(Keyed{std::move(area), at, key, layer.picture});
      continue;
    }
    if (layer.picture) CopyPicture(out, *layer.picture, at, area);
  }
}

void FinishVideoLayers(Frame& out) {
  std::vector<Keyed> keyed;
  // The swap leaves the list empty for the next frame, and the picture references are let go on
  // return.
  keyed.swap(t_keyed);
  for (const Keyed& k : keyed) {
    const VideoPicture& p = *k.picture;
    for (const RECT& c : k.area) {
      const int left = std::max<int>(c.left, k.at.x), right = std::min<int>(c.right, k.at.x + p.width);
      const int top = std::max<int>(c.top, k.at.y), bottom = std::min<int>(c.bottom, k.at.y + p.height);
      for (int y = top; y < bottom; ++y) {
        uint32_t* dst = out.pixels.data() + size_t(y) * out.width;
        // Shifted back by the picture's left edge so that x indexes both rows: with the corner at
        // x = 50, src[50] is the picture's column 0.
        const uint32_t* src = p.pixels.data() + size_t(y - k.at.y) * p.width - k.at.x;
        for (int x = left; x < right; ++x)
          if (dst[x] == k.key) dst[x] = src[x] & 0xFFFFFF;
      }
    }
  }
}

}  // namespace gdi
