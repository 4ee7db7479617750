// Owners of the libavcodec objects the codecs use.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace codecs {

// Each deleter is a stateless type, so the owning unique_ptr stays the size of a plain pointer and
// calls it only when it holds something. This free function takes the pointer's address and nulls
// it, which here reaches just the by-value parameter.
struct AvContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AvParserFree {
  void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
struct AvFrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct AvPacketFree {
  // Drops the packet's reference to its data before freeing it.
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using AvContext = std::unique_ptr<AVCodecContext, AvContextFree>;
using AvParser = std::unique_ptr<AVCodecParserContext, AvParserFree>;
using AvFrame = std::unique_ptr<AVFrame, AvFrameFree>;
using AvPacket = std::unique_ptr<AVPacket, AvPacketFree>;
using Sws = std::unique_ptr<SwsContext, SwsFree>;

}  // namespace codecs
