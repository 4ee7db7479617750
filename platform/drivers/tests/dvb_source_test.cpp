/*
 * Drives the DVB source filter through its COM interfaces, on carriers described in hardware.ini,
 * and checks what it locks to, collects, decodes and sends. The usual path is to pick a receiver
 * kind, tune, then start a service collection or set up one service, and read the outcome back
 * through another call. Tuning comes first because the rest works on the multiplex the receiver is
 * locked to. That lock lives in a receiver state outside the filter, so some tests tune it or read
 * its DiSEqC log directly. Dish moves and collections that do not end run on a virtual clock.
 */
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "drivers/epg_event.h"
#include "dvb_fixture.h"
#include "win32/path.h"

namespace {

using namespace dvbtest;
using drivers::sdk::ScanRecord;

// Receiver kinds as UseKind takes them and GetFrontEndKind reports them. The fixture starts on the
// terrestrial one.
constexpr int kTerrestrial = 40;
constexpr int kSatellite = 31;

// Records chained the way the scan makes them: the newest first, each
// pointing at the blocks of the one made before it.
std::vector<std::unique_ptr<ScanRecord>> ChainedRecords(size_t count) {
  // Holding the records by unique_ptr keeps their addresses fixed while the vector grows and is
  // reversed, so the raw pointers from one record into another stay good as long as the returned
  // vector lives.
  std::vector<std::unique_ptr<ScanRecord>> made;
  for (size_t i = 0; i < count; ++i) {
    auto r = std::make_unique<ScanRecord>();
    // Zeroed so that fields the filter has to leave alone, such as serviceLink and next, can be
    // checked for 0 afterwards. tuning[4] gets a value of its own for the same purpose.
    std::memset(&r->record, 0, sizeof r->record);
    std::memset(r->record.head, 0x5A, sizeof r->record.head);  // the device layer's bytes
    r->record.tuning[4] = 474000;
    if (!made.empty()) {
      // The two blocks start at 160 and 764, so 604 bytes apart. With three records made in the
      // order 0, 1, 2, record 2 points into 1 and record 1 into 0. Record 0 gets no links, which
      // ends the chain.
      r->previousService = reinterpret_cast<uint8_t*>(&made.back()->record) + 160;
      r->previousDisplay = reinterpret_cast<uint8_t*>(&made.back()->record) + 764;
    }
    made.push_back(std::move(r));
  }
  std::reverse(made.begin(), made.end());  // newest first
  return made;
}

// Collects the multiplex and lets FillServices walk a chain of three records, starting at the
// newest. Service i has to land in records[i], so the newest record takes the first service of the
// tables.
TEST_F(SourceTest, ServiceCollectionFillsExactlyTheMultiplexServices) {
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0)) << Source()->LastError();
  ASSERT_EQ(control_->StartServiceCollection(), S_OK);
  int status = -1, count = -1;
  // Neither -1 is a value a collection reports, so a call that left them unwritten would be caught
  // by the checks that follow.
  ASSERT_EQ(control_->GetServiceCollection(&status, &count), S_OK);
  EXPECT_EQ(status, drivers::sdk::kCollected);
  ASSERT_EQ(count, 3);

  // Ids and PIDs are compared with the parsed tables instead of constants, so the test does not
  // depend on which PIDs the multiplex was given.
  const drivers::ParsedTransportStream tables = Tables();
  ASSERT_EQ(tables.services.size(), 3u);
  auto records = ChainedRecords(static_cast<size_t>(count));
  uint8_t* head = reinterpret_cast<uint8_t*>(&records[0]->record);
  // The call gets two addresses inside the newest record, not the record itself. The older ones
  // are reached through the links that ScanRecord keeps next to each record.
  ASSERT_EQ(control_->FillServices(head + 160, head + 764), S_OK);

  struct Expect {
    const char* name;
    const char* provider;
    int tv;
    int scrambled;
    int audioTracks;
  };
  const Expect expect[] = {{"Town One", "Town Co", 1, 0, 1}, {"Town Radio", "Town Co", 0, 0, 1},
                           {"Town Pay", "Pay Co", 1, 1, 2}};
  for (size_t i = 0; i < 3; ++i) {
    const auto& r = records[i]->record;
    const auto& s = tables.services[i];
    SCOPED_TRACE(expect[i].name);
    EXPECT_STREQ(r.name, expect[i].name);
    EXPECT_STREQ(r.displayName, expect[i].name);
    EXPECT_STREQ(r.provider, expect[i].provider);
    EXPECT_EQ(r.serviceKey1, s.serviceId);
    EXPECT_EQ(r.serviceKey2, 0x0101);
    EXPECT_EQ(r.videoPid, s.videoPid);
    EXPECT_EQ(r.tv, expect[i].tv);
    EXPECT_EQ(r.scrambled, expect[i].scrambled);
    EXPECT_EQ(r.ciService, 0) << "no CI slot on this receiver";
    EXPECT_EQ(r.audioCount, expect[i].audioTracks);
    // Slots past the service's tracks must read 0. Town Pay with two tracks fills slots 0 and 1
    // and leaves 2 to 4 at zero.
    for (int a = 0; a < 5; ++a) EXPECT_EQ(r.audioPids[a], a < expect[i].audioTracks ? s.audioPids[a] : 0);
    EXPECT_EQ(r.streamValue1, s.serviceId);
    EXPECT_EQ(r.streamValue2, s.pmtPid);
    // What belongs to the device layer stays as it was.
    EXPECT_EQ(r.head[0], 0x5A);
    EXPECT_EQ(r.head[95], 0x5A);
    EXPECT_EQ(r.tuning[4], 474000);
    EXPECT_EQ(r.serviceLink, 0u);
    EXPECT_EQ(r.next, 0u);
  }
  // Guards against one service's PIDs ending up in all the records, which the checks in the loop
  // could not tell if the tables held equal PIDs.
  EXPECT_NE(records[0]->record.videoPid, records[2]->record.videoPid);
}

// Three services are collected but the chain has two records. Filling stops at the record without
// links, still returns S_OK, and the third service gets no record.
TEST_F(SourceTest, ShortChainIsFilledWithoutRunningPastItsEnd) {
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(control_->StartServiceCollection(), S_OK);
  auto records = ChainedRecords(2);
  uint8_t* head = reinterpret_cast<uint8_t*>(&records[0]->record);
  // This pair lies 764 - 160 = 604 bytes apart and is accepted. The pair further down, with 700,
  // is 540 apart and is turned away.
  ASSERT_EQ(control_->FillServices(head + 160, head + 764), S_OK);
  EXPECT_STREQ(records[0]->record.name, "Town One");
  EXPECT_STREQ(records[1]->record.name, "Town Radio");
  // Blocks of two different records are refused.
  EXPECT_EQ(control_->FillServices(head + 160, head + 700), E_INVALIDARG);
}

// The BDA path tunes the receiver through its tuner filter; the source then
// collects and delivers the multiplex the receiver is on.
TEST_F(SourceTest, FollowsTheMultiplexTheReceiverWasTunedToElsewhere) {
  // Goes past the filter to the state of the receiver it is bound to, so the source's own Tune is
  // not involved.
  auto state = drivers::ReceiverState::Of(Source()->ReceiverIndex());
  ASSERT_NE(state, nullptr);
  state->Tune(drivers::Family::Terrestrial, {474000, 8, 0, 0});
  // The receiver locks kLockDelayMs after the tune. The extra 10 ms keep the collection from
  // starting too early.
  Sleep(drivers::ReceiverState::kLockDelayMs + 10);
  ASSERT_EQ(control_->StartServiceCollection(), S_OK);
  int status = 0, count = 0;
  control_->GetServiceCollection(&status, &count);
  EXPECT_EQ(count, 3);
  // No wait follows this tune: without a carrier at 700 MHz there is no lock to wait for.
  state->Tune(drivers::Family::Terrestrial, {700000, 8, 0, 0});
  EXPECT_EQ(control_->StartServiceCollection(), E_FAIL) << "nothing on the air there";
}

// The audio command turns the service's tracks round and hands the new first
// PID to the audio interface; the source then plays that track.
TEST_F(SourceTest, AudioInterfaceChoosesTheTrackByPid) {
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  // The fifth argument is the service id. 0x1003 is the service of this multiplex with two audio
  // tracks, so there is one to switch to.
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1003, 0, 0, 0), S_OK);
  const drivers::ParsedService* pay = nullptr;
  // Kept in a local because pay points into its services vector and is used almost to the end of
  // the test.
  const auto tables = Tables();
  for (const auto& s : tables.services)
    if (s.serviceId == 0x1003) pay = &s;
  ASSERT_TRUE(pay && pay->audioPids.size() == 2u);
  auto* audio = Query<IDvbSourceAudio>(filter_, IID_IDvbSourceAudio);
  auto* streams = Query<IDvbSourceStreams>(filter_, IID_IDvbSourceStreams);
  ASSERT_TRUE(audio && streams);
  // Asks for the set-up service anew on each call, so it reports the track that is in first place
  // now. 0 stands for no service or no audio.
  auto playing = [&] {
    auto svc = Source()->SetUpService();
    return svc && !svc->audioPids.empty() ? static_cast<int>(svc->audioPids[0]) : 0;
  };
  EXPECT_EQ(playing(), pay->audioPids[0]);
  // The chosen track takes first place in the set-up service, and AudioChoice keeps its PID until
  // the next SetStream puts it back to 0.
  ASSERT_EQ(audio->SetAudioChannel(pay->audioPids[1]), S_OK);
  EXPECT_EQ(playing(), pay->audioPids[1]);
  EXPECT_EQ(Source()->AudioChoice()->load(), pay->audioPids[1]);
  EXPECT_EQ(audio->SetAudioChannel(pay->videoPid), E_INVALIDARG) << "not one of its audio tracks";
  EXPECT_EQ(audio->SetAudioChannel(1), E_INVALIDARG);
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1003, 0, 0, 0), S_OK);
  EXPECT_EQ(Source()->AudioChoice()->load(), 0) << "a new set-up starts from the service's first track";
  streams->Release();
  audio->Release();
}

// The preview mosaic hands a record's service block and a picture base and
// waits until the source has written that service's picture.
TEST_F(SourceTest, PreviewWritesTheServicesPictureAsABmp) {
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  auto* streams = Query<IDvbSourceStreams>(filter_, IID_IDvbSourceStreams);
  ASSERT_NE(streams, nullptr);
  // A request is a 604-byte service block with the service id in its first four bytes and, here,
  // zeros in the rest. The file name is the base followed by n and .bmp, so n = 3 gives
  // C:\preview3.bmp.
  auto request = [&](int32_t serviceId, int n) {
    uint8_t block[604] = {};
    std::memcpy(block, &serviceId, 4);
    return streams->SetStreamPids(block, "C:\\preview", n);
  };
  int ready = -1, n = -1;
  ASSERT_EQ(request(0x1001, 3), S_OK);
  // ready tells whether the picture of the latest request has been written, and n returns the
  // number of that request.
  ASSERT_EQ(streams->GetStreamPids(&ready, &n), S_OK);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(n, 3);
  std::ifstream in(win32::ToHost("C:\\preview3.bmp"), std::ios::binary);
  const std::string bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 54 bytes are the 14-byte file header plus the 40-byte info header. Width and height sit at
  // offsets 18 and 22, and memcpy reads them without any demand on alignment.
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  int32_t width = 0, height = 0;
  std::memcpy(&width, bmp.data() + 18, 4);
  std::memcpy(&height, bmp.data() + 22, 4);
  EXPECT_EQ(width, 176);
  EXPECT_EQ(height, 144);

  EXPECT_EQ(request(0x1002, 4), E_INVALIDARG) << "a radio service has no picture";
  EXPECT_EQ(request(0x7777, 4), E_INVALIDARG) << "not on this multiplex";
  // Picture 3 was ready before, so the 0 here shows that refused requests do not leave the earlier
  // success standing.
  ASSERT_EQ(streams->GetStreamPids(&ready, &n), S_OK);
  EXPECT_EQ(ready, 0) << "picture 4 was not written";
  ASSERT_EQ(request(0x1001, 5), S_OK);
  // Picture 5 was requested with success, yet ready drops to 0, because ending the request also
  // drops its result.
  ASSERT_EQ(streams->ResetStreamSelection(), S_OK);
  ASSERT_EQ(streams->GetStreamPids(&ready, &n), S_OK);
  EXPECT_EQ(ready, 0) << "the request ended";

  // An H.264 service decodes as well.
  UseKind(31);
  // The satellite receiver takes the frequency in MHz and a symbol rate where the terrestrial one
  // takes the bandwidth. The LNB's two oscillators are set before tuning, and the last argument of
  // Tune is the switch port.
  ASSERT_EQ(control_->SetLnb(1, 10600, 9750), S_OK);
  ASSERT_TRUE(Tune(11494, 22000, 1, 0, 1));
  EXPECT_EQ(request(0x2001, 6), S_OK);
  ASSERT_EQ(streams->GetStreamPids(&ready, &n), S_OK);
  EXPECT_EQ(ready, 1);
  streams->Release();
}

// Each tuning is checked in three places that must agree: the result of Tune, the lock in
// GetSignal, and whether a service collection can be started.
TEST_F(SourceTest, TuningLocksOnlyOnTheAir) {
  struct Case {
    const char* what;
    int frequency, bandwidth;
    bool locks;
    int quality;
  };
  // Frequencies are in kHz. 474300 is 300 kHz off the 474000 carrier and still locks, while 482000
  // is a whole 8 MHz channel away and does not. Bandwidth 0 goes with whatever the carrier has; 7
  // against 8 is a mismatch.
  const Case cases[] = {
      {"carrier", 474000, 8, true, 90},
      {"within the tolerance", 474300, 8, true, 90},
      {"weak carrier", 618000, 8, true, 31},
      {"any bandwidth", 474000, 0, true, 90},
      {"nothing on the air", 700000, 8, false, 0},
      {"next channel", 482000, 8, false, 0},
      {"wrong bandwidth", 474000, 7, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Tune(c.frequency, c.bandwidth, 0, 0, 0) != FALSE, c.locks);
    // 9 is neither locked nor unlocked, so a GetSignal that left the byte alone would show.
    BYTE locked = 9;
    int strength = -1, quality = -1;
    ASSERT_TRUE(control_->GetSignal(&locked, &strength, &quality));
    EXPECT_EQ(locked, c.locks ? 1 : 0);
    // GetSignal succeeds with or without a lock, but the quality is compared only when there is
    // one.
    if (c.locks) {
      EXPECT_EQ(quality, c.quality);
    }
    EXPECT_EQ(control_->StartServiceCollection() == S_OK, c.locks);
    int status = -1, count = -1;
    // A start that fails still leaves a status to read. It has to be kCollectionFailed and not the
    // kCollected left from the case before.
    control_->GetServiceCollection(&status, &count);
    EXPECT_EQ(status, c.locks ? drivers::sdk::kCollected : drivers::sdk::kCollectionFailed);
  }
}

// Shows two reasons why a good carrier gives no lock: the receiver is without power, or the
// receiver in use is of the other kind.
TEST_F(SourceTest, NoLockWithoutPowerOrOnAnotherFrontEnd) {
  auto* power = Query<IDvbSourcePower>(filter_, IID_IDvbSourcePower);
  ASSERT_EQ(power->SetPower(0), S_OK);
  int on = 1;
  ASSERT_EQ(power->GetPower(&on), S_OK);
  EXPECT_EQ(on, 0);
  EXPECT_FALSE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(power->SetPower(1), S_OK);
  // The same tuning as before, so that power is the only difference between the two results.
  EXPECT_TRUE(Tune(474000, 8, 0, 0, 0));
  power->Release();

  auto* select = Query<IDvbSourceTunerSelect>(filter_, IID_IDvbSourceTunerSelect);
  int count = 0, kind = 0, current = 0;
  ASSERT_EQ(select->GetFrontEndCount(&count), S_OK);
  ASSERT_EQ(count, 1);
  // Front ends are numbered from 1. With a count of 1, number 2 is out of range for the query and
  // for the selection.
  ASSERT_EQ(select->GetFrontEndKind(1, &kind), S_OK);
  EXPECT_EQ(kind, kTerrestrial);
  EXPECT_EQ(select->GetFrontEndKind(2, &kind), E_INVALIDARG);
  EXPECT_EQ(select->SelectFrontEnd(2), E_INVALIDARG);
  // The refused selection must have left front end 1 in use.
  ASSERT_EQ(select->GetCurrentFrontEnd(&current), S_OK);
  EXPECT_EQ(current, 1);
  select->Release();

  // The satellite receiver does not see terrestrial carriers.
  UseKind(kSatellite);
  EXPECT_FALSE(Tune(474000, 8, 0, 0, 0));
}

// Events are read in two steps: the count first, then a buffer with room for that many entries of
// 584 bytes.
TEST_F(SourceTest, EpgEventsCarryTheEitTimesAndTitles) {
  ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
  int count = 0;
  ASSERT_EQ(control_->GetEpgEventCount(&count), S_OK);
  ASSERT_EQ(count, 2);
  // Two events take 2 * 584 = 1168 bytes. Because of the 0xEE fill, a text written without its
  // ending zero runs on and fails the comparison, where a zeroed buffer would hide it.
  std::vector<uint8_t> buf(static_cast<size_t>(count) * 584, 0xEE);
  ASSERT_EQ(control_->GetEpgEvents(buf.data(), count), S_OK);
  const auto* ev = reinterpret_cast<const drivers::EpgEvent*>(buf.data());
  EXPECT_STREQ(ev[0].startTime, "2024,05,03 07:30:00");
  EXPECT_STREQ(ev[0].duration, "1:00:00");
  EXPECT_STREQ(ev[0].title, "Morning News");
  EXPECT_STREQ(ev[0].description, "News.");
  EXPECT_EQ(ev[0].flag, 1);  // running at the stream's start
  // 07:30 plus the first event's hour gives 08:30, so the second starts as the first ends.
  // Durations have no leading zero in the hours, but minutes and seconds have two digits.
  EXPECT_STREQ(ev[1].startTime, "2024,05,03 08:30:00");
  EXPECT_STREQ(ev[1].duration, "0:30:00");
  EXPECT_STREQ(ev[1].title, "Garden Hour");
  EXPECT_EQ(ev[1].flag, 1);  // following
  // A service with no events of its own has the generator's schedule; none off the air.
  EXPECT_FALSE(Tune(700000, 8, 0, 0, 0));
  // Losing the carrier empties the list. The count call still succeeds and gives 0.
  ASSERT_EQ(control_->GetEpgEventCount(&count), S_OK);
  EXPECT_EQ(count, 0);
}

// One switch port has a fixed dish and the other a motorised one, so a lock depends on the port,
// on where the dish looks and on the time since it was sent there. The DiSEqC log at the end shows
// which commands went out.
TEST_F(SourceTest, SatelliteSwitchPortAndPositionerMoveOnTheClock) {
  // Switched on before the first move, so the dish's turning time passes by AdvanceClock and not
  // by real waiting.
  win32::UseVirtualClock(true);
  UseKind(kSatellite);
  ASSERT_EQ(control_->SetLnb(1, 10600, 9750), S_OK);
  // 19.2E sits on port A; port B is the motorised dish, which starts at 13.0E.
  EXPECT_TRUE(Tune(11494, 22000, 1, 0, 1));
  EXPECT_FALSE(Tune(11494, 22000, 1, 0, 2));
  EXPECT_TRUE(Tune(10719, 27500, 0, 0, 2));
  auto* motor = Query<IDvbSourcePositioner>(filter_, IID_IDvbSourcePositioner);
  double angle = 0, elevation = 0;
  // The satellite is given in tenths of a degree, 192 for 19.2E, and the site in whole degrees,
  // east and north positive. A satellite east of the site gives a negative motor angle.
  ASSERT_EQ(motor->GotoAngle(192, 7, 51, &angle, &elevation), S_OK);
  EXPECT_NEAR(angle, -13.36, 0.01);
  EXPECT_NEAR(elevation, 31.6, 0.1);
  // Time for the dish to arrive. Losing the 13.0E carrier afterwards proves that it has moved.
  win32::AdvanceClock(20000);
  EXPECT_FALSE(Tune(10719, 27500, 0, 0, 2)) << "the dish looks at 19.2E now";

  ASSERT_EQ(motor->GotoAngle(130, 7, 51, &angle, &elevation), S_OK);
  EXPECT_FALSE(Tune(10719, 27500, 0, 0, 2)) << "a move takes time";
  win32::AdvanceClock(20000);
  EXPECT_TRUE(Tune(10719, 27500, 0, 0, 2));
  BYTE locked = 0;
  int strength = 0, quality = 0;
  ASSERT_TRUE(control_->GetSignal(&locked, &strength, &quality));
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(quality, 84);

  // Driving away loses the signal once the dish has turned.
  ASSERT_EQ(motor->DriveWest(2), S_OK);
  win32::AdvanceClock(3000);
  // The signal is asked for without tuning again: an existing lock has to go when the dish drives
  // off its satellite.
  ASSERT_TRUE(control_->GetSignal(&locked, &strength, &quality));
  EXPECT_EQ(locked, 0);
  EXPECT_EQ(motor->GotoPosition(7), E_INVALIDARG);  // never stored: nothing is sent
  motor->Release();

  auto state = drivers::ReceiverState::Of(Source()->ReceiverIndex());
  std::vector<std::vector<uint8_t>> sent;
  for (const auto& e : state->DiseqcLog()) sent.push_back(e.bytes);
  // Two GotoAngle moves and one DriveWest make three messages. The refused GotoPosition adds none,
  // and neither do the LNB setting and the port choices of the tunings.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], (std::vector<uint8_t>{0xE0, 0x31, 0x6E, 0xE0, 0xD5})) << "19.2E from 7E 51N";
  EXPECT_EQ(sent[1].size(), 5u);
  EXPECT_EQ(sent[1][3], 0xE0) << "13.0E lies east of the site too";
  EXPECT_EQ(sent[2], (std::vector<uint8_t>{0xE0, 0x31, 0x69, 0x02}));
}

// The filter aims the dish as the device layer does: the meridian is a move
// too, and the date line swaps the sides both ways.
TEST_F(SourceTest, GotoAngleSendsTheDeviceLayersUsalsMove) {
  UseKind(kSatellite);
  auto* motor = Query<IDvbSourcePositioner>(filter_, IID_IDvbSourcePositioner);
  auto state = drivers::ReceiverState::Of(Source()->ReceiverIndex());
  // In the last two bytes the low twelve bits are the angle in sixteenths of a degree, with the
  // rest cut off: 13.358 * 16 = 213.7 gives 0x0D5, and 21.86 * 16 = 349.8 gives 0x15D. The leading
  // digit is E for a satellite to the east and for the meridian, and D for one to the west.
  const struct {
    const char* what;
    // Across the date line the plain difference has to be wrapped: -170 - 170 = -340 degrees is
    // really 20 degrees east, and 170 + 170 = 340 is 20 degrees west.
    double satelliteTenths, siteLongitude, siteLatitude;
    HRESULT result;
    std::vector<uint8_t> sent;  // empty: nothing
    double angle;               // the output; 99 when left untouched
  } cases[] = {
      {"19.2E from 7E 51N", 192, 7, 51, S_OK, {0xE0, 0x31, 0x6E, 0xE0, 0xD5}, -13.358},
      {"a satellite on the site's meridian", 70, 7, 51, S_OK, {0xE0, 0x31, 0x6E, 0xE0, 0x00}, 0},
      {"across the date line, east", -1700, 170, 51, S_OK, {0xE0, 0x31, 0x6E, 0xE1, 0x5D}, -21.86},
      {"across the date line, west", 1700, -170, 51, S_OK, {0xE0, 0x31, 0x6E, 0xD1, 0x5D}, 21.86},
      {"a latitude above 90", 192, 7, 91, E_INVALIDARG, {}, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The log belongs to the receiver and grows from case to case, so it is emptied before each
    // move.
    state->ClearDiseqcLog();
    double angle = 99, elevation = 99;
    EXPECT_EQ(motor->GotoAngle(c.satelliteTenths, c.siteLongitude, c.siteLatitude, &angle, &elevation), c.result);
    std::vector<uint8_t> sent;
    // The messages are strung together, so an unexpected second one would lengthen the list and
    // fail the comparison.
    for (const auto& e : state->DiseqcLog()) sent.insert(sent.end(), e.bytes.begin(), e.bytes.end());
    EXPECT_EQ(sent, c.sent);
    EXPECT_NEAR(angle, c.angle, 0.01);
    if (c.result == S_OK) {
      // The accepted cases share latitude 51 but differ in satellite and longitude, and still have
      // one elevation. It goes with the latitude, not with the satellite.
      EXPECT_NEAR(elevation, 31.60, 0.01);
    }
  }
  motor->Release();
}

// Follows a CI session from a receiver without a slot to a closed menu. One block serves both
// ways: GetMenu fills it, the test puts its choice or text into it, and SendMenuAnswer replaces it
// with the next page.
TEST_F(SourceTest, CiModuleWalksMenusListsAndEnquiries) {
  auto* ci = Query<IDvbSourceCi>(filter_, IID_IDvbSourceCi);
  int status = 0, menuState = 0, value = 0;
  ASSERT_EQ(ci->GetCiStatus(&status, &menuState), S_OK);
  EXPECT_EQ(status, static_cast<int>(kxsdk::kCiNoSlot)) << "the terrestrial receiver has no slot";
  ci->Release();
  UseKind(kSatellite);
  ci = Query<IDvbSourceCi>(filter_, IID_IDvbSourceCi);
  drivers::sdk::CiInfo info{};
  ASSERT_EQ(ci->GetCiInfo(reinterpret_cast<BYTE*>(&info)), S_OK);
  EXPECT_EQ(info.applicationType, 1);
  EXPECT_STREQ(info.menuString, "Sarno CAM");

  drivers::sdk::CiMenuBlock block{};
  auto menu = [&] {
    // Cleared so that what is checked afterwards comes from this GetMenu and not from the page
    // SendMenuAnswer left in the block.
    std::memset(&block, 0, sizeof block);
    return ci->GetMenu(reinterpret_cast<BYTE*>(&block), &value);
  };
  auto answer = [&](uint32_t choice, const char* text, int extra) {
    block.choice = choice;
    std::snprintf(block.answer, sizeof block.answer, "%s", text);
    return ci->SendMenuAnswer(reinterpret_cast<BYTE*>(&block), extra);
  };
  EXPECT_EQ(menu(), S_FALSE) << "nothing before the menu is entered";
  ASSERT_EQ(ci->EnterMenu(), S_OK);
  // Slot and menu have separate states. The slot is ready both now and after the menu is closed,
  // while the menu goes from waiting to closed.
  ci->GetCiStatus(&status, &menuState);
  EXPECT_EQ(status, static_cast<int>(kxsdk::kCiReady));
  EXPECT_EQ(menuState, static_cast<int>(kxsdk::kCiMenuWaiting));
  ASSERT_EQ(menu(), S_OK);
  EXPECT_EQ(block.kind, kxsdk::kCiShowMenu);
  EXPECT_STREQ(block.title, "Sarno CAM");
  ASSERT_EQ(block.itemCount, 3u);

  struct Step {
    uint32_t choice;
    const char* answer;
    int extra;
    uint32_t kind;
    const char* subtitle;
  };
  // Entry 3 of the main menu opens the PIN enquiry, which is answered by text with choice 0. The
  // reply is a list, and choice 1 leads from it back to the main menu for the second try. The
  // order matters, since each answer belongs to the page before it.
  const Step wrongThenRight[] = {{3, "", 1, kxsdk::kCiShowEnquiry, ""},
                                 {0, "9999", 1, kxsdk::kCiShowList, "Wrong PIN"},
                                 {1, "", 1, kxsdk::kCiShowMenu, "Main menu"},
                                 {3, "", 1, kxsdk::kCiShowEnquiry, ""},
                                 {0, "1234", 1, kxsdk::kCiShowList, "PIN accepted"}};
  for (const Step& s : wrongThenRight) {
    SCOPED_TRACE(s.subtitle);
    ASSERT_EQ(answer(s.choice, s.answer, s.extra), S_OK);
    EXPECT_EQ(block.kind, s.kind) << "the answer brings the next page back";
    ASSERT_EQ(menu(), S_OK);
    EXPECT_EQ(block.kind, s.kind);
    EXPECT_STREQ(block.subtitle, s.subtitle);
    // The PIN page asks for hidden input of four characters.
    if (s.kind == kxsdk::kCiShowEnquiry) {
      EXPECT_EQ(block.blind, 1u);
      EXPECT_EQ(block.answerLength, 4u);
    }
  }
  ASSERT_EQ(ci->CloseMenu(), S_OK);
  ci->GetCiStatus(&status, &menuState);
  EXPECT_EQ(status, static_cast<int>(kxsdk::kCiReady));
  EXPECT_EQ(menuState, static_cast<int>(kxsdk::kCiMenuClosed));
  EXPECT_EQ(answer(1, "", 1), E_FAIL) << "no menu open";
  ci->Release();
}

// Sets up a service for the CI module and then stops it, reading the CA PMT object that each of
// the two steps queues.
TEST_F(SourceTest, CiServiceQueuesCaPmtAndStopsWithNotSelected) {
  UseKind(kSatellite);
  ASSERT_EQ(control_->SetLnb(1, 10600, 9750), S_OK);
  ASSERT_TRUE(Tune(11494, 22000, 1, 0, 1));
  ASSERT_EQ(control_->SetStream(0, 0, 0, 1, 0x2002, 0, 0, 0), S_OK);
  auto* data = Query<IDvbSourceCiData>(filter_, IID_IDvbSourceCiData);
  BYTE buf[1024];
  int count = 0;
  ASSERT_EQ(data->ReadCiData(buf, &count), S_OK);
  // The checks reach up to index 10, so the object has to be longer than ten bytes.
  ASSERT_GT(count, 10);
  // 9F 80 32 is the three-byte ca_pmt tag. With a one-byte length at 3 and the list management at
  // 4, the program number falls on bytes 5 and 6, high byte first.
  EXPECT_EQ(buf[0], 0x9F);
  EXPECT_EQ(buf[1], 0x80);
  EXPECT_EQ(buf[2], 0x32);
  EXPECT_EQ((buf[5] << 8) | buf[6], 0x2002);  // program number after length and list management
  // The first read has emptied the queue. An empty queue is S_FALSE with a count of 0, not an
  // error.
  EXPECT_EQ(data->ReadCiData(buf, &count), S_FALSE);
  EXPECT_EQ(count, 0);
  // Service id 0 ends the set-up, and the module has to be told. In that message the version is at
  // 7 and the program info length at 8 and 9, which puts the command at 10.
  ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0, 0, 0, 0), S_OK);
  ASSERT_EQ(data->ReadRemainingCiData(buf, &count), S_OK);
  EXPECT_EQ(buf[10], 0x04) << "ca_pmt_cmd_id not_selected";
  data->Release();
}

// The motor angles follow the site hardware.ini gives the dish: a move for the
// right site finds the satellite, one computed for another site misses it.
class DishSiteTest : public SourceTest {
 protected:
  // The base set-up has already made a filter for the usual hardware. It is released before the
  // changed hardware.ini is loaded, and filter_ and control_ are filled again, so the tests use a
  // filter created on the new receivers.
  void SetUp() override {
    SourceTest::SetUp();
    control_->Release();
    filter_->Release();
    std::string air = std::string(kAir) + kTestCiModule;
    // 14 is the length of "Positioner=yes", so the text is put back with a Site line after it. If
    // it were not there, find would give npos and replace would throw, so the test cannot go on
    // without the site.
    air.replace(air.find("Positioner=yes"), 14, "Positioner=yes\nSite=20.0W,40.0N");
    home_.Write("hardware.ini", air);
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DvbSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(&filter_)));
    control_ = Query<IDvbSourceControl>(filter_, IID_IDvbSourceControl);
  }
};

TEST_F(DishSiteTest, MotorAnglesComeFromTheConfiguredSite) {
  win32::UseVirtualClock(true);
  UseKind(kSatellite);
  ASSERT_EQ(control_->SetLnb(1, 10600, 9750), S_OK);
  EXPECT_TRUE(Tune(10719, 27500, 0, 0, 2)) << "the dish starts at 13.0E";
  auto* motor = Query<IDvbSourcePositioner>(filter_, IID_IDvbSourcePositioner);
  double angle = 0, elevation = 0;
  struct Move {
    double satellite, longitude, latitude;
    bool locks;
  };
  // The first move fits the site but aims at 19.2E, the second aims at 13.0E with angles for 7E
  // 51N, and the third fits both. As the dish starts on 13.0E, the first move also takes it away,
  // so the later lock is earned.
  const Move moves[] = {{192, -20, 40, false}, {130, 7, 51, false}, {130, -20, 40, true}};
  for (const auto& m : moves) {
    ASSERT_EQ(motor->GotoAngle(m.satellite, m.longitude, m.latitude, &angle, &elevation), S_OK);
    // Long enough for the turn to end, so a missing lock means a wrong direction and not a dish
    // still on its way.
    win32::AdvanceClock(30000);
    EXPECT_EQ(Tune(10719, 27500, 0, 0, 2), m.locks ? TRUE : FALSE)
        << m.satellite / 10 << " from " << m.longitude << "," << m.latitude;
  }
  motor->Release();
}

// Carriers whose collection a scan must not wait on for ever: one whose tables
// never come, and one whose multiplex carries no services at all.
class CollectionEdgeTest : public SourceTest {
 protected:
  // As in DishSiteTest, the first filter goes before the hardware is reloaded. The text adds two
  // carriers: 690 MHz names the multiplex Town 1 but its tables never arrive, and 698 MHz has a
  // multiplex that lists no service.
  void SetUp() override {
    SourceTest::SetUp();
    control_->Release();
    filter_->Release();
    home_.Write("hardware.ini", std::string(kAir) + kTestCiModule + R"(
[Terrestrial Edge]
Carrier=690MHz Bandwidth=8 Tables=never Multiplex="Town 1"
Carrier=698MHz Bandwidth=8 Multiplex="Town Empty"

[Multiplex Town Empty]
TransportStreamId=0x0109
Duration=1s
)");
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DvbSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(&filter_)));
    control_ = Query<IDvbSourceControl>(filter_, IID_IDvbSourceControl);
  }
};

// Tells a collection that is still running from one that ended with nothing. Both have a count of
// 0, so only the status separates them.
TEST_F(CollectionEdgeTest, TablesThatNeverComeKeepTheCollectionRunningAndNoServicesGiveNone) {
  win32::UseVirtualClock(true);
  struct Case {
    const char* what;
    int frequency;
    int status, count;
  };
  // The third case tunes the carrier whose multiplex 690 MHz names as well. Its three services
  // show that the missing tables cause the zero count there, not the multiplex.
  const Case cases[] = {
      {"tables never come", 690000, drivers::sdk::kCollecting, 0},
      {"no services", 698000, drivers::sdk::kCollected, 0},
      {"the same multiplex elsewhere", 474000, drivers::sdk::kCollected, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Tune(c.frequency, 8, 0, 0, 0)) << "the carrier locks: " << Source()->LastError();
    ASSERT_EQ(control_->StartServiceCollection(), S_OK);
    // The polls fall at 0, 60 and 120 s of virtual time, so waiting alone must not change the
    // status or the count.
    for (int poll = 0; poll < 3; ++poll) {
      int status = -1, count = -1;
      ASSERT_EQ(control_->GetServiceCollection(&status, &count), S_OK);
      EXPECT_EQ(status, c.status) << "poll " << poll;
      EXPECT_EQ(count, c.count) << "poll " << poll;
      win32::AdvanceClock(60000);
    }
    BYTE locked = 0;
    int strength = 0, quality = 0;
    ASSERT_TRUE(control_->GetSignal(&locked, &strength, &quality));
    EXPECT_EQ(locked, 1) << "the carrier stays locked";
  }
  // Nothing collected: FillServices has nothing to fill.
  auto records = ChainedRecords(1);
  uint8_t* head = reinterpret_cast<uint8_t*>(&records[0]->record);
  ASSERT_TRUE(Tune(690000, 8, 0, 0, 0));
  ASSERT_EQ(control_->StartServiceCollection(), S_OK);
  // The start was accepted, as the carrier is locked, but nothing has arrived. The call fails and
  // the name keeps the zero from ChainedRecords.
  EXPECT_EQ(control_->FillServices(head + 160, head + 764), E_FAIL);
  EXPECT_EQ(records[0]->record.name[0], 0);
}

}  // namespace
