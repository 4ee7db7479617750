// Picture adjustment of the video decoders: the kind-2 and kind-5 interfaces
// over the values a decoder keeps, and their effect on the decoded pictures.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "dec_video.h"

namespace codecs {

namespace {

constexpr LONG kKind2Limit = 255, kKind5Limit = 100, kKind5ContrastOffset = 255;
constexpr LONG kKind2Mask = 31;

bool Within(LONG v, LONG lo, LONG hi) { return v >= lo && v <= hi; }

uint8_t Clamp8(int32_t v) { return static_cast<uint8_t>(std::min(255, std::max(0, v))); }

// Unsharp mask over a 3 x 3 neighbourhood (edge pixels repeated): amount > 0
// sharpens, < 0 softens (-1 is the plain blur). Box sums are separable: the
// three-pixel row sums of three rows are kept and added up per sample. Alpha
// goes through too: a constant channel stays as it is.
void Sharpen(uint8_t* bgra, int w, int h, double amount) {
  const size_t row = static_cast<size_t>(w) * 4;
  const std::vector<uint8_t> src(bgra, bgra + row * h);
  std::vector<int32_t> sums(row * 3);  // three rows of row sums, by row % 3
  const auto rowSums = [&](int y) {
    const uint8_t* r = src.data() + static_cast<size_t>(y) * row;
    int32_t* out = sums.data() + static_cast<size_t>(y % 3) * row;
    if (w == 1) {
      for (int c = 0; c < 4; ++c) out[c] = 3 * r[c];
      return;
    }
    for (int c = 0; c < 4; ++c) {
      out[c] = 2 * r[c] + r[4 + c];
      out[row - 4 + c] = r[row - 8 + c] + 2 * r[row - 4 + c];
    }
    for (size_t i = 4; i + 4 < row; ++i) out[i] = r[i - 4] + r[i] + r[i + 4];
  };
  // v + amount x (v - box / 9) in 16-bit fixed point, without a division per sample.
  const int32_t a9 = static_cast<int32_t>(std::lround(amount * 65536 / 9));
  rowSums(0);
  if (h > 1) rowSums(1);
  for (int y = 0; y < h; ++y) {
    if (y + 2 < h) rowSums(y + 2);
    const int32_t* up = sums.data() + static_cast<size_t>((y > 0 ? y - 1 : 0) % 3) * row;
    const int32_t* mid = sums.data() + static_cast<size_t>(y % 3) * row;
    const int32_t* down = sums.data() + static_cast<size_t>((y + 1 < h ? y + 1 : y) % 3) * row;
    const uint8_t* in = src.data() + static_cast<size_t>(y) * row;
    uint8_t* out = bgra + static_cast<size_t>(y) * row;
    for (size_t i = 0; i < row; ++i) {
      const int32_t v = in[i];
      out[i] = Clamp8(v + ((a9 * (9 * v - up[i] - mid[i] - down[i]) + (1 << 15)) >> 16));
    }
  }
}

}  // namespace

int AdjustUnit(unsigned interfaces) {
  if (interfaces & kGrab) return static_cast<int>(kKind2Limit);
  if (interfaces & kAdjust) return static_cast<int>(kKind5Limit);
  if (interfaces & kKsSnapshot) return 128;
  return 0;
}

void AdjustPicture(uint8_t* bgra, int width, int height, const int32_t adjust[kAdjustValues], int unit) {
  if (unit <= 0 || width <= 0 || height <= 0) return;
  const double u = unit;
  if (adjust[kSharpness]) Sharpen(bgra, width, height, adjust[kSharpness] / u);
  if (!adjust[kBrightness] && !adjust[kContrast] && !adjust[kHue] && !adjust[kSaturation]) return;
  const double brightness = adjust[kBrightness] * 128.0 / u, contrast = 1 + adjust[kContrast] / u;
  const double saturation = 1 + adjust[kSaturation] / u, angle = adjust[kHue] / u * 3.14159265358979;
  const double cosH = std::cos(angle) * saturation, sinH = std::sin(angle) * saturation;
  // Contrast and brightness act on the luma, hue turns the colour difference
  // and saturation scales it; together one affine map of (b, g, r).
  const auto map = [&](double b, double g, double r, double out[3]) {
    const double y = 0.299 * r + 0.587 * g + 0.114 * b, cb = b - y, cr = r - y;
    const double y2 = (y - 128) * contrast + 128 + brightness;
    const double cb2 = cb * cosH - cr * sinH, cr2 = cb * sinH + cr * cosH;
    const double r2 = y2 + cr2, b2 = y2 + cb2;
    out[0] = b2;
    out[1] = (y2 - 0.299 * r2 - 0.114 * b2) / 0.587;
    out[2] = r2;
  };
  constexpr double kOne = 1 << 16;
  double origin[3], basis[3][3];
  map(0, 0, 0, origin);
  map(1, 0, 0, basis[0]);
  map(0, 1, 0, basis[1]);
  map(0, 0, 1, basis[2]);
  // One table per output and input channel, the constant part folded into the
  // blue one: three lookups and two additions per output sample.
  int32_t table[3][3][256];
  for (int o = 0; o < 3; ++o)
    for (int i = 0; i < 3; ++i)
      for (int v = 0; v < 256; ++v)
        table[o][i][v] = static_cast<int32_t>(
            std::lround(((basis[i][o] - origin[o]) * v + (i == 0 ? origin[o] : 0.0)) * kOne));
  const size_t pixels = static_cast<size_t>(width) * height;
  for (size_t p = 0; p < pixels; ++p, bgra += 4) {
    const uint8_t b = bgra[0], g = bgra[1], r = bgra[2];
    const int32_t ob = table[0][0][b] + table[0][1][g] + table[0][2][r];
    const int32_t og = table[1][0][b] + table[1][1][g] + table[1][2][r];
    const int32_t orr = table[2][0][b] + table[2][1][g] + table[2][2][r];
    bgra[0] = Clamp8((ob + (1 << 15)) >> 16);
    bgra[1] = Clamp8((og + (1 << 15)) >> 16);
    bgra[2] = Clamp8((orr + (1 << 15)) >> 16);
  }
}

STDMETHODIMP VideoDecoder::GetAdjustment(LONG* brightness, LONG* hue, LONG* sharpness, LONG* contrast,
                                         LONG* saturation) {
  if (!brightness || !hue || !sharpness || !contrast || !saturation) return E_POINTER;
  std::lock_guard<std::mutex> lock(grabLock_);
  *brightness = adjust_[kBrightness];
  *hue = adjust_[kHue];
  *sharpness = adjust_[kSharpness];
  *contrast = adjust_[kContrast];
  *saturation = adjust_[kSaturation];
  return S_OK;
}

STDMETHODIMP VideoDecoder::SetAdjustment(LONG brightness, LONG hue, LONG sharpness, LONG contrast,
                                         LONG saturation, LONG mask) {
  if (mask & ~kKind2Mask) return E_INVALIDARG;
  // Mask bits follow the interface order.
  const LONG values[5] = {brightness, hue, sharpness, contrast, saturation};
  const AdjustIndex slots[5] = {kBrightness, kHue, kSharpness, kContrast, kSaturation};
  for (int i = 0; i < 5; ++i)
    if ((mask & (1 << i)) && !Within(values[i], -kKind2Limit, kKind2Limit)) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(grabLock_);
  for (int i = 0; i < 5; ++i)
    if (mask & (1 << i)) adjust_[slots[i]] = values[i];
  return S_OK;
}

STDMETHODIMP VideoDecoder::GetLevels(LONG* brightness, LONG* contrast, LONG* saturation) {
  if (!brightness || !contrast || !saturation) return E_POINTER;
  std::lock_guard<std::mutex> lock(grabLock_);
  *brightness = adjust_[kBrightness];
  *contrast = adjust_[kContrast];
  *saturation = adjust_[kSaturation];
  return S_OK;
}

STDMETHODIMP VideoDecoder::SetLevels(LONG brightness, LONG contrast, LONG saturation) {
  for (LONG v : {brightness, contrast, saturation})
    if (!Within(v, -kKind5Limit, kKind5Limit)) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(grabLock_);
  adjust_[kBrightness] = brightness;
  adjust_[kContrast] = contrast;
  adjust_[kSaturation] = saturation;
  return S_OK;
}

STDMETHODIMP VideoDecoder::SetPicture(LONG brightness, LONG hue, LONG sharpness, LONG contrast) {
  for (LONG v : {brightness, hue, sharpness})
    if (!Within(v, -kKind5Limit, kKind5Limit)) return E_INVALIDARG;
  if (!Within(contrast - kKind5ContrastOffset, -kKind5Limit, kKind5Limit)) return E_INVALIDARG;
  std::lock_guard<std::mutex> lock(grabLock_);
  adjust_[kBrightness] = brightness;
  adjust_[kHue] = hue;
  adjust_[kSharpness] = sharpness;
  adjust_[kContrast] = contrast - kKind5ContrastOffset;
  return S_OK;
}

STDMETHODIMP VideoDecoder::GetPicture(LONG* brightness, LONG* hue, LONG* sharpness, LONG* contrast) {
  if (!brightness || !hue || !sharpness || !contrast) return E_POINTER;
  std::lock_guard<std::mutex> lock(grabLock_);
  *brightness = adjust_[kBrightness];
  *hue = adjust_[kHue];
  *sharpness = adjust_[kSharpness];
  *contrast = adjust_[kContrast] + kKind5ContrastOffset;
  return S_OK;
}

}  // namespace codecs
