/*
 * Builds test streams in memory. Encode paints RGB pictures, converts them to YUV 4:2:0 and yields
 * one byte vector per packet from libavcodec; the other public functions join those vectors bare
 * or wrap them in transport or program stream framing. TsWriter and PesHeader produce the framing
 * bytes. Their output is fixed by the input alone, as timestamps come from the picture index and
 * not from a clock.
 */
#include "mpeg_fixture.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

namespace fixture {
namespace {

uint8_t Clip(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Takes packets until the encoder has none ready or has ended. The bytes are copied before the
// packet is unreferenced, which gives up its data.
void Drain(AVCodecContext* ctx, AVPacket* pkt, std::vector<Bytes>* out) {
  while (avcodec_receive_packet(ctx, pkt) == 0) {
    out->emplace_back(pkt->data, pkt->data + pkt->size);
    av_packet_unref(pkt);
  }
}

// The MPEG form of CRC-32: highest bit first, starting from all ones and with no final inversion,
// so a common zlib-style CRC would not match.
uint32_t Crc32(const uint8_t* d, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= uint32_t{d[i]} << 24;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// A PES header with a PTS; length 0 (unbounded) unless given.
Bytes PesHeader(uint64_t pts, size_t payload, bool bounded) {
  // The length counts what follows its own field: 3 flag and size bytes, 5 PTS bytes and the
  // payload. 30000 bytes give 30008, stored as 0x75 0x38. The field has 16 bits, so a bounded
  // payload may not exceed 65527 bytes.
  size_t len = bounded ? payload + 8 : 0;
  return {0,
          0,
          1,
          0xE0,
          static_cast<uint8_t>(len >> 8),
          static_cast<uint8_t>(len),
          0x80,
          0x80,
          5,
          static_cast<uint8_t>(0x21 | ((pts >> 29) & 0x0E)),
          static_cast<uint8_t>(pts >> 22),
          static_cast<uint8_t>(0x01 | ((pts >> 14) & 0xFE)),
          static_cast<uint8_t>(pts >> 7),
          static_cast<uint8_t>(0x01 | ((pts << 1) & 0xFE))};
}

// Collects 188-byte packets in out. cc keeps a continuity counter for each of the 8192 possible
// PIDs across calls, since a receiver takes a jump in it for lost packets.
struct TsWriter {
  Bytes out;
  uint8_t cc[8192] = {};

  void Packets(uint16_t pid, const Bytes& payload) {
    // The second condition lets an empty payload in once; the break at the bottom then ends the
    // loop, which would otherwise never advance.
    for (size_t off = 0; off < payload.size() || off == 0;) {
      size_t room = 184, n = std::min(room, payload.size() - off);
      uint8_t p[188];
      p[0] = 0x47;
      p[1] = static_cast<uint8_t>((off == 0 ? 0x40 : 0) | (pid >> 8));
      p[2] = static_cast<uint8_t>(pid);
      size_t pos = 4;
      if (n < room) {  // stuffing in an adaptation field
        p[3] = static_cast<uint8_t>(0x30 | (cc[pid]++ & 0x0F));
        // The field fills the gap so that the payload ends with the packet. For n = 100 it is 83
        // long: one flag byte and 82 bytes of 0xFF, with the payload at 88. For n = 183 it is 0
        // and just the length byte remains.
        size_t af = room - n - 1;
        p[4] = static_cast<uint8_t>(af);
        if (af > 0) p[5] = 0;
        for (size_t i = 1; i < af; ++i) p[5 + i] = 0xFF;
        pos = 5 + af;
      } else {
        p[3] = static_cast<uint8_t>(0x10 | (cc[pid]++ & 0x0F));
      }
      std::copy(payload.begin() + off, payload.begin() + off + n, p + pos);
      out.insert(out.end(), p, p + 188);
      off += n;
      if (n == 0) break;
    }
  }

  void Section(uint16_t pid, Bytes sec) {
    // The checksum is taken before the pointer field goes in front, because it covers the section
    // alone.
    uint32_t crc = Crc32(sec.data(), sec.size());
    for (int s = 24; s >= 0; s -= 8) sec.push_back(static_cast<uint8_t>(crc >> s));
    sec.insert(sec.begin(), 0);  // pointer field
    Packets(pid, sec);
  }
};

}  // namespace

std::vector<Bytes> Encode(const char* encoder, int width, int height, int frames, int gop, const Painter& paint) {
  std::vector<Bytes> out;
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
  if (!codec) return out;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = width;
  ctx->height = height;
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ctx->time_base = {1, 25};
  ctx->framerate = {25, 1};
  ctx->gop_size = gop;
  // Without B-frames packets leave the encoder in display order, so index i in the result is
  // picture i.
  ctx->max_b_frames = 0;
  ctx->keyint_min = gop;
  if (codec->id == AV_CODEC_ID_H264) {
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx->priv_data, "crf", "12", 0);
  } else {
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * 2;
  }
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return out;
  }
  AVFrame* f = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  f->format = ctx->pix_fmt;
  f->width = width;
  f->height = height;
  av_frame_get_buffer(f, 0);
  for (int i = 0; i < frames; ++i) {
    // The encoder may still hold a reference to the previous picture's buffer; this gives the
    // frame its own copy before painting over it.
    av_frame_make_writable(f);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        Rgb c = paint(i, x, y);
        // Integer BT.601 conversion to video range: (220, 30, 30) gives 19268 >> 8 = 75, plus 16 =
        // 91. Rows are addressed through linesize, which can be wider than the picture.
        f->data[0][y * f->linesize[0] + x] = Clip(((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8) + 16);
        // Chroma has half the size both ways and takes the top left pixel of each 2x2 block,
        // without averaging.
        if (x % 2 == 0 && y % 2 == 0) {
          f->data[1][y / 2 * f->linesize[1] + x / 2] = Clip(((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8) + 128);
          f->data[2][y / 2 * f->linesize[2] + x / 2] = Clip(((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8) + 128);
        }
      }
    }
    f->pts = i;
    f->pict_type = i % gop == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    avcodec_send_frame(ctx, f);
    Drain(ctx, pkt, &out);
  }
  // A null frame tells the encoder that the input is over, so that pictures it still holds come
  // out in the last Drain.
  avcodec_send_frame(ctx, nullptr);
  Drain(ctx, pkt, &out);
  av_packet_free(&pkt);
  av_frame_free(&f);
  avcodec_free_context(&ctx);
  return out;
}

Bytes Elementary(const std::vector<Bytes>& pictures, size_t first) {
  Bytes es;
  for (size_t i = first; i < pictures.size(); ++i) es.insert(es.end(), pictures[i].begin(), pictures[i].end());
  return es;
}

Bytes TransportStream(const std::vector<Bytes>& pictures, size_t first, bool tables, uint8_t streamType) {
  TsWriter w;
  if (tables) {
    // The PAT sends program 1 to PID 0x100, where the PMT names 0x101 as the video. The lengths 13
    // and 18 include the 4 CRC bytes that Section appends: 12 - 3 + 4 = 13.
    w.Section(0, {0x00, 0xB0, 13, 0x00, 0x01, 0xC1, 0, 0, 0x00, 0x01, 0xE1, 0x00});
    w.Section(0x100, {0x02, 0xB0, 18, 0x00, 0x01, 0xC1, 0, 0, 0xE1, 0x01, 0xF0, 0x00, streamType, 0xE1, 0x01, 0xF0, 0x00});
  }
  for (size_t i = first; i < pictures.size(); ++i) {
    // The clock runs at 90 kHz, so 3600 is one picture at 25 a second. The index counts from the
    // whole list, so a late start keeps the original times.
    Bytes pes = PesHeader(90000 + 3600 * i, pictures[i].size(), false);
    pes.insert(pes.end(), pictures[i].begin(), pictures[i].end());
    w.Packets(0x101, pes);
  }
  return w.out;
}

Bytes ProgramStream(const std::vector<Bytes>& pictures, size_t first) {
  Bytes out;
  for (size_t i = first; i < pictures.size(); ++i) {
    const Bytes& pic = pictures[i];
    // Large pictures are split to fit the 16-bit PES length: 70000 bytes become 30000, 30000 and
    // 10000, each with its own pack header and the same PTS.
    for (size_t off = 0; off < pic.size(); off += 30000) {
      // MPEG-2 pack header: SCR 0, mux rate, no stuffing.
      const uint8_t pack[] = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xC3, 0xF8};
      out.insert(out.end(), pack, pack + sizeof pack);
      size_t n = std::min<size_t>(30000, pic.size() - off);
      Bytes pes = PesHeader(90000 + 3600 * i, n, true);
      out.insert(out.end(), pes.begin(), pes.end());
      out.insert(out.end(), pic.begin() + off, pic.begin() + off + n);
    }
  }
  const uint8_t end[] = {0, 0, 1, 0xB9};
  out.insert(out.end(), end, end + 4);
  return out;
}

}  // namespace fixture
