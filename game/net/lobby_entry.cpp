/*
 * Fills one fixed-size list record and turns it into display lines. init and initDefault mark the
 * record used and copy their texts through copyText, which bounds each field; formatLine and
 * formatStatus only read the record.
 */
#include "game/net/lobby_entry.h"

#include <cstddef>
#include <cstdio>
#include <initializer_list>

// The record keeps the layout of its 400-byte form.
static_assert(offsetof(LobbyEntry, entryId) == 4 && offsetof(LobbyEntry, firstText) == 8);
// Each text takes 64 bytes, so name starts at 8 + 2 * 64 = 136 and sixthText at 136 + 3 * 64 =
// 328.
static_assert(offsetof(LobbyEntry, name) == 136 && offsetof(LobbyEntry, sixthText) == 328);
static_assert(offsetof(LobbyEntry, entryValue) == 392 && offsetof(LobbyEntry, status) == 396);
static_assert(sizeof(LobbyEntry) == 400);

namespace {

// The text goes in as an argument, so percent signs in it stay literal; null gives an empty field.
void copyText(char* to, const char* from) { std::snprintf(to, LobbyEntry::kTextSize, "%s", from != nullptr ? from : ""); }

}  // namespace

void LobbyEntry::clearAll() {
  usedFlag = 0;
  status = 0;
}

void LobbyEntry::clearUsed() { usedFlag = 0; }

// entryValue and status keep their earlier values.
void LobbyEntry::initDefault(const char* entryName) {
  usedFlag = 1;
  entryId = -1;
  copyText(name, entryName);
  for (char* text : {firstText, secondText, fourthText, fifthText, sixthText}) copyText(text, "N/A");
}

void LobbyEntry::init(int32_t newId, const char* first, const char* second, const char* entryName,
                      const char* fourth, const char* fifth, const char* sixth, int32_t newValue) {
  usedFlag = 1;
  entryId = newId;
  copyText(firstText, first);
  copyText(secondText, second);
  copyText(name, entryName);
  copyText(fourthText, fourth);
  copyText(fifthText, fifth);
  copyText(sixthText, sixth);
  entryValue = newValue;
}

void LobbyEntry::formatLine(int32_t number, char* out, size_t size) const {
  std::snprintf(out, size, "%d %s (%s, %s, %s)", number, name, sixthText, fifthText, fourthText);
}

void LobbyEntry::formatStatus(int32_t number, char* out, size_t size) const {
  // A cleared entry has status 0 and so shows the unknown text.
  const char* word = status == kStatusJoin ? "Join" : status == kStatusChat ? "Chat" : "UNKNOWN STATUS (OUTSIDE?)";
  std::snprintf(out, size, "%d %s", number, word);
}
