// Trick-play output of a real video stream: its I-frame pieces, matched with
// the frames of the stream and decoded with libavcodec (the test links it
// through the drivers).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "mpeg/start_code.h"

namespace filtertest {

// The I-frames of an MPEG-2 program stream (picture header up to the next
// ending code), numbered in stream order once each, and its first sequence
// header with its extension.
struct StreamIFrames {
  std::map<std::string, int> index;
  std::string sequenceHeader;
  int width = 0, height = 0;

  explicit StreamIFrames(const std::string& ps) {
    const auto* data = reinterpret_cast<const uint8_t*>(ps.data());
    mpeg::Piece piece;
    for (size_t pos = 0; mpeg::NextForwardPiece(data, ps.size(), pos, &piece) == mpeg::ScanResult::kPiece;
         pos = piece.start + piece.length)
      index.emplace(ps.substr(piece.start, piece.length), static_cast<int>(index.size()));
    const size_t seq = ps.find(std::string("\0\0\1\xB3", 4));
    if (seq == std::string::npos || seq + 8 > ps.size()) return;
    sequenceHeader = ps.substr(seq, ps.find(std::string("\0\0\1\xB8", 4), seq) - seq);
    const auto* s = reinterpret_cast<const uint8_t*>(sequenceHeader.data()) + 4;
    width = s[0] << 4 | s[1] >> 4;
    height = (s[1] & 0x0F) << 8 | s[2];
  }
  // The frame number of a piece, -1 when it is no whole I-frame of the stream.
  int Of(const std::string& piece) const {
    auto it = index.find(piece);
    return it == index.end() ? -1 : it->second;
  }
};

// Trick-play output cut at its I-picture headers, each piece up to the next;
// the bytes from the last header on (maybe unfinished) are left out.
inline std::vector<std::string> IFramePieces(const std::string& out) {
  const auto* data = reinterpret_cast<const uint8_t*>(out.data());
  std::vector<size_t> starts;
  for (ptrdiff_t at = mpeg::FindStartCode(data, out.size(), 0); at >= 0; at = mpeg::FindStartCode(data, out.size(), at + 3))
    if (mpeg::IsIPictureAt(data, out.size(), at)) starts.push_back(static_cast<size_t>(at));
  std::vector<std::string> pieces;
  for (size_t n = 0; n + 1 < starts.size(); ++n) pieces.push_back(out.substr(starts[n], starts[n + 1] - starts[n]));
  return pieces;
}

// Decodes the pieces behind the sequence header; answers how many whole
// I-pictures of width x height came out (-1 without the decoder).
inline int DecodedIPictures(const StreamIFrames& stream, const std::vector<std::string>& pieces) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
  AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!ctx) return -1;
  ctx->thread_count = 1;
  ctx->err_recognition = AV_EF_EXPLODE;
  int pictures = -1;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (avcodec_open2(ctx, codec, nullptr) == 0 && pkt && frame) {
    pictures = 0;
    auto drain = [&] {
      while (avcodec_receive_frame(ctx, frame) == 0)
        if (frame->width == stream.width && frame->height == stream.height && !frame->decode_error_flags &&
            frame->pict_type == AV_PICTURE_TYPE_I)
          ++pictures;
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
      const std::string unit = (i == 0 ? stream.sequenceHeader : std::string()) + pieces[i];
      std::vector<uint8_t> padded(unit.begin(), unit.end());
      padded.resize(unit.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
      pkt->data = padded.data();
      pkt->size = static_cast<int>(unit.size());
      if (avcodec_send_packet(ctx, pkt) == 0) drain();
    }
    avcodec_send_packet(ctx, nullptr);
    drain();
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  return pictures;
}

// Steps between consecutive frame numbers of a looped stream of n frames,
// forward (n + next - previous) or backward, each modulo n.
inline std::vector<int> FrameSteps(const std::vector<int>& frames, int n, bool forward) {
  std::vector<int> steps;
  for (size_t i = 1; i < frames.size(); ++i)
    steps.push_back(((forward ? frames[i] - frames[i - 1] : frames[i - 1] - frames[i]) % n + n) % n);
  return steps;
}

}  // namespace filtertest
