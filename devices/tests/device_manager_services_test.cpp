// The device manager's services by device index: what each returns for a
// device without a graph, and that a call lands on the graph of its index.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "device_manager_fixture.h"
#include "dshow/stdfilters.h"
#include "fake_timeshift.h"
#include "drivers/hardware_config.h"
#include "drivers/ts_generator.h"
#include "selection_fixture.h"
#include "tunergraph_access.h"
#include "dshow/amline21.h"

namespace {

// The cast to HRESULT makes the value a negative 32-bit number before it is widened, so it equals
// -2147467259. A member's HRESULT is widened the same way when its lambda returns. Without the
// cast the constant would be the positive 2147500037 and no failure row would match.
constexpr long long kFail = static_cast<HRESULT>(0x80004005);
// The value differs from 0, 1 and kFail, so a row that expects it cannot be satisfied by an
// ordinary result of a member.
constexpr long long kUntouched = -7;  // an output a member without a graph leaves alone

// One call and the result it must give on a manager that has discovered nothing. The result is
// long long so that int, BOOL, HRESULT and 64-bit outputs fit one table without losing their sign.
struct Row {
  const char* member;
  std::function<long long(CDeviceManager&)> call;
  long long absent;
};

// The result a member gives without any graph: the value of its row, never a crash.
// Members that return nothing give back an output to show it was not written.
std::vector<Row> AbsentRows() {
  using M = CDeviceManager;
  // These are static because the rows are called after AbsentRows has returned: the lambdas use
  // them without a capture, and locals would be gone by then. The rows share them, so a row that
  // expects an unwritten output has to put its own marker in place and check it.
  static BYTE buffer[2048];
  static RECT rect{0, 0, 320, 240};
  static CDeviceManager::Program program{};
  // Wraps a member with up to five int outputs. They all start at kUntouched, and the row yields
  // kUntouched only if they all still hold it; a single write turns the result into 0 and fails
  // the row. A member with fewer outputs leaves the remaining pointers unused, which does not
  // disturb the check.
  auto out = [](auto&& f) {
    return [f](M& m) {
      int a = kUntouched, b = kUntouched, c = kUntouched, d = kUntouched, e = kUntouched;
      f(m, &a, &b, &c, &d, &e);
      return static_cast<long long>(a == kUntouched && b == kUntouched && c == kUntouched && d == kUntouched &&
                                    e == kUntouched
                                        ? kUntouched
                                        : 0);
    };
  };
  // For members that return nothing and have no output to watch. The result is fixed, so such a
  // row shows only that the call comes back without a graph.
  auto nothing = [](auto&& f) {
    return [f](M& m) {
      f(m);
      return kUntouched;
    };
  };
  // The same idea as the wrapper for int outputs, for a single 64-bit value. The value itself is
  // returned, so a failing row prints what was written.
  auto bytes = [](auto&& f) {
    return [f](M& m) {
      LONGLONG value = kUntouched;
      f(m, &value);
      return static_cast<long long>(value);
    };
  };
  // In these calls -1 means the current device and 100 the device last started; here neither has a
  // graph. Not every result is a success code. Some members hand back the index they were given:
  // SetAudioMode(3, 4) gives 4 and SetMixerControl(24, 1, 0, 3) gives 3. Two that go over the
  // devices, SetAudioOutputModeAll and SetVideoPositionByWindow, give kPresetDeviceCount.
  return {
      {"PlayRecordedFile", [](M& m) { return m.PlayRecordedFile("C:\\a.ts", 1, 0); }, 0},
      {"PlayRecordedFile null name", [](M& m) { return m.PlayRecordedFile(nullptr, 1, 0); }, 0},
      {"PauseOrRun", [](M& m) { return m.PauseOrRun(); }, 0},
      {"ControlTimeShift", [](M& m) { return m.ControlTimeShift(1, -1); }, 0},
      {"StartSourceRecording", [](M& m) { return m.StartSourceRecording("C:\\r.ts", 1, 0, 2); }, kFail},
      {"StopSourceRecording", [](M& m) { return m.StopSourceRecording(-1); }, 0},
      {"StopSourceRecording index", [](M& m) { return m.StopSourceRecording(3); }, 0},
      {"GetEpgEvents", [](M& m) {
         // The pointer starts at the buffer rather than at null, so that a member that clears it
         // is noticed too. If the pointer or the count changes, the row returns 0 instead of the
         // HRESULT and misses the expected kFail.
         drivers::EpgEvent* events = reinterpret_cast<drivers::EpgEvent*>(buffer);
         int count = kUntouched;
         const HRESULT hr = m.GetEpgEvents(&events, &count, -1);
         return events == reinterpret_cast<drivers::EpgEvent*>(buffer) && count == kUntouched ? hr : 0;
       }, kFail},
      {"RequestProgramInfo", nothing([](M& m) { m.RequestProgramInfo(); }), kUntouched},
      {"AttachTeletextWindow", [](M& m) { return m.AttachTeletextWindow(1, nullptr, -1); }, 0},
      {"GetTeletextPage", [](M& m) {
         // Page number 7 is the marker. If the member overwrites it, 100 is added to the result,
         // so the row fails even when the return value is the expected 0.
         AM_WST_PAGE page{7, 7, nullptr};
         return m.GetTeletextPage(&page, -1) + (page.dwPageNr == 7 ? 0 : 100);
       }, 0},
      {"SetTeletextPage", [](M& m) { return m.SetTeletextPage(100, 0, buffer, -1); }, 0},
      {"SetTeletextHoldPage", [](M& m) { return m.SetTeletextHoldPage(1, -1); }, 0},
      {"SetTeletextWindowPosition", nothing([](M& m) { m.SetTeletextWindowPosition(&rect, FALSE, -1); }), kUntouched},
      {"SetTeletextAnswerMode", nothing([](M& m) { m.SetTeletextAnswerMode(1, -1); }), kUntouched},
      {"SetTeletextOpaque", nothing([](M& m) { m.SetTeletextOpaque(1, -1); }), kUntouched},
      {"GetSignalStatus", out([](M& m, int* a, int* b, int*, int*, int*) {
         // The wrapper watches ints only, so the BYTE output needs a marker of its own and is
         // checked here. The return value is checked here as well, since the wrapper throws it
         // away.
         BYTE locked = 9;
         EXPECT_EQ(m.GetSignalStatus(a, b, &locked, -1), 0);
         EXPECT_EQ(locked, 9);
       }), kUntouched},
      {"TuneAndWait", [](M& m) { return m.TuneAndWait(578000, 8, 0, 0, 0, 0, -1); }, kFail},
      {"TuneProgram", [](M& m) { return m.TuneProgram(&program, -1); }, 0},
      {"SetSourceLnb", [](M& m) { return m.SetSourceLnb(1, 9750, 10600); }, kFail},
      {"SetStreamPids", nothing([](M& m) { m.SetStreamPids(buffer, "C:\\p", 1); }), kUntouched},
      {"ResetStreamSelection", nothing([](M& m) { m.ResetStreamSelection(); }), kUntouched},
      {"GetStreamPids", out([](M& m, int* a, int* b, int*, int*, int*) { m.GetStreamPids(a, b); }), kUntouched},
      {"GetScanEvent", [](M& m) { return m.GetScanEvent() ? 1 : 0; }, 0},
      {"IsChannelChangeRunning", [](M& m) { return m.IsChannelChangeRunning(); }, 0},
      {"IsChannelChangeBusy", [](M& m) { return m.IsChannelChangeBusy(-1); }, 0},
      {"CancelScan", nothing([](M& m) { m.CancelScan(1); }), kUntouched},
      {"ShowVideo", nothing([](M& m) { m.ShowVideo(TRUE); }), kUntouched},
      {"ExchangeScanResults", [](M& m) { return m.ExchangeScanResults(nullptr) ? 1 : 0; }, 0},
      {"SetVideoPosition", [](M& m) { return m.SetVideoPosition(&rect, 3, FALSE); }, 3},
      {"SetVideoPosition current", [](M& m) { return m.SetVideoPosition(&rect, -1, FALSE); }, 0},
      {"SetVideoPositionByWindow", [](M& m) { return m.SetVideoPositionByWindow(&rect, nullptr, FALSE); },
       CDeviceManager::kPresetDeviceCount},
      {"SetTimeShiftFolder", nothing([](M& m) { m.SetTimeShiftFolder("C:\\ts"); }), kUntouched},
      {"ReattachAnalogVideo", nothing([](M& m) { m.ReattachAnalogVideo(-1); }), kUntouched},
      {"ResetScanStreams", nothing([](M& m) { m.ResetScanStreams(); }), kUntouched},
      {"SelectStream", [](M& m) { return m.SelectStream(2, buffer, -1); }, 0},
      {"SetStreamOption", nothing([](M& m) { m.SetStreamOption(1, -1); }), kUntouched},
      {"SetSubtitleCallback", [](M& m) { return m.SetSubtitleCallback(nullptr, -1); }, 0},
      {"SetSubtitlePid", [](M& m) { return m.SetSubtitlePid(nullptr, 0, -1); }, 0},
      {"GetSubtitleInfo", [](M& m) { return m.GetSubtitleInfo(buffer, -1); }, kFail},
      {"SelectSubtitle", [](M& m) { return m.SelectSubtitle(0x41, 0, -1); }, 0},
      {"TeletextSetPid", [](M& m) { return m.TeletextSetPid(nullptr, 0x45, 0x100, 0, 2, -1); }, kFail},
      {"TeletextStart", [](M& m) { return m.TeletextStart(-1); }, kFail},
      {"TeletextGetPage", [](M& m) { return m.TeletextGetPage(0x100, 0, -1); }, kFail},
      {"TeletextStop", [](M& m) { return m.TeletextStop(-1); }, kFail},
      {"TeletextGetPageList", [](M& m) {
         // Both outputs must survive for the HRESULT to be passed on; a write to either gives 0,
         // which is not kFail.
         int page = kUntouched, sub = kUntouched;
         const HRESULT hr = m.TeletextGetPageList(&page, &sub, -1);
         return page == kUntouched && sub == kUntouched ? hr : 0;
       }, kFail},
      {"TeletextGetSubPages", [](M& m) {
         int page = 0, sub = 0;
         return m.TeletextGetSubPages(&page, &sub, -1);
       }, kFail},
      {"TeletextGetPageText", [](M& m) { return m.TeletextGetPageText(0x100, 0, buffer, -1); }, kFail},
      {"TeletextGetLinks", [](M& m) {
         int w = 0, h = 0;
         return m.TeletextGetLinks(&w, &h, -1);
       }, kFail},
      {"TeletextSelect", [](M& m) { return m.TeletextSelect(0x100, nullptr, 0, -1); }, kFail},
      {"SetClosedCaptions", [](M& m) { return m.SetClosedCaptions(1, 0); }, 0},
      {"GetPlaybackRate", [](M& m) { return m.GetPlaybackRate(); }, 0},
      {"GetMainDeviceIndex", [](M& m) { return m.GetMainDeviceIndex(); }, 0},
      {"SetPendingProgramIndex", [](M& m) { return m.SetPendingProgramIndex(42); }, 42},
      {"GetFlags", [](M& m) { return m.GetFlags(); }, 0},
      {"GetDeviceProgramIndex", [](M& m) { return m.GetDeviceProgramIndex(-1); }, 0},
      {"GetPlayMode", [](M& m) { return m.GetPlayMode(100); }, 0},
      {"SetPlayMode", nothing([](M& m) { m.SetPlayMode(kPlayLiveTv, 100); }), kUntouched},
      {"GetDeviceState", [](M& m) { return m.GetDeviceState(100); }, 0},
      {"SetDeviceState", nothing([](M& m) { m.SetDeviceState(kStateLive, -1); }), kUntouched},
      {"GetPictureModeCode", [](M& m) { return m.GetPictureModeCode(kStateLive, 1); }, 0},
      {"FindDeviceInPlayMode", [](M& m) { return m.FindDeviceInPlayMode(kPlayNothing); }, 0},
      {"FindDeviceInState", [](M& m) { return m.FindDeviceInState(kStateIdle); }, 0},
      {"AreAllDevicesInState", [](M& m) { return m.AreAllDevicesInState(kStateLive); }, 1},
      {"CountTunerRecords", [](M& m) { return m.CountTunerRecords(); }, 0},
      {"GetAllDeviceTypes", [](M& m) { return static_cast<long long>(m.GetAllDeviceTypes()); }, 0},
      {"GetDeviceType", [](M& m) { return m.GetDeviceType(-1); }, 0},
      {"IsBasicScanModel", [](M& m) { return m.IsBasicScanModel(0); }, 0},
      {"Seek", [](M& m) { return m.Seek(1000, 0, -1); }, 0},
      {"GetPlayedBytes", bytes([](M& m, LONGLONG* v) { m.GetPlayedBytes(v, -1); }), kUntouched},
      {"GetTotalBytes", bytes([](M& m, LONGLONG* v) { m.GetTotalBytes(v, -1); }), kUntouched},
      {"LimitTimeShiftBuffer", nothing([](M& m) { m.LimitTimeShiftBuffer(1u << 30, 0, -1); }), kUntouched},
      {"SetAudioOutputModeAll", [](M& m) { return m.SetAudioOutputModeAll(1, FALSE); },
       CDeviceManager::kPresetDeviceCount},
      {"SetDecoderOptionAll", nothing([](M& m) { m.SetDecoderOptionAll(1); }), kUntouched},
      {"SaveSnapshot", [](M& m) { return m.SaveSnapshot("C:\\s.bmp"); }, 0},
      {"GetVideoInfo", out([](M& m, int* a, int* b, int* c, int*, int*) {
         // The failure code is checked inside the lambda because the wrapper reports only whether
         // the three outputs were written.
         EXPECT_EQ(m.GetVideoInfo(a, b, c, -1), static_cast<HRESULT>(kFail));
       }), kUntouched},
      {"GetAudioInfo", [](M& m) { return m.GetAudioInfo(buffer, -1); }, kFail},
      {"GetAspectRatio", [](M& m) {
         int aspect = 0;
         return m.GetAspectRatio(&aspect, -1);
       }, kFail},
      {"GetStreamInfo7", [](M& m) { return m.GetStreamInfo7(buffer, -1); }, kFail},
      {"SetAspectRatioMode", [](M& m) { return m.SetAspectRatioMode(2, -1); }, kFail},
      {"IsH264Decoder", [](M& m) { return m.IsH264Decoder(-1); }, 0},
      {"ApplyDigitalCrop", [](M& m) { return m.ApplyDigitalCrop(1, -1); }, kFail},
      {"ApplyAnalogCrop", [](M& m) { return m.ApplyAnalogCrop(1); }, kFail},
      {"SelectAnalogInput", [](M& m) { return m.SelectAnalogInput(1, 1, 1); }, kFail},
      {"RouteTvAudio", nothing([](M& m) { m.RouteTvAudio(1, 1); }), kUntouched},
      {"HasAudioOutput", [](M& m) { return m.HasAudioOutput(); }, 0},
      {"TuneAnalogChannel", [](M& m) { return m.TuneAnalogChannel(1, 49, 1, 16); }, -1},  // the analog index
      {"StopAnalogRecording", [](M& m) { return m.StopAnalogRecording(-1); }, kFail},
      {"StartAnalogRecording", [](M& m) { return m.StartAnalogRecording("C:\\a.mpg", program, 0, -1); }, kFail},
      {"GetAnalogScanChannelCount", [](M& m) { return m.GetAnalogScanChannelCount(); }, 0},
      {"GetTvAudioModes", [](M& m) { return m.GetTvAudioModes(-1); }, 1},
      {"GetTvAudioMode", [](M& m) { return m.GetTvAudioMode(-1); }, 1},
      {"GetBestTvAudioMode", [](M& m) { return m.GetBestTvAudioMode(1, -1); }, 0},
      {"SaveAnalogSnapshot", [](M& m) { return m.SaveAnalogSnapshot("C:\\a.bmp"); }, 0},
      {"ControlAudio", [](M& m) { return m.ControlAudio(1, 1, 0, 2); }, 2},
      {"ApplyAudioSettings", [](M& m) { return m.ApplyAudioSettings(-1); }, 0},
      {"GetAudioMode", [](M& m) { return m.GetAudioMode(-1); }, 0},
      {"SetAudioMode", [](M& m) { return m.SetAudioMode(3, 4); }, 4},
      {"SetMixerControl", [](M& m) { return m.SetMixerControl(24, 1, 0, 3); }, 3},
      {"OpenMixerForDevice", [](M& m) { return m.OpenMixerForDevice(nullptr, -1, -1, 1, 0, -1); }, 0},
      {"SetMixerDeviceAll", nothing([](M& m) { m.SetMixerDeviceAll(1); }), kUntouched},
      {"SaveAnalogSnapshotSeries", nothing([](M& m) { m.SaveAnalogSnapshotSeries(); }), kUntouched},
      {"EndAnalogPreviewCapture", nothing([](M& m) { m.EndAnalogPreviewCapture(); }), kUntouched},
      {"CaptureChannelPreview", [](M& m) { return m.CaptureChannelPreview(&program, "C:\\p.bmp"); }, 0},
      {"GetMixerDeviceName", [](M& m) { return m.GetMixerDeviceName(0) ? 1 : 0; }, 0},
      {"GetAudioCaptureNameA", [](M& m) { return m.GetAudioCaptureNameA() ? 1 : 0; }, 0},
      {"GetAudioCaptureNameB", [](M& m) { return m.GetAudioCaptureNameB() ? 1 : 0; }, 0},
      {"GetAudioCaptureNameC", [](M& m) { return m.GetAudioCaptureNameC() ? 1 : 0; }, 0},
      {"GetMixerLineCount", [](M& m) { return m.GetMixerLineCount(); }, 0},
      {"GetMixerLineName", [](M& m) { return m.GetMixerLineName(0) ? 1 : 0; }, 0},
      {"SetLnbPower", [](M& m) { return m.SetLnbPower(TRUE); }, 0},
      {"SetTunerPower", nothing([](M& m) { m.SetTunerPower(TRUE); }), kUntouched},
      {"SetOffsetSearchAll", nothing([](M& m) { m.SetOffsetSearchAll(TRUE); }), kUntouched},
      {"SetServiceFilterAll", nothing([](M& m) { m.SetServiceFilterAll(TRUE); }), kUntouched},
      {"SetCropEnabledAll", nothing([](M& m) { m.SetCropEnabledAll(TRUE); }), kUntouched},
      {"SetSnapshotSizeMode", nothing([](M& m) { m.SetSnapshotSizeMode(1); }), kUntouched},
      {"SetWeakSignalLimitsAll", nothing([](M& m) { m.SetWeakSignalLimitsAll(1, 2, 3); }), kUntouched},
      {"GetVideoProcAmp", out([](M& m, int* a, int* b, int* c, int* d, int* e) { m.GetVideoProcAmp(a, b, c, d, e); }),
       kUntouched},
      {"SetVideoProcAmp", nothing([](M& m) { m.SetVideoProcAmp(25, 25, 25, 25, 25); }), kUntouched},
      {"ResetVideoProcAmp",
       out([](M& m, int* a, int* b, int* c, int* d, int* e) { m.ResetVideoProcAmp(a, b, c, d, e); }), kUntouched},
      {"CloseMixer", nothing([](M& m) { m.CloseMixer(); }), kUntouched},
      {"OpenMixerLineControl", nothing([](M& m) { m.OpenMixerLineControl(nullptr, 7, 8, 1); }), kUntouched},
      {"PositionerDriveEast", [](M& m) { return m.PositionerDriveEast(1, -1); }, 0},
      {"PositionerDriveWest", [](M& m) { return m.PositionerDriveWest(1, 2); }, 0},
      {"PositionerHalt", [](M& m) { return m.PositionerHalt(-1); }, 0},
      {"PositionerSetEastLimit", [](M& m) { return m.PositionerSetEastLimit(-1); }, 0},
      {"PositionerSetWestLimit", [](M& m) { return m.PositionerSetWestLimit(-1); }, 0},
      {"PositionerDisableLimits", [](M& m) { return m.PositionerDisableLimits(-1); }, 0},
      {"PositionerStoreZero", [](M& m) { return m.PositionerStoreZero(-1); }, 0},
      {"PositionerGotoReference", [](M& m) { return m.PositionerGotoReference(-1); }, 0},
      {"PositionerGotoReference every", [](M& m) { return m.PositionerGotoReference(-2); }, 0},
      {"PositionerGotoAngle", [](M& m) {
         // The marker -7 is exact in a double, so comparing with == is reliable here. A written
         // angle or elevation gives 100 in place of the member's own result.
         double angle = kUntouched, elevation = kUntouched;
         const int r = m.PositionerGotoAngle(192, 10, 50, &angle, &elevation, -1);
         return angle == kUntouched && elevation == kUntouched ? r : 100;
       }, 0},
      {"PositionerStorePosition", [](M& m) { return m.PositionerStorePosition(3, -1); }, 0},
      {"PositionerGotoPosition", [](M& m) { return m.PositionerGotoPosition(3, -1); }, 0},
      {"GetCiStatus", out([](M& m, int* a, int* b, int*, int*, int*) { EXPECT_EQ(m.GetCiStatus(a, b, -1), 0); }),
       kUntouched},
      {"GetCiInfo", [](M& m) { return m.GetCiInfo(buffer, -1); }, 0},
      {"EnterCiMenu", [](M& m) { return m.EnterCiMenu(-1); }, 0},
      {"GetCiMenu", [](M& m) {
         int value = 0;
         return m.GetCiMenu(buffer, &value, -1);
       }, 0},
      {"SendCiMenuAnswer", [](M& m) { return m.SendCiMenuAnswer(buffer, 1, -1); }, 0},
      {"CloseCiMenu", [](M& m) { return m.CloseCiMenu(-1); }, 0},
      {"SetAudioChannelMode", nothing([](M& m) { m.SetAudioChannelMode(0x44, 0); }), kUntouched},
      {"StartFastForward", nothing([](M& m) { m.StartFastForward(-1); }), kUntouched},
      {"EndFastForward", nothing([](M& m) { m.EndFastForward(0, -1); }), kUntouched},
      {"StartFastBackward", nothing([](M& m) { m.StartFastBackward(-1); }), kUntouched},
      {"EndFastBackward", nothing([](M& m) { m.EndFastBackward(0, -1); }), kUntouched},
      {"SetPlaybackRate", nothing([](M& m) { m.SetPlaybackRate(2, -1); }), kUntouched},
      {"StartDvdRecording", [](M& m) { return m.StartDvdRecording(); }, kFail},
      {"SetDvdVolumeTitle", [](M& m) { return m.SetDvdVolumeTitle("DISC"); }, kFail},
      {"SetDvdBurnOption", [](M& m) { return m.SetDvdBurnOption(1); }, kFail},
      {"SetDvdCurrentDevice", [](M& m) { return m.SetDvdCurrentDevice(0); }, kFail},
      {"ApplyDvdRecordSetting", [](M& m) { return m.ApplyDvdRecordSetting(); }, kFail},
      {"SetDvdRecordMode", [](M& m) { return m.SetDvdRecordMode(1); }, kFail},
      {"GetDvdDeviceName", [](M& m) {
         // Only the returned code is checked in this row; the name is given a valid string so the
         // call has a real buffer to work with.
         char name[256] = "x";
         return m.GetDvdDeviceName(0, name);
       }, kFail},
      {"GetDvdDeviceCount", [](M& m) { return m.GetDvdDeviceCount(); }, 0},
      {"GetDvdProgressValue", [](M& m) { return m.GetDvdProgressValue(); }, 0},
      {"GetDvdStartValue", [](M& m) { return m.GetDvdStartValue(); }, 0},
      {"GetDvdStatus", [](M& m) { return m.GetDvdStatus(); }, 0},
      {"HasEventDevice", [](M& m) { return m.HasEventDevice(-1); }, 0},
      {"RunTuningGraph", [](M& m) { return m.RunTuningGraph(); }, kFail},
      {"StopTuningGraph", [](M& m) { return m.StopTuningGraph(); }, kFail},
      {"GetDeviceInfo", [](M& m) {
         // The first character of the name serves as the marker: if the record is filled or
         // cleared, 100 is added and the row no longer gives 0.
         kxsdk::DeviceInfo info{};
         info.name[0] = 'x';
         return m.GetDeviceInfo(&info, -1) + (info.name[0] == 'x' ? 0 : 100);
       }, 0},
      {"GetDeviceInfo2", [](M& m) {
         kxsdk::DriverInfo info{};
         return m.GetDeviceInfo2(&info, -1);
       }, 0},
      {"StopAutoScanAll", nothing([](M& m) { m.StopAutoScanAll(); }), kUntouched},
      {"SetAutoScanRunningAll", nothing([](M& m) { m.SetAutoScanRunningAll(1); }), kUntouched},
      {"SetFmFrequencyAll", nothing([](M& m) { m.SetFmFrequencyAll(98500000); }), kUntouched},
      {"SetFmStepAll", nothing([](M& m) { m.SetFmStepAll(50000); }), kUntouched},
      {"StepFmDown", [](M& m) { return m.StepFmDown(-1); }, 0},
      {"StepFmUp", [](M& m) { return m.StepFmUp(-1); }, 0},
      {"SetReleaseOnFmStopAll", nothing([](M& m) { m.SetReleaseOnFmStopAll(1); }), kUntouched},
      {"SetAutoScanFlagAll", nothing([](M& m) { m.SetAutoScanFlagAll(1); }), kUntouched},
      {"SetFmRebuildFlagAll", nothing([](M& m) { m.SetFmRebuildFlagAll(1); }), kUntouched},
      {"SetFmPageValuesAll", nothing([](M& m) { m.SetFmPageValuesAll(0, 999); }), kUntouched},
      {"SetTuneRetry", nothing([](M& m) { m.SetTuneRetry(TRUE); }), kUntouched},
      {"GetAnalogDeviceWindow", [](M& m) { return m.GetAnalogDeviceWindow() ? 1 : 0; }, 0},
      {"SetAnalogTimeShiftOptionsAll", nothing([](M& m) { m.SetAnalogTimeShiftOptionsAll(1, 2); }), kUntouched},
      {"SetOverlayBitmap", nothing([](M& m) { m.SetOverlayBitmap(nullptr, 0, 0, -1); }), kUntouched},
      {"SetAudioSourceKindAll", nothing([](M& m) { m.SetAudioSourceKindAll(20); }), kUntouched},
      {"SetAudioSourceIndex", nothing([](M& m) { m.SetAudioSourceIndex(-1, -1); }), kUntouched},
      // Stored values read back.
      {"SetScanKind / GetScanKind", [](M& m) {
         // The setter returns nothing, so the value is read back in the same row. It is kept by
         // the manager itself, which is why it survives without any graph.
         m.SetScanKind(4);
         return m.GetScanKind();
       }, 4},
      {"ExchangeScanTotal", [](M& m) {
         const int total = 9;
         return m.ExchangeScanTotal(&total);
       }, 0},
      {"GetStreamList", [](M& m) { return m.GetStreamList(2, buffer, -1); }, 0},
      {"GetSubtitlePage", [](M& m) {
         // A page handed out in spite of the missing graph would add 100, so the row demands both
         // a result of 0 and a pointer that is still null.
         drivers::sdk::SubtitlePage* page = nullptr;
         return m.GetSubtitlePage(&page, 0x41, -1) + (page ? 100 : 0);
       }, 0},
  };
}

TEST(DeviceManagerServicesAbsentTest, EveryServiceWithoutAGraphGivesItsFixedResult) {
  for (const Row& row : AbsentRows()) {
    // A new manager for each row keeps stored values apart: SetPendingProgramIndex(42) or
    // SetScanKind(4) would otherwise still be set when later rows run, and the results would
    // depend on the order of the table.
    CDeviceManager manager;
    // The member name is the only thing that tells the rows apart when one fails, which is why
    // variants of one member carry an extra word, such as "StopSourceRecording index".
    EXPECT_EQ(row.call(manager), row.absent) << row.member;
  }
}

// The section name is what the receiver's CiModule setting refers to, so the two texts must stay
// the same. Items and Next are lists split by "|" and matched by position: on the main page
// "Module" leads to the page info and "Card" to the page card. The menu test below depends on
// these titles and on this order.
constexpr const char* kCam =
    "[CI Test CAM]\nCaSystem=0x0B00\nPIN=1234\n"
    "Page=main Kind=menu Title=\"Test CAM\" Subtitle=\"Main menu\" Bottom=\"Select\" Items=\"Module|Card\" "
    "Next=info|card\n"
    "Page=info Kind=list Title=\"Module information\" Subtitle=\"Test CAM 1.0\" Items=\"Version 1.0\"\n"
    "Page=card Kind=list Title=\"Smart card\" Items=\"Card inserted\"\n";

// Receivers of known rows: satellite (27), cable with a CI slot (30), a terrestrial model with the
// one-button scan page (26), satellite (33); the file-playback graph is index 4.
class DeviceManagerServicesTest : public devicetest::DeviceManagerTest {
 protected:
  // The order of Receivers' arguments gives the indexes the tests use: 27 is index 0, 30 is index
  // 1, 26 is index 2 and 33 is index 3. Changing the list means changing the tables in the tests.
  void SetUp() override {
    DeviceManagerTest::SetUp();
    std::string ini = devicetest::Receivers({27, 30, 26, 33});
    const std::string cable = "Row=30\n";
    // The two settings go directly behind the line "Row=30", so they belong to that receiver's
    // section and to no other. Appended at the end of the text they would fall into whichever
    // section comes last.
    ini.insert(ini.find(cable) + cable.size(), "CiSlot=yes\nCiModule=Test CAM\n");
    // The module's section is added to the same text and installed before Discover runs, since
    // discovery works from what has been installed.
    Install(ini + kCam);
    Discover(m_);
    // Four receivers and the file-playback graph make indexes 0 to 4. The assertion stops a test
    // here when discovery came out differently, before it uses a graph that is not there.
    ASSERT_EQ(m_.GetLastDeviceIndex(), 4);
  }
  CDeviceManager m_;
};

TEST_F(DeviceManagerServicesTest, EachRowReachesTheGraphOfItsIndex) {
  struct Case {
    int index;
    int type, basicScan;
  } cases[] = {{0, 1, 0}, {1, 4, 0}, {2, 8, 1}, {3, 1, 0}, {-1, 1, 0}};
  // The row with index -1 repeats the values of index 0, the current device. Index 2 is the only
  // one that expects a basic scan model, so an answer taken from the wrong graph is noticed.
  for (const Case& c : cases) {
    EXPECT_EQ(m_.GetDeviceType(c.index), c.type) << c.index;
    EXPECT_EQ(m_.IsBasicScanModel(c.index), c.basicScan) << c.index;
  }
  // A value set through one index lands on that graph alone.
  for (int i = 0; i <= 3; ++i) {
    // The values differ from graph to graph: audio modes 1 to 4 and program indexes 10 to 13. The
    // same value everywhere would hide a call that reached the wrong graph.
    m_.SetAudioMode(i + 1, i);
    m_.GetGraph(i)->SetProgramIndex(10 + i);
  }
  // Reading happens in a second loop, after the last write. Within one loop, a write for graph 3
  // that also changed graph 0 would come too late to be seen.
  for (int i = 0; i <= 3; ++i) {
    // The audio mode was set through the manager and is read both from the graph and through the
    // manager; the program index went the other way, set on the graph and read through the
    // manager. Together they cover the index lookup in both directions.
    EXPECT_EQ(m_.GetGraph(i)->GetAudioMode(), i + 1);
    EXPECT_EQ(m_.GetAudioMode(i), i + 1);
    EXPECT_EQ(m_.GetDeviceProgramIndex(i), 10 + i);
  }
  EXPECT_EQ(m_.GetAudioMode(-1), 1);  // the current device, 0
  // The two calls ending in All give the graphs the same start of 100 MHz and the same step of 50
  // kHz, so that any later difference between them comes from the steps alone.
  m_.SetFmFrequencyAll(100000000);
  m_.SetFmStepAll(50000);
  // The step returns the new frequency and also stores it: 100000000 + 50000 is 100050000, and the
  // second call goes on from there to 100100000. Graph 1 has not moved, so its step down gives
  // 99950000; with a shared frequency it would give 100050000.
  EXPECT_EQ(m_.StepFmUp(2), 100050000);
  EXPECT_EQ(m_.StepFmUp(2), 100100000);
  EXPECT_EQ(m_.StepFmDown(1), 99950000) << "each graph steps from its own frequency";
}

TEST_F(DeviceManagerServicesTest, CiRowsTakeTheFirstReceiverWithACiSlot) {
  // The current device (0) has no CI slot; -1 holds the menu dialogue with receiver 1's module.
  int status = kUntouched, menu = kUntouched;
  // Receiver 1 is reached although device 0 is current. The status is asserted first because the
  // menu dialogue below makes sense only with a module that is ready.
  ASSERT_EQ(m_.GetCiStatus(&status, &menu, -1), 1);
  EXPECT_EQ(status, static_cast<int>(kxsdk::kCiReady));
  // The dialogue has an order: enter the menu, fetch the page, send an answer, close. The calls
  // use -1 throughout, so they must keep finding the same receiver.
  ASSERT_EQ(m_.EnterCiMenu(-1), 1);
  kxsdk::CiMenuBlock record;  // the host record: the block's first 1680 bytes
  // Filling the record with 'x' leaves no zero byte behind by chance. The terminator that is
  // checked at the end of the title must therefore have been written by GetCiMenu, and so must the
  // zeros that end the compared strings.
  std::memset(&record, 'x', sizeof record);
  int value = kUntouched;
  ASSERT_EQ(m_.GetCiMenu(reinterpret_cast<BYTE*>(&record), &value, -1), 1);
  EXPECT_STREQ(record.title, "Test CAM");
  // Array positions count from 0, so items[1] is the second entry of "Module|Card".
  EXPECT_STREQ(record.items[1], "Card");
  EXPECT_EQ(record.itemCount, 2u);
  EXPECT_EQ(record.title[sizeof record.title - 1], 0) << "a text field is ended within itself";
  // The choice counts from 1, unlike the items array: 1 picks "Module", whose follow-up page is
  // info with the title "Module information". The same record carries the answer in and the next
  // page out.
  record.choice = 1;
  ASSERT_EQ(m_.SendCiMenuAnswer(reinterpret_cast<BYTE*>(&record), 1, -1), 1);
  EXPECT_STREQ(record.title, "Module information") << "the answer comes back as the next page";
  EXPECT_EQ(m_.CloseCiMenu(-1), 1);
  // An explicit index is not replaced by the search for a CI slot, so 7 finds no graph and gives 0
  // even though receiver 1 would answer.
  EXPECT_EQ(m_.GetCiStatus(&status, &menu, 7), 0) << "an index without a graph";
}

TEST_F(DeviceManagerServicesTest, WithoutACiReceiverTheCiRowsFindNoDevice) {
  CDeviceManager other;
  // The home is installed again with two receivers that have no CI slot, and a separate manager
  // discovers it. The fixture's m_ has already discovered the earlier home and is not used in this
  // test.
  Install(devicetest::Receivers({27, 26}));
  Discover(other);
  int status = kUntouched, menu = kUntouched;
  // The result is 0 and the status keeps its marker, so the caller can tell "no device" from a
  // device that reported something.
  EXPECT_EQ(other.GetCiStatus(&status, &menu, -1), 0) << "the current device is not asked";
  EXPECT_EQ(status, kUntouched);
  // The search for a slot applies to -1 only. Index 0 is the receiver of row 27, which has no
  // slot, and the call still returns 1 because the device itself was asked.
  EXPECT_EQ(other.GetCiStatus(&status, &menu, 0), 1) << "an index of its own still reaches the device";
}

// A ring whose drive has the room given.
class RoomRing : public FakeTimeShift {
 public:
  // The room is fixed when the ring is made, so a test decides by the constructor argument alone
  // whether a start finds space.
  explicit RoomRing(LONGLONG room) : room_(room) {}
  // The path is ignored and the call succeeds even when the room is 0. A full drive is thus
  // reported as a valid answer of zero bytes, not as a failed query.
  STDMETHODIMP GetFreeSpace(const char*, LONGLONG* room) override {
    *room = room_;
    return S_OK;
  }
  // This and the restart below report success without doing anything, so the cases differ in the
  // free space and not in these steps.
  STDMETHODIMP SetBufferSize(LONGLONG) override { return S_OK; }
  STDMETHODIMP RestartGraph() override { return S_OK; }

 private:
  LONGLONG room_;
};

TEST_F(DeviceManagerServicesTest, TheAnalogTimeShiftFlagStandsOnlyForAStartTheGraphTook) {
  // The graph's monitor polls the ring from its own thread: the rings outlive every graph.
  static RoomRing roomy(LONGLONG{1} << 30), full(0);
  // The roomy ring reports 1 << 30, that is 1073741824 bytes, and the full one 0. Flag value 2 is
  // expected only in the row where the start returns 1; the two refused starts must leave the
  // flags at 0. The third case uses the roomy ring, so its refusal cannot be blamed on space.
  struct Case {
    const char* name;
    bool capture;  // the analog capture graph, which has no ring of its own here
    RoomRing* ring;
    int result, flags;
  } cases[] = {
      {"a ring with room", false, &roomy, 1, 2},
      {"a drive without room", false, &full, 0, 0},
      {"the analog capture graph", true, &roomy, 0, 0},
  };
  // The cases share one graph, the one ControlTimeShift reaches with index 0, and change only its
  // capture filter and its ring.
  CTunerGraph* graph = m_.GetGraph(0);
  ASSERT_TRUE(graph);
  graph->SetGraphUse(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Null in the first two cases, and passed on all the same, so that each round sets the capture
    // filter explicitly instead of relying on what the previous one left.
    IBaseFilter* capture = nullptr;
    if (c.capture) {
      // A Smart Tee is a filter that Windows brings along, so a real IBaseFilter is at hand
      // without any capture hardware. The assertion ends the test if it cannot be created, since a
      // null pointer would silently turn this case into the first one.
      ASSERT_EQ(CoCreateInstance(CLSID_SmartTee, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                 reinterpret_cast<void**>(&capture)),
                S_OK);
    }
    TunerGraphTestAccess::SetCaptureFilter(*graph, capture);
    // The test's own reference is given up only after the graph has been handed the pointer;
    // released earlier, the filter could be destroyed before SetCaptureFilter sees it.
    if (capture) capture->Release();
    TunerGraphTestAccess::SetTimeShift(*graph, c.ring);
    // Command 1 starts the time shift and command 2 ends it. The flags are read between the two,
    // while a start that was accepted is still in force.
    EXPECT_EQ(m_.ControlTimeShift(1, 0), c.result);
    EXPECT_EQ(m_.GetFlags(), c.flags) << "a refused start leaves the analog time shift and recording free";
    // Ending returns 1 even where the start was refused, and the flags are 0 afterwards. This also
    // gives the next case a clean beginning: without it the 2 of the first row would still stand
    // in the second.
    EXPECT_EQ(m_.ControlTimeShift(2, 0), 1);
    EXPECT_EQ(m_.GetFlags(), 0);
  }
  // The last case leaves the Smart Tee in the graph. It is taken out here so that the fixture is
  // torn down with the graph in the state it was found in, as far as the capture filter goes.
  TunerGraphTestAccess::SetCaptureFilter(*graph, nullptr);
}

// The default home's receivers and file-playback graph, and a recording of the air's first carrier.
class PlayRecordedFileTest : public devicetest::SelectionTest {
 protected:
  // The recording is generated from the hardware description instead of being stored with the
  // tests. The hardware has to be started first, as its description is then read back from the
  // home folder; the stream is built in memory and written to the same folder as valley.ts, the
  // name the cases play.
  void SetUp() override {
    SelectionTest::SetUp();
    StartHardware(devicetest::DefaultHardware());
    drivers::HardwareConfig config;
    drivers::ConfigError error;
    ASSERT_TRUE(drivers::LoadHardwareConfig(home_.Path() + "/hardware.ini", &config, &error)) << error.Text();
    // The lookup gives null for an unknown name, so the pointer is asserted before it is
    // dereferenced for the generator.
    const drivers::MuxDescription* mux = config.FindMultiplex("Valley 1");
    ASSERT_TRUE(mux);
    std::string stream, message;
    ASSERT_TRUE(drivers::GenerateTransportStream(*mux, &stream, &message)) << message;
    home_.Write("valley.ts", stream);
    // The file device is asked for by role and then compared with the last index. The table in the
    // test writes that index as the literal 4, so another number of receivers would break it.
    file_ = m_.GetPlaybackDeviceIndex();
    ASSERT_EQ(file_, m_.GetLastDeviceIndex());
  }
  // Holds -1 until SetUp has found the file device.
  int file_ = -1;
};

TEST_F(PlayRecordedFileTest, TheFileDeviceTakesTheCurrentAndMainRolesOnlyWhenTheOthersAreIdle) {
  // The kind decides the play mode on success: 2 gives kPlayFileRadio and 1 gives kPlayFileTv. The
  // first row has a live device, so the file plays without becoming current or main and nothing is
  // announced. In the second nothing else is active and it takes both roles. The missing file
  // shows that the current role is taken before the file is opened and the main role only after; a
  // null name is turned away before either.
  struct Case {
    const char* name;
    int kind;
    int liveDevice;  // -1 none
    int result, current;
    bool becomesMain;
    int playMode;
    bool announced;
  } cases[] = {
      {"C:\\valley.ts", 2, 1, 1, 1, false, kPlayFileRadio, false},  // device 1 stays current, the main one stays
      {"C:\\valley.ts", 1, -1, 1, 4, true, kPlayFileTv, true},
      {"C:\\missing.ts", 1, -1, 0, 4, false, kPlayNothing, true},  // made current before the play failed
      {nullptr, 1, -1, 0, 0, false, kPlayNothing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "null name");
    // The rows run one after the other on one manager, so the file device still plays from a
    // successful row unless it is stopped.
    m_.StopDevice(file_);  // what the frame does before the next file
    // The rows without a live device pass 0 here, and the last row counts on that: it expects
    // device 0 to be current although the rows before it ended with 4.
    States({}, c.liveDevice < 0 ? 0 : c.liveDevice);
    if (c.liveDevice >= 0) m_.SetDeviceState(kStateLive, c.liveDevice);
    // Read after the preparation and before the play. Rows in which the main device must not
    // change are compared with this value, not with a fixed index.
    const int mainBefore = m_.GetMainDeviceIndex();
    EXPECT_EQ(m_.PlayRecordedFile(c.name, c.kind, 0), c.result);
    EXPECT_EQ(m_.GetCurrentDevice(), c.current);
    EXPECT_EQ(m_.GetMainDeviceIndex(), c.becomesMain ? file_ : mainBefore);
    EXPECT_EQ(m_.GetPlayMode(file_), c.playMode);
    // The playing state is required only of a successful play; for a failed one the play mode
    // check above has to be enough.
    if (c.result) {
      EXPECT_EQ(m_.GetDeviceState(file_), kStateFilePlaying);
    }
    // The count is for this row alone: the second and third rows expect exactly one message each,
    // so an announcement counted in an earlier row must not show up again. A duplicate within a
    // row fails as well.
    EXPECT_EQ(Messages(WM_CURRENT_DEVICE_CHANGED).size(), c.announced ? 1u : 0u);
  }
}

// The band runs from 88000000 to 108000000, and a step that would leave it stops at the edge. From
// 107950000 a step of 100000 would reach 108050000 and gives 108000000; from 88050000 downwards it
// would reach 87950000 and gives 88000000.
TEST(TunerGraphFmStepTest, TheFrequencyStaysInTheBand) {
  struct Case {
    int start, step;
    bool up;
    int expected;
  } cases[] = {
      {100000000, 100000, true, 100100000},
      {107950000, 100000, true, 108000000},  // the top edge
      {88050000, 100000, false, 88000000},   // the bottom edge
      {100000000, 0, false, 99900000},       // a step of 0 counts as 100 kHz both ways
      {100000000, 0, true, 100100000},
  };
  for (const Case& c : cases) {
    // A new graph for each case, without a manager or a device behind it: the frequency and the
    // step are plain values of the graph, so stepping needs no discovery.
    CTunerGraph g;
    g.SetFmFrequency(c.start);
    g.SetFmStep(c.step);
    // The step members return the frequency they arrive at, which is the value compared here.
    EXPECT_EQ(c.up ? g.StepFmUp() : g.StepFmDown(), c.expected) << c.start << " " << c.step;
  }
  // Stepping past the top and back gives the frequency below the top, not one above the band.
  CTunerGraph g;
  g.SetFmFrequency(108000000);
  g.SetFmStep(100000);
  // The graph is already at the upper edge, so both steps must leave the stored frequency at
  // 108000000. Limiting only the returned value would let the stored one climb to 108200000, and
  // the step down would then give 108100000 instead of 107900000.
  g.StepFmUp();
  g.StepFmUp();
  EXPECT_EQ(g.StepFmDown(), 107900000);
}

}  // namespace
