// The device rows of the installed receivers in the BDA categories, handed to
// the system device enumerator.
#include <cctype>
#include <cstdio>

#include "bda_identity.h"
#include "drivers/bda_filters.h"
#include "drivers/hotplug.h"
#include "drivers/linuxdvb_frontend.h"
#include "drivers/receiver_state.h"
#include "dshow/devenum.h"

namespace drivers {

namespace {

// Tuner match strings and the receiver-component text that goes with each.
constexpr struct {
  // Compared with Receiver::match by EqualsNoCase, before Reference completes a shortened GUID, so
  // a 33-character prefix must stand here in the same shortened form.
  const char* tuner;
  // Goes into the device path through Reference, so a shortened entry here gets its last digits
  // when the row is built.
  const char* receiver;
} kReceiverTexts[] = {
    {"{8771b605-991e-415e-a8e3-9cd234520ba7}", "{603a0ce4-13f6-44a2-8480-9b6a63f1f903}"},
    {"{4f735f4c-a505-47bd-9a5c-6c058d354a4a}", "{5eecc694-008f-4b4a-be7f-1b1a55c13e9b}"},
    {"{e5644cc4-17a1-4eed-bd90-74fda1d65423}", "{5297613a-d97d-47f4-af3c-af825d846701}"},
    {"{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}", "{7a8092b0-3686-4db4-afcc-079cdfd28f16}"},
    {"{aabfa12a-baa7-4950-8ce0-5ab29a842500}", "{cc5f69ee-4c6f-484d-9d46-916edaa61500}"},
    {"{3ff44ee5-8547-402a-94f3-d447f4d7", "{5bb3dbd0-9e1e-424c-9281-6b5e7109"},
    {"{36e5e5fb-5190-4eaf-af45-5da22515ca17}", "{5ea9c066-1dfe-41c5-a2de-bf766e83c98e}"},
    {"{856c93db-1ec7-4517-9ef7-6f92ed159300}", "{0a66f4e5-a043-4d40-912b-f02f78eefa00}"},
    {"{856c93db-1ec7-4517-9ef7-6f92ed159301}", "{0a66f4e5-a043-4d40-912b-f02f78eefa01}"},
    {"{4a1135b7-8b1b-4682-ba16-6926b97be002}", "{0a66f4e5-a043-4d40-912b-f02f78eefa02}"},
    {"{4a1135b7-8b1b-4682-ba16-6926b97be003}", "{0a66f4e5-a043-4d40-912b-f02f78eefa03}"},
    {"{91b0cc87-9905-4d65-a0d1-5861c6f22cbf}", "{074649fe-2dd8-4c12-8a23-bd828badfffa}"},
    {"{3702dfc8-81ee-4363-816c-f74675a3245c}", "{90506484-843f-4da4-9515-b6fc4ba2e6a3}"},
    {"{92ecc2e0-82a6-4095-8eff-379403a0", "{5bc822b1-2ba8-4bae-9ca3-169eed72"},
    {"{9878bb92-0ad3-4d5c-8d73-d703fb30fb46}", "{4efdbe46-e7f5-4bf5-b935-eae8e0c96540}"},
    {"{33f72cf2-94b5-49e1-bd17-01c00778", "{5bc822b1-2ba8-4bae-9ca3-169eed72"},
};

// Being listed here decides the form of the identity in IdentityOf and the 1750 kHz shift in the
// tuner filter. An entry has to be spelled as the match string is, prefix for prefix.
constexpr const char* kUsbTuners[] = {
    "{3702dfc8-81ee-4363-816c-f74675a3245c}", "{92ecc2e0-82a6-4095-8eff-379403a0",
    "{d98f682b-189f-43e1-9f68-d49453370db6}", "{7c8095ab-c110-40e5-9f4d-310858bbbf64}",
    "{c30242da-6063-4d76-a0f1-a5e0b09f6acd}",
};

constexpr const char* kTunerCategory = "{71985f48-1ca1-11d3-9cc8-00c04f7971e0}";
constexpr const char* kReceiverCategory = "{fd0a5af4-b41d-11d2-9c95-00c04f7971e0}";

// A reference string for a path: a 33-character GUID prefix gets its last digits.
std::string Reference(const std::string& match) {
  // "{92ecc2e0-82a6-4095-8eff-379403a0" has 33 characters; with "0001}" it becomes a full GUID of
  // 38. A complete GUID passes through unchanged.
  if (match.size() == 33 && match[0] == '{') return match + "0001}";
  return match;
}

// Each byte becomes one wide character with no decoding, which keeps ASCII text as it is.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The receiver index and front end travel in the row because Entries needs them later to create
// the right filter; they cannot be read back from the path.
BdaDeviceRow Row(const Receiver& r, int index, int frontEnd, const char* category, const std::string& reference,
                 const std::string& friendly) {
  ReceiverIdentity id = IdentityOf(r, index);
  BdaDeviceRow row;
  row.receiver = index;
  row.frontEnd = frontEnd;
  row.displayName = Wide("@device:pnp:" + id.pathPrefix + "#" + category + "\\" + Reference(reference));
  row.friendlyName = Wide(friendly);
  row.instanceToken = id.token;
  return row;
}

// The second front end of a dual receiver is the device-table row that pairs with it.
const char* SecondFrontEndMatch(const Receiver& r) {
  // A null result tells AppendTunerRows to list just one tuner.
  if (r.frontEnds.size() < 2) return nullptr;
  // A non-zero row names the device-table entry directly. It must exist in the table, as the
  // result is used without a test.
  if (r.frontEnds[1].row) return FindDeviceRow(r.frontEnds[1].row)->match;
  // With no explicit row the pair is found by match string: row 10 goes with row 34 and row 16
  // with row 35. Other receivers get no second tuner row, even with two front ends.
  const DeviceRow* tenth = FindDeviceRow(10);
  const DeviceRow* sixteenth = FindDeviceRow(16);
  if (EqualsNoCase(r.match, tenth->match)) return FindDeviceRow(34)->match;
  if (EqualsNoCase(r.match, sixteenth->match)) return FindDeviceRow(35)->match;
  return nullptr;
}

// Turns rows into enumerator entries in the same order. No filter is created here; that waits
// until an entry's bind is called.
std::vector<dshow::DeviceEntry> Entries(const std::vector<BdaDeviceRow>& rows, bool tuner) {
  std::vector<dshow::DeviceEntry> out;
  for (const auto& row : rows) {
    dshow::DeviceEntry e;
    e.displayName = row.displayName;
    e.friendlyName = row.friendlyName;
    e.devicePath = row.displayName.substr(12);  // without "@device:pnp:"
    e.clsid = CLSID_Proxy;
    // Copied into plain integers for the lambdas to capture by value: the entries outlive the
    // rows, which are a temporary in the callers below.
    const int receiver = row.receiver, frontEnd = row.frontEnd;
    if (tuner)
      e.bind = [receiver, frontEnd](REFIID riid, void** ppv) { return CreateBdaTunerFilter(receiver, frontEnd, riid, ppv); };
    else
      e.bind = [receiver](REFIID riid, void** ppv) { return CreateBdaReceiverFilter(receiver, riid, ppv); };
    out.push_back(std::move(e));
  }
  return out;
}

// The constructor registers both categories during static initialisation. The callbacks build
// their rows anew whenever they run, so a receiver plugged or unplugged in between is taken into
// account.
struct Sources {
  Sources() {
    dshow::AddDeviceSource(KSCATEGORY_BDA_NETWORK_TUNER, [] { return Entries(BdaTunerRows(), true); });
    dshow::AddDeviceSource(KSCATEGORY_BDA_RECEIVER_COMPONENT, [] { return Entries(BdaReceiverRows(), false); });
  }
} g_sources;

}  // namespace

// An index without a state counts as plugged, so absence has to be shown by a state that says so.
bool Plugged(int index) {
  auto state = ReceiverState::Of(index);
  if (!state || state->Present()) return true;
  // A receiver that did not go away with its card stays unplugged, and so does one whose card
  // still gives no answer.
  if (!state->GoneWithCard() || !CardAnswers(state->Config())) return false;
  // Present is read once more because the receiver may have been brought back elsewhere in the
  // meantime; the report then need not succeed for it to count as plugged.
  return ReportReceiverBack(index) || state->Present();
}

// Depends on nothing but the receiver's match and row and its index, so repeated calls give the
// same strings and the users of an identity agree with each other.
ReceiverIdentity IdentityOf(const Receiver& r, int index) {
  ReceiverIdentity id;
  id.usb = IsUsbTuner(r.match);
  // Row 18 gives 0x0112. Without a row the index takes its place above 0x80, so index 2 gives
  // 0x0182.
  id.productId = 0x0100 + static_cast<unsigned>(r.row > 0 ? r.row : 0x80 + index);
  // Used again for every string below, so each result is copied into its member before the next
  // one is formatted.
  char buf[160];
  if (id.usb) {
    std::snprintf(buf, sizeof buf, "sarn%04d", index + 1);
    id.token = buf;
    std::snprintf(buf, sizeof buf, "\\\\?\\usb#vid_%04x&pid_%04x#%s", id.vendorId, id.productId, id.token.c_str());
    id.pathPrefix = buf;
    std::snprintf(buf, sizeof buf, "USB\\VID_%04X&PID_%04X\\SARN%04d", id.vendorId, id.productId, index + 1);
    id.instanceId = buf;
    std::snprintf(buf, sizeof buf, "USB\\VID_%04X&PID_%04X", id.vendorId, id.productId);
    id.hardwareId = buf;
    id.uiNumber = 0;
    std::snprintf(buf, sizeof buf, "Port_#%04d.Hub_#0003", index + 1);
    id.location = buf;
    id.bus = 0;
  } else {
    id.bus = 4 + index;
    // The index is added to the number, so index 1 gives 4&2b5a1c31&0&00e0 and two equal cards
    // still have different paths.
    std::snprintf(buf, sizeof buf, "4&%08x&0&00e0", 0x2b5a1c30u + static_cast<unsigned>(index));
    id.token = buf;
    // Row 18 at index 0 gives \\?\pci#ven_1ae7&dev_0112&subsys_01121ae7&rev_01#4&2b5a1c30&0&00e0.
    std::snprintf(buf, sizeof buf, "\\\\?\\pci#ven_%04x&dev_%04x&subsys_%04x%04x&rev_01#%s", id.vendorId, id.productId,
                  id.productId, id.vendorId, id.token.c_str());
    id.pathPrefix = buf;
    std::string upper = id.token;
    // The cast to unsigned char matters because toupper is undefined for negative values other
    // than EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::snprintf(buf, sizeof buf, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_01\\%s", id.vendorId, id.productId,
                  id.productId, id.vendorId, upper.c_str());
    id.instanceId = buf;
    // Leaves out revision and instance, so two receivers of the same product share this id while
    // their instance ids differ.
    std::snprintf(buf, sizeof buf, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X", id.vendorId, id.productId, id.productId,
                  id.vendorId);
    id.hardwareId = buf;
    id.uiNumber = index + 1;
    std::snprintf(buf, sizeof buf, "PCI bus %d, device 0, function 0", id.bus);
    id.location = buf;
  }
  return id;
}

// Null means that the tuner has no separate receiver component, and AppendReceiverRows then adds
// no row.
const char* ReceiverComponentText(const std::string& tunerMatch) {
  for (const auto& t : kReceiverTexts)
    if (EqualsNoCase(tunerMatch, t.tuner)) return t.receiver;
  return nullptr;
}

bool IsUsbTuner(const std::string& match) {
  for (const char* m : kUsbTuners)
    if (EqualsNoCase(match, m)) return true;
  return false;
}

namespace {

// Both front ends get the same instance token, since it comes from the receiver index; their paths
// differ in the reference string at the end.
void AppendTunerRows(const Receiver& r, int index, std::vector<BdaDeviceRow>* rows) {
  rows->push_back(Row(r, index, 0, kTunerCategory, r.match, r.name));
  if (const char* second = SecondFrontEndMatch(r))
    rows->push_back(Row(r, index, 1, kTunerCategory, second, r.name + " (2)"));
}

void AppendReceiverRows(const Receiver& r, int index, std::vector<BdaDeviceRow>* rows) {
  if (const char* text = ReceiverComponentText(r.match))
    rows->push_back(Row(r, index, 0, kReceiverCategory, text, r.name + " Receiver"));
}

// The index handed to append is the position among all installed receivers. Unplugged ones are
// skipped but still counted, so the others keep their numbers and tokens.
std::vector<BdaDeviceRow> PluggedRows(void (*append)(const Receiver&, int, std::vector<BdaDeviceRow>*)) {
  std::vector<BdaDeviceRow> rows;
  auto cfg = InstalledHardware();
  if (!cfg) return rows;
  for (size_t i = 0; i < cfg->receivers.size(); ++i)
    if (Plugged(static_cast<int>(i))) append(cfg->receivers[i], static_cast<int>(i), &rows);
  return rows;
}

}  // namespace

std::vector<BdaDeviceRow> BdaTunerRows() { return PluggedRows(AppendTunerRows); }
std::vector<BdaDeviceRow> BdaReceiverRows() { return PluggedRows(AppendReceiverRows); }

// Plugged is left out on purpose of the contract: the rows of a receiver that has gone can still
// be named. A bad index or no installed hardware gives an empty list.
std::vector<BdaDeviceRow> BdaRowsOf(int index) {
  std::vector<BdaDeviceRow> rows;
  auto cfg = InstalledHardware();
  if (!cfg || index < 0 || index >= static_cast<int>(cfg->receivers.size())) return rows;
  AppendTunerRows(cfg->receivers[index], index, &rows);
  AppendReceiverRows(cfg->receivers[index], index, &rows);
  return rows;
}

}  // namespace drivers

// Pulled into every program that links the drivers (see CMakeLists).
extern "C" void sarn_drivers_devices() {}
