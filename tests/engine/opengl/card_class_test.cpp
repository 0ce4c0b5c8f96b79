#include <gtest/gtest.h>

#include <string>

#include "engine/opengl/card_class.h"
#include "engine/opengl/ogl_system.h"

namespace {

TEST(CardClass, VendorAndRendererStrings) {
  const struct {
    const char* vendor;
    const char* renderer;
    int32_t expected;
  } cases[] = {
      {"3Dfx Interactive Inc.", "3Dfx/Voodoo3 (tm)/2 TMUs/16 MB SDRAM/ICD (Nov  2 2000)", qv_kCard3dfx},
      {"ATI Technologies Inc.", "RAGE 128 Radeon compatible", qv_kCardRage},  // both names: 257
      {"ATI Technologies Inc.", "Radeon DDR x86/SSE2", qv_kCardRadeon},
      {"ATI Technologies Inc.", "Rage Pro", qv_kCardRage},
      {"Someone", "3D RAGE LT PRO AGP", qv_kCardRage},  // the renderer alone names it
      {"Matrox Graphics Inc.", "Matrox G400", qv_kCardMatrox},
      {"Intel", "Intel740", qv_kCardIntel740},
      {"Intel Corporation", "Intel 740 Graphics", qv_kCardIntel740},
      {"Intel Open Source Technology Center", "Mesa DRI Intel(R) HD Graphics 620", qv_kCardIntel},
      {"NVIDIA Corporation", "GeForce2 MX/AGP/SSE", qv_kCardGeForce},
      {"S3 Incorporated", "Savage2000", qv_kCardSavage2000},
      {"S3 Incorporated", "S3 Savage4", qv_kCardSavage4},
      {"S3 Incorporated", "ProSavage DDR", qv_kCardOther},  // an S3 renderer naming neither model
      {"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", qv_kCardOther},
      {"VMware, Inc.", "llvmpipe (LLVM 15.0.6, 256 bits)", qv_kCardOther},
      // "ATI" must be a word: "NVIDIA Corporation" holds "ati" inside "Corporation".
      {"NVIDIA Corporation", "NVIDIA TNT2/AGP", qv_kCardOther},
      {"Innovation Inc.", "Some renderer", qv_kCardOther},
      {"ati", "radeon 9000", qv_kCardRadeon},  // case is ignored
      {nullptr, nullptr, qv_kCardOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.vendor ? c.vendor : "<null>") + " / " + (c.renderer ? c.renderer : "<null>"));
    EXPECT_EQ(qv_OGL_CardClass(c.vendor, c.renderer), c.expected);
  }
}

TEST(CardClass, WholeWords) {
  EXPECT_TRUE(qv_OGL_HasWord("ATI Technologies Inc.", "ATI"));
  EXPECT_TRUE(qv_OGL_HasWord("(ATI)", "ati"));
  EXPECT_TRUE(qv_OGL_HasWord("Corporation ATI", "ATI"));  // a later occurrence counts
  EXPECT_FALSE(qv_OGL_HasWord("NVIDIA Corporation", "ATI"));
  EXPECT_FALSE(qv_OGL_HasWord("ATI2", "ATI"));
  EXPECT_FALSE(qv_OGL_HasWord("", "ATI"));
  EXPECT_FALSE(qv_OGL_HasWord(nullptr, "ATI"));
  EXPECT_FALSE(qv_OGL_HasWord("ATI", ""));
}

TEST(ExtensionTokens, WholeBlankSeparatedNames) {
  const std::string list = "GL_ARB_multitexture GL_EXT_texture_env_add  GL_ARB_multitexture_extra WGL_EXT_swap_control";
  const struct {
    const char* name;
    bool listed;
  } cases[] = {
      {"GL_ARB_multitexture", true},
      {"gl_arb_MULTITEXTURE", true},           // case is ignored
      {"GL_EXT_texture_env_add", true},        // between two blanks
      {"WGL_EXT_swap_control", true},          // the last name, no blank after it
      {"GL_ARB_multi", false},                 // the start of a name is not the name
      {"multitexture", false},                 // nor its end
      {"GL_EXT_texture_env", false},
      {"GL_EXT_paletted_texture", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qv_OGL_ExtensionListed(list.c_str(), c.name), c.listed);
  }
  EXPECT_TRUE(qv_OGL_ExtensionListed("GL_EXT_clip_volume_hint", "GL_EXT_clip_volume_hint"));  // the only one
  EXPECT_TRUE(qv_OGL_ExtensionListed(" GL_A GL_B ", "GL_B"));
  EXPECT_FALSE(qv_OGL_ExtensionListed(nullptr, "GL_A"));
  EXPECT_FALSE(qv_OGL_ExtensionListed("", "GL_A"));
  // A list as long as Mesa's (about 8 KB) with the wanted name last.
  std::string longList;
  for (int i = 0; i < 400; ++i) longList += "GL_VENDOR_extension_number_" + std::to_string(i) + " ";
  longList += "GL_EXT_clip_volume_hint";
  EXPECT_GT(longList.size(), 7800u);
  EXPECT_TRUE(qv_OGL_ExtensionListed(longList.c_str(), "GL_EXT_clip_volume_hint"));
  EXPECT_FALSE(qv_OGL_ExtensionListed(longList.c_str(), "GL_VENDOR_extension_number_4000"));
}

// Entry points found by name in a fake driver.
std::string gMissing;
int gDummy = 0;
void* fakeLookup(const char* name) { return gMissing == name ? nullptr : &gDummy; }

TEST(ExtensionTokens, MultitextureProbe) {
  gMissing.clear();
  qv_MultitextureProbe probe = qv_OS_OpenGL_ProbeMultitexture("GL_EXT_bgra GL_ARB_multitexture", fakeLookup);
  EXPECT_EQ(probe.units, 2);
  EXPECT_EQ(probe.unitNames[0], 0x84C0u);  // GL_TEXTURE0_ARB
  EXPECT_EQ(probe.unitNames[1], 0x84C1u);
  EXPECT_NE(probe.activeTexture, nullptr);
  // One entry point missing: one unit.
  gMissing = "glClientActiveTextureARB";
  probe = qv_OS_OpenGL_ProbeMultitexture("GL_ARB_multitexture", fakeLookup);
  EXPECT_EQ(probe.units, 1);
  EXPECT_EQ(probe.activeTexture, nullptr);
  // The older extension with its own unit names.
  gMissing.clear();
  probe = qv_OS_OpenGL_ProbeMultitexture("GL_SGI_multitexture", fakeLookup);
  EXPECT_EQ(probe.units, 2);
  EXPECT_EQ(probe.unitNames[0], 0x83C6u);
  EXPECT_EQ(probe.unitNames[1], 0x83C7u);
  // Neither extension (as with MESA_EXTENSION_OVERRIDE=-GL_ARB_multitexture): one unit.
  probe = qv_OS_OpenGL_ProbeMultitexture("GL_ARB_multitexture_x GL_EXT_bgra", fakeLookup);
  EXPECT_EQ(probe.units, 1);
  EXPECT_EQ(probe.clientActiveTexture, nullptr);
}

}  // namespace
