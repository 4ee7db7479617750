// Graphs of the default home's receivers, started and stopped as the device
// manager does, with the virtual clock moved on while a tune polls its lock,
// and program records built from their tuning values.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "devices/DeviceTable.h"
#include "devices/TunerGraph.h"
#include "filtertest/clock_pump.h"
#include "receiver_home.h"

namespace devicetest {

// Device-table rows of the default home's receivers.
enum DefaultRow { kHybridRow = 10, kSatelliteRow = 18, kSatelliteCiRow = 19, kCableCiRow = 21, kOpenCableRow = 34 };

inline DeviceRecord RecordOfRow(int row, int ordinal = 0) {
  const DeviceTableRow* r = DeviceTableRowAt(row);
  DeviceRecord record;
  record.matchString = DeviceTableString(row);
  record.networkKind = r->networkKind;
  record.deviceType = r->deviceType;
  record.ordinal = ordinal;
  return record;
}

// The tuning values of a program record; frequencies as the record keeps them.
struct Tuning {
  int kind;  // 1 satellite, 2 cable, 3 terrestrial, 5 open cable
  int frequency, rate, polarisation;
  int lnb1 = 0, lnb2 = 0, switchInput = 0, tone = 0, toneBurst = 0, switchPort = 0, lnbPower = 0, modulation = 0;
};

inline GraphProgram Program(const Tuning& t) {
  GraphProgram p{};
  std::memcpy(p.head + 60, &t.kind, sizeof t.kind);
  // Element 1 is the LNB type: 1, universal.
  const int32_t values[] = {0, 1, t.lnb1, t.lnb2, t.frequency, t.rate, t.polarisation, t.switchInput,
                            t.tone, t.toneBurst, t.switchPort, t.lnbPower, t.modulation};
  std::memcpy(p.tuning, values, sizeof values);
  return p;
}

// A satellite program of the default air's dishes (universal LNB, power on).
inline Tuning Satellite(int frequencyMHz, int rate, int polarisation, int switchPort) {
  Tuning t{1, frequencyMHz, rate, polarisation};
  t.lnb1 = 9750;
  t.lnb2 = 10600;
  t.switchPort = switchPort;
  t.lnbPower = 1;
  return t;
}

class TuningHomeTest : public ReceiverHomeTest {
 protected:
  // Installs the receivers and the air and puts the process on the virtual clock.
  void InstallAir(const std::string& hardware) {
    Install(hardware.c_str());
    pump_.emplace(ClockThreads());
  }
  // How many threads wait on the clock when the graphs have done what is due: the
  // clock steps at once when they all wait, else after 1 ms of real time.
  virtual size_t ClockThreads() const { return 1; }
  void TearDown() override {
    pump_.reset();
    ReceiverHomeTest::TearDown();
  }

  // A started graph of a receiver's record.
  std::unique_ptr<CTunerGraph> StartGraph(const DeviceRecord& record) {
    auto graph = std::make_unique<CTunerGraph>();
    graph->SetDeviceInfo(&record);
    EXPECT_TRUE(graph->Start());
    return graph;
  }

  std::optional<filtertest::ClockPump> pump_;
};

class DefaultAirTest : public TuningHomeTest {
 protected:
  void SetUp() override { InstallAir(DefaultHardware()); }
};

}  // namespace devicetest
