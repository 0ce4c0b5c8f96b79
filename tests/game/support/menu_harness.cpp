/*
 * Starts and ends scripted runs of the program's menus, and turns the presented frame into
 * something a test can compare or keep. runMenus() publishes the script through gRunning, and the
 * main loop's pass hook, set in SetUp(), steps it while run() is under way. Sounds reach the
 * shared list through an observer. The frame helpers work separately on a copy of the pixels.
 */
#include "tests/game/support/menu_harness.h"

#include <cstdio>

#include "engine/draw2d/font8x7.h"
#include "tests/game/support/render_fixture.h"
#include "tests/support/gl_frame.h"

namespace menu_testing {

Frame presentedFrame() {
  Frame frame;
  std::vector<uint8_t> bottomUp;
  if (!platform::readPresentedFrame(&frame.width, &frame.height, &bottomUp)) return frame;
  // Rows in the source are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes of pixels
  // and a stride of 16.
  const size_t stride = (static_cast<size_t>(frame.width) * 3 + 3) / 4 * 4;
  frame.rgb.resize(static_cast<size_t>(frame.width) * frame.height * 3);
  for (int y = 0; y < frame.height; ++y) {
    // The source starts with the bottom row, so output row 0 comes from row height - 1.
    const uint8_t* row = bottomUp.data() + (frame.height - 1 - y) * stride;
    for (int x = 0; x < frame.width; ++x) {
      uint8_t* out = &frame.rgb[(static_cast<size_t>(y) * frame.width + x) * 3];
      // The source holds blue, green, red; the order is reversed here.
      out[0] = row[x * 3 + 2];
      out[1] = row[x * 3 + 1];
      out[2] = row[x * 3];
    }
  }
  return frame;
}

std::string shownOnFrame(const Frame& frame, const qv_TextPort& port, int row, const std::string& text) {
  std::string shown = text;
  for (size_t c = 0; c < text.size(); ++c) {
    const int32_t character = static_cast<unsigned char>(text[c]);
    // Blanks and characters outside the font are returned unchecked.
    if (character == ' ' || character < qvu_kFontFirstChar || character > qvu_kFontLastChar) continue;
    const uint8_t* glyph = qvu_GetFontGlyph(character);
    // Cells are 8 pixels square: with the port at (16, 40), character 3 of row 2 starts at (40,
    // 56).
    const int x0 = port.screenX + 8 * static_cast<int>(c), y0 = port.screenY + 8 * row;
    for (int gy = 0; gy < qvu_kFontGlyphHeight && shown[c] != '?'; ++gy) {
      for (int gx = 0; gx < qvu_kFontGlyphWidth; ++gx) {
        if (glyph[qvu_FontPixelOffset(gx, gy)] == 0) continue;
        const int x = x0 + gx, y = y0 + gy;
        // Only the glyph's set pixels are tested, so the background may be anything. A pixel off
        // the frame counts as unlit, which marks characters that are cut off.
        const bool lit = x >= 0 && y >= 0 && x < frame.width && y < frame.height && frame.at(x, y).r > 200 &&
                         frame.at(x, y).g > 200 && frame.at(x, y).b > 200;
        if (!lit) {
          // The break leaves one glyph row; the mark itself ends the outer loop.
          shown[c] = '?';
          break;
        }
      }
    }
  }
  return shown;
}

bool keepFrame(const Frame& frame, const std::string& name) {
  if (frame.width <= 0) return false;
  std::vector<uint8_t> rgba(static_cast<size_t>(frame.width) * frame.height * 4);
  for (size_t i = 0, n = static_cast<size_t>(frame.width) * frame.height; i < n; ++i) {
    rgba[i * 4] = frame.rgb[i * 3];
    rgba[i * 4 + 1] = frame.rgb[i * 3 + 1];
    rgba[i * 4 + 2] = frame.rgb[i * 3 + 2];
    rgba[i * 4 + 3] = 255;
  }
  return test_support::writeRgbaPng(world_testing::screenshotFolder() + "/" + name + ".png", rgba, frame.width,
                                    frame.height);
}

std::vector<int>& soundsPlayed() {
  // One list serves every test, so runMenus() empties it before each run.
  static std::vector<int> sounds;
  return sounds;
}

void MenuProgram::SetUp() {
  ProgramFixture::SetUp();
  unsetenv("RACING_QUIT_AFTER_FRAMES");
  setMainLoopPassHook(runScriptPass);
  setMenuSoundObserver([](int sound) { soundsPlayed().push_back(sound); });
}

void MenuProgram::TearDown() {
  // The hooks are removed before the base fixture tears down, so no later pass reaches a finished
  // script.
  setMainLoopPassHook(nullptr);
  setMenuSoundObserver(nullptr);
  gRunning = nullptr;
  ProgramFixture::TearDown();
}

void MenuProgram::writeConfig(const std::string& text) {
  std::FILE* file = std::fopen((root_ + "/config.cfg").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(text.c_str(), file);
  std::fclose(file);
}

int MenuProgram::runMenus(MenuScript& script, std::vector<std::string> options, uint32_t passLimit) {
  // Each run starts from the same clock time and random seed, so a script meets the same
  // conditions every time.
  platform::resetClock();
  platform::advanceClock(10.0);
  platform::gameSeedRandom(1);
  soundsPlayed().clear();
  gRunning = &script;
  gPassLimit = passLimit;
  const int code = run(std::move(options));
  // The hook clears this when the script ends, but not when the program quits by itself; the
  // script belongs to the caller and may not outlive this call.
  gRunning = nullptr;
  if (code != 0) {
    // On a nonzero exit code the recorded message boxes become test failures, which shows why the
    // program stopped.
    for (const program_test::Box& box : boxes_) ADD_FAILURE() << "message box: " << box.title << ": " << box.text;
  }
  return code;
}

}  // namespace menu_testing
