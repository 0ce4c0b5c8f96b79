// The start-up's steps in their order, for a normal game and for dedicated hosts, recorded while the
// whole program runs on the sample data.
#include <fstream>
#include <sstream>

#include <csignal>

#include "engine/base/game_hooks.h"
#include "game/settings/config_file.h"
#include "game/settings/game_settings.h"
#include "game/app/main_loop.h"
#include "game/app/screenshot.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "game/app/intro_video.h"
#include "game/settings/startup_flags.h"
#include "platform/input.h"
#include "platform/input_testing.h"
#include "tests/game/support/program_fixture.h"

namespace {

using program_test::ProgramFixture;

// Runs the whole program inside the test and compares the step names it reports with the list
// expectedSteps builds from two switches. An observer has to be installed before run, which then
// calls it with each step's name. Some tests only record the names; others use a step as the
// moment to act, pushing a key, raising a signal, asking for a restart or taking a screenshot.
// Afterwards they check the exit code, the program's globals and the files left under root_.
const std::vector<std::string> kMenuStrings = {"RegisterCommonDataFolders", "LoadMenuStrings",
                                               "RegisterCommonDataFolders", "LoadMenuStrings",
                                               "RegisterCommonDataFolders"};

// The steps of the start-up and the game run; `view` false for a host without the race view,
// `reload` for "/reload".
std::vector<std::string> expectedSteps(bool view, bool reload) {
  // The result is compared whole, so order and repeats both count: a step that runs twice must
  // stand here twice.
  std::vector<std::string> steps = {"gGameVersion", "gameErrorProc", "qvu_InitMem", "createUserFolders",
                                    "OpenDataArchives"};
  steps.insert(steps.end(), kMenuStrings.begin(), kMenuStrings.end());
  steps.push_back("InitVehiclePhysics");
  // A host without the view still gets the key name tables, but no keyboard device is opened.
  steps.push_back(view ? "initKeyboardDevice" : "buildKeyNameTables");
  for (const char* s : {"readConfigFile", "resetDrawDibSetting", "setUpDisplay", "InitProducerViewLabels",
                        "reopenJoystick", "SetHandlingProfileDefaults", "initGameEventPools"}) {
    steps.push_back(s);
  }
  if (view) {
    for (const char* s : {"initBassSound", "initA3dSound", "addMusicPack", "addMusicPack", "addFolder"}) {
      steps.push_back(s);
    }
  }
  for (const char* s : {"startEngine", "scanLevelFolder", "initColorPort", "InitGameWorld", "InitGameViewPort",
                        "qv_WorldDone"}) {
    steps.push_back(s);
  }
  if (view) steps.push_back("clearScreen");
  for (const char* s : {"RegisterCommonDataFolders", "LoadCommonPictures", "RegisterCommonDataFolders",
                        "LoadCommonPictures", "RegisterCommonDataFolders", "gVersionTextPort",
                        "qvu_InitPictOverlays"}) {
    steps.push_back(s);
  }
  // A "/reload" start drops the splash screen here, and the logo screen with its wait further
  // down. This depends on `reload` alone, so a host without the view still reports them.
  if (!reload) steps.push_back("showSplashScreen");
  steps.push_back("buildLevelTable");
  steps.push_back("LoadChampionshipSets");
  if (!reload) {
    steps.push_back("showLogoScreen");
    steps.push_back("wait4000");
  }
  for (const char* s : {"PlayIntroVideo", "selectMusic", "selectMusic", "showVersionScreen", "resetCurvePool",
                        "LoadCommonTextures", "skinSets"}) {
    steps.push_back(s);
  }
  // The menu strings are loaded a second time here, after the common textures, with the same five
  // steps as before.
  steps.insert(steps.end(), kMenuStrings.begin(), kMenuStrings.end());
  for (const char* s : {"qv_OGL_BuildFontLists", "showVersionScreen", "LoadCommonSprites",
                        "RegisterCommonDataFolders", "RegisterCommonDataFolders", "qv_ReleaseAllMaterials",
                        "qvu_DefineMaterialsAndEnvMaps", "LoadCommonShapes", "InitTextPortHud", "InitAlphaSteps"}) {
    steps.push_back(s);
  }
  if (view) steps.push_back("loadCommonSounds");
  for (const char* s : {"LoadRiderAnimation", "wait1000", "qvu_SaveLogState", "gScreenshotCounter"}) {
    steps.push_back(s);
  }
  // The one step that a host without the view adds; the `view` tests above only remove or replace
  // steps.
  if (!view) steps.push_back("createDedicatedHostControls");
  // The configuration is written last, after the main loop has ended, so tests can look for its
  // file once run returns.
  for (const char* s : {"startTimer", "RegisterCommonDataFolders", "setUpMenuGraphics", "createMenuWidgets",
                        "mainLoop", "fadeOutScreen", "writeConfigFile"}) {
    steps.push_back(s);
  }
  return steps;
}

class StartupOrderTest : public ProgramFixture {
 protected:
  // Installs a recording observer, runs the program to its end and hands back the steps. The
  // observer appends to the local list by reference, so the list is complete only after run has
  // returned.
  std::vector<std::string> recordRun(const std::vector<std::string>& options, int* exitCode) {
    std::vector<std::string> steps;
    setStartupStepObserver([&steps](const std::string& step) { steps.push_back(step); });
    *exitCode = run(options);
    return steps;
  }
};

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string, so callers check for content before they compare.
std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(StartupOrderTest, ANormalRestartRunsEveryStepInOrderAndQuitsWithTheConfigurationWritten) {
  int exitCode = -1;
  const std::vector<std::string> steps = recordRun({"/reload"}, &exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(steps, expectedSteps(true, true));
  EXPECT_GE(gMainLoopPasses, 3u);
  // The message is evaluated only when the check fails, that is when boxes_ has a first element to
  // show.
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().title << ": " << boxes_.front().text;
  // The data was mounted and the menu texts loaded; the configuration file was written.
  EXPECT_TRUE(std::filesystem::exists(root_ + "/config.cfg"));
  for (const char* folder : {"Skins/Single", "Skins/Default", "Saved Games", "Championships", "Users", "Best Races",
                             "Music"}) {
    EXPECT_TRUE(std::filesystem::is_directory(root_ + "/" + folder)) << folder;
  }
  EXPECT_EQ(gGameVersion.vera, 14);
  EXPECT_EQ(gGameVersion.verb, 4);
  EXPECT_EQ(gGameVersion.verc, 0);
  EXPECT_TRUE(execs_.empty());
}

TEST_F(StartupOrderTest, StartedTwiceTheConfigurationStaysTheSame) {
  int exitCode = -1;
  recordRun({"/reload"}, &exitCode);
  ASSERT_EQ(exitCode, 0);
  const std::string first = readWholeFile(root_ + "/config.cfg");
  // Without this, two runs that both wrote nothing would compare equal below.
  ASSERT_FALSE(first.empty());
  // The second run starts with the file the first one left, so equal bytes mean that reading and
  // writing the settings again changes nothing.
  recordRun({"/reload"}, &exitCode);
  ASSERT_EQ(exitCode, 0);
  EXPECT_EQ(readWholeFile(root_ + "/config.cfg"), first);
}

TEST_F(StartupOrderTest, EnterPressedAtTheSplashGoesOn) {
  int exitCode = -1;
  std::vector<std::string> steps;
  setStartupStepObserver([&steps](const std::string& step) {
    steps.push_back(step);
    if (step == "showSplashScreen") {
      platform::input_testing::pushKey(platform::scan::kEnter, true);
    }
  });
  // No options are given, so the splash screen is shown. The logo screen and its wait are still
  // expected after the key press.
  exitCode = run({});
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(steps, expectedSteps(true, false));
}

TEST_F(StartupOrderTest, ADedicatedHostWithoutTheRaceViewSkipsDrawingSoundAndKeyboard) {
  int exitCode = -1;
  std::vector<std::string> steps;
  setStartupStepObserver([&steps](const std::string& step) {
    steps.push_back(step);
    // The host session's pages would end the program on the host window's exit request.
    if (step == "mainLoop") {
      EXPECT_EQ(gFullScreen, 0);
    }
  });
  // The name after the option selects the configuration: "race1.cfg" becomes "race1" in
  // gConfigName and the window title, and race1.cfg is written in place of config.cfg.
  exitCode = run({"/dedicatedserver", "race1.cfg"});
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(steps, expectedSteps(false, false));
  EXPECT_EQ(gConfigName, "race1");
  EXPECT_STREQ(gWindowTitle, "Vizavo Dedicated Host, Version 1.4   Config: race1");
  EXPECT_TRUE(std::filesystem::exists(root_ + "/race1.cfg"));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/config.cfg"));
}

TEST_F(StartupOrderTest, ADedicatedHostThatKeepsTheViewRunsEveryStep) {
  int exitCode = -1;
  // With "/old" the host keeps the view, so the steps equal those of a normal game and
  // createDedicatedHostControls is absent. No configuration name is given, and the file is then
  // dedicated.cfg.
  const std::vector<std::string> steps = recordRun({"/reload", "/dedicatedserver", "/old"}, &exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(steps, expectedSteps(true, true));
  EXPECT_TRUE(std::filesystem::exists(root_ + "/dedicated.cfg"));
}

TEST_F(StartupOrderTest, ARestartRequestStartsTheProgramAgainWithItsArguments) {
  setStartupStepObserver([](const std::string& step) {
    if (step == "mainLoop") {
      // What the display set-up page does.
      gRelaunchRequested = 1;
      writeConfigFile();
      // Leaves the main loop from inside the observer; the run still returns 0, and the restart
      // shows up as an entry in execs_.
      FatalClientError(nullptr);
    }
  });
  const int exitCode = run({"/dedicatedserver", "race1.cfg", "/old", "/reload"});
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(execs_.size(), 1u);
  EXPECT_EQ(execs_[0].path, platform::programFilePath());
  // "/reload" moves to the front and appears once although it was already given last; the other
  // arguments keep their order.
  const std::vector<std::string> expected = {"racing", "/reload", "/dedicatedserver", "race1.cfg", "/old"};
  EXPECT_EQ(execs_[0].arguments, expected);
}

TEST_F(StartupOrderTest, AQuitSignalEndsTheGameAsItsQuitPageDoes) {
  // Removed so that the signal raised below is what ends the run.
  unsetenv("RACING_QUIT_AFTER_FRAMES");
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // Clears the file before each signal, so its presence afterwards proves that this very run
    // wrote it.
    std::filesystem::remove(root_ + "/config.cfg");
    setStartupStepObserver([signal](const std::string& step) {
      // std::raise returns only after the handler has run, so the request is already in place when
      // the main loop goes on. Unhandled, either signal would end the test process itself.
      if (step == "mainLoop") std::raise(signal);
    });
    EXPECT_EQ(run({"/reload"}), 0);
    EXPECT_EQ(gQuitGame, 1);
    EXPECT_TRUE(std::filesystem::exists(root_ + "/config.cfg"));
  }
}

TEST_F(StartupOrderTest, AQuitSignalAsksADedicatedHostToLeave) {
  unsetenv("RACING_QUIT_AFTER_FRAMES");
  setStartupStepObserver([](const std::string& step) {
    if (step == "mainLoop") std::raise(SIGTERM);
  });
  EXPECT_EQ(run({"/dedicatedserver"}), 0);
  // On a dedicated host the signal shows up as an exit request to the host window, and the
  // configuration is still written.
  EXPECT_EQ(gHostWindowExitRequest, 1);
  EXPECT_TRUE(std::filesystem::exists(root_ + "/dedicated.cfg"));
}

// The running program's last presented frame, kept in the build folder as screenshots/racing_running.bmp.
TEST_F(StartupOrderTest, AScreenshotOfTheRunningProgram) {
  setStartupStepObserver([](const std::string& step) {
    if (step == "fadeOutScreen") {
      // Moves the clock well past the 500 ms that must lie between two screenshots.
      platform::advanceClock(1.0);
      TakeScreenshot();
    }
  });
  ASSERT_EQ(run({"/reload"}), 0);
  const std::string shot = root_ + "/ScreenShot0.bmp";
  ASSERT_TRUE(std::filesystem::exists(shot));
  const std::string bytes = readWholeFile(shot);
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  // The copy goes beside the sample root, outside root_.
  const std::filesystem::path folder = std::filesystem::path(testing_support::sampleRoot()).parent_path() / "screenshots";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // This call sets `error` anew, so the check below judges the copy alone; a folder that could not
  // be made shows up as a failed copy.
  std::filesystem::copy_file(shot, folder / "racing_running.bmp", std::filesystem::copy_options::overwrite_existing,
                             error);
  EXPECT_FALSE(error) << error.message();
}

}  // namespace
