// The one table of configuration keys. Every key of the file has one row, in the order the writer
// writes them; the defaults, the reader and the writer all work from it, so a key cannot be read
// without being defaulted or written under another name.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ConfigValueType : uint8_t {
  Byte,           // uint8_t member; a number's low 8 bits
  Short,          // int16_t member; a number's low 16 bits
  Int,            // int32_t member; a number's low 32 bits
  Float,          // float member
  Text,           // text member, cut to its size
  Password,       // text member, stored sealed
  Port,           // text member read as a number and kept as its decimal text ("network_port")
  TuningOption,   // one of the six sled tuning options (gSledTuning)
  TuningPresets,  // the "tuning_config" lines of the preset store
  Bindings,       // the lines of the action slots, keyed by action name
};

enum class ConfigExtra : uint8_t {
  None,
  RaceLapCount,  // reading the key also sets gRaceLapCount
};

struct ConfigKey {
  const char* key;
  ConfigValueType type;
  bool written;                // the writer always stores it; the others only when the file read
                               // gave them a value (config_file.h)
  size_t offset;               // member in GameSettings (numbers and texts)
  size_t size;                 // text member size
  double number;               // default number
  const char* text;            // default text, or the text-table key of a localized default
  bool localized;              // `text` is looked up with getMenuString
  int option;                  // TuningOption: 0 model, 1 lug height, 2 studs, 3 front couple,
                               // 4 stabilizer stiffness, 5 clutch
  ConfigExtra extra;
};

// The rows, in writing order; kConfigKeyCount of them.
extern const ConfigKey kConfigKeys[];
extern const size_t kConfigKeyCount;

// The row of a key (exact, case-sensitive), or nullptr. Action names are not rows: the Bindings
// row stands for all of them.
const ConfigKey* findConfigKey(const char* key);

// The sled tuning option of a TuningOption row.
int32_t getTuningOption(int option);
void setTuningOption(int option, int32_t value);
