// Pane 1 of the chat room.
#include "game/net/chat_room_main_pane.h"

#include "game/net/chat_room.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/draw2d/text_port.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/controls.h"
#include "game/frontend/game_setup_menu.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/network_page_services.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/venue_names.h"
#include "game/input/keyboard_chars.h"
#include "game/net/chat_room_controls.h"
#include "game/net/chat_room_lists.h"
#include "game/net/chat_room_panes.h"
#include "game/net/chat_room_state.h"
#include "game/net/chat_wire.h"
#include "game/net/lan_discovery.h"
#include "game/net/lobby_kind.h"
#include "game/net/master_server.h"
#include "game/net/session_players.h"
#include "game/race/race_setup.h"
#include "game/race/race_time_text.h"
#include "game/race/teams.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/race_lap_count.h"
#include "game/settings/sled_model_number.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"
#include "game/settings/tuning_presets.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "game/shell/map_cycle.h"
#include "game/world/level_catalogue.h"
#include "game/world/pre_level_info.h"
#include "platform/clock.h"

namespace {

// The pane's controls.
enum MainPaneControl : int16_t {
  kTabPane2 = 0,
  kTabPane3 = 1,
  kSettings = 2,
  kLeave = 6,
  kStart = 7,
  kReady = 11,
  // The three tab values must stay consecutive, because act() works out the pane as selection -
  // kTabPane4 + 4, so 12, 13 and 14 give panes 4, 5 and 6.
  kTabPane4 = 12,
  kTabPane5 = 13,
  kTabPane6 = 14,
  kTuningList = 16,
};

// The settings rows.
enum SettingsRow : int16_t {
  kRowVenue = 0,
  kRowStyle = 1,
  kRowLaps = 2,
  kRowTimeOut = 3,
  kRowLimitKind = 4,
  kRowTimeLimit = 5,
  kRowScoreLimit = 6,
  kRowWeather = 7,
  kRowPlayers = 8,
};

// Returns null while the settings terminal does not exist, so callers that may run then have to
// test the result.
ConfigOption* settingsRow(int16_t n) {
  return gSessionOptionsTerminal != nullptr ? gSessionOptionsTerminal->GetOption(n) : nullptr;
}

void enableRow(int16_t n, bool on) {
  if (ConfigOption* row = settingsRow(n)) row->enabled = on ? 1 : 0;
}

// The host page's row for a settings row (one further down); every change is mirrored there.
void mirrorToHostPage(int16_t n, int16_t choice) {
  // The host page may not exist, and a choice its row does not have is dropped, so its old choice
  // stays. Settings row 2 (laps) lands on host page row 3.
  if (gHostSettingsTerminal == nullptr) return;
  ConfigOption* row = gHostSettingsTerminal->GetOption(static_cast<int16_t>(n + 1));
  if (row != nullptr && choice >= 0 && choice < row->choiceCount) row->Select(choice);
}

// ---- The world-record ticker --------------------------------------------------------------------

template <size_t N>
void holderName(char (&out)[N], const char* field) {
  // The precision stops reading after 16 characters, so the record field needs no terminator
  // within that length. The caller's 17-byte buffer leaves room for the end mark.
  std::snprintf(out, N, "%.16s", field);
}

void lapsText(char (&out)[64]) {
  const int32_t laps = gSessionRaceParams.laps;
  if (laps == 1) {
    std::snprintf(out, sizeof out, "%.15s", getMenuString("ChatWorldRecordOneLap"));
  } else {
    std::snprintf(out, sizeof out, "%d %s", laps, getMenuString("ChatWorldRecordLaps"));
  }
}

// A record's time (ten-thousandths of a second) as the ticker shows it.
std::string recordTime(int32_t value) {
  char time[72];
  // The division turns the stored integer into seconds: 612500 becomes 61.25. The text is copied
  // and handed back as a string, so it does not depend on the formatter's result afterwards.
  std::snprintf(time, sizeof time, "%s", FormatRaceTime(static_cast<float>(value) / 10000.0f));
  return time;
}

// "<head>\n<set by> <holder> <using a> <sled> <sled word>": a record and the line naming who set it.
void recordHolderText(char* out, size_t size, const std::string& head, const char* holderField, uint8_t model) {
  char holder[17];
  holderName(holder, holderField);
  std::snprintf(out, size, "%s\n%s %s %s %s %s", head.c_str(), getMenuString("ChatWorldRecordSetBy"), holder,
                getMenuString("ChatWorldRecordUsingA"), sledModelText(model), getMenuString("ChatWorldRecordSled"));
}

// "<title> <time>" with the holder's line, or the no-record text below 1.
void timeRecordText(char* out, size_t size, const char* titleKey, const char* noneKey, int32_t value,
                    const char* holderField, uint8_t model) {
  // Zero and negative values mean that no record is set. The holder and model fields are not read
  // in that case.
  if (value < 1) {
    std::snprintf(out, size, "%s", getMenuString(noneKey));
    return;
  }
  recordHolderText(out, size, std::string(getMenuString(titleKey)) + " " + recordTime(value), holderField, model);
}

void printTicker(float alpha) {
  // Outside an Internet game the ticker's phases still advance in runTicker, but nothing is drawn.
  if (!IsInternetGame() || gChatTickerPort.state != qvu_kTextPortCreated) return;
  const WorldRecordTicker& t = gWorldRecordTicker;
  gChatTickerPort.foreColor[0] = 255;
  gChatTickerPort.foreColor[1] = 255;
  gChatTickerPort.foreColor[2] = 0;
  // The fade is carried by the alpha byte alone. The clamp keeps the product within 0 to 255; 0.5
  // gives 127.
  gChatTickerPort.foreColor[3] = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
  qvu_LLTSetCursorPos(0, 18);
  qvu_LLTPrintString(t.texts[t.shownText == 0 ? 0 : 1]);
  redrawControlPort(&gChatTickerPort);
}

// Steps through three phases: 0 fades the text in, 1 holds it, 2 fades it out and picks the next
// text. t.start is the time the current phase began, so each change of phase has to set it anew.
void runTicker(int32_t style) {
  WorldRecordTicker& t = gWorldRecordTicker;
  const float now = gFrameTime;
  // Clearing `enabled` elsewhere is how a restart is asked for. This frame just resets the state
  // and draws nothing; the fade-in begins on the next one.
  if (t.start < 1.0f || !t.enabled) {
    t.enabled = 1;
    t.phase = 0;
    t.shownText = 0;
    t.start = now;
    t.texts[0][0] = '\0';
    return;
  }
  float alpha = 1.0f;
  switch (t.phase) {
    case 0:
      // An empty first text is the mark that both texts have to be built. They are therefore made
      // once per fade-in, from the records and lap count the session holds at that moment.
      if (t.texts[0][0] == '\0') buildWorldRecordTexts(style);
      alpha = (now - t.start) / kTickerFadeSeconds;
      if (alpha > 1.0f) {
        t.phase = 1;
        alpha = 1.0f;
        t.start = now;
      }
      break;
    case 1:
      // Racing alone times out of the hold. In a stunt style this function stays in phase 1 until
      // the phase or `enabled` is changed from outside.
      if (style == 0 && now - t.start > kTickerHoldSeconds) {
        t.phase = 2;
        t.start = now;
      }
      break;
    default: {
      float a = (now - t.start) / kTickerFadeSeconds;
      if (a > 1.0f) {
        // A requested restart goes back to the first text; otherwise the two texts take turns.
        if (t.restart) {
          t.shownText = 0;
          t.restart = 0;
        } else {
          t.shownText = t.shownText == 0 ? 1 : 0;
        }
        // The stunt style overrides the turn just taken, since its text depends on the score limit
        // and not on alternation.
        if (style != 0) chooseStuntTickerText();
        t.texts[0][0] = '\0';
        t.phase = 0;
        t.start = now;
        // Holding the fade at 1 makes alpha 0 on the frame of the swap, so the change of text and
        // the emptied buffer are not seen.
        a = 1.0f;
      }
      alpha = 1.0f - a;
      break;
    }
  }
  printTicker(alpha);
}

// ---- Settings rows ---------------------------------------------------------------------------------

int32_t rowCount(const char* text) { return venueOptionCount(text); }

void applyVenue(const char* shown) {
  char name[kLevelNameSize];
  // The row holds the displayed name, while the session and configuration store the venue's key,
  // so the text is converted and copied before it is compared.
  std::snprintf(name, sizeof name, "%s", venueKeyFromName(shown, true));
  // Choosing the same venue again, in whatever letter case, stops here and does not select the
  // level a second time.
  if (strncasecmp(name, gSessionRaceParams.venue, sizeof gSessionRaceParams.venue) == 0) return;
  // Only a listed level reaches the session, the configuration and the level path.
  if (!knownVenue(name)) return;
  std::snprintf(gSessionRaceParams.venue, sizeof gSessionRaceParams.venue, "%s", name);
  // A player who is not the host must not have the configured host venue replaced by the
  // session's.
  if (gIsSessionHost) std::snprintf(gGameSettings.host_venue, sizeof gGameSettings.host_venue, "%s", name);
  selectLevel(0, 1, name);
  // The weather rows depend on the level's flag, so they are set after the level has been
  // selected.
  enableWeatherRows();
}

// Applies the active row's choice; rows 0, 1, 2, 4, 5 and 6 also move the ticker on and ask for the
// lists.
void applySettingsRow() {
  // The terminal is used without a test; ChatRoomMainPane returns early when it is missing.
  ConfigTerminal* settings = gSessionOptionsTerminal;
  const int16_t n = settings->selectedRow;
  int16_t choice = -1;
  const char* text = nullptr;
  if (!settings->GetOptionValue(n, &choice, &text) || choice < 0) return;
  RaceParams& s = gSessionRaceParams;
  GameSettings& g = gGameSettings;
  switch (n) {
    case kRowVenue: applyVenue(text != nullptr ? text : ""); break;
    case kRowStyle:
      s.raceStyle = choice;
      g.host_style = choice;
      break;
    case kRowLaps: {
      const int32_t laps = rowCount(text);
      // The lap count is kept in three places, the session, the configuration and the race's own
      // variable, and all of them have to change together.
      s.laps = static_cast<uint8_t>(laps);
      g.host_laplimit = static_cast<int16_t>(laps);
      gRaceLapCount = static_cast<int16_t>(laps);
      break;
    }
    case kRowTimeOut: s.finishTimeoutChoice = choice; break;
    case kRowLimitKind:
      g.host_stuntmode = choice;
      // The limit kind decides which of the two limits counts, so both session limits are derived
      // again from the configuration.
      deriveSessionLimits();
      break;
    case kRowTimeLimit: {
      const int32_t minutes = rowCount(text);
      // The row and the configuration count minutes, the session and the race seconds: 5 becomes
      // 300.
      s.timeLimit = minutes * 60;
      g.host_timelimit = static_cast<int16_t>(minutes);
      gRaceTimeLimit = static_cast<float>(s.timeLimit);
      break;
    }
    case kRowScoreLimit:
      // "No limit" is no choice here: stepping onto it wraps past it.
      if (choice == 0) {
        // The previous choice tells the direction. Reaching 0 from 1 means stepping down, so it
        // goes to 4; reaching it from 4 means stepping up, so it goes to 1.
        choice = s.scoreLimitChoice == 1 ? 4 : 1;
        settings->GetOption(n)->Select(choice);
      }
      s.scoreLimitChoice = choice;
      g.host_scorelimit = choice;
      break;
    case kRowWeather: s.weather = static_cast<uint8_t>(choice); break;
    case kRowPlayers:
      // Choices count from 0 and racers from 1, so choice 7 means 8 racers. Without a dedicated
      // host the row cannot be changed: it is put back to the session's number.
      if (gDedicatedHost) {
        s.maxRacers = static_cast<uint8_t>(choice + 1);
      } else if (s.maxRacers > 0) {
        choice = static_cast<int16_t>(s.maxRacers - 1);
        settings->GetOption(n)->Select(choice);
      }
      break;
    default: break;
  }
  // `choice` may have been corrected above, so the host page is given the value that was really
  // applied and not the one stepped onto.
  mirrorToHostPage(n, choice);
  if (n == kRowVenue || n == kRowStyle || n == kRowLaps || n == kRowLimitKind || n == kRowTimeLimit ||
      n == kRowScoreLimit) {
    advanceWorldRecordTicker(gFrameTime);
    gSettingsListRefresh = 1;
  }
  gHostSettingsChanged = 1;
}

// The tuning list's choices: one per preset (filled on the first frame of a visit), the configured one
// selected (held to the table) every frame.
void fillTuningList() {
  ConfigOption* row = gTuningPresetTerminal != nullptr ? gTuningPresetTerminal->GetOption(0) : nullptr;
  if (row == nullptr) return;
  if (gTuningListFilled == 0) {
    clearConfigChoices(row);
    for (int16_t i = 0; i < gTuningPresetCount; ++i) row->AddChoice(i, gTuningPresets[i].name);
    gTuningListFilled = 1;
  }
  // This test must come before the clamp: with no presets the upper bound would be -1, below the
  // lower one, which std::clamp does not allow.
  if (gTuningPresetCount <= 0) return;
  // The reference makes the clamp correct the configuration itself. With 5 presets a stored 7
  // becomes 4.
  int32_t& selection = gGameSettings.tuning_selection;
  selection = std::clamp<int32_t>(selection, 0, gTuningPresetCount - 1);
  row->Select(static_cast<int16_t>(selection));
}

// The style follows row 1 every frame; the rows that apply to it are enabled.
void followStyleRow() {
  ConfigTerminal* settings = gSessionOptionsTerminal;
  int16_t style = 0;
  if (settings->GetOptionValue(kRowStyle, &style, nullptr) && style >= 0) {
    gSessionRaceParams.raceStyle = style;
    gGameSettings.host_style = style;
    settings->GetOption(kRowStyle)->Select(style);
  }
  // Style 0 opens the laps and time-out rows. Any other style opens the limit kind row and just
  // one of the two limit rows: kind 0 gives the time limit, any other kind the score limit.
  const bool racing = gSessionRaceParams.raceStyle == 0;
  int16_t kind = 0;
  settings->GetOptionValue(kRowLimitKind, &kind, nullptr);
  enableRow(kRowLaps, racing);
  enableRow(kRowTimeOut, racing);
  enableRow(kRowLimitKind, !racing);
  enableRow(kRowScoreLimit, !racing && kind != 0);
  enableRow(kRowTimeLimit, !racing && kind == 0);
}

// The next runTicker call sees the cleared flag and begins again with the first text and a fresh
// fade-in.
void disableTicker() { gWorldRecordTicker.enabled = 0; }

// The used racer slots, the ready ones among them.
struct ReadyCount {
  int32_t used = 0;
  int32_t ready = 0;
};
ReadyCount countReady() {
  ReadyCount c;
  for (int slot = 0; slot < kRacerSessionSlots; ++slot) {
    const SessionPlayer& p = gSessionPlayers[slot];
    if (!p.connected) continue;
    ++c.used;
    if (p.status == kPlayerReady) ++c.ready;
  }
  return c;
}

// Select or Back on the pane's controls; true when the race is to start.
bool act(uint8_t key, int16_t* selection) {
  // Escape is tested before the selection, so it opens the leave dialog whichever control is
  // selected.
  if (key == kChatKeyEscape) {
    openChatLeaveDialog();
    return false;
  }
  if (key != kChatKeySelect) return false;
  switch (*selection) {
    case kTabPane2:
    case kTabPane3:
      disableTicker();
      switchChatPane(1, *selection == kTabPane2 ? 2 : 3, selection);
      return false;
    case kTabPane4:
    case kTabPane5:
    case kTabPane6:
      switchChatPane(1, *selection - kTabPane4 + 4, selection);
      return false;
    case kLeave:
      openChatLeaveDialog();
      disableTicker();
      return false;
    case kStart:
      // A non-zero result refuses the start. The ticker is left running then, and the host is the
      // one who gets the message.
      if (checkSelectedLevel()) {
        if (gIsSessionHost) tellStartRefused();
        return false;
      }
      disableTicker();
      // A LAN host sends its session information once more just before the caller starts the race.
      if (IsLanGame() && gIsSessionHost) BroadcastLanInfo();
      return true;
    case kReady:
      // The pending flag lets Ready work once: the first press clears it, and further presses do
      // nothing until it is set again. The slot is checked because it is used as an index.
      if (gReadyPending) {
        gReadyPending = 0;
        if (isSessionSlot(gOwnSessionSlot)) gSessionPlayers[gOwnSessionSlot].status = kPlayerReady;
      }
      return false;
    default: return false;
  }
}

}  // namespace

void enableWeatherRows() {
  // A flag of 0 means that the weather can be chosen; any other value greys out both rows.
  const bool weather = gPreLevelFlag == 0;
  enableRow(kRowWeather, weather);
  if (gHostSettingsTerminal != nullptr) {
    if (ConfigOption* row = gHostSettingsTerminal->GetOption(kRowWeather + 1)) row->enabled = weather ? 1 : 0;
  }
}

bool knownVenue(const char* name) { return findLevelName(name) >= 0; }

void deriveSessionLimits() {
  RaceParams& s = gSessionRaceParams;
  const GameSettings& g = gGameSettings;
  // In the stunt mode the configured time limit is ignored. Otherwise the score limit choice
  // becomes 0, which other code here reads as "time limit", and a host_timelimit of 10 gives 600
  // s.
  if (g.host_stuntmode != 0) {
    s.scoreLimitChoice = g.host_scorelimit;
    s.timeLimit = 900;
  } else {
    s.scoreLimitChoice = 0;
    s.timeLimit = g.host_timelimit * 60;
  }
}

void buildWorldRecordTexts(int32_t style) {
  WorldRecordTicker& t = gWorldRecordTicker;
  const RaceParams& s = gSessionRaceParams;
  // Model 255 in both records stands for no answer from the record database. If just one of them
  // is 255, the texts are built as usual.
  if (s.raceRecordModel == 255 && s.lapRecordModel == 255) {
    for (auto& text : t.texts) std::snprintf(text, sizeof text, "%s", getMenuString("ChatWorldRecordNoContactWithDatabase"));
    return;
  }
  char laps[64];
  lapsText(laps);
  if (style == 0) {
    // This case is written out instead of using timeRecordText because the lap count belongs in
    // both the record and the no-record text.
    if (s.raceRecordValue < 1) {
      std::snprintf(t.texts[0], sizeof t.texts[0], "%s %s", getMenuString("ChatWorldRecordNoBestRaceTimeSetFor"), laps);
    } else {
      recordHolderText(t.texts[0], sizeof t.texts[0],
                       std::string(getMenuString("ChatWorldRecordBestRaceTime")) + " " + laps + " " +
                           recordTime(s.raceRecordValue),
                       s.raceRecordHolder, s.raceRecordModel);
    }
    timeRecordText(t.texts[1], sizeof t.texts[1], "ChatWorldRecordBestLapTime", "ChatWorldRecordNoBestLapTimeSet",
                   s.lapRecordValue, s.lapRecordHolder, s.lapRecordModel);
    return;
  }
  // For stunt styles the same session fields carry other records: the race record is a time, and
  // the lap record is a score printed as a plain number instead of being converted to a time.
  timeRecordText(t.texts[0], sizeof t.texts[0], "ChatWorldRecordBestStuntTime", "ChatWorldRecordNoBestStuntTimeSet",
                 s.raceRecordValue, s.raceRecordHolder, s.raceRecordModel);
  if (s.lapRecordValue < 1) {
    std::snprintf(t.texts[1], sizeof t.texts[1], "%s", getMenuString("ChatWorldRecordNoBestStuntScoreSet"));
  } else {
    recordHolderText(t.texts[1], sizeof t.texts[1],
                     std::string(getMenuString("ChatWorldRecordBestStuntScore")) + " " + std::to_string(s.lapRecordValue),
                     s.lapRecordHolder, s.lapRecordModel);
  }
  // Building the texts also settles which one is shown, so the first fade-in already matches the
  // limit in force.
  chooseStuntTickerText();
}

// Text 0 is the stunt time and text 1 the stunt score. A score limit choice of 2, for example,
// shows text 0.
void chooseStuntTickerText() { gWorldRecordTicker.shownText = gSessionRaceParams.scoreLimitChoice == 0 ? 1 : 0; }

int32_t applyChatTuningPreset(int32_t index) {
  if (gTuningPresetCount <= 0) return -1;
  index = std::clamp<int32_t>(index, 0, gTuningPresetCount - 1);
  const TuningPreset& preset = gTuningPresets[index];
  gSledTuning.setModel(preset.model);
  gSledTuning.setLugHeight(preset.lugHeight);
  gSledTuning.setStuds(preset.studs);
  gSledTuning.setFrontCouple(preset.frontCouple);
  gSledTuning.setStabilizerStiffness(preset.stabilizerStiffness);
  gSledTuning.setClutch(preset.clutch);
  // The model number counts from 1 while the tuning's model counts from 0. It is set before the
  // sled choice is updated.
  gSledModelNumber = gSledTuning.getModel() + 1;
  updateSledChoice();
  // From here on the own session entry is written, which needs a valid slot; without one the
  // tuning still counts as applied.
  if (gDedicatedHost || !isSessionSlot(gOwnSessionSlot)) return index;
  SessionPlayer& own = gSessionPlayers[gOwnSessionSlot];
  own.sledModel = static_cast<uint8_t>(gSledTuning.getModel());
  // The variant sent in the session entry is the preset's index after clamping, so it stays within
  // the table.
  own.sledVariant = static_cast<uint8_t>(index);
  if (gIsSessionHost && own.teamMember != nullptr) own.teamMember->sledModel = gSledTuning.getModel();
  return index;
}

bool stepAutomaticStart(uint32_t nowMs) {
  AutoStartState& a = gAutoStart;
  const ReadyCount c = countReady();
  // An empty room does not count as ready. A single connected player who is ready does, and starts
  // the race at once without a countdown.
  const bool allReady = c.used > 0 && c.ready == c.used;
  if (c.ready >= 1 && c.used > 1 && !a.announced) {
    // Half of the players is enough: 2 ready of 4 starts the countdown, while 1 of 3 (0.33) resets
    // it. Once the warning has been sent, this block is skipped, so a drop below half no longer
    // cancels the start.
    if (static_cast<float>(c.ready) / static_cast<float>(c.used) >= 0.5f) {
      // Zero means that no countdown is running, so a clock reading of 0 is stored as 1.
      if (a.countdownStart == 0) a.countdownStart = nowMs != 0 ? nowMs : 1;
    } else {
      a.countdownStart = 0;
    }
  }
  if (c.used == 0) a.countdownStart = 0;
  bool start = false;
  if (a.countdownStart != 0) {
    // Unsigned subtraction gives the right elapsed time even when the millisecond clock wraps
    // round to 0 in between.
    const uint32_t elapsed = nowMs - a.countdownStart;
    if (elapsed >= kAutoStartAnnounceMs && !a.announced) {
      SendChatText(kRaceStartWarning);
      a.announced = 1;
    }
    // When everyone is ready the rest of the countdown is skipped.
    start = elapsed >= kAutoStartMs || allReady;
  } else {
    start = allReady;
  }
  if (!start) return false;
  // Both fields are cleared so that the next visit begins with no countdown and can send its
  // warning again.
  a.countdownStart = 0;
  a.announced = 0;
  insertHostListBoxLine(kHostListLog, "-----------------------------------------");
  insertHostListBoxLine(kHostListLog, "Starting race");
  return true;
}

bool ChatRoomMainPane(bool keyRead, uint32_t time, uint8_t keyCode, int16_t* selection, bool paneChanged) {
  if (gSessionOptionsTerminal == nullptr || selection == nullptr) return false;
  ensureChatRoomTextPorts();
  if (gChatTickerPort.state == qvu_kTextPortCreated) {
    // The ticker's print calls name no port and write to the current one, so it has to be made
    // current before runTicker.
    qvu_LLTSetCurrentTextPort(&gChatTickerPort);
    if (gErrorCode != 0) FatalClientError("qvu_LLTSetCurrentTextPort error");
  }
  // The limit kind row is set from the session on each frame, before followStyleRow reads it to
  // decide which limit row is enabled.
  if (ConfigOption* kind = settingsRow(kRowLimitKind)) kind->Select(gSessionRaceParams.scoreLimitChoice > 0 ? 1 : 0);

  int16_t style = 0;
  gSessionOptionsTerminal->GetOptionValue(kRowStyle, &style, nullptr);
  runTicker(style);
  if (IsInternetGame() && isHostWithoutView()) gMasterServer.renewRegistration();
  fillTuningList();

  setMenuInputMode(keyRead);
  const bool next = keyRead && (keyCode == kKeyCodeDown || keyCode == kKeyCodeTab);
  const bool previous = keyRead && (keyCode == kKeyCodeUp || keyCode == kKeyCodeShiftTab);
  // On entering the pane the edit line is passed as the control to select, so that typing can
  // begin at once; on other frames -1 asks for no such change.
  handleTabPageItems(gMenuPointer.x, gMenuPointer.y, time, gMenuKeyboardMode, next, previous,
                     paneChanged ? kChatEditControl : -1, selection, gChatMainPaneControls, kMainPaneControls);
  followStyleRow();

  bool clicked = false;
  if (*selection >= 0 && *selection < kMainPaneControls && gChatMainPaneControls[*selection] != nullptr) {
    AbstractControl* control = gChatMainPaneControls[*selection];
    uint8_t changeA = 0, changeB = 0, change = 0, typing = 0;
    if (!keyRead) {
      // Mouse and key input are exclusive within a frame. `clicked` can become true on the mouse
      // path alone; a key reaches act() through its own code.
      clicked = control->HandleMouse(gMenuMouseState, gMenuPointer.x, gMenuPointer.y, time, changeA, changeB,
                                     gMenuKeyboardMode) != 0;
    } else if (*selection != kChatEditControl) {
      // The edit line takes its characters from the chat room's frame.
      control->HandleKey(keyCode, 0, typing, time, change);
    }
    // A mouse change arrives in changeB and a key change in `change`. Either one applies the
    // control's new value.
    if (changeB || change) {
      if (*selection == kTuningList) {
        int16_t choice = -1;
        if (gTuningPresetTerminal->GetOptionValue(0, &choice, nullptr) && choice >= 0) {
          // The index really applied is stored, so the configuration cannot name a preset outside
          // the table.
          gGameSettings.tuning_selection = applyChatTuningPreset(choice);
          gTuningListRefresh = 1;
        }
      } else if (*selection == kSettings) {
        applySettingsRow();
      }
    }
  }
  // This overwrites the host's session limits on every frame. A changed limit row lasts because
  // applySettingsRow also writes it to the configuration.
  if (gIsSessionHost) deriveSessionLimits();

  uint8_t action = keyRead ? keyCode : 0;
  // A click is turned into Select, so act() needs no separate mouse handling.
  if (clicked) action = kChatKeySelect;

  if (gDedicatedHost) {
    const bool leaving = gHostWindowExitRequest || gHostWindowEndHostRequest;
    if (leaving) {
      *selection = kLeave;
      // The window's request is carried out as if Leave had been pressed, replacing whatever key
      // or selection this frame had.
      action = kChatKeySelect;
    }
    // The advance request is cleared once it has been served; while the session does not use the
    // map cycle it stays set.
    if (gMapCycleAdvance && gSessionUseMapcycle) {
      loadMapcycle();
      gMapCycleAdvance = 0;
      gHostSettingsChanged = 1;
    }
    if (gHostWindowHostRequest) {
      startDedicatedHost();
      gHostSettingsChanged = 1;
      // The request is cleared after the host has been started, so one press in the window does
      // not start it again on the next frame.
      gHostWindowHostRequest = 0;
      gHostWindowActivity = 0;
    }
    // What the operator changed in the window since (the laps, the time-out, the limits, the weather,
    // the password) takes effect here, between races, and the players are told.
    if (!leaving && rereadHostWindowSettings()) gHostSettingsChanged = 1;
    // The selected control's "click" does not hold the start up: the chat line, selected on entering
    // the pane, reports one every frame.
    if (!leaving && stepAutomaticStart(platform::clockTicks())) {
      *selection = kStart;
      action = kChatKeySelect;
    }
  }
  // The button follows the flag as it was before act(), so a press of Ready greys it out on the
  // next frame.
  if (gChatReadyButton != nullptr) gChatReadyButton->clickable = gReadyPending ? 1 : 0;
  return act(action, selection);
}
