// Where tests find the sample data and keep their scratch files.
#pragma once

#include <string>

namespace testing_support {

// The generated sample game root (the build's "game" folder).
std::string sampleRoot();

// Where scratch files go: $RACING_TEST_TMP when set, else "tmp" in the working folder (CTest runs
// the test programs in the build's tests folder). The same in every process of a run.
std::string scratchBase();

// A fresh, empty folder for one test, under the build tree; named after the running test.
std::string freshScratchFolder();

}  // namespace testing_support
