// The advert pictures through the real program: a host sets up an Internet race on the sample venue
// (InitNewGame for a network game), first with no advert servers to reach, then against the fake
// advert list and picture servers, and billboard 3's texture is read back from OpenGL each time.
#include <GL/gl.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/opengl/gl_state.h"
#include "game/net/ad_pictures.h"
#include "game/net/online_endpoints.h"
#include "game/net/session_open.h"
#include "game/race/race_start.h"
#include "game/race/team_setup.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/world/advert_slot_textures.h"
#include "game/world/collision_hooks.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"
#include "game/world/venue_info.h"
#include "platform/paths.h"
#include "platform/tcp.h"
#include "tests/game/race/race_program_fixture.h"
#include "tests/game/support/fake_advert_servers.h"
#include "tests/support/network_confinement.h"

namespace {

using race_testing::gScript;
using testing_adverts::AdvertAnswer;
using testing_adverts::FakeAdvertServer;

constexpr const char* kVenue = "Bear Junction";

class AdvertRaceStart : public race_testing::RaceProgram {
 protected:
  void TearDown() override {
    gNetworkGame = 0;
    gIsSessionHost = 0;
    gAdPictures.reset();
    resetOnlineEndpoints();
    race_testing::RaceProgram::TearDown();
  }
};

// A loopback port nobody listens on.
uint16_t closedPort() {
  platform::TcpSocket s;
  platform::tcpCreate(&s);
  platform::tcpListen(&s, {0x7F000001u, 0}, 1);
  const uint16_t port = platform::tcpLocalEndpoint(&s).port;
  platform::tcpClose(&s);
  return port;
}

void pointAdvertsAt(uint16_t listPort, uint16_t picturePort) {
  OnlineEndpoints endpoints = onlineEndpoints();
  endpoints.advertList = {"127.0.0.1", listPort};
  endpoints.advertPictures = {"127.0.0.1", picturePort};
  setOnlineEndpoints(endpoints);
}

// Hosting an Internet race on the sample venue, as the host page leaves it.
bool hostInternetRace() {
  gGameSettings.host_type = 0;
  gIsSessionHost = 1;
  gNetworkGame = 1;
  setupFreeForAll();
  RaceParams& p = gSessionRaceParams;
  std::snprintf(p.venue, sizeof p.venue, "%s", kVenue);
  p.raceStyle = 0;
  p.laps = 1;
  p.timeLimit = 600;
  p.maxRacers = 8;
  p.isSet = 1;
  setLevelFolderPath(kVenue);
  int32_t id = -1;
  validateLevelArchive(kVenue, 0, &id, false);
  p.venueId = readVenueVersion(nullptr);
  return StartHostSession("Advert Host", gGameSettings.player_name);
}

// The RGB of texel (x, y) of a level texture (OpenGL names are texture ids + 1).
std::array<int, 3> texel(int16_t texture, int x, int y) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture) + 1);
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  std::vector<uint8_t> rgba(static_cast<size_t>(width > 0 ? width : 1) * (height > 0 ? height : 1) * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  gOGL.boundTexture = -2;
  if (x >= width || y >= height) return {-1, -1, -1};
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

bool near(const std::array<int, 3>& a, int r, int g, int b) {
  return std::abs(a[0] - r) <= 24 && std::abs(a[1] - g) <= 24 && std::abs(a[2] - b) <= 24;
}

TEST_F(AdvertRaceStart, BillboardThreeShowsTheDownloadedPicture) {
  SKIP_WHEN_NETWORK_UNCONFINED();  // looks up a service's name
  const std::string red = testing_adverts::sampleAdvertPictures()["red_lodge.jpg"];
  ASSERT_FALSE(red.empty());
  FakeAdvertServer pictures(testing_adverts::servePictures(testing_adverts::sampleAdvertPictures()));
  FakeAdvertServer list([&](const std::string&) { return AdvertAnswer{testing_adverts::listGroup(3, "red_lodge.jpg", red)}; });
  std::array<int, 3> before{}, after{};
  int16_t billboard = -1;
  gScript = [&](uint32_t pass) {
    if (pass != 1) {
      gQuitGame = 1;
      return;
    }
    ASSERT_TRUE(hostInternetRace());
    // No advert server answers: the race starts on the venue's own billboard.
    pointAdvertsAt(closedPort(), closedPort());
    ASSERT_TRUE(InitNewGame());
    billboard = advertSlotTexture(3);
    ASSERT_GE(billboard, 0);
    before = texel(billboard, 4, 4);
    EXPECT_FALSE(platform::fileExists("LEVELS\\ReklamCompany3.JPG"));
    // The fakes assign red_lodge.jpg to billboard 3.
    pointAdvertsAt(list.port(), pictures.port());
    ASSERT_TRUE(InitNewGame());
    after = texel(advertSlotTexture(3), 4, 4);
    gQuitGame = 1;
  };
  runRace(5);
  EXPECT_EQ(list.requestCount(), 1u);
  ASSERT_EQ(list.requests().size(), 1u);
  EXPECT_EQ(list.requests()[0].rfind("GET GAME=Tundrax CIRCUIT=Bear", 0), 0u) << list.requests()[0];
  EXPECT_EQ(pictures.requests(), std::vector<std::string>{"GET red_lodge.jpg"});
  // The venue's own billboard is a yellow and blue check; the downloaded poster is red.
  EXPECT_FALSE(near(before, 200, 30, 40)) << before[0] << " " << before[1] << " " << before[2];
  EXPECT_TRUE(near(after, 200, 30, 40)) << after[0] << " " << after[1] << " " << after[2];
  std::vector<uint8_t> slotFile;
  ASSERT_TRUE(platform::readWholeFile("LEVELS\\ReklamCompany3.JPG", slotFile));
  EXPECT_EQ(std::string(slotFile.begin(), slotFile.end()), red);
}

}  // namespace
