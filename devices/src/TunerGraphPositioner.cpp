// CTunerGraph's DiSEqC positioner commands: DiSEqC 1.2 messages over the
// command channel while bdaActive, else the source filter's positioner.
#include <cstring>

#include "TunerGraphInternal.h"
#include "devices/TunerGraph.h"
#include "drivers/sdk_usals.h"

namespace {

// A positioner message from the master to any positioner: E0 31, the command and its argument.
constexpr uint8_t kFraming = 0xE0, kAnyPositioner = 0x31;

// DiSEqC 1.2 positioner commands.
enum : uint8_t {
  kHalt = 0x60,
  kLimitsOff = 0x63,
  kLimitEast = 0x66,
  kLimitWest = 0x67,
  kDriveEast = 0x68,
  kDriveWest = 0x69,
  kStore = 0x6A,
  kGoto = 0x6B,
};

std::array<uint8_t, 3> Message(uint8_t command) { return {kFraming, kAnyPositioner, command}; }
std::array<uint8_t, 4> Message(uint8_t command, int argument) {
  return {kFraming, kAnyPositioner, command, static_cast<uint8_t>(argument)};  // the low byte
}

template <size_t N>
int SendPositionerMessage(CTunerGraph* graph, const std::array<uint8_t, N>& bytes) {
  static_assert(N <= sizeof(kxsdk::DiseqcBlock::message));
  kxsdk::DiseqcBlock block{};
  block.length = static_cast<uint32_t>(N);
  std::memcpy(block.message, bytes.data(), N);
  return graph->CmdSendDiseqc(&block) ? 1 : 0;
}

// The message on the BDA path; otherwise the source filter's slot, which always
// counts as done. A drive step may come from the panel's worker while the
// caller's thread takes the playback graph down: the slot is called on a
// reference taken under the lock that guards the field.
template <size_t N, class Slot>
int Command(CTunerGraph* graph, bool bda, std::mutex& lock, IDvbSourcePositioner* const& field,
            const std::array<uint8_t, N>& message, Slot slot) {
  if (bda) return SendPositionerMessage(graph, message);
  if (const devices::detail::Held<IDvbSourcePositioner> source(lock, field); source) slot(source.operator->());
  return 1;
}

}  // namespace

int CTunerGraph::PositionerDriveEast(int steps) {
  return Command(this, bdaActive_, pointerLock_, sourcePositioner_, Message(kDriveEast, steps),
                 [steps](IDvbSourcePositioner* s) { s->DriveEast(steps); });
}

int CTunerGraph::PositionerDriveWest(int steps) {
  return Command(this, bdaActive_, pointerLock_, sourcePositioner_, Message(kDriveWest, steps),
                 [steps](IDvbSourcePositioner* s) { s->DriveWest(steps); });
}

int CTunerGraph::PositionerHalt() {
  return Command(this, bdaActive_, pointerLock_, sourcePositioner_, Message(kHalt),
                 [](IDvbSourcePositioner* s) { s->Halt(); });
}

int CTunerGraph::PositionerSetEastLimit() {
  return Command(this, bdaActive_, pointerLock_, sourcePositioner_, Message(kLimitEast),
                 [](IDvbSourcePositioner* s) { s->SetEastLimit(); });
}

int CTunerGraph::PositionerSetWestLimit() {
  return Command(this, bdaActive_, pointerLock_, sourcePositioner_, Message(kLimitWest),
                 [](IDvbSourcePositioner* s) { s->SetWestLimit(); });
}

int CTunerGraph::PositionerDisableLimits() {
  return Command(this, bdaActive_, pointerLock_, sourcePositioner_, Message(kLimitsOff),
                 [](IDvbSourcePositioner* s) { s->DisableLimits(); });
}

int CTunerGraph::PositionerStoreZero() {
  return Command(this, bdaActive_, pointerLock_, sourcePositioner_, Message(kStore, 0),
                 [](IDvbSourcePositioner* s) { s->StoreZero(); });
}

int CTunerGraph::PositionerGotoZero() {
  return Command(this, bdaActive_, pointerLock_, sourcePositioner_, Message(kGoto, 0),
                 [](IDvbSourcePositioner* s) { s->GotoZero(); });
}

int CTunerGraph::PositionerGotoAngle(double satellite, double siteLongitude, double siteLatitude, double* angle,
                                     double* elevation) {
  if (!bdaActive_) {
    const devices::detail::Held<IDvbSourcePositioner> source(pointerLock_, sourcePositioner_);
    return source && source->GotoAngle(satellite, siteLongitude, siteLatitude, angle, elevation) == 0 ? 1 : 0;
  }
  if (!angle || !elevation) return 0;
  const auto aim = drivers::sdk::ComputeUsalsAim(satellite, siteLongitude, siteLatitude);
  if (!aim) return 0;
  // An angle of 0 is a move too: to the satellite on the site's meridian.
  *angle = aim->angle;
  *elevation = aim->elevation;
  return SendPositionerMessage(this, drivers::sdk::UsalsGotoMessage(aim->angle));
}

int CTunerGraph::PositionerStorePosition(int position) {
  return Command(this, bdaActive_, pointerLock_, sourcePositioner_, Message(kStore, position),
                 [position](IDvbSourcePositioner* s) { s->StorePosition(position); });
}

int CTunerGraph::PositionerGotoPosition(int position) {
  return Command(this, bdaActive_, pointerLock_, sourcePositioner_, Message(kGoto, position),
                 [position](IDvbSourcePositioner* s) { s->GotoPosition(position); });
}
