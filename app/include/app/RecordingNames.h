// Names of recorded files: the channel part, the start-time texts and the
// volume suffix of "<channel>(<start>).mpg" and "<base>.-volume-NN.mpg".
#pragma once

#include <ctime>

#include "mfc/cstring.h"

// Letters a channel part keeps at most: with the time text, a "_N" and a volume suffix the
// name stays well inside the 255 bytes of a file-name component even at 3 bytes a letter.
constexpr int kRecordingChannelChars = 64;

// The channel name with only what a file name may hold on Linux and on a Windows share: no
// / \ : * ? " < > | ^ + % , nor control characters, no leading blanks, no trailing dots or
// blanks, at most kRecordingChannelChars letters; "Recording" when nothing is left.
CString RecordingChannelPart(const char* channel);
// "FM Radio95.50 ": an FM station's part, from its frequency in hertz (two decimals of MHz).
CString FmStationPart(int hertz);
// "(20-12-26 10-15-00)": the start time (local) of a final name.
CString RecordingTimeText(time_t time);
// "(201226101500)": the start time (local) of a file being written.
CString RecordingTempStamp(time_t time);
// ".-volume-02": the suffix of the volume numbered number (2 for the second file).
CString RecordingVolumeSuffix(int number);
