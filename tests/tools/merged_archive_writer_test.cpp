/*
 * Checks the writer's exact output and its name limits through build(), without touching the disk.
 */
#include "tools/mrg/merged_archive_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(MergedArchiveWriterTest, WritesTheSmallestArchiveByteForByte) {
  tools::MergedArchiveWriter writer;
  writer.addFile("a", "1.x", {0xAA, 0xBB, 0xCC});
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(writer.build(bytes));
  // The header size 0x22 is 34: 8 for its start, 10 for the folder part (4 + 1 + 1 + 4) and 16 for
  // the file record (13 + 3). The data follows at that offset.
  const std::vector<uint8_t> expected = {0, 0, 0, 0x22, 0, 0, 0, 1, 0, 0, 0, 0x1A, 0x61, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                                         0, 0, 0, 0x22, 0, 0, 0, 3, 0x31, 0x2E, 0x78, 0, 0xAA, 0xBB, 0xCC};
  EXPECT_EQ(bytes, expected);
}

TEST(MergedArchiveWriterTest, RefusesNamesTheFormatCannotHold) {
  tools::MergedArchiveWriter writer;
  writer.addFile(std::string(129, 'f'), "x", {});
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(writer.build(bytes, &error));
  EXPECT_FALSE(error.empty());
  tools::MergedArchiveWriter files;
  files.addFile("f", std::string(128, 'n'), {});
  EXPECT_FALSE(files.build(bytes));
}

}  // namespace
