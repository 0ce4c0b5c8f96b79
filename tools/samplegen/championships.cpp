// The sample championships and what their pages need:
//  - the season definitions in "data.mrg": "championship_1" (Frost Cup, easy: six one-lap races, so
//    that the unlocks after races 2, 4 and 6 come soon), "championship_2" (nine races),
//    "championship_3" (twelve) and "championship_extra" (one), with their riders, points, qualifying
//    places, save points and the riders' own difficulties;
//  - races on both sample venues: Bear Junction and Lumber Run (venue id 9, written by
//    venue_lumber_run.cpp), the first circuit the easy season wins (so the single-play page shows a
//    locked venue);
//  - the pages' sprites in "menusprites": the four titles, the buttons and the captions (the tab
//    pictures 222 and 223 are the records menu's, which the championship pages share).
#include <string>
#include <vector>

#include "tools/samplegen/plate_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::Plate;
using samplegen::rgb;
using samplegen::Rgb;

constexpr const char* kBear = "Bear Junction";
constexpr const char* kLumber = "Lumber Run";

struct Race {
  const char* circuit;
  int laps;
  int difficulty;
  int qualify;
  bool savePoint;
  const char* description;
};

// One definition: its season lines, riders, points and races; every rider drives the first race one
// level below the race's difficulty and the last one above it.
std::string definition(const std::vector<const char*>& seasonLines, const std::vector<const char*>& riders, int sled,
                       const std::vector<Race>& races) {
  std::string text = "# Sample championship\r\n";
  for (const char* line : seasonLines) text += std::string("season_description_text ") + line + "\r\n";
  text += "number_of_riders " + std::to_string(riders.size() < 7 ? riders.size() : 7) + "\r\n";
  const int points[] = {12, 8, 6, 4, 3, 2, 1, 0};
  for (int p = 0; p < 8; ++p) text += "position_points " + std::to_string(p + 1) + " " + std::to_string(points[p]) + "\r\n";
  for (const char* rider : riders) text += std::string("ai_name ") + rider + "\r\n";
  for (size_t k = 0; k < races.size(); ++k) {
    const Race& r = races[k];
    text += std::string("race_circuit_name ") + r.circuit + "\r\n";
    text += "race_laps " + std::to_string(r.laps) + "\r\n";
    text += "race_difficulty " + std::to_string(r.difficulty) + "\r\n";
    text += "race_conditions " + std::to_string(k % 3) + "\r\n";
    text += "race_sled " + std::to_string(sled) + "\r\n";
    text += "race_qualify_position " + std::to_string(r.qualify) + "\r\n";
    if (r.savePoint) text += "race_save_point 1\r\n";
    text += std::string("race_description_text ") + r.description + "\r\n";
    for (size_t a = 0; a < riders.size(); ++a) {
      int level = r.difficulty;
      if (k == 0 && level > 0) --level;
      if (k + 1 == races.size() && level < 6) ++level;
      text += "race_ai_difficulty " + std::to_string(a) + " " + std::to_string(level) + "\r\n";
    }
    text += "race_end\r\n";
  }
  return text;
}

using samplegen::bytesOf;

std::vector<Race> alternating(int count, int laps, int difficulty, int qualify, std::vector<int> savePoints,
                              const char* description) {
  std::vector<Race> races;
  for (int k = 0; k < count; ++k) {
    bool save = false;
    for (int s : savePoints) save = save || s == k;
    races.push_back({k % 2 == 0 ? kBear : kLumber, laps, difficulty, qualify, save, description});
  }
  return races;
}

using samplegen::kMenuGreen;
using samplegen::kMenuHighlight;

const Rgb kChamp = rgb(120, 60, 150), kOff = rgb(90, 90, 90), kTab = rgb(70, 70, 90),
          kCaption = rgb(50, 60, 80);

// The four pages' titles.
const Plate kTitles[] = {
    {247, 256, 32, "CHAMPIONSHIP", kChamp},  {248, 256, 32, "NEXT RACE", kChamp},
    {249, 256, 32, "STANDINGS", kChamp},     {250, 256, 32, "RACE RESULT", kChamp},
};

const Plate kChampionshipSprites[] = {
    {251, 150, 39, "CONTINUE", kMenuGreen},         {252, 150, 39, "CONTINUE", kMenuHighlight},
    {254, 150, 39, "START", kMenuGreen},            {255, 150, 39, "START", kMenuHighlight},
    {257, 150, 39, "RETIRE", kTab},          {258, 150, 39, "RETIRE", kMenuHighlight},
    {260, 150, 39, "CONTINUE", kMenuGreen},         {261, 150, 39, "CONTINUE", kMenuHighlight},
};
// The buttons' disabled pictures: dimmed, so that a button that does nothing does not read as one the
// player can press (as the back button beside it, in grey and white, is).
const Plate kOffSprites[] = {
    {253, 150, 39, "CONTINUE", kOff}, {256, 150, 39, "START", kOff},
    {259, 150, 39, "RETIRE", kOff},   {262, 150, 39, "CONTINUE", kOff},
};

// The lists' captions: each stands 16 rows above its list (the next-race page's 32), so only a band
// at its top is drawn.
const Plate kCaptions[] = {
    {263, 256, 32, "SEASON", kCaption},      {264, 256, 32, "DESCRIPTION", kCaption},
    {265, 256, 32, "SAVED SEASON", kCaption}, {266, 256, 32, "STATUS", kCaption},
    {267, 256, 32, "THE RACE", kCaption},    {268, 256, 32, "NOTES", kCaption},
};

// The race result's and the standings' column captions (269 and 270, 271 and 272: 256 x 32 each, side
// by side 16 rows above their list, a 14-row band): each word over its column of the lines, the
// numbers' captions ending with them. The result's lines: "  %d  %-16.16s %d     %8.8s   %8.8s %7d"
// (position, name, race style, race time, best lap, points); the standings': "  %d  %-16.16s
// %2d   %8.8s %7d" after 13 blanks (position, name, rounds, total time, points).
using samplegen::captionColumn;
using samplegen::captionColumnEndingAt;
const std::vector<samplegen::ColumnCaption> kResultCaptions = {
    {"POS", captionColumn(1)},
    {"NAME", captionColumn(5)},
    {"STYLE", captionColumn(22)},
    {"TIME", captionColumnEndingAt(35, "TIME")},
    {"BEST", captionColumnEndingAt(46, "BEST")},
    {"POINTS", captionColumnEndingAt(54, "POINTS")},
};
const std::vector<samplegen::ColumnCaption> kStandingsCaptions = {
    {"POS", captionColumn(1)},
    {"NAME", captionColumn(5)},
    {"ROUND", captionColumnEndingAt(35, "ROUND")},
    {"TIME", captionColumnEndingAt(46, "TIME")},
    {"POINTS", captionColumnEndingAt(54, "POINTS")},
};

}  // namespace

SAMPLE_CONTENT(championships, 47) {
  auto& data = root.archive("data.mrg");
  data.addFile("championship_1", "Frost Cup.txt",
               bytesOf(definition({"Six short races on the home hills.", "Finish in the top four to go on."},
                                  {"Ada Frost", "Ben Birch", "Cal Snow"}, 1,
                                  alternating(6, 1, 0, 4, {0, 3}, "One lap, keep it clean."))));
  data.addFile("championship_2", "Glacier Series.txt",
               bytesOf(definition({"Nine races for the 440 sled.", "Only the top three go on."},
                                  {"Dee Glacier", "Eli Moraine", "Fay Crevasse", "Gus Serac"}, 0,
                                  alternating(9, 3, 2, 3, {0, 4}, "Three laps on harder snow."))));
  data.addFile("championship_3", "Summit Tour.txt",
               bytesOf(definition({"Twelve races for the best.", "Stay on the podium."},
                                  {"Hal Summit", "Ivy Cornice", "Jon Ridge", "Kim Scree", "Lou Col"}, 2,
                                  alternating(12, 3, 4, 3, {0, 5, 9}, "Three fast laps."))));
  data.addFile("championship_extra", "Night Sprint.txt",
               bytesOf(definition({"One race under the stars."}, {"Max Dusk", "Nia Dawn"}, 1,
                                  {{kLumber, 1, 3, 3, false, "A single lap in the dark."}})));

  for (const Plate& p : kChampionshipSprites) {
    data.addFile("menusprites", samplegen::numberedFileName(p.number, p.label), samplegen::bmp(samplegen::plate(p)));
  }
  for (const Plate& p : kOffSprites) {
    data.addFile("menusprites", samplegen::numberedFileName(p.number, p.label),
                 samplegen::bmp(samplegen::disabledPlate(p)));
  }
  for (const Plate& p : kTitles) {
    data.addFile("menusprites", samplegen::numberedFileName(p.number, p.label),
                 samplegen::seeThroughBmp(samplegen::titlePlate(p)));
  }
  const struct {
    int number;
    const char* label;
    const std::vector<samplegen::ColumnCaption>& captions;
    bool right;
  } columnCaptions[] = {{269, "ResultCaptionLeft", kResultCaptions, false},
                        {270, "ResultCaptionRight", kResultCaptions, true},
                        {271, "StandingsCaptionLeft", kStandingsCaptions, false},
                        {272, "StandingsCaptionRight", kStandingsCaptions, true}};
  for (const auto& c : columnCaptions) {
    const samplegen::Image half =
        samplegen::columnCaptionHalf(c.captions, samplegen::kResultsListWidth, 256, 32, 14, kCaption, c.right);
    data.addFile("menusprites", samplegen::numberedFileName(c.number, c.label), samplegen::seeThroughBmp(half));
  }
  for (const Plate& p : kCaptions) {
    // The season page's right captions end with its lists.
    const bool right = p.number == 264 || p.number == 266;
    data.addFile("menusprites", samplegen::numberedFileName(p.number, p.label),
                 samplegen::seeThroughBmp(samplegen::captionPlate(p, right ? samplegen::kRightCaptionBand : 0)));
  }
}
