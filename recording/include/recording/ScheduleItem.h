// One scheduled recording and the owning list behind "Schedule.sch".
#pragma once

#include <memory>
#include <vector>

#include "mfc/cstring.h"
#include "mfc/time.h"
#include "win32/types.h"

class CIniFile;

class CScheduleItem {
 public:
  enum { kOnce = 0, kDaily = 1, kWeekly = 2 };          // RecordMode
  enum { kNoEnd = 0, kCount = 1, kUntilDate = 2 };      // LoopRange

  CScheduleItem();
  virtual ~CScheduleItem();

  // Each accessor with a value replaces the field and answers the new value.
  CString ChannelName() const { return m_channelName; }
  CString ChannelName(LPCSTR value);
  CString ProgramName() const { return m_programName; }
  CString ProgramName(LPCSTR value);
  CTime GetStartTime() const { return m_startTime; }
  void SetStartTime(CTime t) {
    m_startTime = t;
    m_startClock = -1;
  }
  // The wanted local time of day (seconds) when a skipped hour moved the start; -1 none.
  int StartClock() const { return m_startClock; }
  void SetStartClock(int seconds) { m_startClock = seconds; }
  CTime GetEndTime() const { return m_endTime; }
  void SetEndTime(CTime t) { m_endTime = t; }
#define SARN_SCHEDULE_FIELD(Name, member) \
  int Name() const { return member; }     \
  int Name(int value) { return member = value; }
  SARN_SCHEDULE_FIELD(RecordMode, m_recordMode)      // 0 once, 1 daily, 2 weekly
  SARN_SCHEDULE_FIELD(Weekly, m_weekly)              // bit 0 Sunday .. bit 6 Saturday
  SARN_SCHEDULE_FIELD(LoopRange, m_loopRange)        // 0 no end, 1 LoopTimes more, 2 until EndTime's date
  SARN_SCHEDULE_FIELD(LoopTimes, m_loopTimes)        // repetitions left for LoopRange 1
  SARN_SCHEDULE_FIELD(StartWeekDay, m_startWeekDay)  // 1 Sunday .. 7 Saturday
  SARN_SCHEDULE_FIELD(Frequency, m_frequency)
  SARN_SCHEDULE_FIELD(SymbolRate, m_symbolRate)
  SARN_SCHEDULE_FIELD(Apid, m_apid)
  SARN_SCHEDULE_FIELD(Polarization, m_polarization)
#undef SARN_SCHEDULE_FIELD

  // Reads or writes the 13 keys of one "Record_%d" section, and "StartClock" while
  // it is set; FALSE when a write failed.
  virtual BOOL Serialize(CIniFile& profile, LPCSTR section);

 private:
  CString m_channelName;
  CString m_programName;
  CTime m_startTime;
  CTime m_endTime;
  int m_startClock = -1;
  int m_recordMode = 0;
  int m_weekly = 0;
  int m_loopRange = 0;
  int m_loopTimes = 0;
  int m_startWeekDay = 0;
  int m_frequency = 0;
  int m_symbolRate = 0;
  int m_apid = 0;
  int m_polarization = 0;
};

class CScheduleList {
 public:
  CScheduleList();
  virtual ~CScheduleList();
  CScheduleList(const CScheduleList&) = delete;
  CScheduleList& operator=(const CScheduleList&) = delete;

  // As CRecordFileList::LoadOrSave with the section "RECORD_NUM".
  virtual int LoadOrSave(LPCSTR path, BOOL save);
  virtual BOOL Serialize(CIniFile& profile);

  int Add(CScheduleItem* item);                   // 1 appended (owned); 0 null or already listed.
  int Contains(const CScheduleItem* item) const;  // Same object listed; 1 for null.
  void Remove(CScheduleItem* item);               // Destroys a listed item.
  void RemoveAll();
  int GetCount() const { return static_cast<int>(m_items.size()); }
  CScheduleItem* GetAt(int index) const;          // Null when out of range.

  static constexpr int kMaxItems = 10000;  // items a load takes at most (a bound on a damaged "Number")

 private:
  std::vector<std::unique_ptr<CScheduleItem>> m_items;
};
