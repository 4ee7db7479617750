// The winmm mixer functions over the process's mixer devices.
#include "drivers/mixer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "drivers/air_start.h"
#include "mixer_model.h"
#include "win32/atomic_file.h"
#include "win32/message.h"
#include "win32/path.h"

namespace drivers {

namespace {

using mixer::Control;
using mixer::Device;
using mixer::Line;

// A mixerOpen that has not been closed. The device is an index into State::devices, resolved once
// at opening, so later calls through the handle skip the id lookup.
struct Open {
  size_t device;
  HWND window;  // null without CALLBACK_WINDOW
};

// A window message gathered while g_lock is held and sent by Deliver after its release.
struct Post {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// What the functions below share. A device id is an index into devices, and waveOut and midiOut
// hold one flag per configured sound in that same order.
struct State {
  std::vector<Device> devices;
  std::vector<bool> waveOut, midiOut;
  std::map<HMIXER, Open> open;
  uintptr_t nextHandle = 0x4D580001;  // far above any device id
};

// Guards g_state and what it holds, so pointers to lines and controls are used only while it is
// held. The post hook is atomic instead, because Deliver reads it without the lock.
std::mutex g_lock;
std::unique_ptr<State> g_state;
std::atomic<MixerPostHook> g_post{nullptr};

std::string StorePath() { return win32::HomeFolder() + "/Mixer.ini"; }

// Call with g_lock held: the first call builds the state. It is stored before the configuration is
// read, so a failed load leaves a mixer with no devices, and the load is not tried again until
// ResetMixer.
State& Current() {
  if (!g_state) {
    g_state = std::make_unique<State>();
    HardwareConfig config;
    ConfigError error;
    if (LoadHomeHardwareConfig(&config, &error)) {
      g_state->devices = mixer::BuildDevices(config.sounds);
      for (const auto& s : config.sounds) {
        g_state->waveOut.push_back(s.waveOut);
        g_state->midiOut.push_back(s.midiOut);
      }
      std::string saved;
      // Saved values replace the defaults BuildDevices has just set, so this comes second. Without
      // a readable file the defaults stay.
      if (win32::ReadWholeFile(StorePath(), &saved)) mixer::LoadValues(saved, &g_state->devices);
    }
  }
  return *g_state;
}

// Cuts a name that is too long and always ends it with a zero: in the 16 characters of a short
// name "Recording Control" becomes "Recording Contr".
template <size_t N>
void CopyName(CHAR (&dst)[N], const std::string& src) {
  const size_t n = std::min(N - 1, src.size());
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// The device an object names: an open handle with MIXER_OBJECTF_HMIXER, else a
// device id, or an open handle passed without the flag (the flag is optional).
MMRESULT Resolve(State& s, HMIXEROBJ obj, DWORD flags, size_t* device) {
  const DWORD kind = flags & MIXER_OBJECTF_TYPEMASK;
  if (kind == MIXER_OBJECTF_HMIXER) {
    auto it = s.open.find(reinterpret_cast<HMIXER>(obj));
    if (it == s.open.end()) return MMSYSERR_INVALHANDLE;
    *device = it->second.device;
    return MMSYSERR_NOERROR;
  }
  if (kind != MIXER_OBJECTF_MIXER) return MMSYSERR_INVALFLAG;
  // Ids are tried before handles. The two cannot be confused, since handles are numbered from
  // nextHandle's high start.
  const uintptr_t id = reinterpret_cast<uintptr_t>(obj);
  if (id < s.devices.size()) {
    *device = id;
    return MMSYSERR_NOERROR;
  }
  auto it = s.open.find(reinterpret_cast<HMIXER>(obj));
  // Without the flag the value counts as a device id that failed, hence a different error from the
  // one for a bad handle above.
  if (it == s.open.end()) return MMSYSERR_BADDEVICEID;
  *device = it->second.device;
  return MMSYSERR_NOERROR;
}

// Call only after cbStruct has been checked, since the whole structure is overwritten, including
// the fields the caller used to ask for the line.
void FillLine(const Device& d, size_t deviceIndex, const Line& l, LPMIXERLINEA out) {
  // The size is the caller's own, so it is carried over the clearing.
  const DWORD cb = out->cbStruct;
  std::memset(out, 0, sizeof *out);
  out->cbStruct = cb;
  out->dwDestination = l.destination;
  out->dwSource = l.isSource ? l.source : 0;
  out->dwLineID = l.id;
  out->fdwLine = MIXERLINE_LINEF_ACTIVE | (l.isSource ? MIXERLINE_LINEF_SOURCE : 0);
  out->dwComponentType = l.component;
  out->cChannels = l.channels;
  out->cConnections = l.connections;
  out->cControls = static_cast<DWORD>(l.controls.size());
  CopyName(out->szShortName, l.name);
  CopyName(out->szName, l.name);
  out->Target.dwType = l.target;
  out->Target.dwDeviceID = static_cast<DWORD>(deviceIndex);
  CopyName(out->Target.szPname, d.name);
}

// Describes a control without its current values, which go through the control details functions.
void FillControl(const Control& c, LPMIXERCONTROLA out) {
  std::memset(out, 0, sizeof *out);
  out->cbStruct = sizeof *out;
  out->dwControlID = c.id;
  out->dwControlType = c.type;
  out->fdwControl = (c.Uniform() ? MIXERCONTROL_CONTROLF_UNIFORM : 0) | (c.List() ? MIXERCONTROL_CONTROLF_MULTIPLE : 0);
  out->cMultipleItems = c.items;
  CopyName(out->szShortName, c.name);
  CopyName(out->szName, c.name);
  out->Bounds.dwMinimum = 0;
  // A list is bounded by its item indexes: three sources give 0 to 2. The inner test keeps an
  // empty list at 0, where 0 - 1 would wrap to the largest DWORD.
  out->Bounds.dwMaximum = c.List() ? (c.items ? c.items - 1 : 0) : c.Maximum();
  out->Metrics.cSteps = c.List() ? c.items : c.type == MIXERCONTROL_CONTROLTYPE_VOLUME ? 0x10000 : 0;
}

// Checks a details block against a control: the channel count (1, or the
// control's), the item count of a list and the detail size.
MMRESULT CheckDetails(const Control& c, const MIXERCONTROLDETAILS* cd, size_t detailSize) {
  // The block's array has no length of its own to compare, so the caller must provide items times
  // channels entries, each cbDetails bytes apart.
  if (cd->cbStruct < sizeof(MIXERCONTROLDETAILS) || !cd->paDetails) return MMSYSERR_INVALPARAM;
  // A count of 1 addresses the channels together: a read returns the first channel's value and a
  // write sets them all.
  if (cd->cChannels != 1 && cd->cChannels != c.channels) return MMSYSERR_INVALPARAM;
  if (c.List() && cd->cMultipleItems != c.items) return MMSYSERR_INVALPARAM;
  // cbDetails is also the distance between entries, so a larger one is accepted and a smaller one
  // would make them overlap.
  if (cd->cbDetails < detailSize) return MMSYSERR_INVALPARAM;
  return MMSYSERR_NOERROR;
}

// Call without g_lock: a hook may then call back into the mixer functions, which would deadlock on
// the lock. The hook is read once, so one batch goes entirely to it or to PostMessage.
void Deliver(const std::vector<Post>& posts) {
  MixerPostHook hook = g_post.load();
  for (const auto& p : posts) (hook ? hook : ::PostMessage)(p.window, p.message, p.wParam, p.lParam);
}

}  // namespace

// Null brings PostMessage back.
void SetMixerPostHook(MixerPostHook hook) { g_post = hook; }

// Drops the devices and the open handles together. The next mixer call reads the configuration and
// the saved values again.
void ResetMixer() {
  std::lock_guard<std::mutex> g(g_lock);
  g_state.reset();
}

}  // namespace drivers

using namespace drivers;

UINT mixerGetNumDevs() {
  std::lock_guard<std::mutex> g(g_lock);
  return static_cast<UINT>(Current().devices.size());
}

// Counts the flags that are set, not the mixer devices: three sounds of which two have wave output
// give 2.
UINT waveOutGetNumDevs() {
  std::lock_guard<std::mutex> g(g_lock);
  const auto& v = Current().waveOut;
  return static_cast<UINT>(std::count(v.begin(), v.end(), true));
}

UINT midiOutGetNumDevs() {
  std::lock_guard<std::mutex> g(g_lock);
  const auto& v = Current().midiOut;
  return static_cast<UINT>(std::count(v.begin(), v.end(), true));
}

// The handle is cleared before the checks, so a failed open leaves null in it. The id may also be
// an open handle, in which case the new one refers to the same device.
MMRESULT mixerOpen(LPHMIXER phmx, UINT uMxId, DWORD_PTR dwCallback, DWORD_PTR, DWORD fdwOpen) {
  if (!phmx) return MMSYSERR_INVALPARAM;
  *phmx = nullptr;
  std::lock_guard<std::mutex> g(g_lock);
  State& s = Current();
  size_t device = 0;
  const DWORD callback = fdwOpen & CALLBACK_TYPEMASK;
  MMRESULT r = Resolve(s, reinterpret_cast<HMIXEROBJ>(static_cast<uintptr_t>(uMxId)), fdwOpen & MIXER_OBJECTF_TYPEMASK,
                       &device);
  if (r != MMSYSERR_NOERROR) return r;
  // Notices go out only as window messages, so the other callback kinds are refused here instead
  // of being silently ignored.
  if (callback != CALLBACK_NULL && callback != CALLBACK_WINDOW) return MMSYSERR_INVALFLAG;
  if (callback == CALLBACK_WINDOW && !dwCallback) return MMSYSERR_INVALPARAM;
  // The number only goes up while the state lives, so a closed handle's value is not given to a
  // later open.
  HMIXER h = reinterpret_cast<HMIXER>(s.nextHandle++);
  s.open[h] = {device, callback == CALLBACK_WINDOW ? reinterpret_cast<HWND>(dwCallback) : nullptr};
  *phmx = h;
  return MMSYSERR_NOERROR;
}

// Later changes are no longer posted for this handle, but a message already gathered or queued can
// still arrive after the close.
MMRESULT mixerClose(HMIXER hmx) {
  std::lock_guard<std::mutex> g(g_lock);
  return Current().open.erase(hmx) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT mixerGetDevCapsA(UINT_PTR uMxId, LPMIXERCAPSA pmxcaps, UINT cbmxcaps) {
  if (!pmxcaps || cbmxcaps == 0) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> g(g_lock);
  State& s = Current();
  size_t device = 0;
  // There are no flags here to tell a handle from an id, so both are tried.
  auto it = s.open.find(reinterpret_cast<HMIXER>(uMxId));
  if (it != s.open.end()) {
    device = it->second.device;
  } else if (uMxId < s.devices.size()) {
    device = uMxId;
  } else {
    return MMSYSERR_BADDEVICEID;
  }
  MIXERCAPSA caps{};
  caps.wMid = 1;
  caps.wPid = static_cast<WORD>(device + 1);
  caps.vDriverVersion = 0x0100;
  CopyName(caps.szPname, s.devices[device].name);
  // BuildDevices gives each device these two destinations, speakers and recording. The checks on
  // dwDestination below rely on the same number.
  caps.cDestinations = 2;
  // A caller with a shorter structure gets just the leading fields, and bytes beyond the structure
  // in a longer buffer are left alone.
  std::memcpy(pmxcaps, &caps, std::min<size_t>(cbmxcaps, sizeof caps));
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ hmxobj, LPMIXERLINEA pmxl, DWORD fdwInfo) {
  if (!pmxl || pmxl->cbStruct < sizeof(MIXERLINEA)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> g(g_lock);
  State& s = Current();
  size_t device = 0;
  MMRESULT r = Resolve(s, hmxobj, fdwInfo, &device);
  if (r != MMSYSERR_NOERROR) return r;
  const Device& d = s.devices[device];
  const Line* found = nullptr;
  switch (fdwInfo & MIXER_GETLINEINFOF_QUERYMASK) {
    case MIXER_GETLINEINFOF_DESTINATION:
      // Checked before the number is merged into the line id, where a larger one could alter other
      // bits of it.
      if (pmxl->dwDestination >= 2) return MIXERR_INVALLINE;
      found = d.FindLine(mixer::kDestinationId | pmxl->dwDestination);
      break;
    case MIXER_GETLINEINFOF_SOURCE:
      if (pmxl->dwDestination >= 2) return MIXERR_INVALLINE;
      // Both numbers must match, since each source has one line under the speakers and another
      // under recording.
      for (const auto& l : d.lines)
        if (l.isSource && l.destination == pmxl->dwDestination && l.source == pmxl->dwSource) found = &l;
      break;
    case MIXER_GETLINEINFOF_LINEID: found = d.FindLine(pmxl->dwLineID); break;
    case MIXER_GETLINEINFOF_COMPONENTTYPE:
      // The first match wins. Lines under the speakers come before those under recording, so
      // asking for a microphone finds its playback line.
      for (const auto& l : d.lines)
        if (!found && l.component == pmxl->dwComponentType) found = &l;
      break;
    default: return MMSYSERR_INVALFLAG;
  }
  if (!found) return MIXERR_INVALLINE;
  FillLine(d, device, *found, pmxl);
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ hmxobj, LPMIXERLINECONTROLSA pmxlc, DWORD fdwControls) {
  if (!pmxlc || pmxlc->cbStruct < sizeof(MIXERLINECONTROLSA) || !pmxlc->pamxctrl ||
      pmxlc->cbmxctrl < sizeof(MIXERCONTROLA))
    return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> g(g_lock);
  State& s = Current();
  size_t device = 0;
  MMRESULT r = Resolve(s, hmxobj, fdwControls, &device);
  if (r != MMSYSERR_NOERROR) return r;
  Device& d = s.devices[device];
  switch (fdwControls & MIXER_GETLINECONTROLSF_QUERYMASK) {
    case MIXER_GETLINECONTROLSF_ALL: {
      const Line* l = d.FindLine(pmxlc->dwLineID);
      if (!l) return MIXERR_INVALLINE;
      // The count must be exact, neither more nor less. FillLine reports it as cControls.
      if (pmxlc->cControls != l->controls.size()) return MMSYSERR_INVALPARAM;
      // Entries are placed by the caller's size, not by ours: with a cbmxctrl of 160 the second
      // one starts at byte 160.
      auto* out = reinterpret_cast<BYTE*>(pmxlc->pamxctrl);
      for (size_t i = 0; i < l->controls.size(); ++i)
        FillControl(d.controls[l->controls[i]], reinterpret_cast<LPMIXERCONTROLA>(out + i * pmxlc->cbmxctrl));
      return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYID: {
      const Control* c = d.FindControl(pmxlc->dwControlID);
      if (!c) return MIXERR_INVALCONTROL;
      FillControl(*c, pmxlc->pamxctrl);
      // A control id is unique within the device, so no line is needed to ask, and the owning line
      // is handed back.
      pmxlc->dwLineID = c->lineId;
      return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYTYPE: {
      const Line* l = d.FindLine(pmxlc->dwLineID);
      if (!l) return MIXERR_INVALLINE;
      // Takes the first control of the type on the line and ignores cControls.
      for (size_t i : l->controls)
        if (d.controls[i].type == pmxlc->dwControlType) {
          FillControl(d.controls[i], pmxlc->pamxctrl);
          return MMSYSERR_NOERROR;
        }
      return MIXERR_INVALCONTROL;
    }
    default: return MMSYSERR_INVALFLAG;
  }
}

MMRESULT mixerGetControlDetailsA(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails) {
  if (!pmxcd) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> g(g_lock);
  State& s = Current();
  size_t device = 0;
  MMRESULT r = Resolve(s, hmxobj, fdwDetails, &device);
  if (r != MMSYSERR_NOERROR) return r;
  Device& d = s.devices[device];
  Control* c = d.FindControl(pmxcd->dwControlID);
  if (!c) return MIXERR_INVALCONTROL;
  const DWORD query = fdwDetails & MIXER_GETCONTROLDETAILSF_QUERYMASK;
  if (query == MIXER_GETCONTROLDETAILSF_LISTTEXT) {
    if (!c->List()) return MMSYSERR_INVALPARAM;
    r = CheckDetails(*c, pmxcd, sizeof(MIXERCONTROLDETAILS_LISTTEXTA));
    if (r != MMSYSERR_NOERROR) return r;
    auto* out = static_cast<BYTE*>(pmxcd->paDetails);
    const Line* dest = d.FindLine(c->lineId);
    for (DWORD i = 0; i < c->items; ++i) {
      const Line* src = d.FindLine((i << 16) | dest->destination);
      for (DWORD ch = 0; ch < pmxcd->cChannels; ++ch) {
        auto* t = reinterpret_cast<MIXERCONTROLDETAILS_LISTTEXTA*>(out + (i * pmxcd->cChannels + ch) * pmxcd->cbDetails);
        std::memset(t, 0, sizeof *t);
        t->dwParam1 = src ? src->id : 0;
        t->dwParam2 = src ? src->component : 0;
        CopyName(t->szName, src ? src->name : std::string());
      }
    }
    return MMSYSERR_NOERROR;
  }
  if (query != MIXER_GETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALFLAG;
  r = CheckDetails(*c, pmxcd, sizeof(DWORD));
  if (r != MMSYSERR_NOERROR) return r;
  auto* out = static_cast<BYTE*>(pmxcd->paDetails);
  const DWORD items = c->List() ? c->items : 1;
  for (DWORD i = 0; i < items; ++i)
    for (DWORD ch = 0; ch < pmxcd->cChannels; ++ch) {
      // Values are stored item by item with the channels of an item side by side, and the caller's
      // array has the same order.
      const DWORD v = c->values[i * c->channels + std::min(ch, c->channels - 1)];
      // Copied as bytes, since the caller's spacing need not be aligned for a DWORD.
      std::memcpy(out + (i * pmxcd->cChannels + ch) * pmxcd->cbDetails, &v, sizeof v);
    }
  return MMSYSERR_NOERROR;
}

// Checks the new values in full before storing them, then saves, and posts the notices last. A
// refused call leaves the control and the file as they were.
MMRESULT mixerSetControlDetails(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails) {
  if (!pmxcd) return MMSYSERR_INVALPARAM;
  std::vector<Post> posts;
  {
    std::lock_guard<std::mutex> g(g_lock);
    State& s = Current();
    size_t device = 0;
    MMRESULT r = Resolve(s, hmxobj, fdwDetails, &device);
    if (r != MMSYSERR_NOERROR) return r;
    if ((fdwDetails & MIXER_SETCONTROLDETAILSF_QUERYMASK) != MIXER_SETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALFLAG;
    Device& d = s.devices[device];
    Control* c = d.FindControl(pmxcd->dwControlID);
    if (!c) return MIXERR_INVALCONTROL;
    r = CheckDetails(*c, pmxcd, sizeof(DWORD));
    if (r != MMSYSERR_NOERROR) return r;
    const auto* in = static_cast<const BYTE*>(pmxcd->paDetails);
    const DWORD items = c->List() ? c->items : 1;
    std::vector<DWORD> values(c->values.size());
    DWORD selected = 0;
    for (DWORD i = 0; i < items; ++i)
      for (DWORD ch = 0; ch < c->channels; ++ch) {
        DWORD v = 0;
        std::memcpy(&v, in + (i * pmxcd->cChannels + std::min(ch, pmxcd->cChannels - 1)) * pmxcd->cbDetails, sizeof v);
        // Switches and list items take any nonzero value as on, so this comes before the range
        // check.
        if (c->type == MIXERCONTROL_CONTROLTYPE_MUTE || c->List()) v = v ? 1 : 0;
        if (v > c->Maximum()) return MIXERR_INVALVALUE;
        values[i * c->channels + ch] = v;
        selected += c->List() ? v : 0;
      }
    if (c->List() && selected != 1) return MIXERR_INVALVALUE;  // both lists here are single-select
    // Setting the values a control already has neither writes the file nor posts anything.
    const bool changed = values != c->values;
    c->values = values;
    if (changed) {
      // The file holds all devices, so it is written whole. Writing under the lock keeps the saves
      // in the order of the changes.
      win32::WriteFileAtomic(StorePath(), mixer::SaveValues(s.devices));
      // Each windowed handle on the device is told, including the one that made the change.
      for (const auto& [h, o] : s.open) {
        if (o.device != device || !o.window) continue;
        posts.push_back({o.window, MM_MIXM_CONTROL_CHANGE, reinterpret_cast<WPARAM>(h), static_cast<LPARAM>(c->id)});
        // A mute also counts as a change of its line, announced after the control's own message.
        if (c->type == MIXERCONTROL_CONTROLTYPE_MUTE)
          posts.push_back({o.window, MM_MIXM_LINE_CHANGE, reinterpret_cast<WPARAM>(h), static_cast<LPARAM>(c->lineId)});
      }
    }
  }
  // Outside the block, so the lock has been released by now.
  Deliver(posts);
  return MMSYSERR_NOERROR;
}
