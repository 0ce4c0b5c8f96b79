// The real program on a game root whose level folder holds, beside the sample venue, a copy of it cut
// in half and a file of random bytes named as a venue archive: it starts, reaches its main loop and
// exits 0 at its frame limit; only the sample venue is in the level table and the level log names
// both others.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/world/level_catalogue.h"
#include "game/world/level_log_sink.h"
#include "platform/paths.h"
#include "tests/game/support/program_fixture.h"

namespace {

class BrokenVenueStart : public program_test::ProgramFixture {};

TEST_F(BrokenVenueStart, BrokenArchivesAreLeftOutAndTheGameRuns) {
  namespace fs = std::filesystem;
  const fs::path levels = fs::path(root_) / "LEVELS";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::readWholeFile((levels / "Bear Junction.mrg").string(), bytes));
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(platform::writeWholeFile((levels / "Cut Junction.mrg").string(), bytes.data(), bytes.size()));
  std::vector<uint8_t> noise(5000);
  uint32_t seed = 99;
  for (auto& b : noise) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  ASSERT_TRUE(platform::writeWholeFile((levels / "Static.mrg").string(), noise.data(), noise.size()));
  std::vector<std::string> log;
  setLevelLogSink([&](const std::string& line) { log.push_back(line); });
  const int code = run({"/reload"});
  setLevelLogSink({});
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(boxShown("Client code error:"));
  EXPECT_STREQ(gLevelNames[0], "Bear Junction");
  EXPECT_STREQ(gLevelNames[1], "Lumber Run");
  EXPECT_STREQ(gLevelNames[2], kEmptyLevelName);
  for (const char* name : {"Cut Junction", "Static"}) {
    bool named = false;
    for (const std::string& line : log) named = named || line.find(name) != std::string::npos;
    EXPECT_TRUE(named) << name;
  }
}

}  // namespace
