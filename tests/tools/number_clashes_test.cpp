#include "tools/samplegen/number_clashes.h"

#include <gtest/gtest.h>

namespace {

// Numbers count per folder and only where the name is digits and a dot; each later file of a number is
// named against the first one.
TEST(NumberClashesTest, NamesEachLaterFileOfANumberInItsFolder) {
  tools::MergedArchiveWriter archive;
  archive.addFile("commonpictures", "12.Notice.bmp", {});
  archive.addFile("commonpictures", "13.Frame.bmp", {});
  archive.addFile("menusprites", "12.Backdrop.bmp", {});     // another folder: its own numbers
  archive.addFile("commonpictures", "Rime.a.bmp", {});       // not numbered
  archive.addFile("commonpictures", "12x.Label.bmp", {});    // not numbered: no dot after the digits
  archive.addFile("commonpictures", "012.Banner.jpg", {});   // 12 again
  archive.addFile("commonpictures", "12.Notice.s.bmp", {});  // and again
  archive.addFile("menusprites", "5.Pointer.bmp", {});

  const std::vector<samplegen::NumberClash> clashes = samplegen::findNumberClashes(archive);
  ASSERT_EQ(clashes.size(), 2u);
  for (const samplegen::NumberClash& c : clashes) {
    EXPECT_EQ(c.folder, "commonpictures");
    EXPECT_EQ(c.number, 12);
    EXPECT_EQ(c.first, "12.Notice.bmp");
  }
  EXPECT_EQ(clashes[0].second, "012.Banner.jpg");
  EXPECT_EQ(clashes[1].second, "12.Notice.s.bmp");

  tools::MergedArchiveWriter clean;
  clean.addFile("commonpictures", "1.A.bmp", {});
  clean.addFile("commonpictures", "1.A.bmp", {1});  // the same file written again
  clean.addFile("commonsprites", "1.B.bmp", {});
  EXPECT_TRUE(samplegen::findNumberClashes(clean).empty());
}

}  // namespace
