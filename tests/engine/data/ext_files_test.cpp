// External files: merged archives in memory and on disk, folders of the file system, lookups by name,
// index and identifier, release and re-add, and the refusal of broken archives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/memory.h"
#include "platform/paths.h"
#include "tests/doubles/game_doubles.h"
#include "tests/support/test_paths.h"
#include "tools/mrg/merged_archive_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Each test starts with the external files running and no streams added, and may move the game
// root or add archives freely. The root is saved before the test can change it. The files are shut
// down while the root and the buffers in held_ are still in place, since held_ is destroyed after
// TearDown.
class ExtFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_FailAllocationAfter(0);
    savedRoot_ = platform::gameRoot();
    gErrorCode = 0;
    ASSERT_TRUE(qvu_InitExtFiles());
  }
  void TearDown() override {
    gErrorCode = 0;
    qvu_ExitExtFiles();
    qv_FailAllocationAfter(0);
    platform::setGameRoot(savedRoot_);
    game_doubles::resetGameDoubles();
  }

  // Adds the bytes as an archive in memory (kept alive by the fixture).
  int32_t addMemory(const Bytes& bytes) {
    // Growing held_ moves the owning pointers but not the arrays, so addresses already given to a
    // stream stay valid.
    held_.push_back(std::make_unique<uint8_t[]>(bytes.size() + 1));
    std::copy(bytes.begin(), bytes.end(), held_.back().get());
    return qvu_AddMergedFile(qvu_kExtStreamMergedMemory, held_.back().get(), bytes.size());
  }
  // Writes below the current game root, so a test calls useScratchRoot first to keep the file out
  // of the real one.
  int32_t addDisk(const Bytes& bytes, const std::string& gamePath = "archive.mrg") {
    // The stream is a temporary and closes at the end of this statement, so the bytes are in the
    // file before the archive is added.
    std::ofstream(platform::resolvePath(gamePath), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The game path is passed on as it is; the callee resolves it against the root again.
    return qvu_AddMergedFile(qvu_kExtStreamMergedDisk, gamePath.c_str());
  }
  void useScratchRoot() { platform::setGameRoot(testing_support::freshScratchFolder()); }

  // Returns an empty vector on failure and leaves the code for takeCode. A file of zero bytes
  // cannot be loaded, so an empty result always means a failure. The loaded block belongs to the
  // caller and is released with std::free.
  Bytes load(int32_t index) {
    uint8_t* bytes = nullptr;
    int32_t length = -1;
    if (!qvu_LoadExtFileData(index, &bytes, &length)) return {};
    Bytes out(bytes, bytes + length);
    std::free(bytes);
    return out;
  }
  std::string name(int32_t index) {
    // Long enough for the longest name that is accepted, 127 characters and the closing zero.
    char buffer[128] = {};
    qvu_GetExtFileName(index, buffer);
    return buffer;
  }
  // Reading clears the code, so each check sees what happened since the one before. The tests need
  // it because many calls return 0 on failure, which is also a valid stream, index or count.
  int16_t takeCode() {
    const int16_t code = gErrorCode;
    gErrorCode = 0;
    return code;
  }

  std::string savedRoot_;
  std::vector<std::unique_ptr<uint8_t[]>> held_;
};

// Numbers are stored high byte first. The header size 0x22 = 34 is 8 bytes plus one folder record
// of 0x1A = 26. The record holds its size, the name "a", a file count of 1, four zero bytes, the
// offset 34, the length 3 and the name "1.x". The three data bytes follow the header, 37 bytes in
// all.
const Bytes kSmallest = {0, 0, 0, 0x22, 0, 0, 0, 1, 0, 0, 0, 0x1A, 'a', 0, 0, 0, 0, 1, 0, 0, 0, 0, 0,
                         0, 0, 0x22, 0, 0, 0, 3, '1', '.', 'x', 0, 0xA1, 0xB2, 0xC3};

TEST_F(ExtFilesTest, TheSmallestArchiveServesItsOneFile) {
  ASSERT_EQ(kSmallest.size(), 37u);
  useScratchRoot();
  for (int disk = 0; disk < 2; ++disk) {
    SCOPED_TRACE(disk ? "on disk" : "in memory");
    const int32_t stream = disk ? addDisk(kSmallest) : addMemory(kSmallest);
    ASSERT_EQ(takeCode(), 0);
    EXPECT_EQ(qvu_GetExtFileStreamNumFolders(stream), 1);
    // Returns the number of files in the folder it selects; the index calls below then work on
    // that folder.
    EXPECT_EQ(qvu_SetCurrentExtFolder("a"), 1);
    EXPECT_EQ(name(0), "1.x");
    EXPECT_EQ(qvu_GetExtFileID(0), 1);
    EXPECT_EQ(qvu_GetExtFileSize(0), 3u);
    EXPECT_EQ(load(0), (Bytes{0xA1, 0xB2, 0xC3}));
    EXPECT_EQ(takeCode(), 0);
    // Released so that the second pass finds empty tables and "a" can only come from its own
    // stream.
    EXPECT_TRUE(qvu_ReleaseExtFileStream(stream));
  }
}

// The files are deliberately out of identifier order and include a name without a number, an empty
// file, two names with identifier 7 and a folder without files. "12Sky.bmp" is the last file with
// data, so its single byte ends the archive.
Bytes severalFolders() {
  tools::MergedArchiveWriter writer;
  writer.addFile("LEVELS", "Sky.bmp", {1, 2, 3});
  writer.addFile("LEVELS", "10.a.dat", {4, 5});
  writer.addFile("LEVELS", "empty.txt", {});
  writer.addFile("LEVELS", "2.b.dat", {6});
  writer.addFile("common", "7.a.bin", {7, 7});
  writer.addFile("common", "07.b.bin", {8});
  writer.addFile("common", "12Sky.bmp", {9});
  writer.folder("nothing");
  Bytes out;
  EXPECT_TRUE(writer.build(out));
  return out;
}

TEST_F(ExtFilesTest, ArchiveServesLoadsByIndexAndIdentifier) {
  useScratchRoot();
  const Bytes archive = severalFolders();
  for (int disk = 0; disk < 2; ++disk) {
    SCOPED_TRACE(disk ? "on disk" : "in memory");
    const int32_t stream = disk ? addDisk(archive) : addMemory(archive);
    ASSERT_EQ(takeCode(), 0);
    ASSERT_EQ(qvu_GetExtFileStreamNumFolders(stream), 3);

    // Names are found ignoring case; an archive's files keep the archive's order.
    ASSERT_EQ(qvu_SetCurrentExtFolder("levels"), 4);
    // The folder number within a stream and the folder's global identifier are different things;
    // this call turns the first into the second.
    EXPECT_EQ(qvu_GetCurrentExtFolderID(), qvu_GetExtFileStreamFolder(stream, 0));
    EXPECT_EQ(name(0), "Sky.bmp");
    EXPECT_EQ(qvu_GetExtFileID(0), -1);
    EXPECT_EQ(qvu_GetExtFileID(1), 10);
    EXPECT_EQ(load(1), (Bytes{4, 5}));
    // Identifier 2 belongs to "2.b.dat", the fourth file, hence index 3.
    EXPECT_EQ(qvu_GetExtFileIndexFromID(2), 3);
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(qvu_LoadExtFileDataFromID(2, &bytes, &length));
    EXPECT_EQ(Bytes(bytes, bytes + length), Bytes{6});
    std::free(bytes);

    // The empty file is listed but cannot be loaded; past the end and negative indices are refused.
    EXPECT_EQ(name(2), "empty.txt");
    EXPECT_FALSE(qvu_LoadExtFileData(2, &bytes, &length));
    EXPECT_EQ(takeCode(), qvu_LoadingZeroByteExtFileData);
    // 4 is the first index past the end of the folder's four files.
    for (int32_t bad : {4, -1}) {
      EXPECT_FALSE(qvu_LoadExtFileData(bad, &bytes, &length));
      EXPECT_EQ(takeCode(), qvu_ExtFileIndexOverflow);
      // The 0 returned here is also a possible identifier, so the code is what tells the two
      // apart.
      EXPECT_EQ(qvu_GetExtFileID(bad), 0);
      EXPECT_EQ(takeCode(), qvu_ExtFileIndexOverflow);
    }
    EXPECT_EQ(qvu_GetExtFileIndexFromID(99), 0);
    EXPECT_EQ(takeCode(), qvu_ExtFileIDNotFound);

    // Equal identifiers: the lower index. Stems and whole names, ignoring case.
    ASSERT_EQ(qvu_SetCurrentExtFolder("COMMON"), 3);
    // "7.a.bin" and "07.b.bin" both read as 7.
    EXPECT_EQ(qvu_GetExtFileIndexFromID(7), 0);
    EXPECT_EQ(qvu_GetExtFileID(2), -1);
    EXPECT_EQ(qvu_FindExtFileIndex("07.B.BIN", false), 1);
    // With true the text is compared with the stem, the part before the first dot, so "12sky"
    // finds "12Sky.bmp". With false the whole name has to match.
    EXPECT_EQ(qvu_FindExtFileIndex("12sky", true), 2);
    // Not finding a name gives -1 and sets no code, as the check after these lookups shows, unlike
    // a lookup by identifier.
    EXPECT_EQ(qvu_FindExtFileIndex("12sky", false), -1);
    EXPECT_EQ(qvu_FindExtFileIndex("7", true), 0);
    EXPECT_EQ(takeCode(), 0);

    // Here 0 is a count: the folder exists and is empty. For the missing folder below, 0 comes
    // with a code.
    ASSERT_EQ(qvu_SetCurrentExtFolder("nothing"), 0);
    EXPECT_EQ(qvu_SetCurrentExtFolder("missing"), 0);
    EXPECT_EQ(takeCode(), qvu_ExtFolderNotFound);

    // Releasing the stream forgets the current folder.
    ASSERT_TRUE(qvu_ReleaseExtFileStream(stream));
    EXPECT_FALSE(qvu_LoadExtFileData(0, &bytes, &length));
    EXPECT_EQ(takeCode(), qvu_MissingCurrentExtFolder);
  }
}

TEST_F(ExtFilesTest, ReleasedSlotsAreReusedLowestFirst) {
  const Bytes archive = severalFolders();
  const int32_t first = addMemory(kSmallest);
  const int32_t second = addMemory(archive);
  ASSERT_EQ(takeCode(), 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // The folder of the smallest archive took slot 0, so LEVELS got slot 1.
  EXPECT_EQ(qvu_GetExtFolderIDFromName("LEVELS"), 1);
  ASSERT_TRUE(qvu_ReleaseExtFileStream(first));
  // The same archive again takes the lowest free stream and folder slots.
  EXPECT_EQ(addMemory(archive), 0);
  EXPECT_EQ(qvu_GetExtFolderIDFromName("LEVELS"), 0);  // two folders of that name: the lower slot
  // The older LEVELS stays in slot 1 and still belongs to stream 1; adding the archive again did
  // not move or replace it.
  EXPECT_EQ(gExtFolderTab[1].stream, 1);
  EXPECT_EQ(takeCode(), 0);
  // 5 is a valid slot that holds no stream, while 64 lies outside the table, so the two give
  // different codes.
  EXPECT_FALSE(qvu_ReleaseExtFileStream(5));
  EXPECT_EQ(takeCode(), qvu_ExtFileStreamWasntUsed);
  EXPECT_FALSE(qvu_ReleaseExtFileStream(64));
  EXPECT_EQ(takeCode(), qvu_ExtFileStreamOverflow);
}

TEST_F(ExtFilesTest, LimitsOfStreamsAndFolders) {
  const Bytes empty = {0, 0, 0, 8, 0, 0, 0, 0};  // a header listing no folders
  for (int i = 0; i < qvu_kMaxExtFileStreams; ++i) ASSERT_EQ(addMemory(empty), i);
  EXPECT_EQ(takeCode(), 0);
  // A full table returns 0, the same number as the first stream, so only the code shows that
  // nothing was added.
  EXPECT_EQ(addMemory(empty), 0);
  EXPECT_EQ(takeCode(), qvu_ExtFileStreamOverflow);
  EXPECT_EQ(qvu_SetCurrentExtFolder("anything"), 0);
  EXPECT_EQ(takeCode(), qvu_ExtFolderNotFound);
  ASSERT_TRUE(qvu_ReleaseAllExtFileStreams());

  tools::MergedArchiveWriter writer;
  // One folder more than the table holds. The archive itself is well formed, so the limit alone
  // causes the refusal.
  for (int i = 0; i < qvu_kMaxExtFolders + 1; ++i) writer.folder("f" + std::to_string(i));
  Bytes many;
  ASSERT_TRUE(writer.build(many));
  addMemory(many);
  EXPECT_EQ(takeCode(), qvu_ExtFoldersOverflow);
  EXPECT_TRUE(qvu_ReleaseAllExtFileStreams());  // the failed add's folders go with its stream
  for (const qvu_ExtFolder& f : gExtFolderTab) EXPECT_FALSE(f.inUse);
}

TEST_F(ExtFilesTest, StartStopAndCallsBeforeTheStart) {
  // SetUp has already started the external files, so this second start must be refused.
  EXPECT_FALSE(qvu_InitExtFiles());
  EXPECT_EQ(takeCode(), qvu_ExtFilesAlreadyInitalized);
  addMemory(kSmallest);
  // Stops with a stream still added; the later start must work all the same.
  qvu_ExitExtFiles();
  EXPECT_FALSE(qvu_ExtFilesInitialized());
  EXPECT_EQ(qvu_AddMergedFile(qvu_kExtStreamMergedMemory, kSmallest.data(), kSmallest.size()), 0);
  EXPECT_EQ(takeCode(), qvu_ExtFilesNotInitialized);
  ASSERT_TRUE(qvu_InitExtFiles());
  EXPECT_EQ(qvu_AddMergedFile(qvu_kExtStreamMergedMemory, nullptr, 0), 0);
  EXPECT_EQ(takeCode(), qv_NILPointerInParameter);
  // The mode is checked before the path matters: 3 is not one of the known modes.
  EXPECT_EQ(qvu_AddMergedFile(3, "x"), 0);
  EXPECT_EQ(takeCode(), qvu_illegalExtFileReadMode);
}

// The identifier is the number before the first dot, and that part must consist of digits alone.
// "12Sky.bmp" has letters there, "5" has no dot and ".5.bmp" has nothing before its first dot, so
// they give -1. 0 is a real identifier, which is why -1 stands for none.
TEST_F(ExtFilesTest, Identifiers) {
  const struct {
    const char* name;
    int32_t id;
  } kNames[] = {{"54.LevelBalls.dat", 54}, {"7.a.bin", 7}, {"07.b.bin", 7}, {"0.x", 0}, {"Sky.bmp", -1},
                {"12Sky.bmp", -1},         {"5", -1},       {".5.bmp", -1},  {"", -1}};
  for (const auto& c : kNames) EXPECT_EQ(qvu_ExtFileIdentifier(c.name), c.id) << c.name;
}

// ---- Broken archives ----------------------------------------------------------------------------------

void putU32(Bytes& b, size_t at, uint32_t v) {
  // High byte first, as the archive stores its numbers: 38 becomes 00 00 00 26.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

TEST_F(ExtFilesTest, BrokenArchivesAreRefused) {
  // Positions in the smallest archive: header size 0, folder count 4, record size 8, folder name 12,
  // file count 14, file offset 22, file length 26, file name 30.
  const struct {
    const char* name;
    // The limits come from the 37 bytes of the archive and its header of 34. A record size of 27
    // ends at 8 + 27 = 35, past the header. Length 4 at offset 34, or length 3 at offset 35, ends
    // at 38, past the file. 0xFFFFFFFF + 4 wraps to 3 in 32 bits and would pass a check made on
    // the plain sum. Changing byte 33 removes the zero that ends "1.x".
    void (*apply)(Bytes&);
  } kBreaks[] = {
      {"header size past the end", [](Bytes& b) { putU32(b, 0, 38); }},
      {"header size below 8", [](Bytes& b) { putU32(b, 0, 4); }},
      {"header size shorter than its records", [](Bytes& b) { putU32(b, 0, 30); }},
      {"more folders than records", [](Bytes& b) { putU32(b, 4, 2); }},
      {"huge folder count", [](Bytes& b) { putU32(b, 4, 0xFFFFFFFF); }},
      {"record size below its fields", [](Bytes& b) { putU32(b, 8, 8); }},
      {"record size past the header", [](Bytes& b) { putU32(b, 8, 27); }},
      {"record size of zero", [](Bytes& b) { putU32(b, 8, 0); }},
      {"more files than records", [](Bytes& b) { putU32(b, 14, 2); }},
      {"huge file count", [](Bytes& b) { putU32(b, 14, 0x7FFFFFFF); }},
      {"file past the end", [](Bytes& b) { putU32(b, 26, 4); }},
      {"offset past the end", [](Bytes& b) { putU32(b, 22, 35); }},
      {"offset and length wrapping", [](Bytes& b) { putU32(b, 22, 0xFFFFFFFF); putU32(b, 26, 4); }},
      {"file name without its end", [](Bytes& b) { b[33] = 'y'; }},
  };
  for (const auto& c : kBreaks) {
    SCOPED_TRACE(c.name);
    Bytes bytes = kSmallest;
    c.apply(bytes);
    addMemory(bytes);
    EXPECT_EQ(takeCode(), qvu_LoadError);
    // A refused archive must leave no folder that can be found by name, not even one whose record
    // was read before the error.
    EXPECT_EQ(qvu_SetCurrentExtFolder("a"), 0);
    EXPECT_EQ(takeCode(), qvu_ExtFolderNotFound);
    ASSERT_TRUE(qvu_ReleaseAllExtFileStreams());
  }
}

TEST_F(ExtFilesTest, NamesMustFitTheirFields) {
  // A folder name of 129 characters and a file name of 128, written by hand.
  auto archiveWith = [](const std::string& folder, const std::string& file) {
    Bytes b(8);
    // The 13 is 12 bytes of file fields and the zero after the name. For "a" and "1.x" this gives
    // 4 + 1 + 1 + 4 + 13 + 3 = 26, the record size of the smallest archive.
    const size_t record = 4 + folder.size() + 1 + 4 + 13 + file.size();
    putU32(b, 0, static_cast<uint32_t>(8 + record));
    putU32(b, 4, 1);
    Bytes r(4);
    putU32(r, 0, static_cast<uint32_t>(record));
    r.insert(r.end(), folder.begin(), folder.end());
    r.push_back(0);
    // Makes room for the file count, which is then written into the last four bytes.
    r.resize(r.size() + 4);
    putU32(r, r.size() - 4, 1);
    // Of these 12 bytes the first four stay zero; then come the offset, which is the end of the
    // header, and the length of 1.
    r.resize(r.size() + 12);
    putU32(r, r.size() - 8, static_cast<uint32_t>(8 + record));
    putU32(r, r.size() - 4, 1);
    r.insert(r.end(), file.begin(), file.end());
    r.push_back(0);
    b.insert(b.end(), r.begin(), r.end());
    b.push_back(42);
    return b;
  };
  // The longest names allowed: 128 characters for a folder and 127 for a file.
  addMemory(archiveWith(std::string(128, 'f'), std::string(127, 'n')));
  EXPECT_EQ(takeCode(), 0);
  EXPECT_EQ(qvu_SetCurrentExtFolder(std::string(128, 'F').c_str()), 1);
  EXPECT_EQ(name(0), std::string(127, 'n'));
  ASSERT_TRUE(qvu_ReleaseAllExtFileStreams());
  // Each archive exceeds one limit by a single character and keeps the other name short, so both
  // limits are tested separately.
  for (const auto& b : {archiveWith(std::string(129, 'f'), "x"), archiveWith("f", std::string(128, 'n'))}) {
    addMemory(b);
    EXPECT_EQ(takeCode(), qvu_LoadError);
    ASSERT_TRUE(qvu_ReleaseAllExtFileStreams());
  }
}

TEST_F(ExtFilesTest, EveryTruncationIsRefused) {
  useScratchRoot();
  for (const Bytes& archive : {kSmallest, severalFolders()}) {
    // Stops one short of the full length, which is valid. The cuts fall in the header, in the
    // records and in the file data.
    for (size_t length = 0; length < archive.size(); ++length) {
      const Bytes cut(archive.begin(), archive.begin() + static_cast<long>(length));
      addMemory(cut);
      ASSERT_NE(takeCode(), 0) << "memory, length " << length;
      // One length in five is also written to disk, which avoids a file write for each cut.
      if (length % 5 == 0) {
        addDisk(cut);
        ASSERT_NE(takeCode(), 0) << "disk, length " << length;
      }
      // Without the release, the streams of refused archives would fill the table, and later
      // lengths would fail for that reason instead.
      ASSERT_TRUE(qvu_ReleaseAllExtFileStreams());
    }
  }
}

TEST_F(ExtFilesTest, AnArchiveCutAfterItWasAddedFailsToLoadPastItsEnd) {
  useScratchRoot();
  const Bytes archive = severalFolders();
  addDisk(archive);
  ASSERT_EQ(takeCode(), 0);
  // The archive was checked against its full size when it was added, so the load itself has to
  // notice that the file has become shorter.
  fs::resize_file(platform::resolvePath("archive.mrg"), archive.size() - 1);
  ASSERT_EQ(qvu_SetCurrentExtFolder("common"), 3);
  uint8_t* bytes = nullptr;
  int32_t length = 0;
  EXPECT_FALSE(qvu_LoadExtFileData(2, &bytes, &length));  // the last file's byte is gone
  EXPECT_EQ(takeCode(), qvu_LoadError);
  // A file that lies wholly before the cut still loads, since the damage is judged for each file
  // and not for the stream.
  EXPECT_EQ(load(0), (Bytes{7, 7}));
}

TEST_F(ExtFilesTest, FailedAllocationsAreReported) {
  const Bytes archive = severalFolders();
  // Adding this archive makes at least three allocations, and the failure of any of these three
  // must be reported as out of memory.
  for (int countdown = 1; countdown <= 3; ++countdown) {
    qv_FailAllocationAfter(countdown);
    addMemory(archive);
    qv_FailAllocationAfter(0);
    EXPECT_EQ(takeCode(), qv_OutOfMemory) << countdown;
    ASSERT_TRUE(qvu_ReleaseAllExtFileStreams());
  }
  addMemory(archive);
  ASSERT_EQ(qvu_SetCurrentExtFolder("LEVELS"), 4);
  // The archive is already added at this point, so the next allocation to fail is the one made by
  // the load.
  qv_FailAllocationAfter(1);
  uint8_t* bytes = nullptr;
  int32_t length = 0;
  EXPECT_FALSE(qvu_LoadExtFileData(0, &bytes, &length));
  qv_FailAllocationAfter(0);
  EXPECT_EQ(takeCode(), qv_OutOfMemory);
}

// ---- Folders of the file system -----------------------------------------------------------------------

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Numbered files come first in numeric order, so 2 stands before 10, and the others follow by
// name. The folder "sub" and the file in it are not listed, which leaves four entries.
TEST_F(ExtFilesTest, DiskFoldersListNumberedFilesFirstWhateverTheCaseOnDisk) {
  useScratchRoot();
  const fs::path root = platform::gameRoot();
  fs::create_directories(root / "levels" / "sub");
  fs::create_directories(root / "saved games");
  writeFile(root / "levels" / "Sky.bmp", "sky");
  writeFile(root / "levels" / "2.b.bmp", "two");
  writeFile(root / "levels" / "10.a.bmp", "ten");
  writeFile(root / "levels" / "x.txt", "x");
  writeFile(root / "levels" / "sub" / "3.hidden", "no");
  writeFile(root / "saved games" / "race.sav", "saved");
  const std::string cwd = fs::current_path().string();

  // One stream can take several folders, separated by commas. Backslashes and a leading ".\" are
  // accepted, and upper and lower case need not match the disk.
  const int32_t stream = qvu_AddMergedFile(qvu_kExtStreamOSFolders, "LEVELS,.\\Saved Games");
  ASSERT_EQ(takeCode(), 0);
  EXPECT_EQ(fs::current_path().string(), cwd);  // the process's directory is never changed
  EXPECT_EQ(qvu_GetExtFileStreamNumFolders(stream), 2);
  // The folder keeps the name it was added with, so later lookups need the ".\" as well.
  EXPECT_STREQ(qvu_GetExtFolderNameFromID(qvu_GetExtFileStreamFolder(stream, 1)), ".\\Saved Games");

  ASSERT_EQ(qvu_SetCurrentExtFolder("levels"), 4);
  EXPECT_EQ(name(0), "2.b.bmp");
  EXPECT_EQ(name(1), "10.a.bmp");
  EXPECT_EQ(name(2), "Sky.bmp");
  EXPECT_EQ(name(3), "x.txt");
  EXPECT_EQ(qvu_GetExtFileSize(2), 3u);
  uint8_t* bytes = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(qvu_LoadExtFileDataFromID(10, &bytes, &length));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(length)), "ten");
  std::free(bytes);

  ASSERT_EQ(qvu_SetCurrentExtFolder(".\\saved games"), 1);
  EXPECT_EQ(load(0), (Bytes{'s', 'a', 'v', 'e', 'd'}));

  // The table is a snapshot: a file added later appears after the stream is added again.
  writeFile(root / "levels" / "1.new", "new");
  ASSERT_EQ(qvu_SetCurrentExtFolder("LEVELS"), 4);
  // The old snapshot is released first; otherwise two folders named LEVELS would exist and the
  // lookup would take the one in the lower slot.
  ASSERT_TRUE(qvu_ReleaseExtFileStream(stream));
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, "LEVELS");
  ASSERT_EQ(qvu_SetCurrentExtFolder("LEVELS"), 5);
  EXPECT_EQ(name(0), "1.new");
  EXPECT_EQ(takeCode(), 0);
}

TEST_F(ExtFilesTest, ManyNumberedFilesComeOutInIdentifierOrder) {
  useScratchRoot();
  const fs::path folder = fs::path(platform::gameRoot()) / "data";
  fs::create_directories(folder);
  std::vector<int> ids;
  // 101 is prime, so the 40 numbers are all different, and they come in scattered order: 0, 37,
  // 74, 10, 47 and so on.
  for (int i = 0; i < 40; ++i) ids.push_back((i * 37) % 101);
  for (int id : ids) writeFile(folder / (std::to_string(id) + ".f"), "x");
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, "data");
  ASSERT_EQ(qvu_SetCurrentExtFolder("data"), 40);
  // Sorting the same numbers gives the order the folder must list them in, whatever order the file
  // system returns.
  std::sort(ids.begin(), ids.end());
  for (int i = 0; i < 40; ++i) EXPECT_EQ(qvu_GetExtFileID(i), ids[i]);
  EXPECT_EQ(takeCode(), 0);
}

TEST_F(ExtFilesTest, FolderPathsLinksEmptyFoldersAndShortcuts) {
  useScratchRoot();
  const fs::path root = platform::gameRoot();
  const std::string longest(128, 'p');
  fs::create_directories(root / longest);
  writeFile(root / longest / "a.txt", "a");
  fs::create_directories(root / "real");
  writeFile(root / "real" / "3.r", "linked");
  // The link's target is "real", but the folder is asked for as "linked", so the link has to be
  // matched without regard to case and then followed.
  fs::create_directory_symlink(root / "real", root / "Linked");
  fs::create_directories(root / "Empty");
  writeFile(root / "Shortcut.lnk", "not a folder");

  qvu_AddMergedFile(qvu_kExtStreamOSFolders, longest.c_str());
  EXPECT_EQ(takeCode(), 0);
  // No such folder exists, yet the length is what gets reported: 129 characters are refused before
  // the folder is searched for.
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, (longest + "q").c_str());
  EXPECT_EQ(takeCode(), qvu_ExtFolderNameLengthOverflow);

  qvu_AddMergedFile(qvu_kExtStreamOSFolders, "linked,empty");
  ASSERT_EQ(takeCode(), 0);
  ASSERT_EQ(qvu_SetCurrentExtFolder("linked"), 1);
  EXPECT_EQ(load(0), (Bytes{'l', 'i', 'n', 'k', 'e', 'd'}));
  EXPECT_EQ(qvu_SetCurrentExtFolder("empty"), 0);
  EXPECT_EQ(takeCode(), 0);

  // No folder has this name, but "Shortcut.lnk" does exist, which gives the link code. "Nowhere"
  // has neither and is simply not found.
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, "Shortcut");
  EXPECT_EQ(takeCode(), qvu_ExtFilesLinkResolutionError);
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, "Nowhere");
  EXPECT_EQ(takeCode(), qvu_FolderNotFound);
}

TEST_F(ExtFilesTest, DiskFileNamesOf128CharactersAreRefused) {
  useScratchRoot();
  const fs::path folder = fs::path(platform::gameRoot()) / "names";
  fs::create_directories(folder);
  writeFile(folder / std::string(127, 'n'), "ok");
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, "names");
  EXPECT_EQ(takeCode(), 0);
  // The 127-character file is still there, so one name that is too long refuses the whole folder
  // instead of being left out of the list.
  writeFile(folder / std::string(128, 'n'), "too long");
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, "names");
  EXPECT_EQ(takeCode(), qvu_ExtFileNameTooLong);
}

}  // namespace
