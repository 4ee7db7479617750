// The scripted CI module of the test airs (the default home's module, PIN included).
#pragma once

// Page ids tie the dialogue together: the third entry of Items leads to the third of Next, which
// is pin, where 1234 opens pinok and another answer pinbad. The text starts with a line break, so
// the section header is its second line.
inline const char* const kTestCiModule = R"(
[CI Test CAM]
Name=Sarno CAM
CaSystem=0x0B00
PIN=1234
Page=main Kind=menu Title="Sarno CAM" Subtitle="Main menu" Bottom="Select an item" Items="Module information|Smart card|Parental PIN" Next=info|card|pin
Page=info Kind=list Title="Module information" Subtitle="Sarno CAM 1.2" Bottom="Press OK to go back" Items="Version 1.2.7|CA system 0x0B00|Slot 1"
Page=card Kind=list Title="Smart card" Subtitle="Card 0102 3344 5566" Bottom="Press OK to go back" Items="Card inserted|Subscription valid until 2030-12-31"
Page=pin Kind=enquiry Title="Parental PIN" Prompt="Enter your PIN" Length=4 Accept=pinok Refuse=pinbad
Page=pinok Kind=list Title="Parental PIN" Subtitle="PIN accepted" Bottom="Press OK to go back" Items="Parental level 18"
Page=pinbad Kind=list Title="Parental PIN" Subtitle="Wrong PIN" Bottom="Press OK to go back" Items="Try again"
)";
