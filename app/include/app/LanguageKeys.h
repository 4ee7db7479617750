// Language-file keys of the application frame.
#pragma once

constexpr char kLangAboutCaption[] = "Dialog0";
constexpr char kLangWrongPassword[] = "String48";
// "Xlass<k>": the name of programme class k (1..12) when there is no class file.
constexpr char kLangClassPrefix[] = "Xlass";
// The word after the radio count of a scan's "%d TV, %d %s".
constexpr char kLangRadioServices[] = "String160";
// Static of the About box that names the program; also its command text.
constexpr int kIdAboutProgramName = 1469;
