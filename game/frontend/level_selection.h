// Choosing the venue of the next race: selectLevel mounts the venue archive, checks it, reads its
// pre-level info and puts its preview picture on the front end's preview controls; the result is kept
// in gLevelSelectState and in the program's own session player entry, which the network pages read.
// Also the host page's venue settings (handleVenueMenu and its style, enable and mirror steps) and the
// lobby's lap-count row (lapsOptionIndex).
#pragma once

#include <cstdint>

class ConfigOption;
class Image;

// Menu overlay entries the preview controls show: the venue's own picture (its texture is reloaded by
// every successful selection), the "not enabled online" picture and the "cannot be selected" picture.
inline constexpr int32_t kPreviewPicture = 55;
inline constexpr int32_t kPreviewNotOnline = 73;
inline constexpr int32_t kPreviewUnavailable = 74;

// 1 after a successful selection, 2 after a failed one, 4 for a venue not enabled in an Internet game
// (0 before the first selection). The network pages read and clear it.
extern uint8_t gLevelSelectState;
inline constexpr uint8_t kLevelSelected = 1;
inline constexpr uint8_t kLevelSelectFailed = 2;
inline constexpr uint8_t kLevelNotOnline = 4;

// The front end's two venue preview controls (overlay images); the page that selects a venue points
// the first at its preview before calling selectLevel. Either may be null.
extern Image* gLevelPreviewImages[2];

// Selects a venue: `name` is the level name, or a path ending in it ("LEVELS\Bear Junction").
// `check`: the venue version must equal gSessionRaceParams' (a client checking the host's venue).
// `mode` 0: no availability test; 1: in an Internet game the venue must be enabled in gVenueTable;
// any other mode fails. On success: gPreLevelFlag read from the venue, the venue version stored in
// gSessionRaceParams, the preview picture reloaded into overlay 55, state 1, true. On failure the
// preview controls show picture 74 and the state is 2 (73 and 4 for the Internet case); false. A name
// that is not a listed level fails before gLevelFolderPath is touched. The venue archive stays mounted
// with its "misc" folder selected.
bool selectLevel(uint8_t check, uint8_t mode, const char* name);

// Both preview controls show the overlay picture (the second only when it exists); gLevelSelectState
// and the own session player entry's state become `state` (the own slot is taken as 0 when it lies
// outside the table).
void setLevelSelectResult(int32_t picture, uint8_t state);

// Selects the lap count's choice in the row: 3 laps 0, 5 laps 1, 10 laps 2, 15 laps 3, any other 6
// (a row with fewer choices ignores the index).
void lapsOptionIndex(ConfigOption* option, int32_t laps);

// The level selection's state at program start.
void resetLevelSelection();

// The host page's venue settings: every option of the host settings terminal applied in the order
// venue, style, lap limit, time limit, time-out, score limit, stunt mode, weather, players, into the
// host_ settings, the session race parameters and the race globals, each choice mirrored in the same
// option of the host information terminal. The venue is selected (mode 1) and the weather option is
// enabled only for a venue with weather; the style enables the options that apply to it. Options the
// terminal lacks, or with no choice made, are left alone.
void handleVenueMenu();
// A lap or minute count from an option text: the number its first word starts with, 10 outside 1 to 60.
int32_t venueOptionCount(const char* text);
// The style's part of the above, for style choice `style` (0 lap race, else stunts): the lap and
// time-out options enabled for a lap race, else the stunt-mode option and, by its choice (time when
// none is made), the time or score limit option; the style stored in host_style and the session race
// parameters. Nothing without the host settings terminal.
void applyHostStyle(int16_t style);
// Enables or disables option `option` of the host settings terminal (when both exist).
void enableHostOption(int16_t option, bool enabled);
// Selects choice `index` of option `option` of the host information terminal (when both exist).
void mirrorHostOption(int16_t option, int16_t index);
