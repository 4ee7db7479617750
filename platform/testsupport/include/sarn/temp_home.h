// Test fixture: a fresh home folder (C:) and runtime folder for each test, so
// tests that run at once never share files, locks or shared memory.
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace sarn::test {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& Path() const { return path_; }
  // Host path of a file below the home folder.
  std::string File(const std::string& rel) const { return path_ + "/" + rel; }
  // Writes (or replaces) a file below the home folder, creating its folders.
  void Write(const std::string& rel, const std::string& content) const;
  // Whole content of a file below the home folder; empty when missing.
  std::string Read(const std::string& rel) const;

 private:
  std::string path_;
  std::string oldRuntime_;
  bool hadRuntime_ = false;
};

// A fixture that gives each test its own TempHome.
class HomeTest : public ::testing::Test {
 protected:
  TempHome home_;
};

}  // namespace sarn::test
