// Pictures of the desktop and windows, and the --screenshot option.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "display/display.h"
#include "display/program.h"
#include "gdi/gdi.h"
#include "mfc/app.h"
#include "mfc/wnd.h"
#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "win32/atomic_file.h"
#include "win32/metrics.h"
#include "win32/window.h"

namespace {

// The tests write below the fixture's home folder. Paths from home_.File() begin with home_.Path()
// and one separator, which the unwritable-target test relies on to turn them back into relative
// names.
class Picture : public sarn::test::HomeTest {};

// Pixels run row by row from the top left, so entry i is at (i % 3, i / 3): 0x123456, entry 3, is
// at (0, 1). All six values differ, so a swapped channel, a flipped row or a shifted pixel shows
// up in a comparison.
gdi::Frame Sample() {
  gdi::Frame f;
  f.width = 3;
  f.height = 2;
  f.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
  return f;
}

TEST_F(Picture, PngKeepsEveryPixel) {
  gdi::Frame f = Sample(), back;
  std::string path = home_.File("f.png");
  ASSERT_TRUE(display::SaveFrame(f, path));
  ASSERT_TRUE(display::LoadPng(path, &back));
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.pixels, f.pixels);
  EXPECT_EQ(display::FrameHash(back), display::FrameHash(f));
  // Only the result counts here, since back already holds the picture loaded above.
  EXPECT_FALSE(display::LoadPng(home_.File("missing.png"), &back));
}

TEST_F(Picture, BmpByItsExtension) {
  gdi::Frame f = Sample();
  // The upper-case extension checks that the format is chosen without regard to case; reading the
  // file back as a BMP proves the choice.
  std::string path = home_.File("f.BMP");
  ASSERT_TRUE(display::SaveFrame(f, path));
  gdi::BmpImage img;
  ASSERT_TRUE(gdi::ReadBmpFile(path, &img));
  EXPECT_EQ(img.bitsPerPixel, 24);
  // Three 24-bit pixels take 9 bytes and BMP pads each row to 12, so a padding mistake would spoil
  // the second row, i = 3 to 5.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(img.Pixel(i % 3, i / 3), f.pixels[i]) << i;
}

// A picture that cannot be written reports it and leaves nothing behind.
TEST_F(Picture, AnUnwritableTargetFailsWithoutAFile) {
  // Writing a file inside it makes "taken" a folder, so the later save to that path finds its name
  // occupied.
  home_.Write("taken/.keep", "");
  gdi::Frame bad = Sample();
  bad.pixels.push_back(0x111111);  // more pixels than its size holds
  const struct {
    const char* what;
    std::string path;
    gdi::Frame frame;
  } cases[] = {
      {"missing folder, PNG", home_.File("no/such/folder/f.png"), Sample()},
      {"missing folder, BMP", home_.File("no/such/folder/f.bmp"), Sample()},
      {"a folder in the way", home_.File("taken"), Sample()},
      {"pixels beyond the size, PNG", home_.File("bad.png"), bad},
      {"pixels beyond the size, BMP", home_.File("bad.bmp"), bad},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(display::SaveFrame(c.frame, c.path)) << c.what;
    // Cuts the home path and the separator off, as Read takes names relative to the home.
    EXPECT_EQ(home_.Read(c.path.substr(home_.Path().size() + 1)), "") << c.what;
  }
  // Looks at the home's top level only, which is where the targets "taken", "bad.png" and
  // "bad.bmp" lie and where a temporary file beside them would remain.
  for (const auto& entry : std::filesystem::directory_iterator(home_.Path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(win32::IsAtomicWriteTemporary(name) || name.find(".tmp") != std::string::npos) << name;
  }
}

TEST_F(Picture, ScreenshotOfTheDesktopShowsItsWindows) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "PictureTest";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClass(&wc);
  // A popup without border or caption is all client area, so the black brush fills x 10 to 39 and
  // y 20 to 59. That puts (15, 25) inside the window and (5, 5) on the bare desktop.
  HWND w = CreateWindowEx(0, "PictureTest", "", WS_POPUP | WS_VISIBLE, 10, 20, 30, 40, nullptr, nullptr, nullptr, nullptr);
  std::string path = home_.File("desk.png");
  ASSERT_TRUE(display::Screenshot(path));
  gdi::Frame f;
  ASSERT_TRUE(display::LoadPng(path, &f));
  EXPECT_EQ(f.width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(f.At(15, 25), 0u);
  EXPECT_EQ(f.At(5, 5), gdi::kDesktopColor);
  ASSERT_TRUE(display::ScreenshotWindow(w, home_.File("w.bmp")));
  gdi::BmpImage img;
  ASSERT_TRUE(gdi::ReadBmpFile(home_.File("w.bmp"), &img));
  EXPECT_EQ(img.width, 30);
  EXPECT_EQ(img.height, 40);
  // The window goes first, because a class cannot be unregistered while a window of it exists.
  DestroyWindow(w);
  UnregisterClass("PictureTest", nullptr);
}

TEST(ScreenshotOption, IsTakenOutOfTheArguments) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::vector<std::string> rest;
  } cases[] = {
      {{"prog", "--screenshot", "a.png", "--home", "h"}, "a.png", {"prog", "--home", "h"}},
      {{"prog", "--screenshot=b.bmp"}, "b.bmp", {"prog"}},
      {{"prog", "--home", "h"}, "", {"prog", "--home", "h"}},
      {{"prog", "--screenshot"}, "", {"prog", "--screenshot"}},
  };
  for (Case& c : cases) {
    std::vector<char*> argv;
    // The pointers refer to the strings in c.args, which must stay alive and unresized while argv
    // is in use.
    for (auto& a : c.args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(c.args.size());
    EXPECT_EQ(display::TakeScreenshotOption(&argc, argv.data()), c.file);
    std::vector<std::string> rest(argv.begin(), argv.begin() + argc);
    EXPECT_EQ(rest, c.rest);
    // The terminator has to move up with the remaining arguments: the first case shrinks from 5 to
    // 3, so argv[3] must be null.
    EXPECT_EQ(argv[argc], nullptr);
  }
}

// A program whose main window is a black square at (10, 20); it runs until closed.
class CSquareApp : public CWinApp {
 public:
  CSquareApp() : CWinApp("Square") {}
  BOOL InitInstance() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = AfxWndProc;
    wc.lpszClassName = "SquareProgram";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClass(&wc);
    if (!square_.CreateEx(0, "SquareProgram", "", WS_POPUP | WS_VISIBLE, 10, 20, 30, 40, nullptr, nullptr)) return FALSE;
    m_pMainWnd = &square_;
    return TRUE;
  }

 private:
  CWnd square_;
};

// args: the home folder, the screenshot's file and, when given, the file that takes its errors.
SARN_CHILD(ScreenshotProgram) {
  // Exit code 10 keeps a failed redirection apart from the 0 and 1 the tests expect.
  if (args.size() > 2 && !std::freopen(args[2].c_str(), "w", stderr)) return 10;
  // RunProgram is not handed the application, so the object must exist before the call.
  CSquareApp app;
  std::string a0 = "square", a1 = "--home", a2 = args[0], a3 = "--screenshot", a4 = args[1];
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
  return display::RunProgram(5, argv, {"square", "Square", "1"});
}

TEST_F(Picture, ProgramsSaveTheDesktopAndEndWithTheScreenshotOption) {
  std::string path = home_.File("shot.png");
  // The program would otherwise run until closed, so getting an exit code at all shows that the
  // option ended it.
  EXPECT_EQ(sarn::test::RunChild("ScreenshotProgram", {home_.Path(), path}), 0);
  gdi::Frame f;
  ASSERT_TRUE(display::LoadPng(path, &f));
  EXPECT_EQ(f.At(15, 25), 0u) << "the program's window";
  EXPECT_EQ(f.At(5, 5), gdi::kDesktopColor);
}

TEST_F(Picture, AScreenshotThatCannotBeWrittenEndsTheProgramWithItsReason) {
  const std::string target = home_.File("no/such/folder/shot.png");
  EXPECT_EQ(sarn::test::RunChild("ScreenshotProgram", {home_.Path(), target, home_.File("errors.txt")}), 1);
  const std::string errors = home_.Read("errors.txt");
  // Compares the first line only; without a line break find gives npos and substr keeps the whole
  // text.
  EXPECT_EQ(errors.substr(0, errors.find('\n')),  // the leak checker may add its own lines
            "square: cannot write the screenshot " + target + ": The system cannot find the path specified.");
}

}  // namespace
