// The menu pages in real runs at 1024 x 768 and 640 x 480, each size under OpenGL and then under the software
// renderer in one case, kept as screenshots (menus_<screen>_<width>x<height>_<renderer>.png): the main menu,
// the single-play page, the set-up menu's five tabs, the game set-up menu's player and tuning pages (the
// preview's rider on its sled in the colour its row names; no text port's ground over the tuning page's
// frames and model picture; the rating bars clear of their labels), the records menu, the championship page,
// the race-result, standings and results pages (eight rows in sight, apart and whole, the last digit clear of
// the list's side), the host page, the chat room (the settings, the players' and the results panes; its
// controls apart, the settings' last row whole and scrolled into sight by their arrow) with the leave
// question over it (opaque to its foot, the room drawn beside it), a race's HUD (its panel's large digits
// whole and on their totals' foot line, the map's picture without a black band, the racer's colour mark
// standing out) with the in-race menu, its set-up page and the leave question over the race, the join page's
// LAN list and the quit page. On them: the
// backdrop's bands are whole, no opaque block lies over the bottom of the screen, no two controls overlap,
// the join page's decoration pictures leave the option rows beside them uncovered, every tab caption's glyph
// pixels show on the screen (no title plate over them), the championship captions leave the lists' first
// lines and scroll arrows uncovered, the championship page's continue button without a saved season reads as
// disabled (nothing white on it), the host page shows the host's name and no two rows alike, the credits
// picture leaves the scrolling credits uncovered, and white text reads over what lies behind the key list and
// the join page's status line. The software renderer's frame of each screen has no black block that OpenGL's
// frame of it has not (text ports and panels OpenGL leaves see-through drawn opaque). Over every display size
// the system page offers, the title plates' opaque pixels miss the tab captions' glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/game_clock.h"
#include "engine/base/prefs.h"
#include "engine/data/ext_files.h"
#include "engine/data/picture_decode_pixels.h"
#include "engine/data/texture_table.h"
#include "game/frontend/champ_menus.h"
#include "game/frontend/championship.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/game_setup_menu.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_scene.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/records_menu.h"
#include "game/frontend/results_table.h"
#include "game/frontend/setup_menu.h"
#include "game/frontend/text_controls.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/settings/sled_tuning.h"
#include "game/sim/rider_data.h"
#include "game/world/sled_models.h"
#include "game/net/chat_room_controls.h"
#include "game/net/chat_room_state.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_setup.h"
#include "game/race/race_start.h"
#include "game/race/race_state.h"
#include "game/net/join_page.h"
#include "game/net/lan_discovery.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/shell/display_modes.h"
#include "game/world/data_archives.h"
#include "game/world/picture_loader_common.h"
#include "tests/game/frontend/menu_layout_checks.h"
#include "tests/game/frontend/race_hud_checks.h"
#include "tests/game/support/menu_harness.h"

namespace {

using menu_testing::Frame;
using menu_testing::MenuProgram;
using menu_testing::MenuScript;
namespace scan = menu_testing::scan;

constexpr uint32_t kLoopback = 0x7F000001u;

class MenuScreensProgram : public MenuProgram {
 protected:
  void SetUp() override {
    MenuProgram::SetUp();
    // The join page's LAN query and master-server contact stay on this machine.
    gSessionBindAddress = kLoopback;
    gLanBroadcastAddress = kLoopback;
    std::ofstream("endpoints.cfg") << "master_host 127.0.0.1\nmaster_port 9\nlan_broadcast_address 127.0.0.1\n";
  }
  void TearDown() override {
    gSessionBindAddress = platform::kUdpAnyAddress;
    gLanBroadcastAddress = platform::kUdpBroadcastAddress;
    MenuProgram::TearDown();
  }
  void runScreens(int width, int height, bool software);
};

std::string sizeTag(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::string gRendererTag;

// The OpenGL run's frames of the size under test, by screen: what the software run's frames are held to.
std::map<std::string, Frame> gOpenGLFrames;

// The black pixels (no channel above 8) of the 4 x 4 tile at (tx, ty).
int blackPixelsOfTile(const Frame& frame, int tx, int ty) {
  int black = 0;
  for (int y = ty; y < ty + 4; ++y) {
    for (int x = tx; x < tx + 4; ++x) {
      const auto p = frame.at(x, y);
      if (p.r <= 8 && p.g <= 8 && p.b <= 8) ++black;
    }
  }
  return black;
}

// The software renderer draws what OpenGL draws: no 4 x 4 tile of its frame is black where OpenGL's
// frame of the screen shows something else there (fewer than a quarter of the tile's pixels black), so
// no black block of more than a few pixels, such as the ground of a text port or panel that OpenGL
// leaves see-through. `skip` is a rectangle left out (x, y, width, height; none when its width is 0).
void expectNoBlackBlocksBeyondOpenGL(const Frame& soft, const std::string& screen, const int skip[4]) {
  const auto found = gOpenGLFrames.find(screen);
  ASSERT_NE(found, gOpenGLFrames.end()) << "no OpenGL frame of " << screen;
  const Frame& gl = found->second;
  ASSERT_EQ(soft.width, gl.width);
  ASSERT_EQ(soft.height, gl.height);
  int tiles = 0, left = soft.width, top = soft.height, right = 0, bottom = 0;
  for (int ty = 0; ty + 4 <= soft.height; ty += 4) {
    for (int tx = 0; tx + 4 <= soft.width; tx += 4) {
      if (tx + 4 > skip[0] && tx < skip[0] + skip[2] && ty + 4 > skip[1] && ty < skip[1] + skip[3]) continue;
      if (blackPixelsOfTile(soft, tx, ty) < 16 || blackPixelsOfTile(gl, tx, ty) >= 4) continue;
      ++tiles;
      left = std::min(left, tx), top = std::min(top, ty);
      right = std::max(right, tx + 4), bottom = std::max(bottom, ty + 4);
    }
  }
  EXPECT_EQ(tiles, 0) << screen << ": black 4 x 4 tiles the OpenGL frame has not, within (" << left << ", " << top
                      << ") to (" << right << ", " << bottom << ")";
}

void keep(const Frame& frame, const std::string& screen, int width, int height, const int skip[4] = nullptr) {
  EXPECT_EQ(frame.width, width);
  EXPECT_EQ(frame.height, height);
  EXPECT_TRUE(menu_testing::keepFrame(frame, "menus_" + screen + "_" + sizeTag(width, height) + "_" + gRendererTag));
  if (gRendererTag == "opengl") {
    gOpenGLFrames[screen] = frame;
  } else {
    const int none[4] = {0, 0, 0, 0};
    expectNoBlackBlocksBeyondOpenGL(frame, screen, skip != nullptr ? skip : none);
  }
}

// Each band's halves (overlays 1 and 2 at the top, 3 and 4 at the bottom) lie on the screen and meet:
// neither covers the other's picture, no gap between them.
void expectWholeBands(int width) {
  for (int left : {1, 3}) {
    SCOPED_TRACE(left);
    const qv_Overlay* a = menu_testing::overlayOf(gMenuOverlayPort, left);
    const qv_Overlay* b = menu_testing::overlayOf(gMenuOverlayPort, left + 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_GE(a->x, 0.0f);
    EXPECT_LE(b->x + b->width, static_cast<float>(width));
    EXPECT_NEAR(a->x + a->width, b->x, 1.0f) << "the left half ends where the right one begins";
  }
}

// The share of near-black pixels in a rectangle of the frame.
double blackShare(const Frame& frame, int x0, int y0, int w, int h) {
  int black = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const auto p = frame.at(x, y);
      if (p.r + p.g + p.b < 24) ++black;
    }
  }
  return static_cast<double>(black) / (w * h);
}

// Pixels of a rectangle near the decoration pictures' light frame colour (220, 230, 250).
int decorationFramePixels(const Frame& frame, int x0, int y0, int w, int h) {
  int count = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const auto p = frame.at(x, y);
      if (std::abs(p.r - 220) < 12 && std::abs(p.g - 230) < 12 && std::abs(p.b - 250) < 12) ++count;
    }
  }
  return count;
}

// Near-white pixels of a rectangle of the frame (the controls' text).
int whitePixels(const Frame& frame, int x0, int y0, int w, int h) {
  int count = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const auto p = frame.at(x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) ++count;
    }
  }
  return count;
}


// Pixels of a rectangle in the hue of a sled colour's name (the sample paints its skin sets in the
// colours the player page names), lit or shaded; 0 for a name without a hue of its own.
int pixelsInNamedColour(const Frame& frame, int x0, int y0, int w, int h, const std::string& name) {
  auto matches = [&name](int r, int g, int b) {
    const int low = std::min({r, g, b}), high = std::max({r, g, b});
    if (high < 70 || high - low < 50) return false;
    if (name == "Yellow") return r > 2 * b && g > 2 * b && std::abs(r - g) < 70;
    if (name == "Red") return r > 2 * g && r > 2 * b;
    if (name == "Green") return g > r + 30 && g > b + 20;
    if (name == "Blue") return b > r + 40 && b > g;
    return false;
  };
  int count = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const auto p = frame.at(x, y);
      if (matches(p.r, p.g, p.b)) ++count;
    }
  }
  return count;
}

// The player page's model preview: the display rider is posed on the sled's seat (an unposed rider
// model stands at its origin under the seat, below the sled), and the sled wears the colour its row
// names.
void expectPreviewSledAndRider(const Frame& frame) {
  const RiderData* rider = gMenuRacer.rider;
  ASSERT_NE(rider, nullptr);
  ASSERT_NE(rider->riderModel, nullptr);
  const anim_AnimatedInstance* posed = rider->riderModel->currentInstance();
  ASSERT_NE(posed, nullptr);
  ASSERT_NE(posed->vertices, nullptr);
  // The helmet's top stands well above the sled's origin (the seat 30 to 55 above it); unposed, the
  // model hangs under the sled.
  float highest = -1e9f;
  for (int32_t i = 0; i < posed->model->vertexTable.count; ++i) {
    highest = std::max(highest, posed->instance.pos.z + posed->vertices[i].z);
  }
  EXPECT_GE(highest, gMenuSledPlacement.position.z + 120.0f) << "the rider's helmet";
  const ConfigOption* colour = playerTerminal()->GetOption(kRowSledColour);
  ASSERT_NE(colour, nullptr);
  const std::string name = withoutTrailingBlanks(colour->SelectedText());
  SCOPED_TRACE("sled colour " + name);
  const qv_ViewPort& view = gMenuViewPort;
  EXPECT_GT(pixelsInNamedColour(frame, view.x, view.y, view.width, view.height, name), 150);
}

// The tuning page: the backdrop shows beside and below the bars' and rows' frames and around the model
// picture (no text port's ground spills over them), and the model picture's label shows.
void expectTuningPageUncovered(const Frame& frame, int width) {
  const int X = width / 2 - 220, Y = 165;
  const struct {
    int x, y, w, h;
    const char* what;
  } open[] = {{X + 506, Y - 15, std::min(width, X + 600) - (X + 506), 265, "right of the rows' frame"},
              {X - 17, Y + 114, 521, 12, "below the two frames"},
              {X + 395, Y + 130, 105, 110, "right of the model picture"}};
  for (const auto& r : open) EXPECT_LT(blackShare(frame, r.x, r.y, r.w, r.h), 0.2) << r.what;
  EXPECT_GT(whitePixels(frame, X + 67, Y + 128, 325, 116), 100) << "the model picture's label";
}

// ---- The pictures as the program holds them ------------------------------------------------------------

// A sprite texture's pixels: 0 see-through (the sprite's key), 1 opaque, 2 a white glyph pixel.
struct SpritePixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> kind;
  int at(int x, int y) const { return kind[static_cast<size_t>(y) * width + x]; }
  // The rows below the last one that holds an opaque pixel (the picture's see-through foot).
  int opaqueRows() const {
    for (int y = height - 1; y >= 0; --y) {
      for (int x = 0; x < width; ++x) {
        if (at(x, y) != 0) return y + 1;
      }
    }
    return 0;
  }
};

// Front-end sprite `number` as the sample's "menusprites" folder holds it, decoded and reduced to 8 bits
// the way the front end loads it; its key is its top-left pixel's value.
SpritePixels spritePixels(int32_t number, const char* folder = gFolderMenuSprites) {
  SpritePixels out;
  const int32_t before = qvu_GetCurrentExtFolderID();
  const int32_t count = qvu_SetCurrentExtFolder(folder);
  for (int32_t position = 0; position < count && out.width == 0; ++position) {
    char name[qvu_kExtFileNameMax + 1] = {};
    if (readLoaderEntry(position, name) != number) continue;
    uint8_t* data = nullptr;
    int32_t length = 0;
    qvu_LoadExtFileData(position, &data, &length);
    LoaderPicture picture;
    decodeLoaderPicture(data, length, &picture);
    if (!reduceLoaderPicture(&picture)) break;
    const qvu_DecodedPicture& p = picture.decoded;
    out.width = p.width;
    out.height = p.height;
    out.kind.resize(static_cast<size_t>(out.width) * out.height);
    auto channel = [](uint16_t v) { return v > 255 ? v >> 8 : v; };
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) {
        const uint8_t index = p.bitmap[static_cast<size_t>(y) * p.rowBytes + x];
        const qvu_PaletteEntry& c = p.palette[index];
        uint8_t kind = 1;
        if (index == p.bitmap[0]) {
          kind = 0;
        } else if (channel(c.red) >= 250 && channel(c.green) >= 250 && channel(c.blue) >= 250) {
          kind = 2;
        }
        out.kind[static_cast<size_t>(y) * out.width + x] = kind;
      }
    }
  }
  qvu_SetCurrentExtFolderByID(before);
  qv_ClearError();
  EXPECT_GT(out.width, 0) << "picture " << number << " of " << folder;
  return out;
}

// The menu sprite a shown texture came from (the front end's sprites are the menu port's entries).
int32_t spriteOfTexture(int32_t texture) {
  for (int32_t n = 0; n <= gMenuOverlayPort.highestIndex; ++n) {
    if (frontEndSpriteTexture(n) == texture) return n;
  }
  ADD_FAILURE() << "no menu sprite shows texture " << texture;
  return -1;
}

// The tuning page's rating bars (their front, cover and back pictures, each at its place) end six
// columns or more before their labels' text.
void expectBarsClearOfLabels(int width) {
  MenuPage* page = gGameSetupMenu->findPage(kTuningTab);
  ASSERT_NE(page, nullptr);
  const auto* names = dynamic_cast<const ScrollTextTerminal*>(page->findControl(kRatingNames));
  ASSERT_NE(names, nullptr);
  for (uint16_t first : {kBarFront0, kBarCover0, kBarBack0}) {
    for (uint16_t i = 0; i < 6; ++i) {
      const auto* bar = dynamic_cast<const Image*>(page->findControl(static_cast<uint16_t>(first + i)));
      ASSERT_NE(bar, nullptr);
      const SpritePixels pixels = spritePixels(bar->number);
      int right = -1;
      for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
          if (pixels.at(x, y) != 0) right = std::max(right, x);
        }
      }
      // A cover is stretched to its control's width.
      const int end = first == kBarCover0 ? bar->x + bar->width : bar->x + right + 1;
      EXPECT_LE(end + 6, names->port.screenX) << "bar picture " << first + i << " at width " << width;
    }
  }
}

// The sprite a tab button shows (the current tab's picture or the other one).
int32_t tabSprite(const Menu* menu, int16_t i) {
  const TabButton* tab = menu->tabButtons[i];
  return spriteOfTexture(i == menu->currentTab ? tab->secondTexture : tab->firstTexture);
}

// Every glyph pixel of every shown tab's caption is near white on the screen: nothing covers it.
void expectTabCaptionsShown(const Frame& frame, const Menu* menu, const std::string& name) {
  SCOPED_TRACE(name);
  int tabs = 0;
  for (int16_t i = 0; i < menu->tabCount; ++i) {
    if (menu->tabs[i].key == -1 || !menu->tabs[i].shown || menu->tabButtons[i] == nullptr) continue;
    ++tabs;
    const TabButton* tab = menu->tabButtons[i];
    const SpritePixels caption = spritePixels(tabSprite(menu, i));
    int glyphs = 0, covered = 0;
    for (int y = 0; y < caption.height; ++y) {
      for (int x = 0; x < caption.width; ++x) {
        if (caption.at(x, y) != 2) continue;
        ++glyphs;
        const int sx = tab->x + x, sy = tab->y + y;
        if (sx < 0 || sy < 0 || sx >= frame.width || sy >= frame.height) {
          ++covered;
          continue;
        }
        const auto p = frame.at(sx, sy);
        if (p.r < 200 || p.g < 200 || p.b < 200) ++covered;
      }
    }
    EXPECT_GT(glyphs, 20) << "tab " << i << " has a caption";
    EXPECT_EQ(covered, 0) << "of the " << glyphs << " glyph pixels of tab " << i << "'s caption at (" << tab->x
                          << ", " << tab->y << ")";
  }
  EXPECT_GT(tabs, 1);
}

// At a screen of width w: no opaque pixel of the menu's title plate (at w / 2 - 128, 73) lies on a
// glyph pixel of a tab caption (the tabs from w / 2 - 246, 86 apart, at y 90).
int titleOverCaptionPixels(const Menu* menu, int w) {
  const SpritePixels title = spritePixels(menu->titlePicture);
  const int titleX = w / 2 - 128, titleY = 73;
  int covered = 0, slot = 0;
  for (int16_t i = 0; i < menu->tabCount; ++i) {
    if (menu->tabs[i].key == -1 || !menu->tabs[i].shown) continue;
    const SpritePixels caption = spritePixels(tabSprite(menu, i));
    const int tabX = w / 2 - 246 + 86 * slot++, tabY = 90;
    for (int y = 0; y < caption.height; ++y) {
      for (int x = 0; x < caption.width; ++x) {
        if (caption.at(x, y) != 2) continue;
        const int tx = tabX + x - titleX, ty = tabY + y - titleY;
        if (tx >= 0 && ty >= 0 && tx < title.width && ty < title.height && title.at(tx, ty) != 0) ++covered;
      }
    }
  }
  return covered;
}

// The display sizes the system page offers ("W x H" choices of its resolution row).
std::vector<std::pair<int, int>> offeredSizes() {
  std::vector<std::pair<int, int>> sizes;
  ConfigTerminal* system = setupTerminal(kSetupSystemTab, kSystemTerminal);
  if (system == nullptr || system->GetOption(0) == nullptr) return sizes;
  for (const KvString* c = system->GetOption(0)->choices; c != nullptr; c = c->next) {
    int w = 0, h = 0;
    if (std::sscanf(c->text(), "%d x %d", &w, &h) == 2) sizes.emplace_back(w, h);
  }
  return sizes;
}

// White text over the pixels of a box is readable: the contrast of white against the box's mean
// background (every pixel that is not near-white) is at least 4.5 to 1.
void expectReadableUnderWhite(const Frame& frame, int x0, int y0, int w, int h, const std::string& what) {
  auto linear = [](int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  double sum = 0.0;
  int count = 0;
  for (int y = std::max(y0, 0); y < std::min(y0 + h, frame.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x0 + w, frame.width); ++x) {
      const auto p = frame.at(x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) continue;
      sum += 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b);
      ++count;
    }
  }
  ASSERT_GT(count, 0) << what;
  EXPECT_GE(1.05 / (sum / count + 0.05), 4.5) << what << ": white over a mean luminance of " << sum / count;
}

// Two screen boxes share a pixel.
bool boxesMeet(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) {
  return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

// ---- The results lists' column captions -------------------------------------------------------------------

// The column spans [from, to) of the runs of near-white pixels in rows y0 to y1 of the frame, between x0
// and x1: a glyph column is one with such a pixel; columns less than 5 apart belong to one word.
std::vector<std::pair<int, int>> whiteWords(const Frame& frame, int x0, int x1, int y0, int y1) {
  std::vector<std::pair<int, int>> words;
  int lastGlyph = -100;
  for (int x = std::max(0, x0); x < std::min(frame.width, x1); ++x) {
    bool glyph = false;
    for (int y = std::max(0, y0); y < std::min(frame.height, y1) && !glyph; ++y) {
      const auto p = frame.at(x, y);
      glyph = p.r >= 240 && p.g >= 240 && p.b >= 240;
    }
    if (!glyph) continue;
    if (x - lastGlyph < 5 && !words.empty()) {
      words.back().second = x + 1;
    } else {
      words.push_back({x, x + 1});
    }
    lastGlyph = x;
  }
  return words;
}

// A line of each results page's columns, a value in each (the name without a blank, so that a field is
// a column): the single race's results (13: position, name, laps, race time, best lap, stunt score), the
// championship's race result (12: position, name, race style, race time, best lap, points) and standings
// (11: position, name, rounds, total time, points).
std::string columnsLine(int16_t screen) {
  char line[96];
  if (screen == 13) {
    std::snprintf(line, sizeof line, "  %d  %-16.16s   %d   %8.8s   %8.8s %7d", 1, "Wolverine", 3, "01'23\"45",
                  "00'41\"07", 1234567);
  } else if (screen == 12) {
    std::snprintf(line, sizeof line, "  %d  %-16.16s %d     %8.8s   %8.8s %7d", 1, "Wolverine", 0, "01'23\"45",
                  "00'41\"07", 25);
  } else {
    std::snprintf(line, sizeof line, "  %d  %-16.16s             %2d   %8.8s %7d", 1, "Wolverine", 3, "04'10\"30", 75);
  }
  return line;
}

// The screen column spans of the fields (runs of characters without a blank) of a list's text line.
std::vector<std::pair<int, int>> fieldSpans(const ScrollTextTerminal* list, const std::string& line) {
  std::vector<std::pair<int, int>> fields;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ' ') continue;
    size_t end = i;
    while (end < line.size() && line[end] != ' ') ++end;
    fields.push_back({list->port.screenX + 8 * static_cast<int>(i), list->port.screenX + 8 * static_cast<int>(end)});
    i = end;
  }
  return fields;
}

// A results list's captions: each caption word stands over its field of `line` (the list's first line,
// a field to each column), one word to a column; and no caption picture's opaque pixels reach past the
// list's right edge.
void expectCaptionsOverColumns(const Frame& frame, const ScrollTextTerminal* list, const std::string& line,
                               int captionTop, const std::vector<std::pair<SpritePixels, int>>& pictures) {
  // The band's rows (under its top line, 14 of them on every caption) across the list: where the caption
  // is see-through, the backdrop's stars could read as letters.
  const std::vector<std::pair<int, int>> words =
      whiteWords(frame, list->x, list->x + list->width, captionTop + 2, captionTop + 14);
  const std::vector<std::pair<int, int>> fields = fieldSpans(list, line);
  std::string spans;
  for (const auto& [from, to] : words) spans += " " + std::to_string(from) + "-" + std::to_string(to);
  ASSERT_EQ(words.size(), fields.size()) << "a caption to each column of \"" << line << "\"; captions at" << spans;
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_TRUE(words[i].first < fields[i].second && fields[i].first < words[i].second)
        << "caption " << i << " at x " << words[i].first << "-" << words[i].second << " over its column at x "
        << fields[i].first << "-" << fields[i].second;
  }
  for (const auto& [picture, x] : pictures) {
    int lastOpaque = -1;
    for (int py = 0; py < picture.height; ++py) {
      for (int px = 0; px < picture.width; ++px) {
        if (picture.at(px, py) != 0) lastOpaque = std::max(lastOpaque, px);
      }
    }
    EXPECT_LE(x + lastOpaque + 1, list->x + list->width) << "the caption at x " << x << " past the list's right edge";
  }
}

// ---- The chat room ---------------------------------------------------------------------------------------

// The chat room's first pane as the host sees it, before the leave question opens.
Frame gChatRoomFrame;

// The controls the first pane shows lie on the screen and apart; its settings show their last row
// whole, above the tuning row's border; the settings' down arrow brings their last row into sight.
void expectChatRoomLaidOut(int width, int height) {
  std::vector<menu_layout::Box> boxes;
  for (int i = 0; i < kMainPaneControls; ++i) {
    menu_layout::addShown(boxes, "pane control " + std::to_string(i), gChatMainPaneControls[i]);
  }
  menu_layout::expectLaidOut("chat room", boxes, width, height);
  // The room fills its panel, which ends 50 rows above the screen's foot at every size: the host line, its
  // lowest control, stands at the panel's foot, and the chat list reaches down to the edit line above it.
  const int panelFoot = height - 50;
  ASSERT_NE(gHostInfoLine, nullptr);
  EXPECT_LE(gHostInfoLine->y + gHostInfoLine->height, panelFoot);
  EXPECT_GE(gHostInfoLine->y + gHostInfoLine->height, panelFoot - 8) << "the room's foot against its panel's";
  EXPECT_GE(gLobbyChatList->y + gLobbyChatList->height, gLobbyChatEntry->y - 4) << "the chat list's foot";
  EXPECT_GE(gChatShortList->y + gChatShortList->height, gLobbyChatEntry->y - 12) << "the player list's foot";
  ConfigTerminal* settings = gSessionOptionsTerminal;
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(gTuningPresetTerminal, nullptr);
  menu_layout::expectLastOptionRowWhole(settings, "the chat room's settings");
  EXPECT_GE(gTuningPresetTerminal->y - 3, settings->y + settings->height) << "the tuning row's border";
  // The down arrow, held: one row a step, until the last row is in sight.
  MouseState held;
  held.down[0] = 1;
  const int16_t ax = static_cast<int16_t>(settings->downArrowX + settings->arrowWidth / 2);
  const int16_t ay = static_cast<int16_t>(settings->downArrowY + settings->arrowHeight / 2);
  settings->selectedRow = -1;
  uint32_t now = ConfigTerminal::arrowTimer.last + 1000;
  for (int step = 0; step < 20 && settings->firstVisible + settings->visibleCount < settings->rowCount; ++step) {
    uint8_t a = 0, b = 0;
    settings->HandleMouse(held, ax, ay, now, a, b, 0);
    now += 250;
  }
  int16_t lastShown = -1, shown = 0;
  for (int16_t n = settings->firstVisible; n < settings->rowCount && shown < settings->visibleCount; ++n) {
    if (!settings->GetOption(n)->visible) continue;
    ++shown;
    lastShown = n;
  }
  EXPECT_EQ(lastShown, settings->rowCount - 1) << "the settings' last row, scrolled into sight";
  settings->firstVisible = 0;
  settings->needsRedraw = 1;
}

// The leave question stands over the room: below its top bar it is opaque to its foot, the answers'
// ground included (nothing of the room shows through), and the room's settings picture and chat list
// stay drawn where the question does not lie.
void expectQuestionOverTheRoom(const Frame& frame, int width, int height) {
  const int x = width / 2 - 200, y = height / 2 - 112;
  int shows = 0;
  for (int py = y + 160; py < y + 224; ++py) {
    for (int px = x; px < x + 400; ++px) {
      bool onAnswer = false;
      for (const ImageButton* b : {gDialogYesButton, gDialogNoButton}) {
        onAnswer = onAnswer || (px >= b->x && px < b->x + b->width && py >= b->y && py < b->y + b->height);
      }
      const auto p = frame.at(px, py);
      if (!onAnswer && p.r + p.g + p.b > 24) ++shows;
    }
  }
  EXPECT_LE(shows, 2) << "pixels of the room between and around the answers";
  // The top bar (the frame's lower 16 rows) carries the question's title in white.
  EXPECT_GT(whitePixels(frame, x, y + 18, 400, 12), 150) << "the title in the question's top bar";
  ASSERT_EQ(gChatRoomFrame.width, frame.width);
  for (const AbstractControl* c : {static_cast<const AbstractControl*>(gChatSettingsPicture),
                                   static_cast<const AbstractControl*>(gLobbyChatList)}) {
    int outside = 0, differ = 0;
    for (int py = c->y; py < c->y + c->height; ++py) {
      for (int px = c->x; px < c->x + c->width; ++px) {
        if (px >= x && px < x + 400 && py >= y && py < y + 224) continue;
        ++outside;
        const auto p = frame.at(px, py), q = gChatRoomFrame.at(px, py);
        if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24) ++differ;
      }
    }
    EXPECT_GT(outside, 0);
    EXPECT_LT(differ, outside / 50) << "control at (" << c->x << ", " << c->y << ") beside the question";
  }
}

void MenuScreensProgram::runScreens(int width, int height, bool software) {
  gRendererTag = software ? "software" : "opengl";
  writeConfig(std::string(software ? "renderer 1\ndepth 16\n" : "") + "horiz_game_res " + std::to_string(width) +
              "\nvert_game_res " + std::to_string(height) + "\n");
  MenuScript s;
  s.wait(4).check([width, height, software] {
    ASSERT_EQ(gScreen.width, width);
    ASSERT_EQ(gScreen.height, height);
    ASSERT_EQ(gGameScreen, 1);
    ASSERT_EQ(qv_GetAppPrefsRef().rendererKind == qv_kRendererSoftware, software) << "the renderer asked for runs";
    expectWholeBands(width);
    const Frame frame = menu_testing::presentedFrame();
    keep(frame, "main", width, height);
    // Below the main menu's last button, where the menu's status text port lies (empty), the backdrop
    // shows: no opaque block.
    EXPECT_LT(blackShare(frame, width / 2 - 128, height - 84, 256, 64), 0.2);
    menu_layout::expectLaidOut("main menu", menu_layout::pageBoxes(gMainMenu, 0), width, height);
  });
  s.then([] { enterSingleRace(); }, 4).check([width, height] {
    ASSERT_EQ(gGameScreen, 28);
    expectWholeBands(width);
    keep(menu_testing::presentedFrame(), "single_play", width, height);
    menu_layout::expectLaidOut("single-play page", menu_layout::pageBoxes(gSinglePlayMenu, 0), width, height);
  });
  // The set-up menu, tab by tab; the game set-up and records menus.
  const std::pair<int16_t, const char*> setupTabs[] = {{kSetupOptionsTab, "setup_options"},
                                                       {kSetupControlsTab, "setup_keys"},
                                                       {kSetupSystemTab, "setup_system"},
                                                       {kSetupGraphicsTab, "setup_graphics"},
                                                       {kSetupSoundTab, "setup_sound"}};
  for (const auto& [tab, name] : setupTabs) {
    s.then([tab = tab] {
      gGameScreen = 6;
      gSetupMenu->selectTab(tab);
    }, 3).check([name = std::string(name), width, height] {
      ASSERT_EQ(gGameScreen, 6);
      const Frame frame = menu_testing::presentedFrame();
      keep(frame, name, width, height);
      expectTabCaptionsShown(frame, gSetupMenu, name);
      if (std::string(name) == "setup_keys") {
        // The key list's rows, down to its last.
        const ConfigTerminal* keys = setupTerminal(kSetupControlsTab, kBindingsTerminal);
        ASSERT_NE(keys, nullptr);
        expectReadableUnderWhite(frame, keys->port.screenX, keys->port.screenY, keys->port.pixelWidth,
                                 16 * keys->visibleCount, "the key list");
      }
    });
  }
  s.then([] {
    setPlayerFields(gGameSettings.player_name, gGameSettings.player_password);
    gGameScreen = 7;
    gGameSetupMenu->selectTab(kPlayerTab);
  }, 3).check([width, height] {
    ASSERT_EQ(gGameScreen, 7);
    const Frame frame = menu_testing::presentedFrame();
    // The preview's scene is the renderers' own drawing, compared elsewhere.
    const qv_ViewPort& view = gMenuViewPort;
    const int preview[4] = {view.x, view.y, view.width, view.height};
    keep(frame, "game_setup_player", width, height, preview);
    expectPreviewSledAndRider(frame);
  });
  s.then([] { gGameSetupMenu->selectTab(kTuningTab); }, 3).check([width, height] {
    ASSERT_EQ(gGameScreen, 7);
    const Frame frame = menu_testing::presentedFrame();
    keep(frame, "game_setup_tuning", width, height);
    expectTabCaptionsShown(frame, gGameSetupMenu, "game set-up");
    expectTuningPageUncovered(frame, width);
    expectBarsClearOfLabels(width);
  });
  s.then([] {
    refreshRecordsPages();
    gGameScreen = 8;
  }, 3).check([width, height] {
    ASSERT_EQ(gGameScreen, 8);
    const Frame frame = menu_testing::presentedFrame();
    keep(frame, "records", width, height);
    expectTabCaptionsShown(frame, gRecordsMenu, "records");
  });
  if (width == 1024 && !software) {
    // Over every size offered, each tabbed menu's title plate misses its tabs' captions.
    s.check([] {
      const auto sizes = offeredSizes();
      EXPECT_GE(sizes.size(), 2u);
      for (const auto& [w, h] : sizes) {
        for (const Menu* menu : {gSetupMenu, gGameSetupMenu, gRecordsMenu}) {
          ASSERT_NE(menu->titleButton, nullptr);
          EXPECT_EQ(titleOverCaptionPixels(menu, w), 0) << w << " x " << h << ", title texture "
                                                        << menu->titlePicture;
        }
      }
    });
  }
  // The championship page: the captions' opaque bands end above the lists' first text row and their
  // scroll arrows.
  s.then([] {
    gGameScreen = 1;
    enterChampionships();
    platform::input_testing::pushMouseMotion(-gMenuPointer.x, -gMenuPointer.y);  // the pointer off the buttons
  }, 4).check([width, height] {
    ASSERT_EQ(gGameScreen, 9);
    const Frame frame = menu_testing::presentedFrame();
    keep(frame, "championship", width, height);
    // No season saved: continue shows its disabled picture, which has nothing white (the lit buttons'
    // labels and frames are white).
    const auto* proceed = dynamic_cast<const OverlayButton*>(champControl(gChampMainMenu, kChampMainContinue));
    const auto* start = dynamic_cast<const OverlayButton*>(champControl(gChampMainMenu, kChampMainStart));
    ASSERT_NE(proceed, nullptr);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(proceed->state, 1);
    EXPECT_EQ(whitePixels(frame, proceed->x, proceed->y, proceed->width, proceed->height), 0) << "disabled continue";
    EXPECT_GT(whitePixels(frame, start->x, start->y, start->width, start->height), 200) << "start";
    const std::pair<uint16_t, uint16_t> captionsOverLists[] = {{2, kChampMainDescription}, {3, kChampMainDescription},
                                                               {5, kChampMainStatus}, {6, kChampMainStatus}};
    for (const auto& [captionKey, listKey] : captionsOverLists) {
      const auto* caption = dynamic_cast<const OverlayButton*>(champControl(gChampMainMenu, captionKey));
      const auto* list = dynamic_cast<const ScrollTextTerminal*>(champControl(gChampMainMenu, listKey));
      ASSERT_NE(caption, nullptr);
      ASSERT_NE(list, nullptr);
      const int bandRows = spritePixels(spriteOfTexture(caption->firstTexture)).opaqueRows();
      SCOPED_TRACE("caption " + std::to_string(captionKey) + ", opaque rows " + std::to_string(bandRows));
      EXPECT_LE(caption->y + bandRows, list->port.screenY) << "the list's first row";
      EXPECT_FALSE(boxesMeet(caption->x, caption->y, caption->width, bandRows, list->upArrowX, list->upArrowY,
                             list->arrowWidth, list->arrowHeight))
          << "the up arrow";
    }
  });
  // The championship's next-race page of a season just started: its last option row ("Round") keeps the
  // gap the rows above keep to their dividing lines, above the box's bottom frame line.
  s.then([] {
    gChampionshipSet.getUserProgress()->startChampionship(gGameSettings.champ_season);
    gGameScreen = 10;
    fillChampNextPage();
  }, 4).check([width, height] {
    ASSERT_EQ(gGameScreen, 10);
    keep(menu_testing::presentedFrame(), "champ_next", width, height);
    const auto* rows = dynamic_cast<const ConfigTerminal*>(champControl(gChampNextMenu, kChampNextTerminal));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->visibleCount, 5);
    menu_layout::expectLastOptionRowWhole(rows, "the championship's next race");
  });
  // The race-result, standings and results lists with eight rows of the longest shape: every row in
  // sight, rows apart, each whole and its last digit clear of the list's right side.
  const struct {
    int16_t screen;
    const char* name;
  } resultPages[] = {{12, "champ_result"}, {11, "champ_standings"}, {13, "results"}};
  for (const auto& [screen, name] : resultPages) {
    s.then([screen = screen] {
      ScrollTextTerminal* list = screen == 13   ? gResultsText
                                 : screen == 12 ? dynamic_cast<ScrollTextTerminal*>(
                                                      champControl(gChampResultMenu, kChampResultLines))
                                                : dynamic_cast<ScrollTextTerminal*>(
                                                      champControl(gChampTotalMenu, kChampTotalStandings));
      menu_layout::expectResultRowsWholeAndApart(list, 8, "screen " + std::to_string(screen));
      gResultsFilled = 1;
      gGameScreen = screen;
    }, 3).check([screen = screen, name = std::string(name), width, height] {
      ASSERT_EQ(gGameScreen, screen);
      keep(menu_testing::presentedFrame(), name, width, height);
    });
    // The same list with a line of the page's own columns: each column caption over its column, and the
    // captions end with the list.
    s.then([screen = screen] {
      ScrollTextTerminal* list = screen == 13   ? gResultsText
                                 : screen == 12 ? dynamic_cast<ScrollTextTerminal*>(
                                                      champControl(gChampResultMenu, kChampResultLines))
                                                : dynamic_cast<ScrollTextTerminal*>(
                                                      champControl(gChampTotalMenu, kChampTotalStandings));
      ASSERT_NE(list, nullptr);
      list->Clear();
      list->AddString(columnsLine(screen).c_str());
    }, 3).check([screen = screen, name = std::string(name)] {
      SCOPED_TRACE(name + " captions");
      const Frame frame = menu_testing::presentedFrame();
      if (screen == 13) {
        expectCaptionsOverColumns(frame, gResultsText, columnsLine(13), 108,
                                  {{spritePixels(94, gFolderMenuPictures), gScreen.width / 2 - 230},
                                   {spritePixels(95, gFolderMenuPictures), gScreen.width / 2 + 26}});
        return;
      }
      Menu* menu = screen == 12 ? gChampResultMenu : gChampTotalMenu;
      const uint16_t listKey = screen == 12 ? uint16_t{kChampResultLines} : uint16_t{kChampTotalStandings};
      const auto* list = dynamic_cast<const ScrollTextTerminal*>(champControl(menu, listKey));
      const auto* left = dynamic_cast<const OverlayButton*>(champControl(menu, screen == 12 ? 3 : 4));
      const auto* right = dynamic_cast<const OverlayButton*>(champControl(menu, screen == 12 ? 4 : 5));
      ASSERT_NE(list, nullptr);
      ASSERT_NE(left, nullptr);
      ASSERT_NE(right, nullptr);
      expectCaptionsOverColumns(frame, list, columnsLine(screen), left->y,
                                {{spritePixels(spriteOfTexture(left->firstTexture)), left->x},
                                 {spritePixels(spriteOfTexture(right->firstTexture)), right->x}});
    });
  }
  s.then([] {
    gResultsFilled = 0;
    gResultsText->Clear();
    gGameScreen = 1;
  }, 1);
  // The host page: the host's name in its row, no two rows alike, the network speed the settings hold
  // (ISDN here), and the last row's text, scrolled into view, off the box's bottom frame line.
  s.then([] {
    gGameScreen = 1;
    std::snprintf(gGameSettings.host_name, sizeof gGameSettings.host_name, "%s", "Pine Ridge");
    gGameSettings.host_type = 0;
    gGameSettings.network_speed = 1;
    enterHostGame();
  }, 4).check([width, height] {
    ASSERT_EQ(gGameScreen, 19);
    keep(menu_testing::presentedFrame(), "host", width, height);
    ASSERT_NE(gHostSettingsTerminal, nullptr);
    // The rows the terminal shows, as it prints them.
    std::vector<std::string> rows;
    int16_t shown = 0;
    for (const ConfigOption* row = gHostSettingsTerminal->GetOption(gHostSettingsTerminal->firstVisible);
         row != nullptr && shown < gHostSettingsTerminal->visibleCount; row = row->next) {
      if (!row->visible) continue;
      ++shown;
      char line[128];
      formatConfigRow(*row, line, sizeof line);
      for (const std::string& earlier : rows) EXPECT_NE(line, earlier) << "two host rows read alike";
      rows.emplace_back(line);
    }
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows[0].find("Pine Ridge"), std::string::npos) << rows[0];
    EXPECT_GE(rows.size(), 8u);
    const ConfigTerminal* t = gHostSettingsTerminal;
    ASSERT_NE(t->GetOption(11), nullptr);
    EXPECT_EQ(t->GetOption(11)->selected, 1) << "the speed row says what the settings hold";
    menu_layout::expectLastOptionRowWhole(t, "the host page");
    EXPECT_LE(t->y + t->height, gHostPageText->y) << "the box above the page's text";
  });
  // The chat room as the host sees it: the settings and chat panes, the players' and the results panes,
  // and the leave question over the room (Escape), answered no.
  s.then([] {
    gGameScreen = 1;
    gSessionState = kStateChatRoom;
    gIsSessionHost = 1;
    // The host's buttons, as entering the room sets them: Start, no Ready.
    gChatReadyButton->visible = gChatReadyButton->clickable = 0;
    gChatStartButton->visible = gChatStartButton->clickable = 1;
    gGameScreen = 20;
  }, 4).check([width, height] {
    ASSERT_EQ(gGameScreen, 20);
    gChatRoomFrame = menu_testing::presentedFrame();
    keep(gChatRoomFrame, "chat_room", width, height);
    expectChatRoomLaidOut(width, height);
    gChatPane = 2;
    gChatPaneChanged = 1;
  });
  s.wait(3).check([width, height] {
    keep(menu_testing::presentedFrame(), "chat_room_players", width, height);
    gChatPane = 5;
    gChatPaneChanged = 1;
  });
  s.wait(3).check([width, height] {
    keep(menu_testing::presentedFrame(), "chat_room_results", width, height);
    gChatPane = 1;
    gChatPaneChanged = 1;
  });
  s.wait(2).press(scan::kEscape).wait(2).check([width, height] {
    ASSERT_NE(gCurrentDialog, nullptr);
    ASSERT_EQ(gCurrentDialog->kind, kDialogLeaveRace);
    const Frame frame = menu_testing::presentedFrame();
    keep(frame, "chat_room_leave_question", width, height);
    expectQuestionOverTheRoom(frame, width, height);
  });
  s.moveOver(gDialogNoButton).click().check([] {
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(gGameScreen, 20);
    gIsSessionHost = 0;
    gChatReadyButton->visible = gChatReadyButton->clickable = 1;
    SetSessionState(0);
  });
  s.then([] {
    gGameScreen = 1;
    enterJoinGame();
    joinSubPage = 1;
  }, 4).check([width, height] {
    ASSERT_EQ(gGameScreen, 18);
    expectWholeBands(width);
    const Frame frame = menu_testing::presentedFrame();
    keep(frame, "join_lan", width, height);
    // The decoration pictures as the sample has them.
    qv_TextureInfo picture;
    qv_InitTextureInfo(&picture);
    ASSERT_NE(frontEndPicture(kJoinDecorationPictures[0]), nullptr);
    ASSERT_TRUE(qv_GetTextureInfo(static_cast<int16_t>(frontEndPicture(kJoinDecorationPictures[0])[0]), &picture));
    menu_layout::expectLaidOut("join page, LAN list",
                               menu_layout::joinPageBoxes(gLanPageControls, kLanPageControls, width, picture.width,
                                                          picture.height),
                               width, height);
    // The tabs' and buttons' labels show: white glyph pixels, some for every character.
    for (AbstractControl* control : gLanPageControls) {
      const auto* button = dynamic_cast<const TextButton*>(control);
      if (button == nullptr) continue;
      EXPECT_GE(whitePixels(frame, button->x, button->y, button->width, button->height),
                6 * static_cast<int>(std::strlen(button->text)))
          << button->text;
    }
    // The pictures are on show, and none of their frame lies over the option rows' text.
    ASSERT_NE(gLanOptionsTerminal, nullptr);
    const qv_TextPort& rows = gLanOptionsTerminal->port;
    EXPECT_GT(decorationFramePixels(frame, width / 2 - 238, 148, picture.width, picture.height), 40);
    EXPECT_GT(decorationFramePixels(frame, width / 2 + 18, 148, picture.width, picture.height), 40);
    EXPECT_EQ(decorationFramePixels(frame, rows.screenX, rows.screenY, rows.width, rows.height), 0);
    ASSERT_NE(gJoinStatusLine, nullptr);
    expectReadableUnderWhite(frame, gJoinStatusLine->port.screenX, gJoinStatusLine->port.screenY,
                             gJoinStatusLine->port.pixelWidth, 8, "the join page's status line");
  });
  // A one-racer race on Bear Junction: its HUD once under way (the clock moved on past the fly-over), the in-race
  // menu and the leave question over the race; yes leaves it.
  s.then([] {
    gGameScreen = 1;
    std::strcpy(gGameSettings.training_venue, "Bear Junction");
    gGameSettings.training_laplimit = 1;
    gGameSettings.training_maxplayers = 1;
    setupTrainingRaceParams();
    ASSERT_TRUE(InitNewGame());
  }, 1).seconds(3.5).then([] { platform::advanceClock(59.0); });
  s.until([] { return gGameClock > 1.0f; }, 300).check([width, height] {
    ASSERT_EQ(gRaceRunning, 1);
    const Frame frame = menu_testing::presentedFrame();
    keep(frame, "race_hud", width, height);
    race_hud_checks::expectPanelDigitsWholeAndAligned(frame);
    race_hud_checks::expectMapWithoutBlackBand(frame);
    ASSERT_TRUE(menu_testing::overlayShown(gHudOverlayPort, kStandingsTagSlots)) << "the standings' first row";
    race_hud_checks::expectStandingsColourMark(frame, 0);
  });
  s.press(scan::kEscape).wait(1).check([width, height] {
    ASSERT_EQ(gMenuActive, 1);
    keep(menu_testing::presentedFrame(), "race_menu", width, height);
  });
  // The in-race menu's set-up (its second row), over the race; then back to the in-race menu, its first
  // row highlighted.
  s.then([] {
    gGameScreen = 6;
    gGameSubPage = 1;
    gSetupMenu->selectTab(kSetupOptionsTab);
  }, 3).check([width, height] {
    ASSERT_EQ(gGameScreen, 6);
    ASSERT_EQ(gRaceRunning, 1);
    keep(menu_testing::presentedFrame(), "race_setup", width, height);
    gGameScreen = 35;
    gGameSubPage = 1;
    gGameRow = 1;
  });
  s.wait(1);
  s.press(scan::kEnter).wait(1).check([width, height] {
    ASSERT_NE(gCurrentDialog, nullptr);
    ASSERT_EQ(gCurrentDialog->kind, kDialogLeaveRace);
    keep(menu_testing::presentedFrame(), "race_leave_question", width, height);
  });
  s.moveOver(gDialogYesButton).click().wait(2).check([] {
    EXPECT_EQ(gCurrentDialog, nullptr);
    EXPECT_EQ(gRaceRunning, 0);
  });
  // The quit page, the credits scrolled a few lines in: the credits picture's opaque part lies below
  // the rows the credits scroll through (the scroller's port, 30 rows of 8 from y 125).
  s.then([] {
    gGameScreen = 1;
    SetSessionState(0);
    enterQuitPage();
  }, 60).check([width, height] {
    ASSERT_EQ(gGameScreen, 15);
    const Frame frame = menu_testing::presentedFrame();
    keep(frame, "quit", width, height);
    // The credits stand on the backdrop, no panel behind them (the software renderer drew the
    // scroller's see-through port as a black block): few black pixels in the port's rectangle, and
    // the credits' lines show there.
    const qv_TextPort& scroller = gScrollerTextPort;
    const int x0 = std::max<int>(scroller.screenX, 0), y0 = std::max<int>(scroller.screenY, 0);
    const int x1 = std::min<int>(scroller.screenX + scroller.pixelWidth, width);
    const int y1 = std::min<int>(scroller.screenY + scroller.pixelHeight, height);
    int black = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const auto p = frame.at(x, y);
        if (p.r < 8 && p.g < 8 && p.b < 8) ++black;
      }
    }
    EXPECT_LT(black, (x1 - x0) * (y1 - y0) / 20) << "black pixels behind the credits";
    EXPECT_GT(whitePixels(frame, x0, y0, x1 - x0, y1 - y0), 100) << "the credits' lines";
    ASSERT_NE(gCreditsPicture, nullptr);
    const SpritePixels credits = spritePixels(54);
    int firstOpaqueRow = credits.height;
    for (int y = 0; y < credits.height && firstOpaqueRow == credits.height; ++y) {
      for (int x = 0; x < credits.width; ++x) {
        if (credits.at(x, y) != 0) {
          firstOpaqueRow = y;
          break;
        }
      }
    }
    EXPECT_GE(gCreditsPicture->y + firstOpaqueRow, 125 + 30 * 8) << "the credits picture's first opaque row";
  });
  EXPECT_EQ(runMenus(s), 0);
}

// Each size under OpenGL, then under the software renderer, whose frames are held to OpenGL's.
TEST_F(MenuScreensProgram, At1024x768UnderOpenGLAndTheSoftwareRenderer) {
  gOpenGLFrames.clear();
  runScreens(1024, 768, false);
  runScreens(1024, 768, true);
}
TEST_F(MenuScreensProgram, At640x480UnderOpenGLAndTheSoftwareRenderer) {
  gOpenGLFrames.clear();
  runScreens(640, 480, false);
  runScreens(640, 480, true);
}

}  // namespace
