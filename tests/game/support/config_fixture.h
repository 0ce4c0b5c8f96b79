// Test fixture for the configuration: a scratch folder as the game root, the sample text table
// loaded, every global the configuration touches reset, and the log lines caught.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/settings/tuning_presets.h"
#include "game/settings/race_lap_count.h"
#include "game/settings/config_file.h"
#include "game/settings/config_log.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/settings/sled_model_number.h"
#include "game/settings/sled_tuning.h"
#include "platform/paths.h"
#include "tests/game/support/sample_texts.h"
#include "tests/support/test_paths.h"

namespace testing_support {

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = freshScratchFolder();
    platform::setGameRoot(folder);
    gConfigFileName = "config.cfg";
    loadSampleTexts();
    gGameSettings = GameSettings{};
    clearTuningPresets();
    gDedicatedHost = 0;
    gRenderAnyway = 0;
    gRaceLapCount = 3;
    gSledModelNumber = 1;
    gSledTuning = SledTuning{};
    setConfigLogSink([this](const std::string& line) { logLines.push_back(line); });
  }
  void TearDown() override { setConfigLogSink({}); }

  std::string path(const std::string& name = "config.cfg") const { return folder + "/" + name; }

  void writeFile(const std::string& text, const std::string& name = "config.cfg") const {
    std::ofstream out(path(name), std::ios::binary);
    out << text;
  }
  std::string readFile(const std::string& name = "config.cfg") const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) out.push_back(line);
    return out;
  }
  // The value written after "<key> " on the key's first line, or "<none>".
  std::string writtenValue(const std::string& key) const {
    for (const std::string& line : lines(readFile())) {
      if (line.compare(0, key.size() + 1, key + " ") == 0) return line.substr(key.size() + 1);
    }
    return "<none>";
  }
  // Reads a configuration text through the file, starting from the defaults.
  void readText(const std::string& text) {
    writeFile(text);
    readConfigFile();
  }
  // Writes the current settings and reads them back over fresh defaults.
  void writeAndReadBack() {
    ASSERT_TRUE(writeConfigFile());
    gGameSettings = GameSettings{};
    clearTuningPresets();
    readConfigFile();
  }

  std::string folder;
  std::vector<std::string> logLines;
};

}  // namespace testing_support
