// Replay files: the sample records, the saved-game names, a store written and read back, and the
// reader's refusals of files it cannot trust (each fixture made from a good file by the test).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_queue.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/replay_file.h"
#include "game/race/replay_store.h"
#include "game/race/run_record_codec.h"
#include "game/racer/bit_stream.h"
#include "game/racer/game_object.h"
#include "game/settings/startup_flags.h"
#include "game/sim/sim_hooks.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"
#include "platform/paths.h"
#include "tests/support/test_paths.h"

namespace {

// Reads consecutive bit fields of the given widths, so a test can check what is stored without the
// decoder under test. BitStreamInit takes a mutable pointer, hence the cast; the stream is only
// read here. The widths must not add up to more bits than the record holds.
std::vector<uint32_t> fieldsOf(const uint8_t* record, size_t size, std::initializer_list<int16_t> widths) {
  BitStream b;
  BitStreamInit(const_cast<uint8_t*>(record), size, &b);
  std::vector<uint32_t> out;
  for (int16_t w : widths) {
    uint32_t v = 0;
    BitStreamRead(w, &v, &b);
    out.push_back(v);
  }
  return out;
}

// Angles are in units of 65536 to the turn. The z argument has no default because a key record's z
// has a different offset and width from x and y, so tests name it.
ReplaySample sample(float time, int32_t x, int32_t y, int32_t z, int32_t a0 = 0, int32_t a1 = 0, int32_t a2 = 0) {
  ReplaySample s;
  s.time = time, s.x = x, s.y = y, s.z = z;
  s.angles[0] = a0, s.angles[1] = a1, s.angles[2] = a2;
  return s;
}

// The time is stored in hundredths after adding 70 s: (-6 + 70) * 100 = 6400. x and y are shifted
// by 25000 and z by 40000, so -2000 becomes 23000 and 500 becomes 40500. An angle is stored in
// steps of 64: 16384 / 64 = 256, and -64 wraps to 1023 in ten bits.
TEST(ReplayRecords, KeyRecordFieldsAndTheirDecoding) {
  uint8_t record[kReplayKeyRecordSize];
  encodeReplayKeySample(sample(-6.0f, 1000, -2000, 500, 0, 16384, -64), record);
  EXPECT_EQ(fieldsOf(record, sizeof record, {1, 19, 18, 18, 17, 10, 10, 10, 1}),
            (std::vector<uint32_t>{0, 6400, 26000, 23000, 40500, 0, 256, 1023, 0}));
  ReplaySample d;
  // The result is the number of bytes used. A key record stands alone, so it decodes without a
  // previous sample.
  ASSERT_EQ(decodeReplaySample(record, sizeof record, nullptr, &d), kReplayKeyRecordSize);
  EXPECT_FLOAT_EQ(d.time, -6.0f);
  EXPECT_EQ(d.x, 1000);
  EXPECT_EQ(d.y, -2000);
  EXPECT_EQ(d.z, 500);
  EXPECT_EQ(d.angles[0], 0);
  EXPECT_EQ(d.angles[1], 16384);
  // Field 1023 times 64 is 65472, the same direction as the -64 that went in: angles come back in
  // the range 0 to 65535.
  EXPECT_EQ(d.angles[2], 65472);
}

// The first two cases lie outside the ranges, except where a coordinate is 0 and gives just its
// offset. The third lies on the ends exactly: (5172.87 + 70) * 100 = 524287 fills 19 bits, 237143
// + 25000 = 262143 fills 18, and -25000 and -40000 give 0. A wrapped value would put the racer at
// the far side of the range.
TEST(ReplayRecords, ValuesPastAFieldAreClampedNotWrapped) {
  struct Case {
    ReplaySample in;
    std::vector<uint32_t> fields;  // time, x, y, z
  } cases[] = {
      {sample(-80.0f, 0, 0, 0), {0, 25000, 25000, 40000}},
      {sample(6000.0f, 300000, -30000, 200000), {524287, 262143, 0, 131071}},
      {sample(5172.87f, -25000, 237143, -40000), {524287, 0, 262143, 0}},
  };
  for (const Case& c : cases) {
    uint8_t record[kReplayKeyRecordSize];
    encodeReplayKeySample(c.in, record);
    const std::vector<uint32_t> f = fieldsOf(record, sizeof record, {1, 19, 18, 18, 17});
    // The leading type bit is skipped, so the comparison starts at the time field.
    EXPECT_EQ(std::vector<uint32_t>(f.begin() + 1, f.end()), c.fields) << c.in.time;
  }
}

TEST(ReplayRecords, DeltaRecordStepsFromThePreviousSampleAndNeedsOne) {
  uint8_t record[kReplayDeltaRecordSize] = {};
  BitStream b;
  BitStreamInit(record, sizeof record, &b);
  // The first bit 1 marks a delta record. The step fields hold their midpoints, 16 of five bits
  // and 32 of six, which mean no movement. Only the time advances, by 12 hundredths: 3.0 + 0.12 =
  // 3.12.
  for (auto [bits, value] : {std::pair<int16_t, uint32_t>{1, 1}, {8, 12}, {5, 16}, {5, 16}, {6, 32}, {5, 16}, {5, 16}, {5, 16}}) {
    BitStreamWrite(bits, value, &b);
  }
  const ReplaySample previous = sample(3.0f, 100, -200, 300, 1000, 2000, 65000);
  ReplaySample d;
  ASSERT_EQ(decodeReplaySample(record, sizeof record, &previous, &d), kReplayDeltaRecordSize);
  EXPECT_FLOAT_EQ(d.time, 3.12f);
  EXPECT_EQ(d.x, 100);
  EXPECT_EQ(d.y, -200);
  EXPECT_EQ(d.z, 300);
  EXPECT_EQ(d.angles[0], 1000);
  EXPECT_EQ(d.angles[1], 2000);
  // 65000 is not a multiple of 64 and still comes back unchanged: a delta adds to the previous
  // sample's angle and does not round the sum to the key record's steps.
  EXPECT_EQ(d.angles[2], 65000);
  EXPECT_EQ(decodeReplaySample(record, sizeof record, nullptr, &d), 0u);  // no sample to step from
  EXPECT_EQ(decodeReplaySample(record, 4, &previous, &d), 0u);            // short
}

// A rider event's argument is 4 bits in the replay and in a recorded run: the events without one carry
// -1, stored as 15 (as every file already written holds it), and read back as -1; the real arguments
// (stunts 0 to 14, sides 1 to 3) read back as they were.
TEST(ReplayRecords, RiderEventArgumentsReadBackAsRaisedMinusOneIncluded) {
  // Both codecs are run on the same arguments, since a rider event passes through either a replay
  // or a recorded run. 0 and 14 are the ends of the real range, next to the 15 kept for -1.
  for (const int32_t argument : {-1, 0, 1, 3, 14}) {
    SCOPED_TRACE(argument);
    uint8_t record[kReplayRiderEventSize] = {};
    packReplayRiderEvent(2.5f, 3, 11, argument, record);
    const ReplayRiderEvent e = unpackReplayRiderEvent(record);
    EXPECT_EQ(e.kind, 11);
    EXPECT_EQ(e.slot, 3);
    EXPECT_EQ(e.argument, argument);
    uint8_t run[kRunEventBytes] = {};
    encodeRunEvent(2.5f, 11, argument, run);
    int32_t kind = 0, read = 0;
    decodeRunEvent(run, nullptr, &kind, &read);
    EXPECT_EQ(kind, 11);
    EXPECT_EQ(read, argument);
  }
  // -1 is stored as the field's 15, as before: time 22 bits, slot 4, kind 4, then the argument.
  uint8_t record[kReplayRiderEventSize] = {};
  packReplayRiderEvent(0.0f, 0, 0, -1, record);
  BitStream b;
  BitStreamInit(record, kReplayRiderEventSize, &b);
  uint32_t field = 0;
  // Each read overwrites the same variable, so after the loop it holds the fourth field, the
  // argument.
  for (const int16_t bits : {22, 4, 4, 4}) BitStreamRead(bits, &field, &b);
  EXPECT_EQ(field, 15u);
}

TEST(ReplayRecords, SavedGameNamesUseTheLocalTimeAndLoseSeparators) {
  const char* oldTz = std::getenv("TZ");
  // The value is copied because the setenv call below may invalidate the pointer getenv returned.
  const std::string kept = oldTz != nullptr ? oldTz : "";
  // With the zone set to UTC, local time equals the timegm value and the expected names hold on
  // any machine. tzset makes the C library take up the change.
  setenv("TZ", "UTC0", 1);
  tzset();
  std::tm t{};
  // tm counts years from 1900 and months from 0, so 101 and 2 mean March 2001. The single-digit
  // fields check that the name pads them with zeros.
  t.tm_year = 101, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 9, t.tm_min = 4, t.tm_sec = 7;
  const std::time_t when = timegm(&t);
  EXPECT_EQ(savedGameNameAt("V", when, false, "host.cfg"), "Saved games\\V 2001-03-05 09.04.07.bin");
  // With the flag set, the configuration name goes in front of the venue. Its slashes are removed,
  // so the name cannot add a folder level, while the dots stay: conf/../host.cfg becomes
  // conf..host.cfg.
  EXPECT_EQ(savedGameNameAt("V", when, true, "conf/../host.cfg"), "Saved games\\conf..host.cfg V 2001-03-05 09.04.07.bin");
  t.tm_mon = 11, t.tm_mday = 31, t.tm_hour = 23, t.tm_min = 59, t.tm_sec = 10;
  EXPECT_EQ(savedGameNameAt("Bear Junction", timegm(&t), false, ""), "Saved games\\Bear Junction 2001-12-31 23.59.10.bin");
  // An unset TZ is kept apart from an empty one, which means something else to the C library, so
  // the process gets back exactly what it had.
  if (oldTz != nullptr) {
    setenv("TZ", kept.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  // Codes 0 to 6 have a text; the neighbours -1 and 7 must give null and not read past the table's
  // ends.
  for (int32_t code = -1; code <= 7; ++code) {
    EXPECT_EQ(replayResultText(code) != nullptr, code >= 0 && code <= 6) << code;
  }
  EXPECT_STREQ(replayResultText(5), "Version not supported");
}

// A scratch game root with venue "V" listed, the event pools, and a store of two racers (slots 0 and
// 2) with every stream and three performed game events.
class ReplayFiles : public ::testing::Test {
 protected:
  // The order matters: the old folder and root are saved before anything changes, the scratch path
  // is made absolute before chdir, and the store is allocated before fillStore writes samples into
  // it.
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    oldRoot_ = platform::gameRoot();
    root_ = std::filesystem::absolute(testing_support::freshScratchFolder()).string();
    ASSERT_EQ(chdir(root_.c_str()), 0);
    platform::setGameRoot(root_);
    // The reader refuses a venue missing from the level list, so the first entry becomes "V" for
    // the test. The old bytes are put back in TearDown.
    std::memcpy(oldLevel_, gLevelNames[0], sizeof oldLevel_);
    std::strcpy(gLevelNames[0], "V");
    // The event pools outlive a test case, so they are made once and afterwards only the queue is
    // emptied.
    if (!gameEventPoolsExist()) {
      ASSERT_TRUE(initGameEventPools());
    }
    resetGameEvents();
    gReplayState = 3;
    gReplayPlaying = gNetworkGame = 0;
    gGameClock = 0.0f;
    freeReplayMemory();
    ASSERT_TRUE(AllocateReplayMemory(2));
    startReplayRecording();
    fillStore();
  }
  void TearDown() override {
    // The global pointers refer to racers that are members of this fixture, so they are cleared
    // before the fixture is destroyed.
    gPlayerList = gLocalPlayer = nullptr;
    for (GameObject*& r : gRacersBySlot) r = nullptr;
    freeReplayMemory();
    resetGameEvents();
    // The header and flags a written or read replay left: its present racers would otherwise be the
    // ones the next case's cameras and name tags see.
    gReplayStore.header = ReplayHeader{};
    std::memset(gReplayStore.venue, 0, sizeof gReplayStore.venue);
    std::memset(gReplayPresence, 0, sizeof gReplayPresence);
    gReplaySaved = gDemoReplay = gReplayFinished = 0;
    gReplayLocalSlot = 0;
    gReplayState = 0;
    gReplayToPlay = 0;
    gGameClock = 0.0f;
    std::memcpy(gLevelNames[0], oldLevel_, sizeof oldLevel_);
    platform::setGameRoot(oldRoot_);
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
  }
  // Racers stand in slots 0 and 2, so slot 1 is a gap inside the race's three. Names, kinds and
  // links are set before fillReplayPlayerTable runs, since the player records describe these
  // racers.
  void fillStore() {
    a_.kind = kRacerLocal, a_.slot = 0;
    b_.kind = kRacerComputer, b_.slot = 2;
    std::strcpy(a_.name, "Alpha");
    std::strcpy(b_.name, "Beta");
    a_.next = &b_;
    gPlayerList = gLocalPlayer = &a_;
    gRacersBySlot[0] = &a_, gRacersBySlot[2] = &b_;
    gRace.racerCount = 3;
    fillReplayPlayerTable();
    ReplayStore& s = gReplayStore;
    for (int32_t i = 0; i < 5; ++i) {
      // Sample 4 gets time -5.5, x 400, y -200 and angles 400 and -256. Its time is a whole number
      // of hundredths and survives the file exactly, unlike sample 1's -5.875, which falls between
      // two.
      s.racers[0].samples[i] = sample(-6.0f + i * 0.125f, 100 * i, -50 * i, 500, 100 * i, 0, -64 * i);
    }
    s.racers[0].count = 5;
    // Out of time order, as network samples arrive: the writer sorts them.
    s.racers[2].samples[0] = sample(1.5f, 7, 8, 9);
    s.racers[2].samples[1] = sample(1.0f, 4, 5, 6);
    s.racers[2].count = 2;
    // The clock is set before the recording calls, which take no time argument; the rider event,
    // for example, reads back at 2000 ms.
    gGameClock = 2.0f;
    RecordReplayFlagEvent(0, 1);
    RecordReplayFlagEvent(2, 3);
    const uint8_t impact[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    RecordReplayImpactEvent(impact, 2);
    RecordReplayHealth(0, 77);
    RecordReplayChat(&a_, "hello");
    RecordReplayRiderEvent(&b_, 12, 3);
    // The events get kinds 6 to 8, targets 0 to 2 and values 100 to 102, so one that is lost or
    // moved shows in the results. numberGameEvent also puts them in the performed list, newest at
    // the head.
    for (int32_t k = 0; k < 3; ++k) {
      GameEventNode* n = allocGameEvent();
      initGameEvent(n->event);
      n->event->kind = static_cast<uint8_t>(6 + k);
      n->event->target = static_cast<uint8_t>(k);
      n->event->raceTime = static_cast<float>(k);
      n->event->value1 = 100 + k;
      numberGameEvent(n);
    }
    gCurrentRaceParams = RaceParams{};
    std::strcpy(gCurrentRaceParams.venue, "V");
    gCurrentRaceParams.timeLimit = 300;
  }
  // Produces the good file the other tests damage, passing through the disk as a saved replay
  // does. EXPECT is used because gtest's ASSERT macros need a function returning void.
  std::vector<uint8_t> fileBytes() {
    int32_t code = -1;
    EXPECT_TRUE(writeReplayFile("Saved games\\r.bin", &code));
    EXPECT_EQ(code, kReplayOk);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::readWholeFile("Saved games\\r.bin", bytes));
    return bytes;
  }
  // Reads bytes into a store wiped first; the result code.
  int32_t readBack(const std::vector<uint8_t>& bytes) {
    freeReplayMemory();
    resetGameEvents();
    gReplayState = 0;
    // -1 is no result code, so a reader that forgot to report one would show up. The returned bool
    // and the code must agree on success.
    int32_t code = -1;
    const bool ok = readReplayBytes(bytes.data(), bytes.size(), &code);
    EXPECT_EQ(ok, code == kReplayOk);
    return code;
  }
  // The file's integers are little-endian; a signed value lets tests plant negative counts.
  static void putI32(std::vector<uint8_t>& b, size_t at, int32_t v) { writeLe32(b.data() + at, static_cast<uint32_t>(v)); }

  GameObject a_, b_;
  std::string root_, oldRoot_, oldCwd_;
  char oldLevel_[kLevelNameSize] = {};
};

TEST_F(ReplayFiles, WhatIsWrittenReadsBackAsItWas) {
  const std::vector<uint8_t> bytes = fileBytes();
  // Seven key samples (five and two), two flag events of 8 bytes, one impact of 16, one health
  // record of 8, one chat line of 56, one rider event of 5, three game events, then the local slot
  // in 4 bytes. The offsets in the later tests rely on this order.
  const size_t body = 7 * kReplayKeyRecordSize + 2 * 8 + 16 + 8 + 56 + 5 + 3 * kGameEventRecordSize + 4;
  ASSERT_EQ(bytes.size(), kReplayHeaderSize + body);
  EXPECT_EQ(readLe32(bytes.data()), 1u);
  EXPECT_EQ(bytes[120 + 39], 2);  // racers
  EXPECT_EQ(bytes[120 + 40], 1);  // computer riders
  EXPECT_EQ(readLe32(bytes.data() + 108), 3u);
  // Player records: slot 0 present (below the race's three racers), slot 2 too, the team link 0.
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 284), "Alpha");
  EXPECT_EQ(bytes[284 + 44], 1);
  EXPECT_EQ(bytes[284 + 40], 1);
  EXPECT_EQ(readLe32(bytes.data() + 284 + 156), 0u);

  // readBack frees the store and empties the event queue first, so the samples and events checked
  // below come from the bytes.
  ASSERT_EQ(readBack(bytes), kReplayOk);
  const ReplayStore& s = gReplayStore;
  EXPECT_EQ(gReplayState, 1);
  EXPECT_EQ(gReplayToPlay, 1);
  EXPECT_EQ(gReplayLocalSlot, 0);
  EXPECT_EQ(s.racers[0].count, 5);
  EXPECT_EQ(s.racers[1].count, 0);
  EXPECT_EQ(s.racers[2].count, 2);
  EXPECT_FLOAT_EQ(s.racers[0].samples[4].time, -5.5f);
  EXPECT_EQ(s.racers[0].samples[4].x, 400);
  EXPECT_EQ(s.racers[0].samples[4].y, -200);
  EXPECT_EQ(s.racers[0].samples[4].angles[0], 384);   // 400 in steps of 64
  EXPECT_EQ(s.racers[0].samples[4].angles[2], 65280);  // -256
  EXPECT_FLOAT_EQ(s.racers[2].samples[0].time, 1.0f);  // sorted on writing
  EXPECT_EQ(s.racers[2].samples[1].x, 7);
  EXPECT_EQ(s.flags.count, 2);
  // The second flag event was recorded as (2, 3): byte 4 of the record holds the slot and byte 5
  // the kind. Health records keep the slot and value in the same places.
  EXPECT_EQ(s.flags.record(1)[4], 2);
  EXPECT_EQ(s.flags.record(1)[5], 3);
  EXPECT_EQ(s.impacts.record(0)[15], 8);
  EXPECT_EQ(s.health.record(0)[5], 77);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.chat.record(0) + 5), "hello");
  const ReplayRiderEvent e = unpackReplayRiderEvent(s.riderEvents.record(0));
  EXPECT_EQ(e.timeMs, 2000u);
  EXPECT_EQ(e.slot, 2);
  EXPECT_EQ(e.kind, 12);
  EXPECT_EQ(e.argument, 3);
  ASSERT_EQ(gGameEventQueue.performed.count, 3);
  // The head is the last event recorded, so reading keeps the order: kind 6 + 2 = 8, value 100 + 2
  // = 102, and sequence 2 counting from 0.
  const GameEvent* newest = gGameEventQueue.performed.head->event;
  EXPECT_EQ(newest->kind, 8);
  EXPECT_EQ(newest->sequence, 2);
  EXPECT_EQ(newest->value1, 102);
  // Counts the racers present, not the slots up to the highest: racerCount was 3, but slot 1 is
  // empty.
  EXPECT_EQ(gCurrentRaceParams.playerCount, 2);
  EXPECT_EQ(gCurrentRaceParams.isSet, 1);
  EXPECT_EQ(gCurrentRaceParams.timeLimit, 300);
  EXPECT_TRUE(replaySlotPresent(0));
  EXPECT_FALSE(replaySlotPresent(1));
  EXPECT_TRUE(replaySlotPresent(2));
  EXPECT_STREQ(replayRacerName(2), "Beta");
  EXPECT_STREQ(gLevelFolderPath, "LEVELS\\V");

  // Written again from the read store: the same bytes.
  gPlayerList = gLocalPlayer = nullptr;
  // The player list is empty and the writer is told a replay is playing, so the player records
  // cannot be gathered from that list and must survive from the read.
  gReplayPlaying = 1;
  int32_t code = -1;
  ASSERT_TRUE(writeReplayFile("Saved games\\again.bin", &code));
  gReplayPlaying = 0;
  std::vector<uint8_t> again;
  ASSERT_TRUE(platform::readWholeFile("Saved games\\again.bin", again));
  // Equal bytes also show that rounding happens once: angle 400 was stored as step 6 and read as
  // 384, which is step 6 again.
  EXPECT_EQ(again, bytes);
}

TEST_F(ReplayFiles, HeadersItCannotTrustAreRefusedBeforeTheStoreOrRaceChanges) {
  const std::vector<uint8_t> good = fileBytes();
  struct Case {
    const char* what;
    // Byte offset in the header. The sample counts start at 68 with four bytes per slot, so slot
    // 3's is at 80; the eight slots end at 100, where the flag event count stands.
    size_t at;
    int32_t value;
    int32_t code;
    int32_t state;  // gReplayState after the refusal: kept for the version, 0 past a count's limit
  } cases[] = {
      {"version 2", 0, 2, kReplayVersionNotSupported, 2},
      {"negative version", 0, -1, kReplayVersionNotSupported, 2},
      {"21601 samples", 68 + 4 * 3, 21601, kReplayVersionNotSupported, 0},
      {"negative samples", 68 + 4 * 5, -1, kReplayVersionNotSupported, 0},
      {"72001 flag events", 100, 72001, kReplayVersionNotSupported, 0},
      {"12001 game events", 108, 12001, kReplayVersionNotSupported, 0},
      {"401 chat lines", 116, 401, kReplayVersionNotSupported, 0},
      {"108001 rider events", 60, 108001, kReplayVersionNotSupported, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    putI32(bytes, c.at, c.value);
    // With the store freed, a null memory pointer after the refusal proves nothing was allocated.
    // State 2 and the venue "kept" are markers that a premature change would overwrite.
    freeReplayMemory();
    gReplayState = 2;
    std::strcpy(gCurrentRaceParams.venue, "kept");
    int32_t code = -1;
    EXPECT_FALSE(readReplayBytes(bytes.data(), bytes.size(), &code)) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(gReplayState, c.state) << c.what;
    EXPECT_STREQ(gCurrentRaceParams.venue, "kept") << c.what;
    EXPECT_EQ(gReplayStore.memory, nullptr) << c.what;
  }
  // The venue: unknown, or filling its field without a terminator; no slot with samples.
  std::vector<uint8_t> unknown = good;
  // The terminator is copied too, so the venue reads as "W", a name the level list does not have.
  std::memcpy(unknown.data() + 120, "W\0", 2);
  std::vector<uint8_t> unterminated = good;
  std::memset(unterminated.data() + 120, 'V', 18);
  std::vector<uint8_t> empty = good;
  // Offsets 68 and 76 are the counts of slots 0 and 2, the two slots that have samples.
  putI32(empty, 68, 0);
  putI32(empty, 76, 0);
  // These refusals use the general failure code, not the version code, and leave the replay state
  // as it was.
  for (const auto* bytes : {&unknown, &unterminated, &empty}) {
    gReplayState = 2;
    int32_t code = -1;
    EXPECT_FALSE(readReplayBytes(bytes->data(), bytes->size(), &code));
    EXPECT_EQ(code, kReplayFailure);
    EXPECT_EQ(gReplayState, 2);
  }
  // Version 0 is read.
  std::vector<uint8_t> older = good;
  putI32(older, 0, 0);
  EXPECT_EQ(readBack(older), kReplayOk);
}

TEST_F(ReplayFiles, ShortOrMalformedBodiesFailWithNothingToPlay) {
  const std::vector<uint8_t> good = fileBytes();
  const size_t samplesEnd = kReplayHeaderSize + 7 * kReplayKeyRecordSize;
  // Counted from the end of the file: the local slot's 4 bytes, and before them the three game
  // events.
  const size_t eventsAt = good.size() - 4 - 3 * kGameEventRecordSize;
  // The cuts fall at an empty file, one byte short of the header, among the samples, inside the
  // first flag event, one byte short of the rider event's end, and among the game events, so
  // several stages of the reader meet the end of the data.
  for (size_t cut : {size_t{0}, kReplayHeaderSize - 1, kReplayHeaderSize + 20, samplesEnd + 3, eventsAt - 1, eventsAt + 50}) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(readBack(bytes), kReplayReadFailed) << cut;
    EXPECT_EQ(gReplayState, 0) << cut;
  }
  // A delta record as a slot's first sample.
  std::vector<uint8_t> delta = good;
  // A record's type bit is the lowest bit of its first byte. Set here, it turns slot 0's first key
  // record into a delta with no earlier sample to step from, which the decoder refuses.
  delta[kReplayHeaderSize] |= 1;
  EXPECT_EQ(readBack(delta), kReplayReadFailed);
  EXPECT_EQ(gReplayState, 0);
  // Without its local slot the file still reads: the first slot with samples is viewed.
  std::vector<uint8_t> noSlot(good.begin(), good.end() - 4);
  EXPECT_EQ(readBack(noSlot), kReplayOk);
  EXPECT_EQ(gReplayLocalSlot, 0);
}

TEST_F(ReplayFiles, StoredValuesOutsideTheirRangesAreReplacedOrDropped) {
  const std::vector<uint8_t> good = fileBytes();
  const size_t eventsAt = good.size() - 4 - 3 * kGameEventRecordSize;
  // Before the game events come the 5-byte rider event and, before that, the 56-byte chat record.
  const size_t chatAt = eventsAt - 5 - 56;
  // Slots run from 0 to 7, so 8 is the first value past the end and -1 lies below the start.
  for (int32_t local : {8, -1, 9}) {
    std::vector<uint8_t> bytes = good;
    putI32(bytes, 68, 0);                   // slot 0 empty: slot 2 is the first with samples
    // Slot 0's five records must go along with its count; left in, they would be taken for slot
    // 2's samples and shift the streams after them.
    bytes.erase(bytes.begin() + kReplayHeaderSize, bytes.begin() + kReplayHeaderSize + 5 * kReplayKeyRecordSize);
    putI32(bytes, bytes.size() - 4, local);
    bytes[284 + 44] = 1;                    // its record says present: no samples say otherwise
    ASSERT_EQ(readBack(bytes), kReplayOk) << local;
    EXPECT_EQ(gReplayLocalSlot, 2) << local;
    EXPECT_FALSE(replaySlotPresent(0));
  }
  // Game events of kind 11 or target 8 are dropped; an unterminated chat line is cut.
  std::vector<uint8_t> bytes = good;
  // An event record has its kind at byte 12 and its target at byte 14. The first two events are
  // spoiled, so the third, with value 102, is the one left.
  bytes[eventsAt + 12] = 11;
  bytes[eventsAt + kGameEventRecordSize + 14] = 8;
  std::memset(bytes.data() + chatAt + 5, 'x', 46);
  ASSERT_EQ(readBack(bytes), kReplayOk);
  ASSERT_EQ(gGameEventQueue.performed.count, 1);
  EXPECT_EQ(gGameEventQueue.performed.head->event->value1, 102);
  // It was number 2 when written; events that are kept are numbered again from 0, leaving no gap
  // for the dropped ones.
  EXPECT_EQ(gGameEventQueue.performed.head->event->sequence, 0);
  // 46 bytes of text without a terminator read back as 45 characters: the last byte gives way to
  // the terminator.
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(gReplayStore.chat.record(0) + 5)), 45u);
}

TEST_F(ReplayFiles, AFailedWriteKeepsTheOlderFile) {
  const std::vector<uint8_t> older = fileBytes();
  // The performed list is shorter than its count: nothing is written.
  gGameEventQueue.performed.count = 4;
  int32_t code = -1;
  EXPECT_FALSE(writeReplayFile("Saved games\\r.bin", &code));
  EXPECT_EQ(code, kReplayWriteFailed);
  // The true count is restored, so the queue is consistent again for the rest of the test and for
  // TearDown.
  gGameEventQueue.performed.count = 3;
  std::vector<uint8_t> now;
  ASSERT_TRUE(platform::readWholeFile("Saved games\\r.bin", now));
  // The failed write had the same name as the older file, so equal bytes show that it neither
  // truncated nor partly replaced it.
  EXPECT_EQ(now, older);
  // A folder that cannot be made (a file stands in its place).
  std::ofstream(root_ + "/Blocked").put('x');
  EXPECT_FALSE(writeReplayFile("Blocked\\r.bin", &code));
  EXPECT_EQ(code, kReplayOpenFailed);
  // Opening: a missing file, a short header, an unsupported version.
  EXPECT_FALSE(readReplayFile("Saved games\\none.bin", &code));
  EXPECT_EQ(code, kReplayOpenFailed);
  EXPECT_EQ(probeReplayFile("Saved games\\none.bin"), kReplayOpenFailed);
  // "Blocked" is the one-byte file made above: it opens, but is too short for a header, so the
  // code is a failed read and not a failed open.
  EXPECT_EQ(probeReplayFile("Blocked"), kReplayReadFailed);
  EXPECT_EQ(probeReplayFile("Saved games\\r.bin"), kReplayOk);
  std::vector<uint8_t> v2 = older;
  putI32(v2, 0, 2);
  ASSERT_TRUE(platform::writeWholeFile("Saved games\\v2.bin", v2.data(), v2.size()));
  // Probing and reading must give the same answer for an unsupported version.
  EXPECT_EQ(probeReplayFile("Saved games\\v2.bin"), kReplayVersionNotSupported);
  EXPECT_FALSE(readReplayFile("Saved games\\v2.bin", &code));
  EXPECT_EQ(code, kReplayVersionNotSupported);
  EXPECT_TRUE(readReplayFile("Saved games\\r.bin", &code));
  EXPECT_EQ(code, kReplayOk);
}

}  // namespace
