// Where tests find the sample data and keep their scratch files.
#pragma once

#include <string>

namespace testing_support {

// The generated sample game root (the build's "game" folder).
std::string sampleRoot();

// A fresh, empty folder for one test, under the build tree; named after the running test.
std::string freshScratchFolder();

}  // namespace testing_support
