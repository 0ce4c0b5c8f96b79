/*
 * Runs the loading, saving and directory calls against real files in a scratch folder. The fixture
 * points both the game root and the process's working directory there and creates a ten-byte file,
 * an empty file and a subfolder, which the tests address by relative paths. Failures are read from
 * the global error code, which the tests clear between checks so that an earlier failure is not
 * mistaken for the next. A successful load hands over a heap buffer that the test must free.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/file_io.h"
#include "platform/os_error.h"
#include "platform/paths.h"
#include "tests/doubles/game_doubles.h"
#include "tests/support/test_paths.h"

namespace {

class FileIoTest : public ::testing::Test {
 protected:
  // The old root and working directory are recorded before either is changed, since TearDown needs
  // both. The folder has to exist before the files are written into it.
  void SetUp() override {
    game_doubles::resetGameDoubles();
    platform::clearOsError();
    savedRoot = platform::gameRoot();
    char cwd[4096];
    // If the working directory cannot be read, "." stands in, which turns the later change back
    // into a step that goes nowhere.
    savedCwd = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
    root = testing_support::freshScratchFolder();
    platform::setGameRoot(root);
    ASSERT_EQ(::chdir(root.c_str()), 0);
    std::string bytes = "0123456789";
    ASSERT_TRUE(platform::createFolder("Data\\Sub"));
    ASSERT_TRUE(platform::writeWholeFile("Data\\Ten.bin", bytes.data(), bytes.size()));
    ASSERT_TRUE(platform::writeWholeFile("Data\\Empty.bin", "", 0));
  }
  // Root and working directory belong to the whole process, so leaving them changed would make
  // later tests resolve relative paths in this scratch folder.
  void TearDown() override {
    ASSERT_EQ(::chdir(savedCwd.c_str()), 0);
    platform::setGameRoot(savedRoot);
    platform::clearOsError();
    game_doubles::resetGameDoubles();
  }

  std::string savedRoot, savedCwd, root;
};

TEST_F(FileIoTest, WholeFileThroughThePathLayer) {
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  // Windows separators and another case still find the file.
  ASSERT_TRUE(qvu_LoadFileData("DATA\\ten.BIN", &buffer, &size));
  EXPECT_EQ(size, 10);
  EXPECT_EQ(std::memcmp(buffer, "0123456789", 10), 0);
  // The loaded buffer belongs to the caller and is released with free, not delete.
  std::free(buffer);
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(FileIoTest, WholeFileFailures) {
  // An empty file has its own code, so callers can tell it from a missing one.
  struct Case {
    const char* path;
    int16_t code;
  } cases[] = {
      {"Data\\Missing.bin", qvu_FileNotFound},
      {"Data\\Empty.bin", qvu_ZeroByteFile},
      {"Data\\Sub", qvu_FileNotFound},  // a folder is no file
  };
  for (const Case& c : cases) {
    // These marker values are compared but never dereferenced; finding them unchanged shows that a
    // failed load writes neither output.
    uint8_t* buffer = reinterpret_cast<uint8_t*>(0x1);
    int32_t size = -7;
    EXPECT_FALSE(qvu_LoadFileData(c.path, &buffer, &size));
    EXPECT_EQ(gErrorCode, c.code) << c.path;
    EXPECT_EQ(buffer, reinterpret_cast<uint8_t*>(0x1));  // no buffer handed out
    EXPECT_EQ(size, -7);
    qv_ClearError();
  }
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  // A null output pointer and a null path are both reported as errors, even though the first call
  // names a file that exists.
  EXPECT_FALSE(qvu_LoadFileData("Data\\Ten.bin", nullptr, &size));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  EXPECT_FALSE(qvu_LoadFileData(nullptr, &buffer, &size));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(FileIoTest, MissingFileNamesThePathAndTheSystemError) {
  struct Seen {
    int16_t code;
    std::string text;
    int osError;
  };
  // The hook is a lambda without captures, which can still reach a static local. Being static, the
  // vector outlives the test body and is therefore emptied first.
  static std::vector<Seen> seen;
  seen.clear();
  gErrorProc = [](qv_ErrorRecord* record) {
    // The system error is read inside the hook, because the point is that it is already set when
    // the error is reported. A missing text becomes an empty string, as std::string cannot be
    // built from null.
    seen.push_back({record->code, record->textParam ? record->textParam : "", platform::lastOsError()});
  };
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  EXPECT_FALSE(qvu_LoadFileData("Nowhere.bin", &buffer, &size));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, qvu_FileNotFound);
  EXPECT_EQ(seen[0].text, "Nowhere.bin");
  // Only the presence of a system error is required, not a particular number.
  EXPECT_NE(seen[0].osError, 0);
}

TEST_F(FileIoTest, Chunks) {
  // A chunk is delivered whole or not at all: offset 8 with length 4 asks for bytes 8 to 11, and
  // with only 8 and 9 in the file the call fails instead of returning two bytes.
  struct Case {
    int32_t offset, length;
    const char* want;  // null: fails with `code`
    int16_t code;
  } cases[] = {
      {0, 4, "0123", 0},
      {6, 4, "6789", 0},
      {0, -1, "0123456789", 0},        // -1: the file's size
      {3, -1, nullptr, qvu_LoadError},  // ... which, from byte 3 on, the file does not have
      {8, 4, nullptr, qvu_LoadError},   // fewer bytes than asked
      {11, 1, nullptr, qvu_LoadError},
      {-2, 1, nullptr, qvu_LoadError},
      {0, -5, nullptr, qvu_LoadError},
  };
  for (const Case& c : cases) {
    uint8_t* buffer = nullptr;
    int32_t size = 0;
    bool ok = qvu_LoadFileDataChunk("Data\\Ten.bin", &buffer, &size, c.offset, c.length);
    if (c.want != nullptr) {
      ASSERT_TRUE(ok) << c.offset << "+" << c.length;
      // Building the string from the returned size checks size and content together; the bytes
      // need no terminator.
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), c.want);
      std::free(buffer);
    } else {
      EXPECT_FALSE(ok) << c.offset << "+" << c.length;
      EXPECT_EQ(gErrorCode, c.code) << c.offset << "+" << c.length;
      // A failed chunk leaves the pointer as it was, so there is nothing to free.
      EXPECT_EQ(buffer, nullptr);
    }
    qv_ClearError();
  }
}

TEST_F(FileIoTest, ChunkFailuresBeforeAndAfterOpening) {
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  // Length 0 is refused before the file is touched: even a missing file gives 10215.
  EXPECT_FALSE(qvu_LoadFileDataChunk("Data\\Missing.bin", &buffer, &size, 0, 0));
  EXPECT_EQ(gErrorCode, qvu_LoadingZeroByteFileChunk);
  qv_ClearError();
  // With a length other than 0 the same path gets as far as the file lookup, so the code changes
  // to file not found.
  EXPECT_FALSE(qvu_LoadFileDataChunk("Data\\Missing.bin", &buffer, &size, 0, 4));
  EXPECT_EQ(gErrorCode, qvu_FileNotFound);
  qv_ClearError();
  // Length -1 passes the check for zero and is resolved to the file's size; that size is 0 here,
  // which gives the code for an empty file and not the one for an empty request.
  EXPECT_FALSE(qvu_LoadFileDataChunk("Data\\Empty.bin", &buffer, &size, 0, -1));
  EXPECT_EQ(gErrorCode, qvu_ZeroByteFile);
  qv_ClearError();
  EXPECT_FALSE(qvu_LoadFileDataChunk("Data\\Ten.bin", nullptr, &size, 0, 4));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(FileIoTest, Save) {
  const uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(qvu_SaveFileData(bytes, 3, "Data\\Out.bin", false));
  std::vector<uint8_t> back;
  ASSERT_TRUE(platform::readWholeFile("Data\\Out.bin", back));
  EXPECT_EQ(back, std::vector<uint8_t>({1, 2, 3}));
  // The different case still names the file just written, so the refusal to overwrite applies to
  // it.
  EXPECT_FALSE(qvu_SaveFileData(bytes, 3, "data\\out.bin", false));  // exists, no overwrite
  EXPECT_EQ(gErrorCode, qvu_SaveError);
  qv_ClearError();
  // The replacement is shorter than the old content, and reading back exactly two bytes shows that
  // no tail of the old file remains.
  ASSERT_TRUE(qvu_SaveFileData(bytes + 1, 2, "data\\out.bin", true));
  ASSERT_TRUE(platform::readWholeFile("Data\\Out.bin", back));
  EXPECT_EQ(back, std::vector<uint8_t>({2, 3}));
  // Saving does not create missing folders, even when overwriting is allowed.
  EXPECT_FALSE(qvu_SaveFileData(bytes, 3, "NoFolder\\x.bin", true));
  EXPECT_EQ(gErrorCode, qvu_SaveError);
  qv_ClearError();
  EXPECT_FALSE(qvu_SaveFileData(nullptr, 3, "Data\\y.bin", true));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(FileIoTest, Directories) {
  char dir[qvu_kGetDirLength];
  qvu_GetDir(dir);
  EXPECT_EQ(std::string(dir), root);

  qvu_SetDir("");  // nothing
  qvu_GetDir(dir);
  EXPECT_EQ(std::string(dir), root);

  qvu_SetDir("data\\SUB");
  EXPECT_EQ(gErrorCode, 0);
  qvu_GetDir(dir);
  // The reported path carries the folder names as stored on disk and forward slashes, not the
  // spelling passed in.
  EXPECT_EQ(std::string(dir), root + "/Data/Sub");

  qvu_SetDir("Nope");
  EXPECT_EQ(gErrorCode, qvu_FolderNotFound);
  qv_ClearError();

  qvu_NewDir("Made");
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_TRUE(platform::folderExists("Made"));
  qvu_NewDir("made");  // the same folder in another case
  EXPECT_EQ(gErrorCode, qvu_DirAlreadyExists);
  qv_ClearError();
  // Only the last folder of a path is created; missing parents are an error of their own, distinct
  // from a folder that already exists.
  qvu_NewDir("No\\Parent\\Here");
  EXPECT_EQ(gErrorCode, qvu_NewDirError);
  qv_ClearError();

  char path[300];
  qvu_GetCurrentCodeModulePathName(path);
  EXPECT_EQ(gErrorCode, 0);
  // A leading slash is all that is checked, since the program's location depends on the machine.
  EXPECT_EQ(path[0], '/');
  qvu_GetDLLDir(path);
  EXPECT_EQ(gErrorCode, qvu_FindDLLDirError);
  qv_ClearError();

  uint8_t* resource = nullptr;
  int32_t resourceSize = -1;
  // Resource loading does nothing here: the size keeps its marker -1, the pointer stays null and
  // no error is raised.
  qvu_LoadResourceData(128, &resource, &resourceSize);
  EXPECT_EQ(resource, nullptr);
  EXPECT_EQ(resourceSize, -1);
  EXPECT_EQ(gErrorCode, 0);
}

}  // namespace
