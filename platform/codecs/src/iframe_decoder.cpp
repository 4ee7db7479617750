/*
 * Finds the first key picture in an elementary stream and returns it as packed BGR. A parser cuts
 * the bytes into coded pictures, Feed passes each one to a decoder told to skip non-key pictures,
 * and ToBgr converts the first usable frame. The search stops at that frame; otherwise it goes on
 * through the parser's last picture and the decoder's delayed output.
 */
#include "iframe_decoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
}

#include "av_owners.h"

namespace codecs {
namespace {

// Limits each side, and so the BGR buffer, to 4096 x 4096 x 3 = 50331648 bytes.
constexpr int kMaxSide = 4096;

AVCodecID CodecId(VideoCodec c) {
  switch (c) {
    case VideoCodec::Mpeg1: return AV_CODEC_ID_MPEG1VIDEO;
    case VideoCodec::Mpeg2: return AV_CODEC_ID_MPEG2VIDEO;
    case VideoCodec::H264: return AV_CODEC_ID_H264;
    default: return AV_CODEC_ID_NONE;
  }
}

// May leave *out partly filled when it fails, so a caller should use the picture only after a true
// result.
bool ToBgr(const AVFrame* f, Picture* out) {
  if (f->width <= 0 || f->height <= 0 || f->width > kMaxSide || f->height > kMaxSide) return false;
  Sws sws(sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                                          f->width, f->height, AV_PIX_FMT_BGR24, SWS_BICUBIC,
                                                          nullptr, nullptr, nullptr));
  if (!sws) return false;
  out->width = f->width;
  out->height = f->height;
  out->bgr.assign(static_cast<size_t>(f->width) * f->height * 3, 0);
  uint8_t* dst[4] = {out->bgr.data(), nullptr, nullptr, nullptr};
  // Rows are packed without padding, as Picture promises: a width of 5 gives a stride of 15, not
  // 16.
  int dstStride[4] = {f->width * 3, 0, 0, 0};
  return sws_scale(sws.get(), f->data, f->linesize, 0, f->height, dst, dstStride) == f->height;
}

// Sends one packet (null: drain) and takes the first picture that comes out.
// The decoder skips everything but key pictures, so that one is the I-frame.
int Feed(AVCodecContext* ctx, const AVPacket* pkt, AVFrame* frame, Picture* out) {
  int r = avcodec_send_packet(ctx, pkt);
  if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_EOF && pkt) return 0;  // a damaged packet: go on
  for (;;) {
    r = avcodec_receive_frame(ctx, frame);
    // Covers both "needs more input" and "fully drained"; either way this packet yields no further
    // frame.
    if (r < 0) return 0;
    const bool key = frame->pict_type == AV_PICTURE_TYPE_I || frame->key_frame;
    // A key frame that cannot be converted does not end the search; the loop asks for the next
    // one.
    if (key && ToBgr(frame, out)) return 1;
    av_frame_unref(frame);
  }
}

}  // namespace

bool DecodeFirstIFrame(const VideoStream& video, Picture* out) {
  const AVCodecID id = CodecId(video.codec);
  if (id == AV_CODEC_ID_NONE || video.es.empty()) return false;
  const AVCodec* codec = avcodec_find_decoder(id);
  if (!codec) return false;
  AvContext ctx(avcodec_alloc_context3(codec));
  AvParser parser(av_parser_init(id));
  AvFrame frame(av_frame_alloc());
  AvPacket pkt(av_packet_alloc());
  if (!ctx || !parser || !frame || !pkt) return false;
  // Has to be set before decoding starts: Feed counts on the decoder to drop the pictures in
  // between.
  ctx->skip_frame = AVDISCARD_NONKEY;
  ctx->thread_count = 1;
  if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return false;

  // The parser may hand out pointers into its input, which must be padded.
  std::vector<uint8_t> input(video.es.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  // Only the real bytes are counted in left; the zeroed tail is there for reads past the end and
  // is never parsed as data.
  std::copy(video.es.begin(), video.es.end(), input.begin());
  const uint8_t* p = input.data();
  size_t left = video.es.size();
  while (left > 0) {
    uint8_t* outData = nullptr;
    int outSize = 0;
    int used = av_parser_parse2(parser.get(), ctx.get(), &outData, &outSize, p, static_cast<int>(left),
                                AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (used < 0) return false;
    p += used;
    left -= static_cast<size_t>(used);
    if (outSize > 0) {
      // The packet borrows the parser's memory and owns nothing. It must be fed before the next
      // parse call, which may reuse that memory.
      pkt->data = outData;
      pkt->size = outSize;
      if (Feed(ctx.get(), pkt.get(), frame.get(), out)) return true;
    }
  }
  // The last picture the parser holds, then whatever the decoder holds back.
  uint8_t* outData = nullptr;
  int outSize = 0;
  // Empty input tells the parser that the stream has ended. It otherwise recognises the end of a
  // picture by the start of the next, so the last one is still inside it.
  av_parser_parse2(parser.get(), ctx.get(), &outData, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
  if (outSize > 0) {
    pkt->data = outData;
    pkt->size = outSize;
    if (Feed(ctx.get(), pkt.get(), frame.get(), out)) return true;
  }
  // A stream with a single I-picture may yield it only here, since a decoder can hold a picture
  // back until another follows.
  return Feed(ctx.get(), nullptr, frame.get(), out) != 0;
}

}  // namespace codecs
