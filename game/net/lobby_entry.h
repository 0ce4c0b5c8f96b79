// One entry of a lobby or game list: a player or a game with its status ("Join" or "Chat"), with
// accessors and two one-line text forms. A small self-contained record of the network room.
#pragma once

#include <cstddef>
#include <cstdint>

struct LobbyEntry {
  static constexpr int32_t kTextSize = 64;  // 63 characters and the terminator
  static constexpr int32_t kStatusJoin = 1;
  static constexpr int32_t kStatusChat = 2;

  uint8_t usedFlag = 0;
  int32_t entryId = -1;  // -1 when unknown
  char firstText[kTextSize] = {};
  char secondText[kTextSize] = {};
  char name[kTextSize] = {};
  char fourthText[kTextSize] = {};
  char fifthText[kTextSize] = {};
  char sixthText[kTextSize] = {};
  int32_t entryValue = 0;
  int32_t status = 0;  // 1 join, 2 chat, anything else unknown

  // Unused, status 0.
  void clearAll();
  // Unused.
  void clearUsed();
  uint8_t isUsed() const { return usedFlag; }
  uint8_t setUsed(uint8_t flag) { return usedFlag = flag; }
  // Used, id -1, the name, and "N/A" in the five other texts. Longer texts are cut at 63 characters.
  void initDefault(const char* entryName);
  // Used, with the id, the six texts in field order and the value.
  void init(int32_t newId, const char* first, const char* second, const char* entryName, const char* fourth,
            const char* fifth, const char* sixth, int32_t newValue);
  int32_t id() const { return entryId; }
  const char* nameText() const { return name; }
  int32_t value() const { return entryValue; }
  int32_t setValue(int32_t newValue) { return entryValue = newValue; }
  // "<number> <name> (<sixth>, <fifth>, <fourth>)", cut to fit `size` bytes with its terminator.
  void formatLine(int32_t number, char* out, size_t size) const;
  // "<number> Join", "<number> Chat" or "<number> UNKNOWN STATUS (OUTSIDE?)".
  void formatStatus(int32_t number, char* out, size_t size) const;
};
