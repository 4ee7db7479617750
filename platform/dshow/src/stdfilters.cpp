// Registration of the built-in standard filters: classes for CoCreateInstance,
// names, merits and pin types for intelligent connect.
#include "dshow/amline21.h"
#include "dshow/amtvtuner.h"
#include "dshow/asyncrdr.h"
#include "dshow/capture.h"
#include "dshow/setup.h"
#include "dshow/stdfilters.h"
#include "com/objbase.h"
#include "renderers.h"

namespace dshow {

namespace {

// Null major type and subtype act as wildcards, so a pin registered with this entry matches
// whatever type is looked for.
const REGPINTYPES kAnyType = {&GUID_NULL, &GUID_NULL};
// PIN_VIDEO repeats the length of this table as a literal 5; a sixth subtype would stay
// unregistered until that count is raised too.
const REGPINTYPES kVideoTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_RGB32},
                                   {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB24},
                                   {&MEDIATYPE_Video, &MEDIASUBTYPE_YUY2},
                                   {&MEDIATYPE_Video, &MEDIASUBTYPE_UYVY},
                                   {&MEDIATYPE_Video, &MEDIASUBTYPE_YV12}};
const REGPINTYPES kAudioType = {&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM};
const REGPINTYPES kRaw8Type = {&MEDIATYPE_VBI, &MEDIASUBTYPE_VBI_RAW8};
const REGPINTYPES kTeletextType = {&MEDIATYPE_VBI, &MEDIASUBTYPE_TELETEXT};
const REGPINTYPES kLine21Type = {&MEDIATYPE_AUXLine21Data, &MEDIASUBTYPE_Line21_BytePair};
const REGPINTYPES kRgb32Type = {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB32};

// After the name come the flags rendered, output, zero instances allowed and many instances
// allowed, then two unused connection hints, the type count and the types. The count is 1, so the
// argument must point to a single type entry.
#define PIN_IN(name, type) {name, FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, type}
// The rendered flag marks an input whose stream ends in this filter, unlike PIN_IN, whose data
// goes on to an output.
#define PIN_RENDERED(name, type) {name, TRUE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, type}
#define PIN_OUT(name, type) {name, FALSE, TRUE, FALSE, FALSE, nullptr, nullptr, 1, type}
#define PIN_VIDEO(name) {name, TRUE, FALSE, FALSE, FALSE, nullptr, nullptr, 5, kVideoTypes}

// The filter table states the number of pins separately, 3 for this array, so adding a pin means
// changing both places.
const REGFILTERPINS kTeePins[] = {PIN_IN(L"Input", &kAnyType), PIN_OUT(L"Capture", &kAnyType),
                                  PIN_OUT(L"Preview", &kAnyType)};
// Only the first output is registered; the further ones appear at run time as outputs get
// connected.
const REGFILTERPINS kKernelTeePins[] = {PIN_IN(L"Input", &kAnyType), PIN_OUT(L"Output1", &kAnyType)};
const REGFILTERPINS kVideoPins[] = {PIN_VIDEO(L"Input")};
const REGFILTERPINS kMixerPins[] = {PIN_VIDEO(L"Input0"), PIN_VIDEO(L"Input1")};
const REGFILTERPINS kAudioPins[] = {PIN_RENDERED(L"Audio Input pin (rendered)", &kAudioType)};
const REGFILTERPINS kAnyPins[] = {PIN_RENDERED(L"In", &kAnyType)};
const REGFILTERPINS kWriterPins[] = {PIN_RENDERED(L"Input", &kAnyType)};
// The codec's output type is the input type of kWstPins, so raw VBI can go through codec and
// decoder to RGB32 pictures.
const REGFILTERPINS kCodecPins[] = {PIN_IN(L"Input", &kRaw8Type), PIN_OUT(L"Output", &kTeletextType)};
const REGFILTERPINS kWstPins[] = {PIN_IN(L"Input", &kTeletextType), PIN_OUT(L"Output", &kRgb32Type)};
const REGFILTERPINS kLine21Pins[] = {PIN_IN(L"XForm In", &kLine21Type), PIN_OUT(L"XForm Out", &kRgb32Type)};

// One row feeds both object creation and the filter mapper. The class id stands in it twice, and
// the two must agree, or the mapper would name a class that this row does not create.
struct Entry {
  const CLSID* clsid;
  // Rows may share a function: the file writer and VMR7 are each registered under two class ids.
  com::BuiltinCreateFn create;
  // Holds raw pointers to the pin tables above, which therefore need static lifetime. The merit
  // orders candidates for automatic connection: MERIT_PREFERRED + 1 puts the default video
  // renderer just ahead of the plain one, and MERIT_DO_NOT_USE keeps a filter out of it.
  AMOVIESETUP_FILTER setup;
  const GUID* category;  // besides the legacy category
};

// The old video renderer and VMR7 are picked by Render for video; VMR9, the
// overlay mixer and the helpers only when the system adds them itself.
const Entry kFilters[] = {
    {&CLSID_SmartTee, CreateSmartTee, {&CLSID_SmartTee, L"Smart Tee", MERIT_DO_NOT_USE, 3, kTeePins}, nullptr},
    {&CLSID_KernelTee, CreateKernelTee, {&CLSID_KernelTee, L"Tee/Sink-to-Sink Converter", MERIT_DO_NOT_USE, 2, kKernelTeePins},
     &AM_KSCATEGORY_SPLITTER},
    {&CLSID_WSTCodec, CreateWstCodec, {&CLSID_WSTCodec, L"WST Codec", MERIT_DO_NOT_USE, 2, kCodecPins},
     &AM_KSCATEGORY_VBICODEC},
    {&CLSID_WSTDecoder, CreateWstDecoder, {&CLSID_WSTDecoder, L"WST Decoder", MERIT_NORMAL, 2, kWstPins}, nullptr},
    {&CLSID_Line21Decoder, CreateLine21Decoder, {&CLSID_Line21Decoder, L"Line 21 Decoder", MERIT_NORMAL, 2, kLine21Pins},
     nullptr},
    {&CLSID_FileWriter, CreateFileWriter, {&CLSID_FileWriter, L"File writer", MERIT_DO_NOT_USE, 1, kWriterPins}, nullptr},
    {&CLSID_FileDump, CreateFileWriter, {&CLSID_FileDump, L"File writer", MERIT_DO_NOT_USE, 1, kWriterPins}, nullptr},
    {&CLSID_VideoMixingRenderer9, CreateVmr9,
     {&CLSID_VideoMixingRenderer9, L"Video Mixing Renderer 9", MERIT_DO_NOT_USE, 1, kVideoPins}, nullptr},
    {&CLSID_VideoMixingRenderer, CreateVmr7,
     {&CLSID_VideoMixingRenderer, L"Video Mixing Renderer", MERIT_DO_NOT_USE, 1, kVideoPins}, nullptr},
    {&CLSID_VideoRendererDefault, CreateVmr7,
     {&CLSID_VideoRendererDefault, L"Video Renderer", MERIT_PREFERRED + 1, 1, kVideoPins}, nullptr},
    {&CLSID_VideoRenderer, CreateVideoRenderer,
     {&CLSID_VideoRenderer, L"Video Renderer", MERIT_PREFERRED, 1, kVideoPins}, nullptr},
    {&CLSID_OverlayMixer2, CreateOverlayMixer, {&CLSID_OverlayMixer2, L"Overlay Mixer2", MERIT_DO_NOT_USE, 2, kMixerPins},
     nullptr},
    {&CLSID_DSoundRender, CreateDSoundRenderer,
     {&CLSID_DSoundRender, L"Default DirectSound Device", MERIT_PREFERRED, 1, kAudioPins}, nullptr},
    {&CLSID_NullRenderer, CreateNullRenderer, {&CLSID_NullRenderer, L"Null Renderer", MERIT_DO_NOT_USE, 1, kAnyPins},
     nullptr},
};

}  // namespace

void RegisterStandardFilters() {
  for (const auto& f : kFilters) {
    // The mapper data only describes a filter by class id; creating it from that id needs this
    // class registration as well.
    com::RegisterBuiltinClass(*f.clsid, f.create);
    RegisterBuiltinFilter(f.setup);
    // A second entry under its own category lets a search of that category find the filter too, as
    // with the WST codec among the VBI codecs.
    if (f.category) RegisterBuiltinFilter(f.setup, *f.category);
  }
  // These classes get no mapper entry, so they are created by class id and are not candidates for
  // automatic connection.
  com::RegisterBuiltinClass(CLSID_CaptureGraphBuilder2, CreateCaptureGraphBuilder);
  com::RegisterBuiltinClass(CLSID_SystemClock, CreateSystemClock);
  com::RegisterBuiltinClass(CLSID_FilterMapper2, CreateFilterMapper);
  com::RegisterBuiltinClass(CLSID_AsyncReader, CreateFileSource);
}

}  // namespace dshow
