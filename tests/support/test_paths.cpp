/*
 * Resolves the test folders from environment variables with fallbacks, and builds a per-test
 * scratch folder under that base.
 */
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testing_support {

std::string sampleRoot() {
  const char* root = std::getenv("RACING_SAMPLE_ROOT");
  return root ? root : "game";
}

std::string scratchBase() {
  const char* base = std::getenv("RACING_TEST_TMP");
  if (base != nullptr && *base != '\0') return base;
  std::error_code ignored;
  return (std::filesystem::current_path(ignored) / "tmp").string();
}

std::string freshScratchFolder() {
  std::filesystem::path folder = scratchBase();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  // The process id keeps test programs running side by side apart; slashes, as in parameterized
  // test names, were replaced above so the name stays one folder deep.
  folder /= name + "." + std::to_string(::getpid());
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder.string();
}

}  // namespace testing_support
