// Picture adjustment of the video decoders: the kind-2 and kind-5 interfaces
// over the values a decoder keeps, and their effect on the decoded pictures.
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "dec_video.h"

namespace codecs {

namespace {

constexpr LONG kKind2Limit = 255, kKind5Limit = 100, kKind5ContrastOffset = 255;
constexpr LONG kKind2Mask = 31;

bool Within(LONG v, LONG lo, LONG hi) { return v >= lo && v <= hi; }

// Unsharp mask over a 3 x 3 neighbourhood: amount > 0 sharpens, < 0 softens
// (-1 is the plain blur).
void Sharpen(uint8_t* bgra, int w, int h, double amount) {
  const size_t row = static_cast<size_t>(w) * 4;
  const std::vector<uint8_t> src(bgra, bgra + row * h);
  for (int y = 0; y < h; ++y) {
    const int y0 = y > 0 ? y - 1 : 0, y1 = y + 1 < h ? y + 1 : h - 1;
    for (int x = 0; x < w; ++x) {
      const int x0 = x > 0 ? x - 1 : 0, x1 = x + 1 < w ? x + 1 : w - 1;
      const int n = (y1 - y0 + 1) * (x1 - x0 + 1);
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int yy = y0; yy <= y1; ++yy)
          for (int xx = x0; xx <= x1; ++xx) sum += src[yy * row + static_cast<size_t>(xx) * 4 + c];
        const double in = src[y * row + static_cast<size_t>(x) * 4 + c];
        const double out = in + amount * (in - static_cast<double>(sum) / n);
        bgra[y * row + static_cast<size_t>(x) * 4 + c] =
            static_cast<uint8_t>(out < 0 ? 0 : out > 255 ? 255 : out + 0.5);
      }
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
  const auto clamp = [](double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
  const size_t pixels = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < pixels; ++i, bgra += 4) {
    const double b = bgra[0], g = bgra[1], r = bgra[2];
    const double y = 0.299 * r + 0.587 * g + 0.114 * b, cb = b - y, cr = r - y;
    const double y2 = (y - 128) * contrast + 128 + brightness;
    const double cb2 = cb * cosH - cr * sinH, cr2 = cb * sinH + cr * cosH;  // hue turns the colour, saturation scales it
    const double r2 = y2 + cr2, b2 = y2 + cb2;
    bgra[0] = clamp(b2);
    bgra[1] = clamp((y2 - 0.299 * r2 - 0.114 * b2) / 0.587);
    bgra[2] = clamp(r2);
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
