/*
 * Moves settings between the text configuration file and gGameSettings, with the key table
 * deciding how a key is read, stored, defaulted and written. Reading turns the stream into whole
 * lines, and parseConfigLine sends each to the numeric, text or key-binding path. Writing walks
 * the table in order, builds the whole text in memory and then hands it to writeFileAtomically.
 * Both directions share gHandSet, which remembers the lines a rewrite must keep. SetConfigDefaults
 * clears that record, so it belongs before a parse, not between a parse and the write that
 * follows.
 */
#include "game/settings/config_file.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/settings/tuning_presets.h"
#include "game/settings/race_lap_count.h"
#include "game/settings/config_keys.h"
#include "game/settings/config_log.h"
#include "game/settings/game_settings.h"
#include "game/settings/key_bindings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/settings/text_utils.h"
#include "game/settings/sled_model_number.h"
#include "platform/paths.h"

namespace {

// Held as unsigned char because 0xA3 does not fit a signed char; it is cast to char where it is
// searched for or appended.
constexpr unsigned char kPresetSeparator = 0xA3;
constexpr char kPresetMarker[] = "dummy";
// sizeof counts the terminator, so this is 6 - 1 = 5.
constexpr size_t kPresetMarkerLength = sizeof kPresetMarker - 1;

// Valid only for rows that name a member. Tuning option, preset and binding rows carry offset 0,
// which would point at the start of gGameSettings.
char* memberText(const ConfigKey& row) { return reinterpret_cast<char*>(&gGameSettings) + row.offset; }

// Copies exactly sizeof(T) bytes, so T must have the member's width; a wider type would overwrite
// the neighbouring member. Callers cast to a fixed-width type first for this reason.
template <typename T>
void storeMember(const ConfigKey& row, T value) {
  std::memcpy(reinterpret_cast<char*>(&gGameSettings) + row.offset, &value, sizeof value);
}

template <typename T>
T loadMember(const ConfigKey& row) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(&gGameSettings) + row.offset, sizeof value);
  return value;
}

// size includes the terminator and must be at least 1, because size - 1 wraps around for 0. With
// size 8, a text of 10 bytes keeps its first 7.
void copyCut(char* target, size_t size, std::string_view text) {
  const size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(target, text.data(), length);
  target[length] = '\0';
}

// A number truncated toward zero; false when it does not fit 64 bits.
bool truncated(double number, int64_t* value) {
  const double whole = std::trunc(number);
  // Written as a negation so that NaN, which fails both comparisons, is refused too. The bounds
  // lie just inside the int64_t range (about 9.22e18), which keeps the cast below defined.
  if (!(whole > -9.2e18 && whole < 9.2e18)) return false;
  *value = static_cast<int64_t>(whole);
  return true;
}

// Goes through unsigned types, where dropping the high bits is well defined: 4294967297 becomes 1
// and 4294967295 becomes -1.
int32_t low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Callers check isNumeric first; a text type would fall through to the default case and store
// nothing. A refused number leaves the setting at its earlier value.
void applyNumber(const ConfigKey& row, double number) {
  if (row.type == ConfigValueType::Float) {
    // A finite double beyond the float range has no defined conversion to float, so it is dropped
    // before the cast; infinity is dropped with it.
    if (std::fabs(number) > FLT_MAX) return;
    storeMember(row, static_cast<float>(number));
    return;
  }
  int64_t whole = 0;
  if (!truncated(number, &whole)) return;
  switch (row.type) {
    case ConfigValueType::Byte:
      storeMember(row, static_cast<uint8_t>(static_cast<uint64_t>(whole)));
      break;
    case ConfigValueType::Short:
      // Keeps the low 16 bits: 70000 is stored as 70000 - 65536 = 4464.
      storeMember(row, static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(whole))));
      // Read back from the member so that the global gets the narrowed value, not the number from
      // the line.
      if (row.extra == ConfigExtra::RaceLapCount) gRaceLapCount = loadMember<int16_t>(row);
      break;
    case ConfigValueType::Int:
      storeMember(row, low32(whole));
      break;
    case ConfigValueType::Port: {
      char text[16];
      // The member holds text, so the number is formatted again. The longest result,
      // "-2147483648", has 11 characters and fits the buffer with its terminator.
      std::snprintf(text, sizeof text, "%d", static_cast<int>(low32(whole)));
      copyCut(memberText(row), row.size, text);
      break;
    }
    case ConfigValueType::TuningOption:
      setTuningOption(row.option, low32(whole));
      // Option 0 is the model. It is read back after the set, so the sled number follows what the
      // tuning now reports; the number counts from one, so model 2 gives 3.
      if (row.option == 0) gSledModelNumber = getTuningOption(0) + 1;
      break;
    default:
      break;
  }
}

// The key file is tried at most once per ConfigParseState. A second sealed password reuses the
// first outcome, a failure included.
bool loadKey(ConfigParseState& state) {
  if (!state.keyTried) {
    state.keyTried = true;
    if (!state.keyFolder.empty()) loadSecretKey(state.keyFolder, false, state.key);
  }
  return state.key.valid;
}

void applyPassword(const ConfigKey& row, std::string_view value, ConfigParseState& state) {
  if (!isSealedSecret(value)) {
    copyCut(memberText(row), row.size, value);
    // This flag makes readConfigFile rewrite the file. An empty value has nothing to seal, so it
    // does not ask for a rewrite.
    if (!value.empty()) state.plainPasswordSeen = true;
    return;
  }
  std::string plain;
  if (loadKey(state) && openSealedSecret(value, state.key, plain)) {
    copyCut(memberText(row), row.size, plain);
  } else {
    // Without this the member would keep its earlier text, such as a default or the value of a
    // previous line.
    memberText(row)[0] = '\0';
    configLog("%s: the stored password cannot be opened with %s; it is left empty", row.key,
              state.key.valid ? "this installation's key" : "no key file");
  }
  std::fill(plain.begin(), plain.end(), '\0');
}

// The first five bytes are skipped by count, the name runs to the separator and six integers
// follow. "dummyFast", the separator byte and "0 0 1 0 0 0" store a preset named "Fast" with studs
// 1.
void applyTuningPreset(std::string_view value) {
  if (value.size() < kPresetMarkerLength) return;
  value.remove_prefix(kPresetMarkerLength);
  const size_t separator = value.find(static_cast<char>(kPresetSeparator));
  if (separator == std::string_view::npos) return;
  const std::string name(value.substr(0, separator));
  const std::string numbers(value.substr(separator + 1));
  int32_t v[6];
  const char* p = numbers.c_str();
  // p is both the start of the scan and the place where its end is returned, so each pass goes on
  // behind the previous number. Nothing is stored until all six are read, so a refused line leaves
  // the presets unchanged.
  for (int32_t& number : v) {
    if (!scanDecimalInt(p, &number, &p)) return;  // fewer than six numbers: refused
  }
  storeTuningPreset(name.c_str(), v[0], v[1], v[2], v[3], v[4], v[5]);
}

void applyText(const ConfigKey& row, std::string_view value, ConfigParseState& state) {
  switch (row.type) {
    case ConfigValueType::Text:
      copyCut(memberText(row), row.size, value);
      break;
    case ConfigValueType::Password:
      applyPassword(row, value, state);
      break;
    case ConfigValueType::TuningPresets:
      applyTuningPreset(value);
      break;
    default:
      break;
  }
}

// Decides which reader a row gets in parseConfigLine. Port counts as numeric although its member
// is text; a new numeric type left out here would be sent to applyText and ignored there.
bool isNumeric(ConfigValueType type) {
  switch (type) {
    case ConfigValueType::Byte:
    case ConfigValueType::Short:
    case ConfigValueType::Int:
    case ConfigValueType::Float:
    case ConfigValueType::Port:
    case ConfigValueType::TuningOption:
      return true;
    default:
      return false;
  }
}

// True for each slot the line bound.
void applyBindingLine(std::string_view key, const std::string& value, bool bound[kKeyBindingSlotCount]) {
  KeyBindings& bindings = gGameSettings.keyBindings;
  // The loop does not stop at a match, so slots that share an action name are each offered the
  // value.
  for (int slot = 0; slot < kKeyBindingSlotCount; ++slot) {
    bound[slot] = false;
    // The empty-name test keeps unnamed slots from matching an empty key, which ParseConfigString
    // can pass.
    if (bindings.actionNames[slot][0] != '\0' && key == bindings.actionNames[slot]) {
      bound[slot] = applyBindingValue(bindings, slot, value.c_str());
    }
  }
}

// Appends a text value with its line breaks turned into blanks.
void appendValue(std::string& out, std::string_view text) {
  // A line break inside a value would end the line early, and the rest would be read back as a
  // separate key.
  for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
}

void appendNumberLine(std::string& out, const char* key, double value) {
  char number[kFixedNumberBufferSize];
  formatFixedNumber(value, number);
  out += key;
  out += ' ';
  out += number;
  out += '\n';
}

double memberNumber(const ConfigKey& row) {
  // Port has no case here because buildConfigText writes that member as text.
  switch (row.type) {
    case ConfigValueType::Byte: return loadMember<uint8_t>(row);
    case ConfigValueType::Short: return loadMember<int16_t>(row);
    case ConfigValueType::Int: return loadMember<int32_t>(row);
    case ConfigValueType::Float: return loadMember<float>(row);
    case ConfigValueType::TuningOption: return getTuningOption(row.option);
    default: return 0;
  }
}

// The keys the writer would leave out (rows and action slots not marked written) that a line of the
// file gave a value: a user added them by hand, and the next write keeps them with their values.
struct HandSetKeys {
  // Indexed like kConfigKeys. It stays empty until the first mark, and handSetRow treats an index
  // past its end as not marked.
  std::vector<bool> rows;
  bool slots[kKeyBindingSlotCount] = {};
};
HandSetKeys gHandSet;

void forgetHandSetKeys() { gHandSet = HandSetKeys{}; }

void markHandSetRow(const ConfigKey& row) {
  // Rows marked written are saved anyway, so only the others need a record.
  if (row.written) return;
  if (gHandSet.rows.size() != kConfigKeyCount) gHandSet.rows.assign(kConfigKeyCount, false);
  // The index comes from pointer subtraction, so row must be the table's own element; a reference
  // to a copy would give a meaningless index.
  gHandSet.rows[static_cast<size_t>(&row - kConfigKeys)] = true;
}

bool handSetRow(size_t index) { return index < gHandSet.rows.size() && gHandSet.rows[index]; }

std::string configHostPath() { return platform::resolvePath(gConfigFileName ? gConfigFileName : "config.cfg"); }

}  // namespace

// Has to run again after the file is read, because a player_name line would replace the fixed
// name.
void applyDedicatedHostRule() {
  if (gDedicatedHost && !gRenderAnyway) {
    std::snprintf(gGameSettings.player_name, sizeof gGameSettings.player_name, "%s", "DedicatedServer");
  }
}

void SetConfigDefaults() {
  // The marks belong to values that are about to be replaced. If kept, the next write would save
  // plain defaults as if a user had typed them.
  forgetHandSetKeys();
  InitActionNames(gGameSettings.keyBindings);
  for (size_t i = 0; i < kConfigKeyCount; ++i) {
    const ConfigKey& row = kConfigKeys[i];
    switch (row.type) {
      case ConfigValueType::Byte: storeMember(row, static_cast<uint8_t>(row.number)); break;
      case ConfigValueType::Short: storeMember(row, static_cast<int16_t>(row.number)); break;
      case ConfigValueType::Int: storeMember(row, static_cast<int32_t>(row.number)); break;
      case ConfigValueType::Float: storeMember(row, static_cast<float>(row.number)); break;
      case ConfigValueType::Text:
      case ConfigValueType::Password:
      case ConfigValueType::Port:
        // For a localized row, text is a lookup key for the menu strings; otherwise it is the
        // default itself, with null standing for an empty text.
        copyCut(memberText(row), row.size, row.localized ? getMenuString(row.text) : (row.text ? row.text : ""));
        break;
      case ConfigValueType::TuningPresets:
        clearTuningPresets();
        // The numbers follow the order of the file format: model, lug height, studs, front couple,
        // stabilizer stiffness, clutch. The three presets differ in name and model, and each has
        // studs 1.
        storeTuningPreset(getMenuString("TuningDflt440"), 0, 0, 1, 0, 0, 0);
        storeTuningPreset(getMenuString("TuningDflt600"), 1, 0, 1, 0, 0, 0);
        storeTuningPreset(getMenuString("TuningDflt800"), 2, 0, 1, 0, 0, 0);
        break;
      case ConfigValueType::Bindings:
        setDefaultKeyBindings(gGameSettings.keyBindings);
        break;
      case ConfigValueType::TuningOption:
        break;  // the sled tuning keeps its own values
    }
  }
  applyDedicatedHostRule();
}

void parseConfigLine(std::string_view line, ConfigParseState& state) {
  // The key and value are handed on as C strings, which end at the first zero byte, so the line is
  // cut there from the start.
  const size_t zero = line.find('\0');
  if (zero != std::string_view::npos) line = line.substr(0, zero);
  size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  if (start == line.size()) return;
  size_t keyEnd = start;
  while (keyEnd < line.size() && line[keyEnd] != ' ' && line[keyEnd] != '\t') ++keyEnd;
  const std::string key(line.substr(start, keyEnd - start));
  // Exactly one blank is taken as the separator; further ones belong to the value, so "host_name
  // A" with two blanks gives " A". A tab ends the key but starts no text value.
  const bool hasTextValue = keyEnd < line.size() && line[keyEnd] == ' ';
  const std::string value = hasTextValue ? std::string(line.substr(keyEnd + 1)) : std::string();

  const ConfigKey* row = findConfigKey(key.c_str());
  if (!row) {
    if (hasTextValue) {
      bool bound[kKeyBindingSlotCount];
      applyBindingLine(key, value, bound);
      for (int slot = 0; slot < kKeyBindingSlotCount; ++slot) {
        // Only a binding that was accepted is remembered, so a line with an unusable input name is
        // not carried into the next write.
        if (bound[slot] && !kActionSlots[slot].written) gHandSet.slots[slot] = true;
      }
    }
    return;
  }
  if (isNumeric(row->type)) {
    const std::string rest(line.substr(keyEnd));
    double number = 0;
    if (scanDecimalNumber(rest.c_str(), &number)) {
      applyNumber(*row, number);
      markHandSetRow(*row);
    }
  } else if (hasTextValue) {
    applyText(*row, value, state);
    markHandSetRow(*row);
  }
}

void parseConfigStream(FILE* stream, ConfigParseState& state) {
  std::string line;
  bool overlong = false;
  int c;
  auto finishLine = [&] {
    // The CR is removed before the length test. A line of 65536 bytes ending in CR LF collects
    // 65537 and still passes, while 65537 bytes without a CR are skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!overlong && line.size() <= kConfigLineCap) parseConfigLine(line, state);
    line.clear();
    overlong = false;
  };
  while ((c = std::getc(stream)) != EOF) {
    if (c == '\n') {
      finishLine();
    } else if (!overlong) {
      if (line.size() > kConfigLineCap) {  // one byte more than the cap may still be the CR of CR LF
        overlong = true;
        line.clear();
      } else {
        line += static_cast<char>(c);
      }
    }
  }
  // The last line may lack a line end. An overlong one has had its text cleared, so the flag is
  // tested as well.
  if (!line.empty() || overlong) finishLine();
  if (std::ferror(stream)) configLog("reading %s stopped early", gConfigFileName ? gConfigFileName : "the configuration");
}

void ParseConfigNumber(const char* key, double number) {
  const ConfigKey* row = findConfigKey(key);
  if (row && isNumeric(row->type)) {
    applyNumber(*row, number);
    markHandSetRow(*row);
  }
}

void ParseConfigString(const char* key, const char* value) {
  if (!key || !value) return;
  const ConfigKey* row = findConfigKey(key);
  if (!row) {
    bool bound[kKeyBindingSlotCount];
    applyBindingLine(key, value, bound);
    return;
  }
  // The state lasts for this call only: a sealed password looks for the key file anew, and a clear
  // one causes no rewrite by itself.
  ConfigParseState state;
  state.keyFolder = configFolderOf(gConfigFileName);
  applyText(*row, value, state);
  markHandSetRow(*row);
}

bool ParseConfigFile(bool* plainPasswordSeen) {
  // Set before the file is opened, so the caller has a defined value when opening fails.
  if (plainPasswordSeen) *plainPasswordSeen = false;
  FILE* file = std::fopen(configHostPath().c_str(), "rb");
  if (!file) {
    SetConfigDefaults();
    return false;
  }
  ConfigParseState state;
  state.keyFolder = configFolderOf(gConfigFileName);
  parseConfigStream(file, state);
  std::fclose(file);
  if (plainPasswordSeen) *plainPasswordSeen = state.plainPasswordSeen;
  return true;
}

void readConfigFile() {
  InitActionNames(gGameSettings.keyBindings);
  // Defaults go in first because the parser touches only the keys it finds; a key absent from the
  // file keeps its default.
  SetConfigDefaults();
  bool plainPasswordSeen = false;
  if (!ParseConfigFile(&plainPasswordSeen)) {
    writeConfigFile();
    return;
  }
  applyDedicatedHostRule();
  // A password that was stored in the clear is sealed in the file at once.
  if (plainPasswordSeen) writeConfigFile();
}

std::string buildConfigText(const std::string& keyFolder) {
  std::string out;
  out.reserve(8192);
  // Loaded at the first password that is not empty, then shared by the later ones. With only empty
  // passwords the key file is never asked for.
  SecretKey key;
  bool keyTried = false;
  for (size_t i = 0; i < kConfigKeyCount; ++i) {
    const ConfigKey& row = kConfigKeys[i];
    if (!row.written && !handSetRow(i)) continue;
    switch (row.type) {
      case ConfigValueType::Byte:
      case ConfigValueType::Short:
      case ConfigValueType::Int:
      case ConfigValueType::Float:
      case ConfigValueType::TuningOption:
        appendNumberLine(out, row.key, memberNumber(row));
        break;
      case ConfigValueType::Text:
      case ConfigValueType::Port:
        out += row.key;
        out += ' ';
        appendValue(out, memberText(row));
        out += '\n';
        break;
      case ConfigValueType::Password: {
        out += row.key;
        out += ' ';
        const char* plain = memberText(row);
        if (plain[0] != '\0') {
          if (!keyTried) {
            keyTried = true;
            if (!keyFolder.empty()) loadSecretKey(keyFolder, true, key);
          }
          std::string sealed = sealSecret(plain, key);
          if (sealed.empty()) configLog("%s: no usable key file to seal it with; it is not saved", row.key);
          // When sealing fails, sealed is empty and the line holds just the key and a blank, which
          // reads back as an empty password; the clear text never reaches the file.
          out += sealed;
        }
        out += '\n';
        break;
      }
      case ConfigValueType::TuningPresets:
        // Each preset gets its own line under the same key, and reading stores them one by one. An
        // empty store writes no line.
        for (int p = 0; p < gTuningPresetCount; ++p) {
          const TuningPreset& preset = gTuningPresets[p];
          out += row.key;
          out += ' ';
          out += kPresetMarker;
          appendValue(out, preset.name);
          out += static_cast<char>(kPresetSeparator);
          char numbers[96];
          // Six numbers of up to 11 characters, five blanks, the line feed and the terminator need
          // 73 bytes at most.
          std::snprintf(numbers, sizeof numbers, "%d %d %d %d %d %d\n", static_cast<int>(preset.model),
                        static_cast<int>(preset.lugHeight), static_cast<int>(preset.studs),
                        static_cast<int>(preset.frontCouple), static_cast<int>(preset.stabilizerStiffness),
                        static_cast<int>(preset.clutch));
          out += numbers;
        }
        break;
      case ConfigValueType::Bindings: {
        const KeyBindings& bindings = gGameSettings.keyBindings;
        for (int slot = 0; slot < kKeyBindingSlotCount; ++slot) {
          // The same rule as for rows, applied per slot: written by table, or kept because the
          // file bound it.
          if (!kActionSlots[slot].written && !gHandSet.slots[slot]) continue;
          char name[kBindingNameBufferSize];
          appendValue(out, bindings.actionNames[slot]);
          out += ' ';
          appendValue(out, bindingInputName(bindings.slots[slot], name));
          out += '\n';
        }
        break;
      }
    }
  }
  return out;
}

bool writeConfigFile() {
  // The text is complete before the file is touched, so sealing and formatting never work on a
  // half-written file.
  const std::string text = buildConfigText(configFolderOf(gConfigFileName));
  return writeFileAtomically(configHostPath(), text);
}
