// Fuzz entry point of the configuration reader: any bytes are read line by line into the settings;
// every text stays terminated within its member, and what is then written reads back to the same
// file (a write, a read and a second write give the same text).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/settings/tuning_presets.h"
#include "game/settings/config_file.h"
#include "game/settings/config_keys.h"
#include "game/settings/config_log.h"
#include "game/settings/game_settings.h"
#include "game/settings/key_bindings.h"
#include "game/settings/menu_string_table.h"
#include "tools/samplegen/text_table.h"

namespace {

void startFromDefaults() {
  gGameSettings = GameSettings{};
  SetConfigDefaults();
}

void parse(const void* data, size_t size) {
  if (size == 0) return;
  FILE* stream = fmemopen(const_cast<void*>(data), size, "rb");
  if (!stream) return;
  ConfigParseState state;  // no key folder: sealed values stay closed
  parseConfigStream(stream, state);
  std::fclose(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    loadMenuStringText(gMenuStringTable, samplegen::sampleTextTable());
    buildKeyNameTables();
    setConfigLogSink([](const std::string&) {});
    return true;
  }();
  (void)ready;

  startFromDefaults();
  parse(data, size);
  for (size_t i = 0; i < kConfigKeyCount; ++i) {
    const ConfigKey& row = kConfigKeys[i];
    if (row.size == 0) continue;
    const char* text = reinterpret_cast<const char*>(&gGameSettings) + row.offset;
    if (memchr(text, '\0', row.size) == nullptr) __builtin_trap();
  }
  if (gTuningPresetCount < 0 || gTuningPresetCount > kTuningPresetCapacity) __builtin_trap();

  // Passwords cannot be written without a key here; leave them out of the comparison.
  gGameSettings.player_password[0] = '\0';
  gGameSettings.server_password[0] = '\0';
  const std::string first = buildConfigText("");
  startFromDefaults();
  parse(first.data(), first.size());
  if (buildConfigText("") != first) __builtin_trap();
  return 0;
}
