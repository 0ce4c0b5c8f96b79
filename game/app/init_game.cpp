/*
 * Takes the program from start-up to its normal end. runGame fills the hook tables that let lower
 * code call upward, has initGame do the one-time set-up, builds the menus, runs the main loop and
 * then saves the configuration and leaves. The start-up work goes through step, which names each
 * piece to the observer before running it. The order is part of the design: hooks come before the
 * first step, the error procedure before the engine's memory, the configuration before the
 * display. Failures handed to FatalClientError throw, so nothing after the failing step runs.
 */
#include "game/app/init_game.h"

#include <cstdlib>
#include <new>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/data/material_table.h"
#include "engine/base/memory.h"
#include "engine/draw2d/picture_overlays.h"
#include "engine/base/prefs.h"
#include "engine/base/trace_log.h"
#include "engine/system/trace_log_dump.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/opengl/opengl_2d.h"
#include "engine/system/video_driver.h"
#include "engine/data/asset_lists.h"
#include "game/app/intro_video.h"
#include "game/frontend/champ_menus.h"
#include "game/frontend/championship.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/setup_menu.h"
#include "game/frontend/text_scroller.h"
#include "game/race/camera/camera_paths.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/chase_camera.h"
#include "game/race/curve_pool.h"
#include "game/race/game_event_handlers.h"
#include "game/race/game_event_queue.h"
#include "game/race/highscore_store.h"
#include "game/race/hud/hud_hooks.h"
#include "game/race/hud/text_port_hud.h"
#include "game/race/race_frame.h"
#include "game/race/race_hooks.h"
#include "game/race/race_start.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/net/ad_pictures.h"
#include "game/net/join_exchanges.h"
#include "game/net/session_race_link.h"
#include "game/app/detail_presets.h"
#include "game/app/os_tick.h"
#include "game/race/camera/producer.h"
#include "game/race/replay_hooks.h"
#include "game/race/run_recorder_race.h"
#include "game/race/racer_reset.h"
#include "game/settings/config_file.h"
#include "game/world/data_archives.h"
#include "game/world/world_hooks.h"
#include "game/world/host_window_link.h"
#include "game/shell/shell_hooks.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/app/fatal_exit.h"
#include "game/settings/game_settings.h"
#include "game/input/input_devices.h"
#include "game/input/input_hooks.h"
#include "game/settings/key_bindings.h"
#include "game/app/main_loop.h"
#include "game/audio/music_player.h"
#include "game/app/screenshot.h"
#include "game/shell/host_console.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_window.h"
#include "game/shell/host_window_view.h"
#include "game/audio/sound.h"
#include "game/audio/sound_hooks.h"
#include "game/settings/startup_flags.h"
#include "game/app/startup_screens.h"
#include "game/sim/handling_profiles.h"
#include "game/sim/rider_anim.h"
#include "game/sim/rider_state.h"
#include "game/sim/vehicle_physics.h"
#include "game/sim/physics_state.h"
#include "game/sim/rider_data.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sim_page_hooks.h"
#include "game/sim/sled_body.h"
#include "game/world/sled_models.h"
#include "game/world/effect_quads.h"
#include "game/frontend/menu_scene.h"
#include "game/race/teams.h"
#include "game/world/skins.h"
#include "game/world/level_catalogue.h"
#include "game/world/picture_loader.h"
#include "game/world/shape_table.h"
#include "game/world/sprite_loader.h"
#include "game/world/texture_loader.h"
#include "platform/clock.h"
#include "platform/paths.h"

// Parents stand before their children, as .\Skins before .\Skins\Default, because initGame creates
// the folders in array order. Keep that order when adding one.
const char* const kUserFolders[] = {".\\Skins",  ".\\Skins\\Default", ".\\Saved Games", ".\\Championships",
                                    ".\\Users",  ".\\Best Races",     ".\\Music",       ".\\tmp"};
// The header declares the array without a size, so other files cannot apply sizeof to it and need
// this count. The eight entries above give 8.
const int kUserFolderCount = static_cast<int>(sizeof kUserFolders / sizeof kUserFolders[0]);

namespace {

// The function-local static is built on first use, so an observer can be set before this file's
// own globals are initialised. Returning a reference lets the same function serve for reading and
// for setting.
StartupStepObserver& observer() {
  static StartupStepObserver o;
  return o;
}

// The work runs before step returns, which is why callers may capture their locals by reference.
// An observer that throws keeps the step's work from running at all.
template <typename Step>
void step(const char* name, Step&& run) {
  // Calling an empty std::function would throw, so an unset observer is passed over.
  if (observer()) observer()(name);
  run();
}

// After a step whose engine failure has a text of its own.
void failOnEngineError(const char* text) {
  // gErrorCode does not say which call failed. The check therefore belongs directly after the call
  // that the text names.
  if (gErrorCode != 0) FatalClientError(text);
}

// The second registration's result decides whether the strings are loaded again: true gives five
// steps, false gives four. The last registration runs on both paths, so later steps find the
// folders registered the same way whether or not the second load took place.
void loadMenuStringsPattern() {
  step("RegisterCommonDataFolders", [] { RegisterCommonDataFolders(); });
  step("LoadMenuStrings", [] { LoadMenuStrings(); });
  bool registered = false;
  step("RegisterCommonDataFolders", [&] { registered = RegisterCommonDataFolders(); });
  if (registered) step("LoadMenuStrings", [] { LoadMenuStrings(); });
  step("RegisterCommonDataFolders", [] { RegisterCommonDataFolders(); });
}

// The text must stay a reference. Callers pass the sound call's result and the string that call
// fills in one argument list, whose evaluation order is not fixed; a copy could be taken while the
// string is still empty. Through the reference it is read here, after the call has finished.
void checkSoundStep(bool ok, const std::string& text) {
  if (!ok) FatalClientError(text.c_str());
}

// What the input, sound, shell and race-world code ask of the rooms above them.
void fillHooks() {
  installHudHooks();
  gWorldHooks.advanceProgressBar = advanceProgressBar;
  gWorldHooks.markObjectsByMaskA = markObjectsByMaskA;
  gWorldHooks.markObjectsByMaskB = markObjectsByMaskB;
  // The lambda reads gFrameTime at each call. Storing the value here would freeze it as it stood
  // before start-up. The other hooks that wrap a global work the same way.
  gWorldHooks.frameTime = [] { return gFrameTime; };
  // The gates', the ball weapon's and the object steering's events: a record of the race's event queue,
  // posted through that queue.
  gWorldHooks.allocGameEvent = []() -> GameEvent* {
    // Callers see only the event, not the queue node that carries it. When no node is to be had
    // they get null and must test for it.
    GameEventNode* node = allocGameEvent();
    return node != nullptr ? node->event : nullptr;
  };
  // Goes back from the event to its node, so the pointer has to be one that belongs to a queue
  // node, as those from allocGameEvent do.
  gWorldHooks.postGameEvent = [](GameEvent* event) { postGameEvent(gameEventNodeOf(event)); };
  gWorldHooks.racerPartSlot = [](GameObject* racer, int32_t part) -> qv_Instance** {
    // Belt, first ski (the right front part), second ski (the left front part).
    static const int32_t kSlotOfPart[3] = {8, 10, 9};
    // The range test guards the three-entry table: part 1 gives slot 10, part 2 gives slot 9, and
    // part 3 is refused. A racer without a rider has no slots and gives null as well.
    if (racer == nullptr || racer->rider == nullptr || part < 0 || part > 2) return nullptr;
    // The result is the slot's address, not the instance in it, so the caller can also change what
    // the slot holds.
    return &racer->rider->partSlots[kSlotOfPart[part]];
  };
  gWorldHooks.racerBeltSpeed = [](GameObject* racer) {
    // static_cast checks nothing at run time: it relies on racerBody giving either null or a
    // PhysicalKVShipObject. Null reads as a belt speed of 0.
    const auto* body = static_cast<const PhysicalKVShipObject*>(racerBody(racer));
    return body != nullptr ? body->track.speed : 0.0f;
  };
  gWorldHooks.racerSledView = [](GameObject* racer) -> int32_t {
    // Each link from racer to sled model may be null; -1 then stands for no view, while 0 remains
    // a usable value.
    if (racer == nullptr || racer->rider == nullptr || racer->rider->sledModel == nullptr) return -1;
    return racer->rider->sledModel->currentView;
  };
  // Without a team manager the answer is false, the same as in a free-for-all.
  gWorldHooks.teamSkinsOnly = [] { return gTeamManager != nullptr && !gTeamManager->isFreeForAll(); };
  gRaceHooks.osTick = [] { return qvu_OSTick(); };
  gRaceHooks.applyDetailPreset = ApplyDetailPreset;
  gRefreshDefaultViewRow = refreshDefaultViewRow;
  installSessionRaceHooks();
  // gLocalPlayer is looked up on each call, so the controls follow a change of player, and the
  // answer is null while there is none.
  gInputHooks.localControls = []() -> RacerControls* { return gLocalPlayer != nullptr ? &gLocalPlayer->controls : nullptr; };
  // This one hands out gFrameStep, not gFrameTime. The latter holds a clock reading, as runGame
  // sets it from elapsedSeconds, so the two must not be swapped.
  gInputHooks.raceFrameDelta = [] { return gFrameStep; };
  gSoundHooks.raceOver = [] { return gRace.raceOver != 0; };
  gSimHooks.frameTime = [] { return gFrameTime; };
  installRunRecorderSimHooks();
  installReplayHooks();
  gSimHooks.followScriptedPath = FollowScriptedPath;
  gSimHooks.startCrashCameras = startCrashCameras;
  gSimHooks.endCrashCameras = endCrashCameras;
  gSimHooks.ownViewShown = ownViewShown;
  gSimHooks.startPlayerDeath = startPlayerDeath;
  gSimHooks.raceOver = [] { return gRace.raceOver != 0; };
  gSimPageHooks.speedTextPort = [] { return &gSpeedTextPort; };
  gSoundHooks.localRacerFinished = [] { return gLocalPlayer != nullptr && gLocalPlayer->finished != 0; };
  installSimWorldHooks();
  installRiderHooks();
  installGameEventSimHooks();
  gShellHooks.setLevelFolderPath = setLevelFolderPath;
  installHostWindowHooks();
  gInputHooks.menuActive = [] { return gMenuActive != 0; };
  gInputHooks.dialogOpen = [] { return gCurrentDialog != nullptr; };
  gRaceHooks.closeOpenDialog = closeCurrentDialog;
  gRaceHooks.refreshChampionshipPages = refreshChampPages;
  gRaceHooks.championshipRider = championshipRiderForRace;
  gRaceHooks.championshipSledModel = championshipRaceSledModel;
  gRaceHooks.createTextScroller = createTextScroller;
  gRaceHooks.deleteTextScroller = deleteTextScroller;
  gInputHooks.frameTime = [] { return gFrameTime; };
  gInputHooks.takeScreenshot = TakeScreenshot;
  gSoundHooks.noRaceView = [] { return isHostWithoutView(); };
  gSoundHooks.frameTime = [] { return gFrameTime; };
  gSoundHooks.raceRunning = [] { return gRaceRunning != 0; };
  // The look-up gives an index, so 0 is a hit and only a negative result means that the level is
  // not listed.
  gSoundHooks.levelListed = [](const char* name) { return findLevelName(name) >= 0; };
}

}  // namespace

// An empty function switches the notices off again, since step tests for one before calling.
void setStartupStepObserver(StartupStepObserver o) { observer() = std::move(o); }

// The steps share their results through globals, so moving one means checking what it reads and
// what later steps read from it. Without the race view, the key name tables are built in place of
// opening the keyboard device, and the sound set-up, the screen clearing and the common sounds are
// left out.
void initGame() {
  const bool view = !isHostWithoutView();
  step("gGameVersion", [] { gGameVersion = GameVersion{14, 4, 0}; });
  // From here on engine errors reach gameErrorProc, which lets three buffer overflows pass and
  // ends the program on other codes. Set any later, it would miss errors raised by the memory
  // set-up that follows.
  step("gameErrorProc", [] { gErrorProc = gameErrorProc; });
  step("qvu_InitMem", [] { qvu_InitMem(6, 16); });
  step("createUserFolders", [] {
    for (const char* folder : kUserFolders) platform::createFolder(folder);
    highScoreStore();  // the record store and its folder, now that the game root is set
    startAdPictures();  // the advert picture store reads the level folder
  });
  step("OpenDataArchives", [] { OpenDataArchives(); });
  loadMenuStringsPattern();
  step("InitVehiclePhysics", [] { InitVehiclePhysics(); });
  if (!view) {
    step("buildKeyNameTables", [] { buildKeyNameTables(); });
  } else {
    step("initKeyboardDevice", [] {
      // Makes up to eleven tries: ten in the loop, each failure followed by a release so that the
      // next starts with nothing held, and a last one whose failure ends the program.
      for (int attempt = 0; attempt < 10; ++attempt) {
        // Leaves only this step's lambda; the start-up goes on with the next step.
        if (initKeyboardDevice()) return;
        releaseInputDevices();
      }
      if (!initKeyboardDevice()) FatalClientError("Failed to init DirectInput");
    });
  }
  step("readConfigFile", [] { readConfigFile(); });
  // The step does no work, but its name still reaches the observer, so the observed sequence keeps
  // its place for it.
  step("resetDrawDibSetting", [] {});  // there is no system profile value to reset here
  step("setUpDisplay", [] { setUpDisplay(); });
  step("InitProducerViewLabels", [] { InitProducerViewLabels(); });
  step("reopenJoystick", [] { reopenJoystick(); });
  step("SetHandlingProfileDefaults", [] { SetHandlingProfileDefaults(); });
  step("initGameEventPools", [] { initGameEventPools(); });
  if (view) {
    step("initBassSound", [] {
      std::string text;
      checkSoundStep(initBassSound(&text), text);
    });
    step("initA3dSound", [] {
      std::string text;
      checkSoundStep(initA3dSound(&text), text);
    });
    step("addMusicPack", [] { gMusicPlayer.addMusicPack("defaultmusic"); });
    step("addMusicPack", [] { gMusicPlayer.addMusicPack("musicpack"); });
    step("addFolder", [] { gMusicPlayer.addFolder("Music"); });
  }
  step("startEngine", [] { startEngine(); });
  step("scanLevelFolder", [] { scanLevelFolder(); });
  step("initColorPort", [] { initColorPort(); });
  step("InitGameWorld", [] { InitGameWorld(); });
  step("InitGameViewPort", [] { InitGameViewPort(); });
  step("qv_WorldDone", [] { qv_WorldDone(&gGameWorld); });
  if (view) {
    step("clearScreen", [] {
      // Covers the whole of gScreen, so nothing drawn there earlier shows through when the
      // start-up pictures come.
      qv_DrawRect(0, 0, gScreen.width, gScreen.height, 0, 0, 0, gScreen.baseAddress, gScreen.rowBytes, 2);
      failOnEngineError("qv_PaintRect error");
    });
  }
  step("RegisterCommonDataFolders", [] { RegisterCommonDataFolders(); });
  step("LoadCommonPictures", [] { LoadCommonPictures(false); });
  bool registered = false;
  step("RegisterCommonDataFolders", [&] { registered = RegisterCommonDataFolders(); });
  // The same pattern as the menu strings: the second load depends on what the registration just
  // before it returned, here with the flag true, and the registration after it runs either way.
  if (registered) step("LoadCommonPictures", [] { LoadCommonPictures(true); });
  step("RegisterCommonDataFolders", [] { RegisterCommonDataFolders(); });
  step("gVersionTextPort", [] {
    // The port's target, size, place and colours are set between the init call and the call that
    // makes the port. The two calls have separate error texts, so a failure tells which one it
    // was. The result is a 240 by 16 port at the top left with red text on white.
    qvu_LLTInitTextPort(&gVersionTextPort);
    failOnEngineError("qvu_LLTInitTextPort error");
    gVersionTextPort.vram = &gScreen;
    gVersionTextPort.width = 240;
    gVersionTextPort.height = 16;
    gVersionTextPort.screenX = 0;
    gVersionTextPort.screenY = 0;
    gVersionTextPort.foreColor[0] = 255;
    gVersionTextPort.foreColor[1] = gVersionTextPort.foreColor[2] = 0;
    gVersionTextPort.backColor[0] = gVersionTextPort.backColor[1] = gVersionTextPort.backColor[2] = 255;
    qvu_LLTNewTextPort(&gVersionTextPort);
    failOnEngineError("qvu_LLTNewTextPort error");
  });
  step("qvu_InitPictOverlays", [] { startPictOverlays(); });
  if (!gReloadStart) step("showSplashScreen", [] { showSplashScreen(true); });
  step("buildLevelTable", [] { buildLevelTable(); });
  step("LoadChampionshipSets", [] { LoadChampionshipSets(); });
  // A reload start leaves out the splash, the logo and the four seconds the logo stays up.
  if (!gReloadStart) {
    step("showLogoScreen", [] { showLogoScreen(); });
    step("wait4000", [] { platform::sleepSeconds(4.0); });
  }
  // Has no reload test here because PlayIntroVideo makes it itself. The observer therefore sees
  // this step even when no video is played.
  step("PlayIntroVideo", [] { PlayIntroVideo(); });
  step("selectMusic", [] { selectMusic(kMusicStop, 1.0f); });
  step("selectMusic", [] { selectMusic(kMusicTitle, 0.01f); });
  step("showVersionScreen", [] { showVersionScreen(false); });
  step("resetCurvePool", [] { resetCurvePool(); });
  step("LoadCommonTextures", [] { LoadCommonTextures(); });
  step("skinSets", [] {
    gSkinEntryCount = 0;
    // With std::nothrow a failed allocation leaves a null pointer instead of throwing
    // std::bad_alloc, so code that uses either set has to allow for null.
    gSingleSkinSet = new (std::nothrow) Skins("Single", ".\\Skins\\Single");
    gDefaultSkinSet = new (std::nothrow) Skins("Default", ".\\Skins\\Default");
  });
  loadMenuStringsPattern();
  if (qv_AppPrefs.rendererKind == 4) step("qv_OGL_BuildFontLists", [] { qv_OGL_BuildFontLists(); });
  step("showVersionScreen", [] { showVersionScreen(true); });
  step("LoadCommonSprites", [] { LoadCommonSprites(false); });
  step("RegisterCommonDataFolders", [] { RegisterCommonDataFolders(); });
  step("RegisterCommonDataFolders", [] { RegisterCommonDataFolders(); });
  // Must stay before the definitions: run after them, the release would drop the materials just
  // defined.
  step("qv_ReleaseAllMaterials", [] { qv_ReleaseAllMaterials(); });
  step("qvu_DefineMaterialsAndEnvMaps", [] { qvu_DefineMaterialsAndEnvMaps(gFolderCommonMaterials, 1); });
  step("LoadCommonShapes", [] { LoadCommonShapes(); });
  step("InitTextPortHud", [] { InitTextPortHud(); });
  step("InitAlphaSteps", [] { InitAlphaSteps(); });
  if (view) {
    step("loadCommonSounds", [] {
      std::string text;
      checkSoundStep(loadCommonSounds(&text), text);
    });
  }
  step("LoadRiderAnimation", [] { LoadRiderAnimation(); });
  step("wait1000", [] { platform::sleepSeconds(1.0); });
  step("qvu_SaveLogState", [] { qvu_SaveLogState(1); });
  // Starting from the first free number keeps a new screenshot from taking the number of one
  // already there.
  step("gScreenshotCounter", [] { gScreenshotCounter = firstFreeScreenshotNumber(); });
}

void runGame() {
  // The last argument 1 replaces a value the environment already has. Both variables are set
  // before the engine starts, since a library that reads them while loading would miss a later
  // change.
  setenv("FX_GLIDE_NO_SPLASH", "1", 1);
  setenv("FX_GLIDE_SCREENSHOT_KEY", "145", 1);
  // Comes before initGame so that anything a start-up step calls through a hook is already in
  // place.
  fillHooks();
  gGameScreen = 1;
  initGame();
  if (isHostWithoutView()) {
    step("createDedicatedHostControls", [] {
      startHostConsole();
      createDedicatedHostControls();
      // The text can go into the field only once the controls exist, hence after
      // createDedicatedHostControls.
      setHostControlText(kHostEditHostName, gGameSettings.host_name);
      startHostWindowView();
    });
  }
  // The timer starts before it is read. gFrameTime then holds a reading taken after the long
  // start-up, so the menus and the loop do not begin with a stale time.
  step("startTimer", [] {
    startTimer();
    gFrameTime = elapsedSeconds();
  });
  step("RegisterCommonDataFolders", [] { RegisterCommonDataFolders(); });
  step("setUpMenuGraphics", [] { setUpMenuGraphics(false); });
  step("createMenuWidgets", [] {
    createMenuWidgets();
    gGameSubPage = 1;
    gGameRow = 1;
  });
  step("mainLoop", [] {
    mainLoop();
    TellSessionOfExit();  // the program ends: its session's others hear of it now
  });
  step("fadeOutScreen", [] { fadeOutScreen(); });
  // Reached only when mainLoop returns. A fatal exit inside the loop throws past this step, so the
  // configuration is not written here after a failure.
  step("writeConfigFile", [] { writeConfigFile(); });
  // Null means no alert box, and the exit code stays 0 unless an error has set it. The call ends
  // in a throw, which is how runGame keeps its promise not to return.
  FatalClientError(nullptr);
}
