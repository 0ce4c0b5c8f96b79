/*
 * Pins down the table that maps numeric error codes to their names. Codes are grouped in blocks
 * starting at multiples of a hundred, and the tests check each block's ends, its number of names
 * and the empty stretch after it. Further tests probe single codes, walk the table by index to
 * check order and unique names, and check the range treated as DirectDraw codes. Adding or
 * removing a code means changing the block counts and the total together.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/base/error_codes.h"

namespace {

// Each block of a hundred: its first and last code with their names, and how many codes it names.
struct Block {
  // Both ends are inclusive and must themselves have names.
  int16_t first;
  const char* firstName;
  int16_t last;
  const char* lastName;
  // Smaller than last - first + 1 when the block has gaps: 100 to 169 spans 70 codes but names 34.
  int count;
};

const Block kBlocks[] = {
    {0, "qv_noError", 0, "qv_noError", 1},
    {100, "qv_QARVWasntInitialized", 169, "qv_illegalMemCopySize", 34},
    {200, "qv_InstanceNotFoundInWorld", 280, "qv_CantAnimateNonDisplaceableInstance", 77},
    {300, "qv_WorldWasntInitialized", 315, "qv_BackDropShapeNotActive", 16},
    {400, "qv_MissingWorld", 425, "qv_illegalViewPortVisibilityMode", 25},
    {500, "qv_ColorPortWasntInitialized", 511, "qv_8BitColorPortNoLongerSupported", 12},
    {600, "qv_PrimitiveNotFound", 644, "qv_OldSmoothPolyIndexOverflow", 45},
    {700, "qv_MaterialOverflow", 713, "qv_AlphaByteOverflow", 14},
    {800, "qv_TextureOverflow", 855, "qv_illegalSpriteTexture", 56},
    {900, "qv_illegalLightMode", 907, "qv_ZeroLightDirection", 8},
    {1000, "qv_ExplosionsAlreadyInitialized", 1004, "qv_ShapeExplosionWasntStarted", 5},
    {1100, "qv_MissingCollisionData", 1103, "qv_CollisionNotEnabled", 4},
    {1200, "qv_ScreenBufferCorrupt", 1284, "qv_illegalUVVertexLink", 84},
    {1300, "qv_SortWasntInitialized", 1302, "qv_illegalSortBreak", 3},
    {1400, "qv_GeneratorWasntInitialized", 1407, "qv_GeneratorNotFoundInWorld", 8},
    {1500, "qv_3DfxError", 1520, "qv_3DfxillegalSizeClassLargerThanSlot", 20},
    {1600, "qv_Direct3DError", 1630, "qv_Direct3DNeedsExclusiveWindow", 31},
    {1700, "qv_ResizeableShapesAlreadyInitialized", 1704, "qv_CantReplaceStaticShapeGeometry", 5},
    {1900, "qv_OverlayPortWasntSet", 1912, "qv_illegalOverlayHeight", 13},
    {2000, "qv_ParticleSystemWasntInitialized", 2009, "qv_IllegalParticleSystemAttachedShape", 10},
    {2100, "qv_OGLVRAMAlreadyInitialized", 2113, "qv_OGLillegalTextureDepth", 14},
    {2200, "qv_WGLCantSwapBuffers", 2215, "qv_WGLUnregisterWindowClassError", 16},
    {2300, "qv_AppleGLError", 2302, "qv_AGLillegalPalettedTexture", 3},
    {2500, "qv_2DPolysWereNotInitialized", 2507, "qv_illegalRGBABlitMode", 8},
    {10000, "qvu_InitVRAMError", 10070, "qvu_DDCantSetVRAMDepth", 46},
    {10100, "qvu_ExtFolderWasntNewed", 10124, "qvu_ExtFileIDNotFound", 25},
    {10200, "qvu_FileNotFound", 10221, "qvu_illegalFileNameChar", 22},
    {10300, "qvu_MissingOpeningBracket", 10318, "qvu_illegalTextMaterialPrimType", 19},
    {10400, "qvu_UnknownPictureFormat", 10418, "qvu_UnimplementedUnpackedMacPictDepth", 19},
    {10500, "qvu_NewOffscreenError", 10522, "qvu_CouldntReleaseWindowFont", 23},
    {10600, "qvu_MenuWasntInitialized", 10616, "qvu_AddingAlreadyExistingMenu", 15},
    {10700, "qvu_LLTTextPortWasntInitialized", 10710, "qvu_LLTTextColumnsOverflow", 11},
    {10800, "qvu_PictWasntInitialized", 10819, "qvu_illegalPictAlphaBlitMode", 20},
    {10900, "qvu_EventsNotInitialized", 10900, "qvu_EventsNotInitialized", 1},
    {11000, "qvu_UtilityGeneratorWasntInitialized", 11009, "qvu_MissingGeneratorTextureRotationMap", 9},
    {11100, "qvu_IconBarError", 11103, "qvu_MissingIconBarMaxIcons", 4},
    {11200, "qvu_CouldntGetNewSoundChannel", 11209, "qvu_SoundWasntAllocated", 10},
    {11300, "QVU_BROWSER_COM_FAILED", 11301, "QVU_BROWSER_OK", 2},
    {11400, "qvu_QTCouldntInitializeQuicktime", 11419, "qvu_QTQuicktimeSourceWasntIncluded", 20},
    {11500, "qvu_ListClassAlreadyInitialized", 11501, "qvu_ListClassWasntInitialized", 2},
    {11600, "qvu_StringClassAlreadyInitialized", 11606, "qvu_illegalEmptyPropPtr", 6},
    {11700, "qvu_FontRenderAlreadyInitialized", 11706, "qvu_CantReleaseFontObject", 7},
    {11800, "qvu_illegalNILSuperPageHead", 11803, "qvu_SlotDestructorWithNonZeroUsedCnt", 4},
    {11900, "qvu_MaxExtShapesOverflow", 11901, "qvu_ExtShapeAlreadyLoaded", 2},
    {20000, "qvu_CompactArrayOverlfow", 20001, "qvu_CompactArrayElmNotFound", 2},
};

TEST(ErrorCodes, EveryBlockHasItsCodesAndNames) {
  int total = 0;
  for (const Block& block : kBlocks) {
    SCOPED_TRACE(block.first);
    EXPECT_STREQ(qv_ErrorCodeName(block.first), block.firstName);
    EXPECT_STREQ(qv_ErrorCodeName(block.last), block.lastName);
    int named = 0;
    // Counts with an int and narrows at the call, so the loop arithmetic is done apart from the
    // 16-bit code type.
    for (int code = block.first; code <= block.last; ++code) {
      if (qv_ErrorCodeName(static_cast<int16_t>(code)) != nullptr) ++named;
    }
    EXPECT_EQ(named, block.count);
    // Nothing is named between this block and the next hundred.
    for (int code = block.last + 1; code % 100 != 0; ++code) {
      EXPECT_EQ(qv_ErrorCodeName(static_cast<int16_t>(code)), nullptr) << code;
    }
    total += block.count;
  }
  // The block counts must add up to the size of the table. This also catches a code added in a
  // hundred that has no block here, such as 1800 or 2400, which the loops above do not visit.
  EXPECT_EQ(total, 781);
  EXPECT_EQ(qv_ErrorCodeCount(), 781u);
}

TEST(ErrorCodes, NamesAndGaps) {
  struct Case {
    int16_t code;
    const char* name;  // null: no name
  };
  // Names are compared letter by letter, so spellings such as qv_SmootNormalIndexNotFound must
  // match the table exactly. The null entries cover holes inside a block, codes just past a
  // block's end, and values far outside the table, namely -1 and 32767.
  const Case cases[] = {
    {0, "qv_noError"},
      {1, nullptr},
      {104, nullptr},
    {106, "qv_NILPointerInParameter"},
    {114, "qv_ClientCodeError"},
      {117, nullptr},
      {149, nullptr},
    {153, "qv_OutOfMemory"},
      {170, nullptr},
    {401, "qv_PrimitiveBufferOverflow"},
    {1265, "qv_SmootNormalIndexNotFound"},
    {1269, "qv_MisingZBuffZTexel"},
      {1272, nullptr},
    {509, "qv_RealTimeLumAndFogNotInitiallized"},
    {10025, "qvu_PrintStringError"},
      {10026, nullptr},
      {10050, nullptr},
    {10062, "qvu_DDFlipError"},
      {10611, nullptr},
      {10612, nullptr},
      {11007, nullptr},
    {11300, "QVU_BROWSER_COM_FAILED"},
    {11301, "QVU_BROWSER_OK"},
    {20000, "qvu_CompactArrayOverlfow"},
      {20002, nullptr},
      {-1, nullptr},
      {32767, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // An unnamed code must give a null pointer, not an empty string; callers have to test for it
    // before using the name.
    if (c.name == nullptr) {
      EXPECT_EQ(qv_ErrorCodeName(c.code), nullptr);
    } else {
      EXPECT_STREQ(qv_ErrorCodeName(c.code), c.name);
    }
  }
}

TEST(ErrorCodes, ConstantsCarryTheirCodesAndNamesAreUnique) {
  EXPECT_EQ(qv_QARVWasntInitialized, 100);
  // This constant has a longer name than its table entry, qv_ClientCodeError, because that
  // identifier is the function that reports the error.
  EXPECT_EQ(qv_ClientCodeErrorCode, 114);
  EXPECT_EQ(qv_OutOfMemory, 153);
  EXPECT_EQ(qvu_DDFlipError, 10062);
  EXPECT_EQ(qvu_CompactArrayElmNotFound, 20001);
  std::set<std::string> names;
  // One below the first code, so that code 0 passes the strictly-greater check.
  int16_t previous = -1;
  for (size_t i = 0; i < qv_ErrorCodeCount(); ++i) {
    int16_t code = qv_ErrorCodeAt(i);
    // Strictly rising order also rules out the same code appearing twice.
    EXPECT_GT(code, previous);
    previous = code;
    const char* name = qv_ErrorCodeName(code);
    // Stops the test here, since building a std::string from a null pointer is undefined.
    ASSERT_NE(name, nullptr);
    std::string text(name);
    EXPECT_TRUE(text.rfind("qv_", 0) == 0 || text.rfind("qvu_", 0) == 0 || text.rfind("QVU_", 0) == 0) << text;
    // The prefix and the number must agree in both directions: qvu_ or QVU_ exactly for codes from
    // 10000 up, qv_ below that.
    EXPECT_EQ(text.rfind("qvu_", 0) == 0 || text.rfind("QVU_", 0) == 0, code >= 10000) << text;
    names.insert(text);
  }
  // The set drops duplicates, so a name shared by two codes would make it smaller than 781.
  EXPECT_EQ(names.size(), 781u);
}

// The range runs from 10050 to 10098 inclusive and does not depend on names: 10050 has none, yet
// it counts as a DirectDraw code. The error text uses the same bounds to decide whether to add its
// DirectDraw line.
TEST(ErrorCodes, DirectDrawRange) {
  EXPECT_FALSE(qvu_IsDirectDrawCode(10049));
  EXPECT_TRUE(qvu_IsDirectDrawCode(10050));
  EXPECT_TRUE(qvu_IsDirectDrawCode(10098));
  EXPECT_FALSE(qvu_IsDirectDrawCode(10099));
}

}  // namespace
