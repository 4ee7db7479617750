// A hardware.ini of hard carriers for scans, shared by the scan tests and the
// scan benchmark.
#pragma once

namespace devicetest {

// The default home's terrestrial receiver with carriers a scan must get past: one 167 kHz
// above the frequency a list gives, a weak one (quality below 6), one whose
// tables never come and one whose multiplex has no services. A tuner finds a
// carrier within 100 kHz here, so the first misses without the offset search.
inline const char* const kScanEdgeAir = R"(
[Receiver 1]
Name=Sarno Hybrid T/QAM
Row=10
Path=bda
FrontEnd=terrestrial 40

[Terrestrial Scan Edge]
NetworkId=0x3101
NetworkName=Scan Edge
Tolerance=100kHz
Carrier=474167kHz Bandwidth=8 Strength=80 Quality=88 Multiplex="Edge Off"
Carrier=522MHz Bandwidth=8 Strength=12 Quality=4 Multiplex="Edge Weak"
Carrier=546MHz Bandwidth=8 Tables=never Multiplex="Edge Mute"
Carrier=554MHz Bandwidth=8 Multiplex="Edge Empty"
Carrier=570MHz Bandwidth=8 Strength=84 Quality=90 Multiplex="Edge Plain"

[Multiplex Edge Off]
TransportStreamId=0x0601
Seed=601
Duration=1s
Size=176x144
Start=2024-05-03T08:00:00Z
Service=0x6001 "Edge Off One"
Service=0x6002 "Edge Off Radio" Radio

[Multiplex Edge Weak]
TransportStreamId=0x0602
Seed=602
Duration=1s
Size=176x144
Start=2024-05-03T08:00:00Z
Service=0x6101 "Edge Faint"

[Multiplex Edge Mute]
TransportStreamId=0x0603
Seed=603
Duration=1s
Size=176x144
Start=2024-05-03T08:00:00Z
Service=0x6201 "Edge Unheard"

[Multiplex Edge Empty]
TransportStreamId=0x0604
Duration=1s
Start=2024-05-03T08:00:00Z

[Multiplex Edge Plain]
TransportStreamId=0x0605
Seed=605
Duration=1s
Size=176x144
Start=2024-05-03T08:00:00Z
Service=0x6401 "Edge Plain One"
)";

}  // namespace devicetest
