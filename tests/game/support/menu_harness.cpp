#include "tests/game/support/menu_harness.h"

#include <cstdio>

#include "tests/game/support/render_fixture.h"
#include "tests/support/gl_frame.h"

namespace menu_testing {

Frame presentedFrame() {
  Frame frame;
  std::vector<uint8_t> bottomUp;
  if (!platform::readPresentedFrame(&frame.width, &frame.height, &bottomUp)) return frame;
  const size_t stride = (static_cast<size_t>(frame.width) * 3 + 3) / 4 * 4;
  frame.rgb.resize(static_cast<size_t>(frame.width) * frame.height * 3);
  for (int y = 0; y < frame.height; ++y) {
    const uint8_t* row = bottomUp.data() + (frame.height - 1 - y) * stride;
    for (int x = 0; x < frame.width; ++x) {
      uint8_t* out = &frame.rgb[(static_cast<size_t>(y) * frame.width + x) * 3];
      out[0] = row[x * 3 + 2];
      out[1] = row[x * 3 + 1];
      out[2] = row[x * 3];
    }
  }
  return frame;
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
  platform::resetClock();
  platform::advanceClock(10.0);
  platform::gameSeedRandom(1);
  soundsPlayed().clear();
  gRunning = &script;
  gPassLimit = passLimit;
  const int code = run(std::move(options));
  gRunning = nullptr;
  if (code != 0) {
    for (const program_test::Box& box : boxes_) ADD_FAILURE() << "message box: " << box.title << ": " << box.text;
  }
  return code;
}

}  // namespace menu_testing
