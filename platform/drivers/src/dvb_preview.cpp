/*
 * Turns a captured transport stream into one still image: the video PID's packets are stripped to
 * an elementary stream, the libavcodec parser cuts that into pictures, and the first one that
 * decodes and converts becomes a BMP. The libav objects are held in unique_ptrs with small
 * deleters, so each early return releases them. Nothing is kept between calls.
 */
#include "dvb_preview.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "drivers/dvb_subtitles.h"
#include "stream/ts_packet.h"

namespace drivers {

namespace {

struct CodecFree {
  // The free function wants the address of a pointer and nulls it; here that is the deleter's own
  // copy.
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct ParserFree {
  void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// The elementary-stream bytes of a PID: PES headers dropped, in stream order.
std::vector<uint8_t> ElementaryStream(const std::string& ts, int pid) {
  std::vector<uint8_t> es;
  bool started = false;
  for (size_t at = 0; at + 188 <= ts.size(); at += 188) {
    const auto* p = reinterpret_cast<const uint8_t*>(ts.data() + at);
    stream::TsPacket t;
    if (!stream::ReadTsPacket(p, &t) || t.pid != pid || !t.payload) continue;
    size_t off = static_cast<size_t>(t.payload - p);
    if (t.payloadStart) {
      // PES header: 6 fixed bytes, 3 more, then the header data.
      if (off + 9 > 188 || p[off] != 0 || p[off + 1] != 0 || p[off + 2] != 1) continue;
      // Byte 8 of the PES header gives the length of its optional part: a payload at 4 with a
      // length of 5 puts the video at 4 + 9 + 5 = 18. An offset of exactly 188 is allowed and adds
      // no bytes.
      off += 9 + p[off + 8];
      if (off > 188) continue;
      started = true;
    }
    // Packets ahead of the first PES start are the tail of an unseen picture and are dropped.
    if (started) es.insert(es.end(), p + off, p + 188);
  }
  return es;
}

std::vector<uint8_t> ToBmp(const AVFrame* f) {
  // Source and target sizes are equal, so this only changes the pixel format to packed RGB.
  std::unique_ptr<SwsContext, ScaleFree> sws(sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                                            f->width, f->height, AV_PIX_FMT_RGB24, SWS_POINT,
                                                            nullptr, nullptr, nullptr));
  if (!sws) return {};
  std::vector<uint8_t> rgb24(static_cast<size_t>(f->width) * static_cast<size_t>(f->height) * 3);
  uint8_t* dst[4] = {rgb24.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {f->width * 3, 0, 0, 0};
  sws_scale(sws.get(), f->data, f->linesize, 0, f->height, dst, dstStride);
  std::vector<uint32_t> rgb(static_cast<size_t>(f->width) * static_cast<size_t>(f->height));
  // Packs three bytes into one value, red highest: FF 80 10 becomes 0xFF8010.
  for (size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<uint32_t>(rgb24[3 * i]) << 16 | static_cast<uint32_t>(rgb24[3 * i + 1]) << 8 | rgb24[3 * i + 2];
  return BmpImage(rgb, f->width, f->height);
}

}  // namespace

bool DecodeFirstPicture(const std::string& ts, int videoPid, int streamType, std::vector<uint8_t>* bmp,
                        std::string* error) {
  // Types other than 0x1B go to the MPEG-2 decoder, which reads MPEG-1 video as well.
  const AVCodecID id = streamType == 0x1B ? AV_CODEC_ID_H264 : AV_CODEC_ID_MPEG2VIDEO;
  const AVCodec* codec = avcodec_find_decoder(id);
  std::unique_ptr<AVCodecContext, CodecFree> ctx(codec ? avcodec_alloc_context3(codec) : nullptr);
  std::unique_ptr<AVCodecParserContext, ParserFree> parser(av_parser_init(id));
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
  if (!ctx || !parser || !frame || !pkt || avcodec_open2(ctx.get(), codec, nullptr) < 0) {
    *error = "no video decoder";
    return false;
  }
  std::vector<uint8_t> es = ElementaryStream(ts, videoPid);
  // The libav bitstream readers may read past the end of their input, so zeroed padding follows
  // the data; size leaves it out.
  es.resize(es.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  const size_t size = es.size() - AV_INPUT_BUFFER_PADDING_SIZE;
  // One call with no input drains the parser and then the decoder.
  for (size_t at = 0; at <= size;) {
    const bool flush = at == size;
    uint8_t* out = nullptr;
    int outSize = 0;
    const int used = av_parser_parse2(parser.get(), ctx.get(), &out, &outSize, es.data() + at,
                                      static_cast<int>(size - at), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (used < 0) break;
    at += static_cast<size_t>(used);
    if (outSize > 0) {
      // The packet only borrows these bytes, so nothing here frees them with it.
      pkt->data = out;
      pkt->size = outSize;
      // A picture the decoder refuses is skipped, and the search goes on with the next.
      if (avcodec_send_packet(ctx.get(), pkt.get()) < 0) continue;
    } else if (flush) {
      avcodec_send_packet(ctx.get(), nullptr);
    }
    if (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
      *bmp = ToBmp(frame.get());
      if (!bmp->empty()) return true;
    }
    if (flush) {
      if (outSize > 0) continue;  // the parser still held a picture
      break;
    }
  }
  *error = "no picture decoded";
  return false;
}

}  // namespace drivers
