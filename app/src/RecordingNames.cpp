// Names of recorded files.
#include "app/RecordingNames.h"

#include <cstring>

#include "mfc/time.h"

namespace {

bool Unsafe(unsigned char c) { return c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|^+%,", c) != nullptr; }

}  // namespace

CString RecordingChannelPart(const char* channel) {
  CString out;
  int letters = 0;
  for (const char* p = channel ? channel : ""; *p && letters < kRecordingChannelChars; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (Unsafe(c) || (c == ' ' && out.IsEmpty())) continue;
    out += static_cast<char>(c);
    ++letters;
  }
  // A share drops trailing dots and blanks of a name, and Linux keeps them: two different names.
  out.TrimRight(" .");
  return out.IsEmpty() ? CString("Recording") : out;
}

CString FmStationPart(int hertz) {
  CString text;
  text.Format("FM Radio%d.%02d ", hertz / 1000000, hertz % 1000000 / 10000);
  return text;
}

CString RecordingTimeText(time_t time) { return CTime(time).Format("(%d-%m-%y %H-%M-%S)"); }

CString RecordingTempStamp(time_t time) { return CTime(time).Format("(%d%m%y%H%M%S)"); }

CString RecordingVolumeSuffix(int number) {
  CString text;
  text.Format(".-volume-%02d", number);
  return text;
}
