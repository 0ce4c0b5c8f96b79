#include "game/app/key_script.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/key_events.h"
#include "platform/paths.h"

namespace {

std::vector<ScriptedKey> gKeys;

}  // namespace

std::vector<ScriptedKey> parseKeyScript(const std::string& text, int* skippedLines) {
  std::vector<ScriptedKey> keys;
  int skipped = 0;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    std::istringstream words(line);
    std::string passText, name, extra;
    if (!(words >> passText)) continue;
    const bool digits = !passText.empty() && passText.size() <= 9 &&
                        passText.find_first_not_of("0123456789") == std::string::npos;
    const int scanCode = (words >> name) ? platform::scanCodeFromKeyName(name) : 0;
    if (!digits || scanCode == 0 || (words >> extra) || keys.size() >= kKeyScriptMaxKeys) {
      ++skipped;
      continue;
    }
    keys.push_back({static_cast<uint32_t>(std::strtoul(passText.c_str(), nullptr, 10)), scanCode});
  }
  if (skippedLines != nullptr) *skippedLines = skipped;
  return keys;
}

void loadKeyScriptFromEnvironment() {
  gKeys.clear();
  const char* path = std::getenv("RACING_KEY_SCRIPT");
  if (path == nullptr || *path == '\0') return;
  const int64_t size = platform::fileSize(path);
  std::vector<uint8_t> bytes;
  if (size < 0 || static_cast<uint64_t>(size) > kKeyScriptMaxBytes || !platform::readWholeFile(path, bytes)) {
    std::fprintf(stderr, "The key script %s cannot be read\n", path);
    return;
  }
  int skipped = 0;
  gKeys = parseKeyScript(std::string(bytes.begin(), bytes.end()), &skipped);
  if (skipped > 0) std::fprintf(stderr, "The key script %s has %d lines that name no pass and key\n", path, skipped);
}

void stepKeyScript(uint32_t pass) {
  for (const ScriptedKey& key : gKeys) {
    if (key.pass == pass) platform::queueKeyEvent(key.scanCode, true);
    if (key.pass + 1 == pass) platform::queueKeyEvent(key.scanCode, false);
  }
}

const std::vector<ScriptedKey>& keyScript() { return gKeys; }

void resetKeyScript() { gKeys.clear(); }
