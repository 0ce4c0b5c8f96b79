// The menus of the real program, driven headless: runProgram with "/reload" on a scratch copy of the
// sample root and the manual clock. A script of steps runs in the main loop's pass hook: between passes
// it pushes keys and mouse input as SDL events, steps the clock a frame (1/30 s unless asked otherwise)
// and reads what the front end shows: screen numbers, the open dialog, highlights, option rows, the
// pointer, the menu and pointer ports' overlays, text-port characters, sounds played and the presented
// frame (kept as a PNG).
//
//   MenuScript s;
//   s.wait(2).press(scan::kEscape).check([] { EXPECT_EQ(gGameScreen, 15); }).press(scan::kEnter);
//   EXPECT_EQ(runMenus(s), 0);
//
// Kept with the game's test fixtures, so that the front end's suites and the end-to-end runs of the
// program share it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/draw2d/overlay_port.h"
#include "engine/draw2d/text_port.h"
#include "game/app/main_loop.h"
#include "game/frontend/menu_state.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/input_testing.h"
#include "platform/main_window.h"
#include "platform/random.h"
#include "tests/game/support/program_fixture.h"

namespace menu_testing {

namespace scan = platform::scan;

// One step: what it does when its pass comes, then the passes it lasts (0: the next step runs in the
// same pass).
struct Step {
  std::function<void()> run;
  int passes;
};

class MenuScript {
 public:
  // Does nothing for n passes.
  MenuScript& wait(int passes) { return add([] {}, passes); }
  MenuScript& seconds(double s) { return wait(static_cast<int>(s * 30.0 + 0.5)); }
  // A key goes down for one pass and up for the next.
  MenuScript& press(int scanCode) {
    add([scanCode] { platform::input_testing::pushKey(scanCode, true); }, 1);
    return add([scanCode] { platform::input_testing::pushKey(scanCode, false); }, 1);
  }
  MenuScript& hold(int scanCode) { return add([scanCode] { platform::input_testing::pushKey(scanCode, true); }, 1); }
  MenuScript& release(int scanCode) {
    return add([scanCode] { platform::input_testing::pushKey(scanCode, false); }, 1);
  }
  // Mouse movement, then a pass for the frame to poll it.
  MenuScript& move(int32_t dx, int32_t dy) {
    return add([dx, dy] { platform::input_testing::pushMouseMotion(dx, dy); }, 1);
  }
  // Moves the pointer to (x, y) from where it is.
  MenuScript& moveTo(int16_t x, int16_t y) {
    add([x, y] { platform::input_testing::pushMouseMotion(x - gMenuPointer.x, y - gMenuPointer.y); }, 1);
    return wait(1);
  }
  // Moves the pointer to the middle of a control, read when the step runs (the controls are made by
  // the program's start-up): pass the global that holds it.
  template <typename Control>
  MenuScript& moveOver(Control* const& control) {
    add([&control] {
      ASSERT_NE(control, nullptr);
      const int32_t x = control->x + control->width / 2, y = control->y + control->height / 2;
      platform::input_testing::pushMouseMotion(x - gMenuPointer.x, y - gMenuPointer.y);
    }, 1);
    return wait(1);
  }
  // The left button down for one pass, up for the next; a further pass lets the release be read.
  MenuScript& click(int sdlButton = 1) {
    add([sdlButton] { platform::input_testing::pushMouseButton(sdlButton, true); }, 1);
    return add([sdlButton] { platform::input_testing::pushMouseButton(sdlButton, false); }, 2);
  }
  // A quick click: the button goes down and up within one pass; a further pass lets it be read.
  MenuScript& tap(int sdlButton = 1) {
    return add([sdlButton] {
      platform::input_testing::pushMouseButton(sdlButton, true);
      platform::input_testing::pushMouseButton(sdlButton, false);
    }, 2);
  }
  // Runs a check or an action between passes.
  MenuScript& check(std::function<void()> f) { return add(std::move(f), 0); }
  MenuScript& then(std::function<void()> f, int passes = 1) { return add(std::move(f), passes); }
  // The length of the passes that follow (seconds of the manual clock).
  MenuScript& frameSeconds(double s) {
    return add([this, s] { frame_ = s; }, 0);
  }

  // Runs `each` once a pass until `done` answers true, then goes on in the same pass; a failure when
  // `done` is still false after `maxPasses` passes (the script then goes on).
  MenuScript& until(std::function<bool()> done, int maxPasses, std::function<void()> each = {}) {
    return add(Repeat{this, std::move(done), std::move(each), maxPasses}, 0);
  }

  // For a state that comes from outside the program's frames (a reply that another thread or program
  // sends): checked once a pass, the passes 50 ms of the real clock apart, until `done` answers true;
  // after `seconds` of the real clock (only a guard against a hang) a failure that names `what` (the
  // script then goes on).
  MenuScript& waitFor(std::string what, std::function<bool()> done, double seconds = 120.0) {
    return add(RealWait{this, std::move(what), std::move(done), seconds, {}}, 0);
  }

  MenuScript& add(std::function<void()> run, int passes) {
    steps_.push_back({std::move(run), passes});
    return *this;
  }

  // The pass hook's part: runs the steps due, returns false when the script has ended.
  bool pass() {
    if (waiting_ > 0) {
      --waiting_;
    }
    while (waiting_ == 0 && !steps_.empty()) {
      Step step = std::move(steps_.front());
      steps_.pop_front();
      step.run();
      waiting_ = step.passes;
    }
    return waiting_ > 0 || !steps_.empty();
  }
  double frame() const { return frame_; }

 private:
  // The step of until(): when not done, it runs `each` and comes back after one pass.
  struct Repeat {
    MenuScript* script;
    std::function<bool()> done;
    std::function<void()> each;
    int left;
    void operator()() {
      if (done()) return;
      if (left <= 0) {
        ADD_FAILURE() << "a waited-for state did not come";
        return;
      }
      if (each) each();
      script->steps_.push_front({Repeat{script, done, each, left - 1}, 0});
      script->steps_.push_front({[] {}, 1});
    }
  };

  // The step of waitFor(): when not done, it comes back after one pass and a pause.
  struct RealWait {
    MenuScript* script;
    std::string what;
    std::function<bool()> done;
    double seconds;
    std::chrono::steady_clock::time_point began;
    void operator()() {
      const auto now = std::chrono::steady_clock::now();
      if (began == std::chrono::steady_clock::time_point{}) began = now;
      if (done()) return;
      if (std::chrono::duration<double>(now - began).count() > seconds) {
        ADD_FAILURE() << "waited " << seconds << " s of the real clock in vain for " << what;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      script->steps_.push_front({RealWait{script, what, done, seconds, began}, 0});
      script->steps_.push_front({[] {}, 1});
    }
  };

  std::deque<Step> steps_;
  int waiting_ = 0;
  double frame_ = 1.0 / 30.0;
};

inline MenuScript* gRunning = nullptr;
inline uint32_t gPassLimit = 0;
inline void runScriptPass(uint32_t pass) {
  if (gRunning == nullptr) return;
  const bool more = gRunning->pass();
  if (!more || pass > gPassLimit) {
    if (pass > gPassLimit) ADD_FAILURE() << "the menu script did not end within " << gPassLimit << " passes";
    if (!gQuitGame) requestQuit();
    gRunning = nullptr;
    return;
  }
  platform::advanceClock(gRunning->frame());
}

// ---- Reading what the front end shows ------------------------------------------------------------------

inline const qv_Overlay* overlayOf(const qv_OverlayPort& port, int32_t index) {
  if (port.overlays == nullptr || index < 0 || index > port.highestIndex) return nullptr;
  return &port.overlays[index];
}
inline bool overlayShown(const qv_OverlayPort& port, int32_t index) {
  const qv_Overlay* o = overlayOf(port, index);
  return o != nullptr && (o->flags & (qv_kOverlayInUse | qv_kOverlayVisible)) == (qv_kOverlayInUse | qv_kOverlayVisible);
}
// Row `row` of a text port's characters as printed this frame (the output buffer), trailing blanks cut.
inline std::string textPortRow(const qv_TextPort& port, int row) {
  if (port.buffers[0] == nullptr || row < 0 || row >= port.rows) return {};
  const uint8_t* cells = port.buffers[port.bufferIndex] + static_cast<size_t>(row) * port.columns;
  std::string text(reinterpret_cast<const char*>(cells), static_cast<size_t>(port.columns));
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The last presented frame, top row first, RGB.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  struct Pixel {
    int r, g, b;
  };
  Pixel at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};
Frame presentedFrame();
// `text` as row `row` of a text port shows it on the frame: each character whose glyph's pixels are not
// all lit white there (a character cut off, or covered) reads '?'.
std::string shownOnFrame(const Frame& frame, const qv_TextPort& port, int row, const std::string& text);
// Keeps the frame as a PNG in the screenshots folder; false when it could not be written.
bool keepFrame(const Frame& frame, const std::string& name);

// The front-end sounds played since the run started, in order.
std::vector<int>& soundsPlayed();

// ---- The fixture ---------------------------------------------------------------------------------------

class MenuProgram : public program_test::ProgramFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A config.cfg for the next run (display size, renderer ...).
  void writeConfig(const std::string& text);
  // One run of the program over the script; its exit code. Ends when the script has ended (a quit
  // request then) or the program quit by itself.
  int runMenus(MenuScript& script, std::vector<std::string> options = {"/reload"}, uint32_t passLimit = 3000);
};

}  // namespace menu_testing
