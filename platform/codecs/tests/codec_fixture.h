// Graph pieces for the codec tests: a source that plays given samples on
// output pins of given types, a sink that keeps what it receives, and helpers
// for the media types and the encoded streams the decoders take.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "com/objbase.h"
#include "dshow/amvideo.h"
#include "dshow/source.h"
#include "mpeg_fixture.h"

namespace codectest {

using fixture::Bytes;

struct Sample {
  Bytes bytes;
  REFERENCE_TIME start = -1;  // no time when below 0
};

// A source with one output pin per stream; each pin delivers its samples in
// order, then the end of the stream.
class PlaySource final : public CSource {
 public:
  PlaySource();
  // Adds a pin (named "Out N") of that type with those samples.
  IPin* AddStream(const CMediaType& mt, std::vector<Sample> samples);
};

// Keeps the samples of one input pin ("In") that takes the given major type.
class KeepSink final : public CBaseFilter {
 public:
  explicit KeepSink(const GUID& major, const GUID& subtype = GUID_NULL);
  ~KeepSink() override;
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;
  // Waits until the end of the stream arrived; false after ms.
  bool WaitForEnd(int ms);
  std::vector<Bytes> Received();
  std::vector<REFERENCE_TIME> Starts();  // each sample's start, -1 without a time
  CMediaType Type();  // the connection's type

  class Input;

 private:
  CCritSec lock_;
  std::unique_ptr<Input> input_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Bytes> received_;
  std::vector<REFERENCE_TIME> starts_;
  bool ended_ = false;
  GUID major_, subtype_;
};

// Owns a new filter graph with its controls (CoInitializeEx done by caller).
struct Graph {
  Graph();
  ~Graph();
  IGraphBuilder* graph = nullptr;
  IMediaControl* control = nullptr;
  IMediaEventEx* events = nullptr;
  // Adds a filter created by class id; null when it cannot be created.
  IBaseFilter* Add(REFCLSID clsid, LPCWSTR name);
  void Add(IBaseFilter* f, LPCWSTR name);
  std::vector<IBaseFilter*> owned;
};

// The pin of a filter named exactly so; null when none (not referenced).
IPin* PinNamed(IBaseFilter* f, LPCWSTR name);
// The filter at the other end of a pin's connection; null when unconnected
// (not referenced: the graph holds it).
IBaseFilter* PeerFilter(IPin* pin);

CMediaType Mpeg2VideoType(int w, int h);
CMediaType H264VideoType(int w, int h);
CMediaType MpegAudioType(int rate, int channels);
CMediaType Ac3AudioType(int rate, int channels);
CMediaType Yuy2Type(int w, int h);
CMediaType PcmType(int rate, int channels);

// Encoded audio frames (encoder "mp2" or "ac3") of a stereo signal whose left
// channel is a tone and whose right channel is silent; empty without the encoder.
std::vector<Bytes> EncodeAudio(const char* encoder, int rate, int frames);
// Samples one per element, 40 ms (pictures) or the given step apart.
std::vector<Sample> Timed(const std::vector<Bytes>& units, REFERENCE_TIME step);

}  // namespace codectest
