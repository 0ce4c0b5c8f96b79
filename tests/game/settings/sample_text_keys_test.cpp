// Every text key the program's sources ask the text table for is in the sample text table: a key that
// is missing shows "Localization file Err" on screen. The sources are read as text: in each file that
// looks texts up, every literal shaped like a key ("GameWaitingReady", "ChampStatusComplete" completed
// with a number, "Keyboard" completing "SetupOptions") must be a key of the table, begin one or end
// one, or be named below as a literal that is no key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/samplegen/text_table.h"

namespace {

namespace fs = std::filesystem;

// Literals of files that look texts up which are no keys, with the file that holds them.
const std::set<std::pair<std::string, std::string>> kNotKeys = {
    {"game/settings/menu_string_table.cpp", "Unknown"},       // the table's own file
    {"game/settings/config_file.cpp", "DedicatedServer"},    // a settings file section
    {"game/shell/host_window.cpp", "Egypt"},                 // a country name
    {"game/shell/host_window.cpp", "Host"},                  // the window's title
};

std::set<std::string> sampleKeys() {
  std::set<std::string> keys;
  for (const char* line : samplegen::sampleTextLines()) {
    const std::string text(line);
    if (!text.empty() && text[0] != '#') keys.insert(text.substr(0, text.find(';')));
  }
  return keys;
}

bool accounted(const std::string& literal, const std::set<std::string>& keys) {
  if (keys.count(literal) != 0) return true;
  for (const std::string& key : keys) {
    if (key.size() <= literal.size()) continue;
    if (key.compare(0, literal.size(), literal) == 0) return true;                          // a prefix
    if (key.compare(key.size() - literal.size(), literal.size(), literal) == 0) return true;  // a word
  }
  return false;
}

TEST(SampleTextKeys, EveryKeyTheSourcesAskForIsInTheSampleTable) {
  const fs::path root = fs::path(RACING_SOURCE_DIR) / "game";
  ASSERT_TRUE(fs::is_directory(root)) << root;
  const std::set<std::string> keys = sampleKeys();
  const std::regex lineComment("//[^\n]*");
  const std::regex keyLiteral("\"([A-Z][A-Za-z0-9]{3,})\"");
  std::map<std::string, int> foundIn;  // folder -> literals checked there
  std::vector<std::string> missing;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = std::regex_replace(text.str(), lineComment, "");
    if (source.find("getMenuString") == std::string::npos) continue;
    const std::string file = fs::relative(path, RACING_SOURCE_DIR).generic_string();
    for (std::sregex_iterator it(source.begin(), source.end(), keyLiteral), end; it != end; ++it) {
      const std::string literal = (*it)[1];
      if (kNotKeys.count({file, literal}) != 0) continue;
      ++foundIn[fs::relative(path.parent_path(), root).generic_string()];
      if (!accounted(literal, keys)) missing.push_back(file + ": \"" + literal + "\"");
    }
  }
  EXPECT_EQ(missing, std::vector<std::string>{}) << "keys the sample text table lacks";
  // The race, the lobby and the chat room were among the files read.
  EXPECT_GT(foundIn["race/hud"], 0);
  EXPECT_GT(foundIn["race"], 0);
  EXPECT_GT(foundIn["net"], 20);
  EXPECT_GT(foundIn["frontend"], 20);
}

}  // namespace
