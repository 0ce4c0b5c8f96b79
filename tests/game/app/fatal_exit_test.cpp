// The fatal exit: its release order, the engine error procedure's two answers, message boxes, and a
// fatal error at every start-up step ending the program cleanly (the sanitizers check that nothing
// leaks or is touched after release).
#include <cstring>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/memory.h"
#include "engine/base/quit.h"
#include "game/shell/display_modes.h"
#include "game/app/os_tick.h"
#include "platform/main_window.h"
#include "tests/game/support/program_fixture.h"

namespace {

using program_test::ProgramFixture;

// Kept in a function for the observer, which captures nothing; each test that records steps clears
// it first.
std::vector<std::string>& releaseSteps() {
  static std::vector<std::string> steps;
  return steps;
}

class FatalExitTest : public ProgramFixture {};

// The error is raised from the observer at the main loop step, after the start-up steps before it
// have run. The desktop mode and the input are given back before the message box appears, while
// the engine is shut down only after it.
TEST_F(FatalExitTest, ReleasesInItsOrderAndShowsTheTextOnce) {
  releaseSteps().clear();
  setFatalExitObserver([](const char* step) { releaseSteps().push_back(step); });
  setStartupStepObserver([](const std::string& step) {
    if (step == "mainLoop") FatalClientError("Something failed");
  });
  // The fatal exit comes back to the test as a return value of 1, where a normal end gives 0, so
  // the state left behind can be checked.
  EXPECT_EQ(run({"/reload"}), 1);
  const std::vector<std::string> expected = {
      "endGame", "selectMusic", "shutdownA3dSound", "DeletePhysicalObjectList", "FreeRiderAnimation", "CloseGameSession",
      "restoreDesktopMode", "releaseInputAndModeList", "qvu_Alert", "qv_ClearError", "releaseStartupScreens", "qvu_ExitVRAM",
      "qv_ExitQARV", "screenSaver", "closeLogFiles"};
  EXPECT_EQ(releaseSteps(), expected);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].title, "Client code error:");
  EXPECT_EQ(boxes_[0].text, "Something failed");
  EXPECT_FALSE(qv_IsInitialized());
  EXPECT_FALSE(qv_IsMemStarted());
  EXPECT_FALSE(platform::isMainWindowOpen());
  EXPECT_EQ(gDisplayModeList, nullptr);
}

TEST_F(FatalExitTest, TheNormalEndShowsNoBox) {
  releaseSteps().clear();
  setFatalExitObserver([](const char* step) { releaseSteps().push_back(step); });
  EXPECT_EQ(run({"/reload"}), 0);
  EXPECT_TRUE(boxes_.empty());
  // A normal end may report release steps through the same observer, so only the alert is ruled
  // out.
  for (const std::string& step : releaseSteps()) EXPECT_NE(step, "qvu_Alert");
}

// For codes 401 to 403 the error procedure returns to its caller and leaves gErrorCode set. For
// another code, here the missing world, the program ends with 1 and the engine's own box.
TEST_F(FatalExitTest, ViewPortOverflowsReturnToTheFrameAndOtherEngineErrorsEndWithTheEngineBox) {
  bool overflowPassed = false;
  setStartupStepObserver([&overflowPassed](const std::string& step) {
    if (step != "mainLoop") return;
    for (int16_t code : {int16_t{401}, int16_t{402}, int16_t{403}}) {
      qv_Error(code);
      overflowPassed = gErrorCode == code;
      qv_ClearError();
      // Stopping here keeps the fatal error below from being raised, so the run does not end as
      // the test expects.
      if (!overflowPassed) return;
    }
    qv_Error(qv_MissingWorld);
  });
  EXPECT_EQ(run({"/reload"}), 1);
  EXPECT_TRUE(overflowPassed);
  EXPECT_TRUE(boxShown("QARV Error"));
  EXPECT_FALSE(boxShown("Client code error:"));
  EXPECT_FALSE(qv_IsInitialized());
}

// Each step takes a whole start of the program, so the steps are dealt to a few shards that ctest runs side by side.
constexpr size_t kStartupStepShards = 4;

// The parameter is the shard's first step. With four shards, shard 1 takes steps 1, 5, 9 and so
// on, and together they cover each step once.
class FatalAtEveryStep : public FatalExitTest, public ::testing::WithParamInterface<size_t> {
 protected:
  // The steps of a whole start, listed once per process by the first shard that runs.
  const std::vector<std::string>& startupSteps() {
    static std::vector<std::string> steps;
    if (steps.empty()) {
      std::vector<std::string> listed;
      // The observer refers to a local list, so it must be replaced before the program runs again;
      // the test does so at the start of each pass.
      setStartupStepObserver([&listed](const std::string& step) { listed.push_back(step); });
      EXPECT_EQ(run({"/reload"}), 0);
      // A failed listing is not kept, so a partial list is never reused by a later shard.
      if (!HasFailure()) steps = listed;
    }
    return steps;
  }
};

TEST_P(FatalAtEveryStep, AFatalErrorAtEveryStartupStepEndsTheProgramCleanly) {
  drawWithoutPixelWork();  // it reads no pixel
  const std::vector<std::string>& steps = startupSteps();
  // Without this check an empty or very short list would let the loop pass having tested almost
  // nothing.
  ASSERT_GT(steps.size(), 40u);
  for (size_t target = GetParam(); target < steps.size(); target += kStartupStepShards) {
    SCOPED_TRACE(std::to_string(target) + " " + steps[target]);
    size_t seen = 0;
    setStartupStepObserver([&seen, target](const std::string& step) {
      // Steps are matched by position, so a name that occurs twice still counts as two targets.
      // Target 5 fires at the sixth step reported.
      if (seen++ == target) FatalClientError(("injected at " + step).c_str());
    });
    // Emptied on each pass, so that the single box counted below belongs to this target.
    boxes_.clear();
    EXPECT_EQ(run({"/reload"}), 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "injected at " + steps[target]);
    EXPECT_FALSE(qv_IsInitialized());
    EXPECT_FALSE(qv_IsMemStarted());
    EXPECT_FALSE(platform::isMainWindowOpen());
  }
}

// The end of the range is excluded, which gives shards 0 to 3.
INSTANTIATE_TEST_SUITE_P(Shards, FatalAtEveryStep, ::testing::Range<size_t>(0, kStartupStepShards));

// Both texts are longer than the buffer, whose last place goes to the terminating zero, so one
// character less than its size is shown and the rest is dropped.
TEST(MessageBoxTest, LongTextsAreCutToTheirBuffers) {
  std::vector<std::pair<std::string, std::string>> shown;
  platform::setMessageBoxRecorder([&shown](const std::string& title, const std::string& text) {
    shown.emplace_back(title, text);
  });
  const std::string longTitle(700, 'T');
  const std::string longText(2000, 'x');
  EXPECT_FALSE(qvu_Alert(longTitle.c_str(), longText.c_str()));
  EXPECT_EQ(qvu_AskOkCancel("Question", longText.c_str()), qvu_kAnswerOk);
  // The recorder refers to the local list, so it is removed before that list goes out of scope.
  platform::setMessageBoxRecorder(nullptr);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].first.size(), static_cast<size_t>(kMessageBoxBufferSize - 1));
  EXPECT_EQ(shown[0].second.size(), static_cast<size_t>(kMessageBoxBufferSize - 1));
  EXPECT_EQ(shown[1].second, longText.substr(0, kMessageBoxBufferSize - 1));
}

TEST(MessageBoxTest, NullTextsAreRefused) {
  qv_ErrorProc saved = gErrorProc;
  // With no error procedure installed, a refusal only leaves its code in gErrorCode, where the
  // test can read it. The saved procedure is put back at the end.
  gErrorProc = nullptr;
  qv_ClearError();
  EXPECT_FALSE(qvu_Alert(nullptr, "x"));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  // Cleared between the calls, so the second check cannot pass on the first call's code.
  qv_ClearError();
  EXPECT_EQ(qvu_AskOkCancel("x", nullptr), 0);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  gErrorProc = saved;
}

}  // namespace
