// The simulated disc writers of the DVD engine and the discs in them. A
// writer's disc is the folder "C:\Discs\Writer N": its VIDEO_TS image and
// "disc.ini" (type, size, what is written, closed or not, the volume title).
// A new home's disc comes from the writer's [Disc Writer N] section.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "codecs/dvd_engine.h"
#include "dvd_vob.h"

namespace codecs::dvd {

struct Disc {
  int type = kDiscUnknown;    // kDiscUnknown: the tray is empty
  int64_t capacity = 0;       // sectors
  int64_t preset = 0;         // sectors written before this home knew the disc
  bool closed = false;        // finalized: nothing more can be written
  std::string volume;
  std::string application;    // the authoring program named in VIDEO_TS.IFO
  std::vector<TitleSet> titles;
  // Sectors in use: the preset, the title sets and the disc's IFO and BUP.
  int64_t Used() const;
  int64_t Free() const { return capacity > Used() ? capacity - Used() : 0; }
  bool Rewritable() const { return type == kDiscCdRw || type == kDiscDvdMinusRw || type == kDiscDvdPlusRw || type == kDiscDvdRam; }
  bool IsDvd() const { return type >= kDiscDvdMinusR; }
};

// A title set being recorded onto a writer's disc. Every call locks.
class Recording {
 public:
  Recording(int writer, int titleSet, std::string hostFolder, int64_t maxSectors);
  int Writer() const { return writer_; }
  void SetAc3(bool ac3);
  // One elementary-stream unit; false once the disc is full or a write failed.
  bool Write(bool video, const uint8_t* data, size_t size, bool timed, REFERENCE_TIME start);
  // A stream ended (VobWriter::End).
  void End(bool video);
  VobWriter::Stop Stopped() const;
  int64_t Sectors() const;
  int TitleSetNumber() const { return titleSet_; }
  // Ends the VOB files; the writer takes the title set from here.
  bool Finish(TitleSet* out, std::vector<std::string>* files);

 private:
  mutable std::mutex lock_;
  int writer_;
  int titleSet_;
  VobWriter vob_;
};

// Writers in hardware.ini order (0-based).
int WriterCount();
std::string WriterName(int writer);
// A copy of the disc in the writer; false for no such writer.
bool DiscOf(int writer, Disc* out);
// Opens a title set on the disc: null (with *why) without a disc, for a CD,
// a closed or full disc, or while another recording is open on it.
std::unique_ptr<Recording> OpenRecording(int writer, std::string* why);
// Writes the recording's title set and the disc's VIDEO_TS.IFO and BUP, and
// sets the volume title (kept when empty). A recording without a picture or
// sound leaves nothing. S_OK, or E_FAIL when the image could not be written;
// *stop (may be null) tells whether the VOB had to stop early.
HRESULT CloseRecording(std::unique_ptr<Recording> recording, const std::string& volume, const std::string& application,
                       VobWriter::Stop* stop = nullptr);
// Removes an open recording's files without a title set.
void DropRecording(std::unique_ptr<Recording> recording);
// Erases a rewritable disc: S_OK, or E_FAIL (no disc, write-once, recording).
HRESULT EraseDisc(int writer, bool vr);
// Closes the disc: S_OK, or E_FAIL (no disc, already closed, recording).
HRESULT FinalizeDisc(int writer);
// The tray: opening is refused while locked.
bool OpenTray(int writer);
void LockTray(int writer, bool locked);
// Removes VOB files of title sets that were never closed; how many went.
int DeleteUnfinished();
void Log(const std::string& line);

}  // namespace codecs::dvd
