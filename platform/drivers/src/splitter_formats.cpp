/*
 * Collects the first elementary-stream bytes of one PID from a transport stream, cuts the MPEG-2
 * sequence header out of such bytes, and writes the format blocks of video and audio media types.
 * The header bytes have the form that SetVideoFormat embeds, and an empty result is accepted there
 * too. The functions share no state; when a format buffer can't be allocated, the type keeps only
 * its format GUID.
 */
#include "splitter_formats.h"

#include <algorithm>
#include <cstring>

#include "dshow/amvideo.h"
#include "dshow/uuids.h"
#include "stream/ts_packet.h"

namespace drivers {

std::vector<uint8_t> ElementaryStart(const std::string& ts, int pid, size_t max) {
  std::vector<uint8_t> es;
  if (pid <= 0) return es;
  bool inPes = false;
  for (size_t off = 0; off + 188 <= ts.size() && es.size() < max; off += 188) {
    const auto* p = reinterpret_cast<const uint8_t*>(ts.data() + off);
    stream::TsPacket t;
    if (!stream::ReadTsPacket(p, &t) || t.pid != pid || t.scrambling || !t.payload) continue;
    size_t pos = static_cast<size_t>(t.payload - p);
    if (t.payloadStart) {
      // A PES header has nine fixed bytes, the last of which counts the optional ones: with 5
      // there, the data starts 14 bytes in.
      if (pos + 9 > 188 || p[pos] || p[pos + 1] || p[pos + 2] != 1) continue;
      pos += 9 + p[pos + 8];
      if (pos >= 188) continue;
      inPes = true;
    }
    // Packets before the first PES start are dropped, as they continue a packet whose beginning
    // wasn't seen.
    if (inPes) es.insert(es.end(), p + pos, p + 188);
  }
  // Whole packets are appended, so the last one can run past max.
  if (es.size() > max) es.resize(max);
  return es;
}

std::vector<uint8_t> SequenceHeaderOf(const uint8_t* es, size_t size) {
  // Twelve bytes are the start code and the eight fixed bytes of the header.
  for (size_t i = 0; i + 12 <= size; ++i) {
    if (es[i] || es[i + 1] || es[i + 2] != 1 || es[i + 3] != 0xB3) continue;
    size_t end = i + 12;
    for (; end + 4 <= size; ++end) {
      if (es[end] == 0 && es[end + 1] == 0 && es[end + 2] == 1 && es[end + 3] != 0xB5) break;
    }
    // With no later start code the header may be cut off, so it counts as not found.
    if (end + 4 > size) return {};
    return std::vector<uint8_t>(es + i, es + end);
  }
  return {};
}

void SetVideoFormat(CMediaType* mt, int width, int height, int aspect, const std::vector<uint8_t>& sequenceHeader) {
  const size_t header = std::min<size_t>(sequenceHeader.size(), 1024);
  // The array is declared with one DWORD, so at least its four bytes are allocated even without a
  // header.
  const ULONG size = static_cast<ULONG>(offsetof(MPEG2VIDEOINFO, dwSequenceHeader) + std::max<size_t>(header, 4));
  mt->SetFormatType(&FORMAT_MPEG2Video);
  auto* m = reinterpret_cast<MPEG2VIDEOINFO*>(mt->AllocFormatBuffer(size));
  if (!m) return;
  m->hdr.rcSource = {0, 0, width, height};
  m->hdr.rcTarget = m->hdr.rcSource;
  m->hdr.AvgTimePerFrame = 400000;  // 25 frames a second
  m->hdr.dwPictAspectRatioX = aspect == 3 ? 16 : aspect == 4 ? 221 : 4;
  m->hdr.dwPictAspectRatioY = aspect == 3 ? 9 : aspect == 4 ? 100 : 3;
  m->hdr.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  m->hdr.bmiHeader.biWidth = width;
  m->hdr.bmiHeader.biHeight = height;
  m->cbSequenceHeader = static_cast<DWORD>(header);
  if (header) std::memcpy(m->dwSequenceHeader, sequenceHeader.data(), header);
}

void SetAudioFormat(CMediaType* mt, bool ac3, const sdk::AudioInfo& info) {
  mt->SetFormatType(&FORMAT_WaveFormatEx);
  auto* wf = reinterpret_cast<WAVEFORMATEX*>(mt->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
  if (!wf) return;
  wf->wFormatTag = ac3 ? 0x2000 : WAVE_FORMAT_MPEG;  // 0x2000: AC-3 as the decoders name it
  wf->nChannels = static_cast<WORD>(info.channels > 0 ? info.channels : 2);
  wf->nSamplesPerSec = static_cast<DWORD>(info.sampleRate > 0 ? info.sampleRate : 48000);
  // Bits to bytes: 192000 becomes 24000.
  wf->nAvgBytesPerSec = static_cast<DWORD>(info.bitRate / 8);
  wf->nBlockAlign = 1;
  wf->wBitsPerSample = 0;
  wf->cbSize = 0;
}

}  // namespace drivers
