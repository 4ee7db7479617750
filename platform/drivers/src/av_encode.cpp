/*
 * Turns a generated test picture or sine tone into compressed access units with libavcodec. Both
 * entry points open an encoder, fill one reused frame again and again, pass it through a common
 * send-and-collect step, and finish with a null frame to get the delayed output. Timestamps leave
 * in 90 kHz ticks counted from zero: video is scaled while collecting, audio afterwards. A failure
 * returns false with a text in the error argument, and units collected before it stay in the
 * output list.
 */
#include "av_encode.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include "test_picture.h"

namespace drivers::ts {

namespace {

// The libav free functions take the address of a pointer and set it to null; here that is the
// deleter's own copy, which unique_ptr no longer needs.
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// Encoders report their statistics at the info level; only errors matter here.
void QuietLog() { av_log_set_level(AV_LOG_ERROR); }

std::string AvError(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, buf, sizeof buf);
  return buf;
}

// Sends one frame (null: flush) and collects what the encoder gives back.
bool Drain(AVCodecContext* ctx, AVFrame* frame, int64_t ticksPerUnit, std::vector<AccessUnit>* out,
           std::string* error) {
  // A null frame puts the encoder into draining, after which it takes no more frames, so it must
  // come last.
  int r = avcodec_send_frame(ctx, frame);
  if (r < 0) {
    *error = "encoder refused a frame: " + AvError(r);
    return false;
  }
  PacketPtr pkt(av_packet_alloc());
  while (true) {
    r = avcodec_receive_packet(ctx, pkt.get());
    // Both codes are normal ends: the encoder wants more input, or it has been flushed completely.
    // One frame may yield no packet or several.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) {
      *error = "encoder failed: " + AvError(r);
      return false;
    }
    AccessUnit au;
    // For video the factor is 90000 / kFrameRate in whole numbers, so the frame rate has to divide
    // 90000 evenly or the timestamps would drift.
    au.pts = pkt->pts * ticksPerUnit;
    au.dts = (pkt->dts == AV_NOPTS_VALUE ? pkt->pts : pkt->dts) * ticksPerUnit;
    au.key = pkt->flags & AV_PKT_FLAG_KEY;
    // The bytes are copied, since the packet is emptied below and used again for the next round.
    au.data.assign(pkt->data, pkt->data + pkt->size);
    out->push_back(std::move(au));
    av_packet_unref(pkt.get());
  }
}

std::string ClockText(int64_t utc, int frame) {
  // The clock moves on by one second every kFrameRate frames: with a start of 0, frame kFrameRate
  // + 3 reads 00:00:01:03.
  std::time_t t = static_cast<std::time_t>(utc + frame / kFrameRate);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec, frame % kFrameRate);
  return buf;
}

}  // namespace

bool EncodeVideo(VideoCodec codec, int width, int height, const std::string& name,
                 int64_t startUtc, double seconds, std::vector<AccessUnit>* out, std::string* error) {
  // The log level is global to the process, so this also quiets other users of libav.
  QuietLog();
  const char* encoderName = codec == VideoCodec::H264 ? "libx264" : "mpeg2video";
  const AVCodec* enc = avcodec_find_encoder_by_name(encoderName);
  if (!enc) {
    *error = std::string("libavcodec has no ") + encoderName + " encoder";
    return false;
  }
  CodecPtr ctx(avcodec_alloc_context3(enc));
  ctx->width = width;
  ctx->height = height;
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ctx->time_base = AVRational{1, kFrameRate};
  ctx->framerate = AVRational{kFrameRate, 1};
  ctx->gop_size = 12;
  // One thread and the bit-exact flag keep the output from depending on thread timing or carrying
  // a library version text.
  ctx->thread_count = 1;
  ctx->flags |= AV_CODEC_FLAG_BITEXACT;
  ctx->sample_aspect_ratio = AVRational{1, 1};
  if (codec == VideoCodec::H264) {
    ctx->max_b_frames = 0;
    av_opt_set(ctx->priv_data, "preset", "veryfast", 0);
    // Repeats the parameter sets at each key frame so that decoding can start there, and marks the
    // start of each access unit with a delimiter.
    av_opt_set(ctx->priv_data, "x264-params", "repeat-headers=1:aud=1:threads=1:lookahead-threads=1", 0);
    ctx->bit_rate = 600000;
  } else {
    // With B-frames the packets leave in decoding order, so here the decoding time can differ from
    // the presentation time.
    ctx->max_b_frames = 2;
    ctx->bit_rate = width * height * 10;  // about 1 Mbit/s at CIF
    // At 352 x 288 the average is 1013760 bit/s and the peak 2027520; the buffer holds one second
    // at the peak rate.
    ctx->rc_max_rate = ctx->bit_rate * 2;
    ctx->rc_buffer_size = static_cast<int>(ctx->rc_max_rate);
  }
  int r = avcodec_open2(ctx.get(), enc, nullptr);
  if (r < 0) {
    *error = std::string("cannot open the ") + encoderName + " encoder: " + AvError(r);
    return false;
  }
  FramePtr frame(av_frame_alloc());
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  if ((r = av_frame_get_buffer(frame.get(), 0)) < 0) {
    *error = "no frame buffer: " + AvError(r);
    return false;
  }
  const int frames = static_cast<int>(std::lround(seconds * kFrameRate));
  for (int i = 0; i < frames; ++i) {
    // The encoder may still hold a reference to the last picture. This gives the frame its own
    // buffer in that case, so drawing does not alter a picture not yet encoded.
    if ((r = av_frame_make_writable(frame.get())) < 0) {
      *error = "frame not writable: " + AvError(r);
      return false;
    }
    Planes p{frame->data[0], frame->data[1], frame->data[2], frame->linesize[0],
             frame->linesize[1], frame->linesize[2], width, height};
    DrawTestPicture(p, name, ClockText(startUtc, i), i);
    frame->pts = i;
    // Forces an I-picture at frames 0, 12, 24 and so on; the others are left to the encoder.
    frame->pict_type = i % ctx->gop_size == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (!Drain(ctx.get(), frame.get(), 90000 / kFrameRate, out, error)) return false;
  }
  return Drain(ctx.get(), nullptr, 90000 / kFrameRate, out, error);
}

bool EncodeAudio(AudioCodec codec, int toneHz, double seconds, std::vector<AccessUnit>* out,
                 std::string* error) {
  QuietLog();
  const char* encoderName = codec == AudioCodec::Ac3 ? "ac3" : "mp2";
  const AVCodec* enc = avcodec_find_encoder_by_name(encoderName);
  if (!enc) {
    *error = std::string("libavcodec has no ") + encoderName + " encoder";
    return false;
  }
  CodecPtr ctx(avcodec_alloc_context3(enc));
  ctx->sample_rate = 48000;
  // The AC-3 encoder takes float samples in one plane per channel, the MP2 encoder interleaved
  // 16-bit ones; the fill loop below has to match.
  ctx->sample_fmt = codec == AudioCodec::Ac3 ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&ctx->ch_layout, 2);
  ctx->bit_rate = 192000;
  ctx->time_base = AVRational{1, 48000};
  ctx->thread_count = 1;
  ctx->flags |= AV_CODEC_FLAG_BITEXACT;
  int r = avcodec_open2(ctx.get(), enc, nullptr);
  if (r < 0) {
    *error = std::string("cannot open the ") + encoderName + " encoder: " + AvError(r);
    return false;
  }
  FramePtr frame(av_frame_alloc());
  frame->format = ctx->sample_fmt;
  // The encoder sets its frame size when it is opened, so this cannot move above avcodec_open2.
  frame->nb_samples = ctx->frame_size;
  av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
  if ((r = av_frame_get_buffer(frame.get(), 0)) < 0) {
    *error = "no frame buffer: " + AvError(r);
    return false;
  }
  const int64_t total = static_cast<int64_t>(seconds * 48000);
  int64_t sample = 0;
  // A 48 kHz sine from a table keeps the samples identical everywhere.
  std::vector<float> table(48000);
  for (size_t i = 0; i < table.size(); ++i)
    table[i] = static_cast<float>(0.25 * std::sin(2 * M_PI * static_cast<double>(i) / 48000.0));
  // Only whole frames are sent, so the sound can run past the requested time: one second of MP2
  // takes 42 frames of 1152 samples, 48384 in all.
  while (sample < total) {
    if ((r = av_frame_make_writable(frame.get())) < 0) {
      *error = "frame not writable: " + AvError(r);
      return false;
    }
    for (int i = 0; i < frame->nb_samples; ++i) {
      // The table holds one cycle in 48000 steps, so a tone of 1000 Hz steps by 1000 entries and
      // sample 50 reads entry 2000. The tone must not be negative, or the index would be.
      int64_t phase = ((sample + i) * toneHz) % 48000;
      float v = table[static_cast<size_t>(phase)];
      if (codec == AudioCodec::Ac3) {
        reinterpret_cast<float*>(frame->data[0])[i] = v;
        reinterpret_cast<float*>(frame->data[1])[i] = v;
      } else {
        int16_t s = static_cast<int16_t>(std::lround(v * 32767));
        reinterpret_cast<int16_t*>(frame->data[0])[2 * i] = s;
        reinterpret_cast<int16_t*>(frame->data[0])[2 * i + 1] = s;
      }
    }
    frame->pts = sample;
    sample += frame->nb_samples;
    // 90 kHz ticks per sample is 15/8: encode in samples, convert after.
    std::vector<AccessUnit> got;
    if (!Drain(ctx.get(), frame.get(), 1, &got, error)) return false;
    for (auto& au : got) {
      // Multiplying first keeps the division exact for whole frames: 1152 samples become 2160
      // ticks and 1536 become 2880.
      au.pts = au.pts * 15 / 8;
      au.dts = au.dts * 15 / 8;
      au.key = true;
      out->push_back(std::move(au));
    }
  }
  // The flushed units are still counted in samples and need the same conversion as those in the
  // loop.
  std::vector<AccessUnit> got;
  if (!Drain(ctx.get(), nullptr, 1, &got, error)) return false;
  for (auto& au : got) {
    au.pts = au.pts * 15 / 8;
    au.dts = au.dts * 15 / 8;
    au.key = true;
    out->push_back(std::move(au));
  }
  return true;
}

}  // namespace drivers::ts
