// Writing and reading replay files, their sample records and the saved-game names.
#include "game/race/replay_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/game_clock.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/racer/bit_stream.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/settings/config_file.h"
#include "game/settings/startup_flags.h"
#include "game/sim/sim_hooks.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"
#include "platform/paths.h"

namespace {

// Header offsets.
constexpr size_t kRiderEventCountAt = 60;
// Byte positions of the counts inside the header. The eight sample counts take four bytes each
// from 68, so they end at 100 where the flag count begins. The writer and the reader both use
// these constants, so moving one changes the format for files already saved.
constexpr size_t kLengthAt = 64;
constexpr size_t kSampleCountsAt = 68;
constexpr size_t kFlagCountAt = 100;
constexpr size_t kImpactCountAt = 104;
constexpr size_t kGameEventCountAt = 108;
constexpr size_t kHealthCountAt = 112;
constexpr size_t kChatCountAt = 116;
constexpr size_t kRaceParamsAt = 120;
// The player records close the header: 284 + 8 * 168 = 1628, which the assertion below holds to.
constexpr size_t kPlayersAt = 284;
static_assert(kPlayersAt + kReplaySlots * kReplayPlayerRecordSize == kReplayHeaderSize, "header layout");

// The counts of a header, as read.
struct HeaderCounts {
  int32_t version = 0;
  int32_t samples[kReplaySlots] = {};
  int32_t flags = 0, impacts = 0, gameEvents = 0, health = 0, chat = 0, riderEvents = 0;
};

int32_t getI32(const uint8_t* at) { return static_cast<int32_t>(readLe32(at)); }
void putI32(uint8_t* at, int32_t v) { writeLe32(at, static_cast<uint32_t>(v)); }

// A byte reader over the file that fails once a read goes past its end.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  // Returns the next n bytes and steps past them, or returns null and stays where it was. The test
  // subtracts instead of adding, so a huge n cannot wrap around; this relies on `at` never passing
  // `size`, which code that moves `at` directly must also keep.
  const uint8_t* take(size_t n) {
    if (size - at < n) return nullptr;
    const uint8_t* p = data + at;
    at += n;
    return p;
  }
};

// Turns a value into an unsigned field of the given width, dropping the fraction. With 18 bits the
// top is 262143, so 300000 is stored as 262143 and -5 as 0. Both limits are tested before the
// cast, because converting an out-of-range double to an integer is undefined.
uint32_t clampField(double value, uint32_t bits) {
  const double top = static_cast<double>((1u << bits) - 1u);
  if (!(value > 0.0)) return 0;  // NaN too
  return value >= top ? static_cast<uint32_t>(top) : static_cast<uint32_t>(value);
}

// Must pass before any record is read: the sample loop and the stream copies in readReplayBytes
// use these counts as they are, so this check is what keeps them inside the store's capacities.
// Negative counts are refused too, since they would become enormous once cast to size_t.
bool countsWithinLimits(const HeaderCounts& c) {
  for (int32_t n : c.samples) {
    if (n < 0 || n > kReplaySampleCapacity) return false;
  }
  const auto within = [](int32_t n, int32_t limit) { return n >= 0 && n <= limit; };
  return within(c.flags, kReplayFlagCapacity) && within(c.impacts, kReplayImpactCapacity) &&
         within(c.health, kReplayHealthCapacity) && within(c.chat, kReplayChatCapacity) &&
         within(c.riderEvents, kReplayRiderEventCapacity) && within(c.gameEvents, kReplayGameEventLimit);
}

HeaderCounts readCounts(const uint8_t* h) {
  HeaderCounts c;
  c.version = getI32(h);
  c.riderEvents = getI32(h + kRiderEventCountAt);
  for (int32_t s = 0; s < kReplaySlots; ++s) c.samples[s] = getI32(h + kSampleCountsAt + 4 * s);
  c.flags = getI32(h + kFlagCountAt);
  c.impacts = getI32(h + kImpactCountAt);
  c.gameEvents = getI32(h + kGameEventCountAt);
  c.health = getI32(h + kHealthCountAt);
  c.chat = getI32(h + kChatCountAt);
  return c;
}

// Recognises one particular recording by its exact counts and time limit; a single different
// number makes it an ordinary replay. The version, the rider events and the sample counts of slots
// 2 to 7 are not compared.
bool isDemoReplay(const HeaderCounts& c, const RaceParams& race) {
  return c.flags == 13 && c.impacts == 23 && c.health == 14 && c.chat == 0 && c.gameEvents == 254 &&
         c.samples[0] == 1160 && c.samples[1] == 1068 && race.timeLimit == 120;
}

// Reads one stream's records into the store; false when short.
bool readStream(Reader& r, ReplayStream& s, int32_t count) {
  // Emptied first, so a short file leaves the stream with no records instead of a count that its
  // bytes do not back. A stream without storage fails even for a count of 0.
  s.count = 0;
  const size_t bytes = s.recordSize * static_cast<size_t>(count);
  const uint8_t* p = r.take(bytes);
  if (p == nullptr || s.bytes == nullptr) return false;
  std::memcpy(s.bytes, p, bytes);
  s.count = count;
  return true;
}

// A read chat line keeps at most 45 characters and a terminator.
void terminateChatLines(ReplayStream& chat) {
  for (int32_t i = 0; i < chat.count; ++i) chat.record(i)[5 + kReplayChatTextSize - 1] = 0;
}

// Colons go as well as both slashes, so the text can neither add a folder level nor name a drive.
// "A/B:C" becomes "ABC", and a null text gives an empty string.
std::string withoutSeparators(const char* text) {
  std::string out;
  for (const char* c = text != nullptr ? text : ""; *c != 0; ++c) {
    if (*c != '\\' && *c != '/' && *c != ':') out += *c;
  }
  return out;
}

// Stores the code if the caller asked for it and hands it back, so that callers can write
// `fail(code, x) == kReplayOk` to set the code and get the bool result in one expression. Success
// goes through it as well.
int32_t fail(int32_t* code, int32_t value) {
  if (code != nullptr) *code = value;
  return value;
}

}  // namespace

const char* replayResultText(int32_t code) {
  static const char* const kTexts[] = {"Ok",
                                       "Failure",
                                       "Failed to open file",
                                       "Failed to read from file",
                                       "Failed to write to file",
                                       "Version not supported",
                                       "Out of memory"};
  return code >= 0 && code <= 6 ? kTexts[code] : nullptr;
}

// 7 gives "07" and 12 gives "12". Values above 99 keep all their digits.
std::string formatTwoDigits(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, value > 9 ? "%d" : "0%d", value);
  return text;
}

std::string savedGameNameAt(const char* venue, std::time_t when, bool dedicatedHost, const std::string& configName) {
  std::tm local{};
  localtime_r(&when, &local);
  std::string name = std::string(kSavedGamesFolder) + "\\";
  if (dedicatedHost) name += withoutSeparators(configName.c_str()) + " ";
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. The time is joined with
  // dots because a colon is not allowed in a Windows file name. With year, month and day in that
  // order, names for the same venue sort by date.
  name += withoutSeparators(venue) + " " + std::to_string(local.tm_year + 1900) + "-" +
          formatTwoDigits(local.tm_mon + 1) + "-" + formatTwoDigits(local.tm_mday) + " " +
          formatTwoDigits(local.tm_hour) + "." + formatTwoDigits(local.tm_min) + "." + formatTwoDigits(local.tm_sec) +
          ".bin";
  return name;
}

char* MakeSavedGameName(const char* venue, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return buffer;
  const std::string name = savedGameNameAt(venue, std::time(nullptr), isHostWithoutView(), gConfigName);
  // A name longer than the buffer is cut but still terminated, so the ".bin" ending is lost first.
  std::snprintf(buffer, size, "%s", name.c_str());
  return buffer;
}

// ---- sample records ---------------------------------------------------------------------------------

namespace {

// Up to 128 bits packed least significant bit first, as the bit stream packs them; a record is at most
// 104 bits, so it is put together in two words and stored or taken byte by byte.
struct PackedBits {
  uint64_t word[2] = {0, 0};
  int32_t at = 0;
  // Appends the low `width` bits of value. A field that crosses the word boundary is split: in a
  // key record z starts at bit 56 with 17 bits, so 8 go to the top of word 0 and 9 to the bottom
  // of word 1. The split only happens with a nonzero shift at the widths used here, so `64 -
  // shift` stays a valid shift count.
  void put(int32_t width, uint64_t value) {
    value &= (uint64_t{1} << width) - 1;
    const int32_t w = at / 64, shift = at % 64;
    word[w] |= value << shift;
    if (shift + width > 64) word[w + 1] |= value >> (64 - shift);
    at += width;
  }
  // The mirror of put: fields must be taken in the order and with the widths they were put, as
  // nothing in the record marks where one ends.
  uint32_t take(int32_t width) {
    const int32_t w = at / 64, shift = at % 64;
    uint64_t value = word[w] >> shift;
    if (shift + width > 64) value |= word[w + 1] << (64 - shift);
    at += width;
    return static_cast<uint32_t>(value & ((uint64_t{1} << width) - 1));
  }
  // Picks the bytes out by shifting, so the record comes out the same whatever the machine's byte
  // order.
  void store(uint8_t* out, size_t bytes) const {
    for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(word[i / 8] >> (8 * (i % 8)));
  }
  // Ors the bytes in and leaves `at` alone, so it needs a fresh PackedBits whose words are still
  // zero.
  void load(const uint8_t* in, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) word[i / 8] |= static_cast<uint64_t>(in[i]) << (8 * (i % 8));
  }
};

}  // namespace

// Field widths add up to 1 + 19 + 18 + 18 + 17 + 3 * 10 = 103 bits of the 104 in 13 bytes. The
// leading 0 bit marks a key record. The offsets make negative values storable and must match those
// in decodeReplaySample.
void encodeReplayKeySample(const ReplaySample& s, uint8_t out[kReplayKeyRecordSize]) {
  PackedBits b;
  b.put(1, 0);
  // Hundredths of a second counted from -70 s: time 0 is stored as 7000 and 1.5 as 7150. The field
  // tops out at 524287, which is 5172.87 s.
  b.put(19, clampField((static_cast<double>(s.time) + 70.0) * 100.0, 19));
  b.put(18, clampField(static_cast<double>(s.x) + 25000.0, 18));
  b.put(18, clampField(static_cast<double>(s.y) + 25000.0, 18));
  b.put(17, clampField(static_cast<double>(s.z) + 40000.0, 17));
  // The angle is wrapped to 16 bits before its low 6 bits are dropped, so -64 becomes 0xFFC0 and
  // is stored as 1023. Precision is 64 units: 4660 is stored as 72 and read back as 4608.
  for (int32_t a : s.angles) b.put(10, (static_cast<uint32_t>(a) & 0xFFFFu) >> 6);
  b.store(out, kReplayKeyRecordSize);  // the last bit stays 0
}

size_t decodeReplaySample(const uint8_t* data, size_t size, const ReplaySample* previous, ReplaySample* out) {
  if (data == nullptr || size == 0) return 0;
  const bool delta = (data[0] & 1u) != 0;
  const size_t length = delta ? kReplayDeltaRecordSize : kReplayKeyRecordSize;
  // The full record length is checked before load, which reads that many bytes without a check of
  // its own.
  if (size < length || (delta && previous == nullptr)) return 0;
  PackedBits b;
  b.load(data, length);
  b.take(1);
  ReplaySample s;
  if (!delta) {
    s.time = static_cast<float>(b.take(19)) / 100.0f - 70.0f;
    s.x = static_cast<int32_t>(b.take(18)) - 25000;
    s.y = static_cast<int32_t>(b.take(18)) - 25000;
    s.z = static_cast<int32_t>(b.take(17)) - 40000;
    for (int32_t& a : s.angles) a = static_cast<int32_t>(b.take(10) << 6);
  } else {
    // A delta starts as a copy of the previous sample, and its fields are 1 + 8 + 5 + 5 + 6 + 3 *
    // 5 = 40 bits, or 5 bytes. Time can only move forward, by at most 2.55 s.
    s = *previous;
    s.time += static_cast<float>(b.take(8)) / 100.0f;
    // The 5-bit step is centred on 16: a stored 16 means no movement, 20 means +64, and the range
    // is -256 to +240. The z step below has 6 bits in units of 8, so its centre is 32 and its
    // range is -256 to +248.
    s.x += static_cast<int32_t>(b.take(5)) * 16 - 256;
    s.y += static_cast<int32_t>(b.take(5)) * 16 - 256;
    s.z += static_cast<int32_t>(b.take(6)) * 8 - 256;
    // Steps run from -1024 to +960, with 16 as no turn. The mask wraps the result into 0 to 65535:
    // angle 100 with a stored 0 gives -924, which becomes 64612.
    for (int32_t& a : s.angles) a = (a + static_cast<int32_t>(b.take(5)) * 64 - 1024) & 0xFFFF;
  }
  *out = s;
  return length;
}

void sortReplaySamples(ReplaySample* samples, int32_t count) {
  if (samples == nullptr || count < 2) return;
  std::stable_sort(samples, samples + count, [](const ReplaySample& a, const ReplaySample& b) { return a.time < b.time; });
}

// ---- player records ---------------------------------------------------------------------------------

void writeReplayPlayerRecord(const ReplayPlayerRecord& p, uint8_t out[kReplayPlayerRecordSize]) {
  // Clearing the whole record first gives the bytes between the fields a fixed value, so equal
  // records produce equal bytes.
  std::memset(out, 0, kReplayPlayerRecordSize);
  std::memcpy(out, p.name, sizeof p.name);
  out[16] = 0;
  std::memcpy(out + 17, p.secondName, sizeof p.secondName);
  out[33] = 0;
  // A signed 16-bit value, low byte first; the cast to uint16_t keeps the shift from spreading the
  // sign bit.
  out[40] = static_cast<uint8_t>(p.inUse), out[41] = static_cast<uint8_t>(static_cast<uint16_t>(p.inUse) >> 8);
  out[44] = p.present;
  out[140] = p.teamIndex;
  out[144] = p.sledModel;
  putI32(out + 148, p.teamValue);
  // Bytes 156-159 (the team member's link in memory) stay 0.
}

void readReplayPlayerRecord(const uint8_t* in, ReplayPlayerRecord* p) {
  *p = ReplayPlayerRecord{};
  // The last byte of each name is left as the fresh record has it, so what the file holds there is
  // never taken over.
  std::memcpy(p->name, in, sizeof p->name - 1);
  std::memcpy(p->secondName, in + 17, sizeof p->secondName - 1);
  p->inUse = static_cast<int16_t>(in[40] | in[41] << 8);
  p->present = in[44];
  p->teamIndex = in[140];
  p->sledModel = in[144];
  p->teamValue = getI32(in + 148);
}

// ---- writing ----------------------------------------------------------------------------------------

bool composeReplayFile(std::vector<uint8_t>& out) {
  ReplayStore& s = gReplayStore;
  const GameEventList& performed = gGameEventQueue.performed;
  out.assign(kReplayHeaderSize, 0);
  // This pointer is good only until the vector grows, so the whole header is filled in before the
  // first sample is appended.
  uint8_t* h = out.data();
  putI32(h, kReplayFileVersion);
  putI32(h + kRiderEventCountAt, s.riderEvents.count);
  writeLeFloat(h + kLengthAt, s.header.length);
  for (int32_t k = 0; k < kReplaySlots; ++k) putI32(h + kSampleCountsAt + 4 * k, s.racers[k].count);
  putI32(h + kFlagCountAt, s.flags.count);
  putI32(h + kImpactCountAt, s.impacts.count);
  putI32(h + kGameEventCountAt, performed.count);
  putI32(h + kHealthCountAt, s.health.count);
  putI32(h + kChatCountAt, s.chat.count);
  writeRaceParams(s.header.race, h + kRaceParamsAt);
  for (int32_t k = 0; k < kReplaySlots; ++k) {
    writeReplayPlayerRecord(s.header.players[k], h + kPlayersAt + k * kReplayPlayerRecordSize);
  }
  for (ReplayTrack& t : s.racers) {
    if (t.count <= 0 || t.samples == nullptr) continue;
    // Sorts the store's own track, not a copy, so composing a file also reorders the samples in
    // memory.
    sortReplaySamples(t.samples, t.count);
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(t.count) * kReplayKeyRecordSize);
    // Every sample is written as a key record, even where a delta would fit. The position is kept
    // as an index and not a pointer, since the vector may move when it grows for the next slot.
    for (int32_t i = 0; i < t.count; ++i, at += kReplayKeyRecordSize) encodeReplayKeySample(t.samples[i], out.data() + at);
  }
  for (const ReplayStream* stream : {&s.flags, &s.impacts, &s.health, &s.chat, &s.riderEvents}) {
    if (stream->count > 0 && stream->bytes != nullptr) {
      out.insert(out.end(), stream->bytes, stream->bytes + stream->recordSize * static_cast<size_t>(stream->count));
    }
  }
  // The performed list is newest first: its oldest event is its tail.
  GameEventNode* oldest = performed.head;
  while (oldest != nullptr && oldest->next != nullptr) oldest = oldest->next;
  int32_t written = 0;
  size_t at = out.size();
  out.resize(at + static_cast<size_t>(std::max(performed.count, 0)) * kGameEventRecordSize);
  // Walks from the tail back through `prev`, giving oldest first. The space was reserved from the
  // list's count, so the loop stops at that count even if the list holds more nodes.
  for (GameEventNode* n = oldest; n != nullptr && written < performed.count; n = n->prev, ++written) {
    writeGameEventRecord(*n->event, out.data() + at);
    at += kGameEventRecordSize;
  }
  if (written < performed.count) return false;
  uint8_t local[4];
  // The slot goes last, after the events. Without a local racer the slot remembered from the last
  // replay read is written.
  putI32(local, gLocalPlayer != nullptr ? gLocalPlayer->slot : gReplayLocalSlot);
  out.insert(out.end(), local, local + 4);
  return true;
}

bool writeReplayFile(const char* name, int32_t* code) {
  if (name == nullptr || name[0] == 0) return fail(code, kReplayOpenFailed) == kReplayOk;
  // The race's parameters as the file keeps them: the racers and computer riders counted in bytes 39
  // and 40, and the replay length.
  ReplayHeader& header = gReplayStore.header;
  header.race = gCurrentRaceParams;
  int32_t racers = 0, computers = 0;
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    // Objects outside this range of kinds are not racers of the race and must not enter either
    // count.
    if (r->kind < kRacerLocal || r->kind > kRacerReplay) continue;
    ++racers;
    if (r->kind == kRacerComputer) ++computers;
  }
  // While a replay is playing, the counts stay as they came with the race parameters and the
  // length as the header already has it; counting again would describe the playback and not the
  // recorded race.
  if (gReplayPlaying == 0) {
    header.race.playerCount = static_cast<uint8_t>(racers);
    header.race.isSet = static_cast<uint8_t>(computers);
    // A race that is over is measured from its start to its end; one still running is saved with
    // the clock as it stands.
    header.length = gRace.raceOver != 0 ? gRace.raceOverTime - gRace.raceStartTime : gGameClock;
  }
  std::vector<uint8_t> bytes;
  // The file is put together in memory before the disk is touched, so a failure here creates
  // neither a folder nor a file.
  if (!composeReplayFile(bytes)) return fail(code, kReplayWriteFailed) == kReplayOk;
  const std::string path = name;
  // Only the part before the last backslash is created as a folder: "Saved games\x.bin" needs
  // "Saved games". A name without a backslash needs none.
  const size_t cut = path.find_last_of('\\');
  if (cut != std::string::npos) {
    const std::string folder = path.substr(0, cut);
    if (!platform::folderExists(folder) && !platform::createFolder(folder)) return fail(code, kReplayOpenFailed) == kReplayOk;
  }
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!writeFileAtomically(platform::resolvePath(path), view)) return fail(code, kReplayWriteFailed) == kReplayOk;
  return fail(code, kReplayOk) == kReplayOk;
}

// ---- reading ----------------------------------------------------------------------------------------

bool readReplayBytes(const uint8_t* data, size_t size, int32_t* code) {
  // A null pointer counts as an empty file, so it fails at the header with the read code.
  Reader r{data, data != nullptr ? size : 0};
  const uint8_t* h = r.take(kReplayHeaderSize);
  if (h == nullptr) return fail(code, kReplayReadFailed) == kReplayOk;
  const HeaderCounts counts = readCounts(h);
  if (counts.version < 0 || counts.version > kReplayFileVersion) return fail(code, kReplayVersionNotSupported) == kReplayOk;
  if (!countsWithinLimits(counts)) {
    gReplayState = 0;  // a file beyond the limits ends any replay
    return fail(code, kReplayVersionNotSupported) == kReplayOk;
  }
  RaceParams race;
  readRaceParams(h + kRaceParamsAt, kRaceParamsSize, &race);
  // The venue comes from the file and may lack a terminator, which the level lookup below needs.
  race.venue[sizeof race.venue - 1] = 0;
  int32_t racers = 0;
  for (int32_t n : counts.samples) racers += n > 0 ? 1 : 0;
  // Nothing changes for a venue outside the level table or a file without a racer.
  if (findLevelName(race.venue) < 0 || racers == 0) return fail(code, kReplayFailure) == kReplayOk;

  ReplayStore& s = gReplayStore;
  const uint8_t computers = race.isSet;
  // The racer count is taken from the slots that hold samples and not from the file's own
  // parameter byte.
  race.playerCount = static_cast<uint8_t>(racers);
  race.isSet = computers;
  s.header.race = race;
  s.header.length = readLeFloat(h + kLengthAt);
  for (int32_t k = 0; k < kReplaySlots; ++k) {
    readReplayPlayerRecord(h + kPlayersAt + k * kReplayPlayerRecordSize, &s.header.players[k]);
    gReplayPresence[k] = counts.samples[k] > 0 ? 1 : 0;
  }
  gCurrentRaceParams = race;
  std::memcpy(s.venue, race.venue, sizeof s.venue);
  setLevelFolderPath(race.venue);

  // From here on the store is being overwritten, so each later failure sets the state back to 0.
  gReplayState = 1;
  InitReplayRecording();
  if (!resetReplayCursors()) {
    gReplayState = 0;
    return fail(code, kReplayOutOfMemory) == kReplayOk;
  }
  bool ok = true;
  for (int32_t k = 0; k < kReplaySlots; ++k) {
    ReplayTrack& t = s.racers[k];
    t.count = 0;
    if (counts.samples[k] == 0) {
      s.header.players[k].present = 0;
      continue;
    }
    // After a slot fails, the later ones are not decoded, but the loop goes on so that their
    // counts are cleared as well.
    if (!ok) continue;
    // Starts at null for each slot, so a slot must begin with a key record and no delta can step
    // from another racer's sample.
    const ReplaySample* previous = nullptr;
    for (int32_t i = 0; i < counts.samples[k]; ++i) {
      const size_t used = decodeReplaySample(data + r.at, r.size - r.at, previous, &t.samples[i]);
      if (used == 0) {
        ok = false;
        break;
      }
      r.at += used;
      previous = &t.samples[i];
      // Raised record by record, so a slot that breaks off keeps just the samples that were
      // decoded.
      t.count = i + 1;
    }
    if (ok) s.header.players[k].present = 1;
  }
  resetReplayCursors();
  gDemoReplay = isDemoReplay(counts, race) ? 1 : 0;
  if (ok) {
    ok = readStream(r, s.flags, counts.flags) && readStream(r, s.impacts, counts.impacts) &&
         readStream(r, s.health, counts.health) && readStream(r, s.chat, counts.chat) &&
         readStream(r, s.riderEvents, counts.riderEvents);
    terminateChatLines(s.chat);
  }
  resetGameEvents();
  for (int32_t i = 0; i < counts.gameEvents; ++i) {
    const uint8_t* p = r.take(kGameEventRecordSize);
    // A short file and a failed allocation both end the read with the same code.
    GameEventNode* node = p != nullptr ? allocGameEvent() : nullptr;
    if (node == nullptr) {
      gReplayState = 0;
      return fail(code, kReplayReadFailed) == kReplayOk;
    }
    readGameEventRecord(p, kGameEventRecordSize, node->event);
    // Events no race performs are dropped, as the queue drops received ones.
    if (!gameEventIsValid(*node->event)) {
      // The node is given back before the next record; the bytes were already taken, so the
      // following events stay aligned.
      freeGameEvent(node);
      continue;
    }
    numberGameEvent(node);
  }
  if (!ok) {
    gReplayState = 0;
    return fail(code, kReplayReadFailed) == kReplayOk;
  }
  const uint8_t* local = r.take(4);
  int32_t slot = local != nullptr ? getI32(local) : -1;
  if (slot < 0 || slot >= kReplaySlots) {
    // A missing or out-of-range slot falls back to the first slot with samples: counts of 0, 0, 50
    // give slot 2. One exists, because a file without a racer was refused earlier.
    slot = 0;
    while (slot < kReplaySlots - 1 && counts.samples[slot] == 0) ++slot;
  }
  gReplayLocalSlot = slot;
  // These are set only once everything has been read, so a failed read does not mark a replay as
  // ready to play.
  gReplaySaved = 1;
  gReplayToPlay = 1;
  gGhostRace = 0;
  return fail(code, kReplayOk) == kReplayOk;
}

bool readReplayFile(const char* name, int32_t* code) {
  // Cleared before the checks, so it is 0 even when the file cannot be opened.
  gGhostRace = 0;
  std::vector<uint8_t> bytes;
  if (name == nullptr || !platform::fileExists(name)) return fail(code, kReplayOpenFailed) == kReplayOk;
  if (!platform::readWholeFile(name, bytes)) bytes.clear();  // an empty or unreadable file reads short
  return readReplayBytes(bytes.data(), bytes.size(), code);
}

// Looks at the header alone and changes no game state. A result of 0 speaks for the version only:
// readReplayFile can still refuse the file for its counts, its venue or a short body.
int32_t probeReplayFile(const char* name) {
  std::vector<uint8_t> bytes;
  if (name == nullptr || !platform::fileExists(name)) return kReplayOpenFailed;
  if (!platform::readFileRange(name, 0, kReplayHeaderSize, bytes)) return kReplayReadFailed;
  const int32_t version = getI32(bytes.data());
  return version >= 0 && version <= kReplayFileVersion ? kReplayOk : kReplayVersionNotSupported;
}
