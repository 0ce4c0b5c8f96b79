// A client's network race set up through the real program (InitNewGame for a LAN game that this
// program joined in slot 1, the host in slot 0): the race counts both racers, so the status panel's
// "of" digit reads 2 and the tag over the host's sled carries the host's name, as the client's own
// tag does, while a racer slot nobody uses keeps its sprite as loaded.
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/draw2d/overlay_port.h"
#include "engine/opengl/gl_state.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/hud/name_tags.h"
#include "game/race/race_hooks.h"
#include "game/race/race_state.h"
#include "game/settings/game_settings.h"
#include "game/world/texture_loader.h"
#include "tests/game/net/client_race_fixture.h"

namespace {

using race_testing::gScript;

class ClientRaceSetUp : public client_race_testing::ClientRaceProgram {};

// The RGBA texels of a texture (OpenGL names are texture ids + 1).
std::vector<uint8_t> texels(int16_t texture) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture) + 1);
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  if (!rgba.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  gOGL.boundTexture = -2;
  return rgba;
}

TEST_F(ClientRaceSetUp, CountsBothRacersAndDrawsTheHostsNameTag) {
  std::vector<uint8_t> hostTag, ownTag, unusedTag;
  int32_t racers = 0;
  int16_t ofDigit = -1, twoDigit = -2;
  bool started = false;
  gScript = [&](uint32_t pass) {
    gQuitGame = 1;
    if (pass != 1) return;
    gGameSettings.nametags = 1;
    // Joined a LAN host: the host in slot 0, this program in slot 1.
    started = client_race_testing::startClientRace();
    racers = gRace.racerCount;
    ofDigit = race_testing::hudSlot(kHudRacerCount).texture;
    twoDigit = hudMediumDigit(2);
    hostTag = texels(static_cast<int16_t>(gHighestCommonTextureId + kNameTagSprites + 0));
    ownTag = texels(static_cast<int16_t>(gHighestCommonTextureId + kNameTagSprites + 1));
    unusedTag = texels(static_cast<int16_t>(gHighestCommonTextureId + kNameTagSprites + 5));
  };
  runRace(5);
  ASSERT_TRUE(started);
  EXPECT_EQ(racers, 2);
  EXPECT_EQ(ofDigit, twoDigit) << "the status panel's number of racers";
  ASSERT_FALSE(unusedTag.empty());
  EXPECT_NE(hostTag, unusedTag) << "the host's tag was never drawn";
  EXPECT_NE(ownTag, unusedTag);
  EXPECT_NE(hostTag, ownTag) << "two names, two tags";
}

}  // namespace
