/*
 * Parses small material texts held in string literals with qvu_ParseMaterialsText and compares the
 * returned count, the records and the global error code. The fixture's parse helper frees the
 * earlier array, clears the error and runs the parser, so a test can parse repeatedly but sees
 * only the latest records. A successful parse hands back an array closed by a record with id -1,
 * even when the text has no blocks; a failing one returns 0 and leaves the array pointer null. The
 * texts range from well-formed blocks in both forms, through limits and odd numbers, to one error
 * at a time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/materials_text.h"
#include "tests/doubles/game_doubles.h"

namespace {

class MaterialsTextTest : public ::testing::Test {
 protected:
  void SetUp() override { game_doubles::resetGameDoubles(); }
  void TearDown() override {
    // The array belongs to the caller and is released with free. TearDown also runs after a failed
    // ASSERT, and free accepts null, so the tests need no clean-up of their own.
    std::free(records_);
    game_doubles::resetGameDoubles();
  }

  // Parses the text; the records stay until the test ends.
  int32_t parse(const std::string& text) {
    // Pointers and references into the previous array die here, so a test must finish with its
    // records before it parses again.
    std::free(records_);
    // Null before the call: a parse that fails without storing an array must not leave the freed
    // pointer for TearDown to free again.
    records_ = nullptr;
    // gErrorCode is global, so the code of an earlier failing parse could otherwise be taken for
    // the result of this one.
    qv_ClearError();
    return qvu_ParseMaterialsText(text.data(), static_cast<int32_t>(text.size()), &records_);
  }

  // Widened to int so that gtest prints numbers rather than characters; c must point at four bytes
  // or more.
  static std::vector<int> rgba(const uint8_t* c) { return {c[0], c[1], c[2], c[3]}; }

  qv_MaterialRecord* records_ = nullptr;
};

TEST_F(MaterialsTextTest, CommentThenTagThenOneBlock) {
  ASSERT_EQ(parse("// materials of the sample\r\nVersion2.8.1\r\nMAT2 { name { \"Snow\" } id { 3 } }\r\n"), 1);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_STREQ(records_[0].name, "Snow");
  EXPECT_EQ(records_[0].id, 3);
  EXPECT_EQ(records_[0].form, qv_MaterialRecordFormMAT2);
  EXPECT_EQ(records_[1].id, -1);
}

TEST_F(MaterialsTextTest, KeywordsIgnoreCase) {
  for (const char* text : {"VERSION2.8.1 mat2 { id { 1 } }", "version2.8.1 Mat2 { ID { 1 } }",
                           "Version2.8.1 MAT2 { Id { 1 } }"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(parse(text), 1);
    EXPECT_EQ(records_[0].id, 1);
  }
}

TEST_F(MaterialsTextTest, Mat2DefaultsAndColours) {
  ASSERT_EQ(parse("Version2.8.1\nMAT2 { name { \"Snow\" } id { 3 } diffuse { 50%, 100%, 0x80, 300 } }\n"
                  "MAT2 { }\n"),
            2);
  const qv_MaterialRecord& snow = records_[0];
  // The results fit percent x 256 / 100 limited to 255: 50% gives 128, and 100% gives 256, which
  // becomes 255. Plain numbers are taken as bytes, so 0x80 is 128 and 300 is limited to 255.
  EXPECT_EQ(rgba(snow.diffuse), (std::vector<int>{128, 255, 128, 255}));
  EXPECT_EQ(rgba(snow.emission), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(rgba(snow.ambient), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(rgba(snow.specular), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(snow.sprite, 0);
  EXPECT_EQ(snow.texMode[0], qv_EnvMapNone);
  EXPECT_EQ(snow.texMode[1], qv_EnvMapNone);
  EXPECT_STREQ(snow.texName[0], "");
  const qv_MaterialRecord& empty = records_[1];
  // A block without an id entry gets -2, which keeps it distinct from the closing record's -1.
  EXPECT_EQ(empty.id, -2);
  EXPECT_STREQ(empty.name, "");
  EXPECT_EQ(records_[2].id, -1);
}

TEST_F(MaterialsTextTest, Mat2EntriesOfEveryKind) {
  ASSERT_EQ(parse("Version2.8.1 MAT2 {\n"
                  "  name { \"Flag\" } id { 0x10 } primtype { sprite }\n"
                  "  emmission { 1, 2, 3, 4 } ambient { 10%, 0, 0, 255 } specular { -1, 255, 256, 0 }\n"
                  "  texture { 0, \"FlagCloth\" }\n"
                  "  texture { 1 , \"Chrome\" , SPHERICAL }\n"
                  "}"),
            1);
  const qv_MaterialRecord& r = records_[0];
  EXPECT_EQ(r.id, 16);
  EXPECT_EQ(r.sprite, 1);
  EXPECT_EQ(rgba(r.emission), (std::vector<int>{1, 2, 3, 4}));
  // 10% of 256 is 25.6; the fraction is dropped, not rounded.
  EXPECT_EQ(rgba(r.ambient), (std::vector<int>{25, 0, 0, 255}));
  EXPECT_EQ(rgba(r.specular), (std::vector<int>{255, 255, 255, 0}));  // no lower limit: -1 wraps
  EXPECT_STREQ(r.texName[0], "FlagCloth");
  EXPECT_EQ(r.texMode[0], qv_EnvMapNone);
  EXPECT_STREQ(r.texName[1], "Chrome");
  EXPECT_EQ(r.texMode[1], qv_EnvMapSpherical);
}

TEST_F(MaterialsTextTest, MatPositionalFormWithAndWithoutEnvironment) {
  ASSERT_EQ(parse("Version2.8.1\n"
                  "MAT { \"Rock\", 7, 65535, 32768, 0, 65535, 0,0,0,0, 50%,50%,50%,100%, 0,0,0,0, 12 }\n"
                  "MAT { \"Chrome\", 8, 0,0,0,65535, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0, ENV { reflection, \"Sky\" } }\n"
                  "MAT{\"Glass\",9,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,env{facing,\"\"}}\n"),
            3);
  EXPECT_EQ(records_[0].form, qv_MaterialRecordFormMAT);
  EXPECT_STREQ(records_[0].name, "Rock");
  EXPECT_EQ(records_[0].id, 7);
  // Plain colour numbers are 16-bit in this form, unlike in MAT2, and the record keeps the high
  // byte: 32768 / 256 = 128. Percentages give the same bytes in both forms, as the diffuse check
  // shows.
  EXPECT_EQ(rgba(records_[0].emission), (std::vector<int>{255, 128, 0, 255}));
  EXPECT_EQ(rgba(records_[0].diffuse), (std::vector<int>{128, 128, 128, 255}));
  EXPECT_EQ(records_[0].texMode[1], qv_EnvMapNone);
  // ENV fills layer 1 with both the name and the mode. The name may be empty, as in the third
  // block, and the mode is still set.
  EXPECT_STREQ(records_[1].texName[1], "Sky");
  EXPECT_EQ(records_[1].texMode[1], qv_EnvMapReflection);
  EXPECT_STREQ(records_[2].texName[1], "");
  EXPECT_EQ(records_[2].texMode[1], qv_EnvMapFacing);
}

TEST_F(MaterialsTextTest, NameLengthLimit) {
  const std::string thirty(30, 'n');
  ASSERT_EQ(parse("Version2.8.1 MAT2 { name { \"" + thirty + "\" } }"), 1);
  EXPECT_EQ(std::string(records_[0].name), thirty);
  // One character more, 31 in all, fails the whole parse instead of cutting the name short.
  EXPECT_EQ(parse("Version2.8.1 MAT2 { name { \"" + thirty + "n\" } }"), 0);
  EXPECT_EQ(gErrorCode, qv_TextureOrMaterialNameOverflow);
  EXPECT_EQ(records_, nullptr);
}

TEST_F(MaterialsTextTest, TextAfterTheLastBlockIsIgnored) {
  ASSERT_EQ(parse("Version2.8.1 MAT2 { id { 1 } } this is not a block { MAT2 {"), 1);
  EXPECT_EQ(gErrorCode, 0);
  // No blocks is not an error: the count is 0 as after a failure, but the array exists and holds
  // just the closing record. Callers have to look at the error code or the pointer to tell the two
  // apart.
  ASSERT_EQ(parse("Version2.8.1 // nothing but a comment\n"), 0);
  EXPECT_EQ(gErrorCode, 0);
  ASSERT_NE(records_, nullptr);
  EXPECT_EQ(records_[0].id, -1);
}

TEST_F(MaterialsTextTest, TextNeedNotEndWithZero) {
  const std::string text = "Version2.8.1 MAT2 { id { 12 } }MAT2 { id { 13 } }";
  // Only the first block lies within the length.
  qv_ClearError();
  // The tag and its space take 13 characters and the first block 18, so 31 ends exactly on that
  // block's closing bracket. The second MAT2 follows at once, so reading past the length would
  // find another block.
  EXPECT_EQ(qvu_ParseMaterialsText(text.data(), 31, &records_), 1);
  EXPECT_EQ(records_[0].id, 12);
}

TEST_F(MaterialsTextTest, ABlockBeforeTheTagIsNotOneTooMany) {
  // The counting pass starts after the tag, the reading pass at the start: never more records than
  // the array holds.
  ASSERT_EQ(parse("MAT2 { id { 1 } } Version2.8.1 MAT2 { id { 2 } }"), 1);
  // Two blocks stand in the text but one was counted, so slot 1 must be the closing record and not
  // the second block.
  EXPECT_EQ(records_[1].id, -1);
}

TEST_F(MaterialsTextTest, EachErrorHasItsCode) {
  struct Case {
    const char* text;
    int16_t code;
  };
  // Each text breaks one rule. A tag inside a comment does not count as a tag, and a name ends at
  // a comma or a line break: \r in the "Sn\row" literal is a real carriage return. A comma after a
  // texture name demands a mode, while the one before ENV may be left out, so those cases fail
  // only at the later mistake.
  const Case cases[] = {
      {"MAT2 { }", qvu_IncompatibleTextMaterialsVersion},
      {"// Version2.8.1\nMAT2 { }", qvu_IncompatibleTextMaterialsVersion},
      {"Version2.8\nMAT2 { }", qvu_IncompatibleTextMaterialsVersion},
      {"Version2.8.1 MAT2 id { 1 } }", qvu_MissingOpeningBracket},
      {"Version2.8.1 MAT2 { id { 1 }", qvu_MissingEndBracketOrIllegalOpcode},
      {"Version2.8.1 MAT2 { id 1 }", qvu_MissingOpeningBracket},
      {"Version2.8.1 MAT2 { id { 1 ", qvu_MissingEndBracketOrIllegalOpcode},
      {"Version2.8.1 MAT2 { id { 1 } nonsense }", qvu_MissingEndBracketOrIllegalOpcode},
      {"Version2.8.1 MAT2 { name { Snow } }", qvu_MissingOpeningQuote},
      {"Version2.8.1 MAT2 { name { \"Sn\row\" } }", qvu_MissingEndQuote},
      {"Version2.8.1 MAT2 { name { \"Sn,ow\" } }", qvu_MissingEndQuote},
      {"Version2.8.1 MAT2 { name { \"Snow } }", qvu_MissingEndQuote},
      {"Version2.8.1 MAT2 { diffuse { 1, 2 3, 4 } }", qvu_MissingComma},
      {"Version2.8.1 MAT2 { shading { flat } }", qvu_illegalTextMaterialOpcode},
      {"Version2.8.1 MAT2 { texture { 0, \"Ice\", } }", qvu_illegalTextMaterialShading},
      {"Version2.8.1 MAT2 { texture { 0, \"Ice\", glossy } }", qvu_illegalTextMaterialShading},
      {"Version2.8.1 MAT2 { texture { 2, \"Ice\" } }", qvu_illegalTextMaterialTextureLayer},
      {"Version2.8.1 MAT2 { texture { -1, \"Ice\" } }", qvu_illegalTextMaterialTextureLayer},
      {"Version2.8.1 MAT2 { texture { 0 \"Ice\" } }", qvu_MissingComma},
      {"Version2.8.1 MAT2 { primtype { line } }", qvu_illegalTextMaterialPrimType},
      {"Version2.8.1 MAT \"Rock\", 1 }", qvu_MissingOpeningBracket},
      {"Version2.8.1 MAT { \"Rock\" 1 }", qvu_MissingComma},
      {"Version2.8.1 MAT { \"Rock\", 1, 0,0,0,0, 0,0,0,0 }", qvu_MissingComma},
      {"Version2.8.1 MAT { \"Rock\", 1, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0 ENV spherical }",
       qvu_MissingOpeningBracket},
      {"Version2.8.1 MAT { \"Rock\", 1, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0 ENV { wobbly, \"\" } }",
       qv_illegalEnvMapMode},
      {"Version2.8.1 MAT { \"Rock\", 1, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0 ENV { facing \"\" } }",
       qvu_MissingComma},
      {"Version2.8.1 MAT { \"Rock\", 1, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0 ENV { facing, \"\" }",
       qvu_MissingEndBracketOrIllegalOpcode},
      {"Version2.8.1 MAT { \"Rock\", 1, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0, 5 }",
       qvu_MissingEndBracketOrIllegalOpcode},
  };
  // The trace names the failing text, and EXPECT rather than ASSERT lets the remaining cases run
  // after a mismatch.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse(c.text), 0);
    EXPECT_EQ(gErrorCode, c.code);
    EXPECT_EQ(records_, nullptr);
  }
}

TEST_F(MaterialsTextTest, ErrorArguments) {
  std::vector<qv_ErrorRecord> reports;
  // Static, so that the lambda below can reach it without a capture.
  static std::vector<qv_ErrorRecord>* sink;
  sink = &reports;
  gErrorProc = [](qv_ErrorRecord* record) { sink->push_back(*record); };
  parse("Version2.8.1 MAT2 { texture { 5, \"x\" } }");
  parse("Version2.8.1 MAT { \"Rock\", 1, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0 ENV { wobbly, \"\" } }");
  parse("Version2.8.1 MAT { \"Rock\", 1, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0 ENV facing }");
  // Taken out before the vector goes out of scope; a later error would otherwise be pushed through
  // a dangling pointer.
  gErrorProc = nullptr;
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].code, qvu_illegalTextMaterialTextureLayer);
  // The report carries the rejected layer number itself; the two reports that follow carry text
  // instead.
  EXPECT_EQ(reports[0].intParam, 5);
  EXPECT_EQ(reports[1].code, qv_illegalEnvMapMode);
  EXPECT_EQ(reports[1].paramKind, qv_kParamText);
  EXPECT_EQ(reports[2].code, qvu_MissingOpeningBracket);
  EXPECT_EQ(reports[2].paramKind, qv_kParamText);
}

TEST_F(MaterialsTextTest, ArgumentsAndLength) {
  qv_MaterialRecord* out = nullptr;
  EXPECT_EQ(qvu_ParseMaterialsText(nullptr, 10, &out), 0);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  EXPECT_EQ(qvu_ParseMaterialsText("Version2.8.1", 12, nullptr), 0);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  // The text is valid, so the length alone causes the refusal. Zero and negative lengths share one
  // code, separate from the one for null pointers.
  EXPECT_EQ(qvu_ParseMaterialsText("Version2.8.1", 0, &out), 0);
  EXPECT_EQ(gErrorCode, qvu_illegalTextMaterialsFileLength);
  qv_ClearError();
  EXPECT_EQ(qvu_ParseMaterialsText("Version2.8.1", -4, &out), 0);
  EXPECT_EQ(gErrorCode, qvu_illegalTextMaterialsFileLength);
  EXPECT_EQ(out, nullptr);
}

TEST_F(MaterialsTextTest, NumbersSaturateAndClamp) {
  ASSERT_EQ(parse("Version2.8.1 MAT2 { diffuse { 0xFFFFFFFFFF, 250%, 99, -0x10 } }"), 1);
  // The first number needs 40 bits and saturates instead of failing, then is limited to 255 like
  // 250%. Negative numbers are not limited but wrap: -16 becomes 256 - 16 = 240.
  EXPECT_EQ(rgba(records_[0].diffuse), (std::vector<int>{255, 255, 99, 240}));
}

}  // namespace
