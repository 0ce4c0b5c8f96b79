// The front end's pictures, each a plate labelled with what it is for:
//  - "menusprites": the entries of the menu overlay port by number: the backdrop (four quadrants
//    78-81 of a night scene, bands 1-4, panels 5 and 10, plates 7 and 8, the chat room's two chequered
//    flags 6 and 9), the pointer (11), the row cursor
//    (23), the buttons of the quit page, the in-race menu, the saved-games and results pages, the
//    network pages' rows and tabs, the tab plates 200 (current) and 201 (other), the menu titles, the
//    credits picture (54) and the tuning page's ratings.
//  - "menupictures": the pictures the pages and dialogs queue, by number: the dialog frame (7, 8) and
//    body (9, 10), the dialog captions (18, 19), the tabs of the saved-games page (40-45), the
//    selection mark (50), page titles, the scroll arrows (61, 63), the dialog buttons (65-68, 73-76),
//    the leave question's titles (11-13) and the results columns (94, 95).
//  - "commonmisc": the credits text at position 3, which the quit page scrolls.
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/plate_pictures.h"
#include "tools/samplegen/sample_pictures.h"
#include "tools/samplegen/sample_root.h"
#include "tools/samplegen/text_table.h"

namespace {

using samplegen::drawImage;
using samplegen::Image;
using samplegen::mix;
using samplegen::rgb;
using samplegen::Rgb;
using samplegen::toIndexed;
using samplegen::valueNoise;
using samplegen::Plate;
using samplegen::plate;
using samplegen::bmp;
using samplegen::numberedFileName;

// The pointer: a white arrow with a dark edge on black (black is see-through for sprites). The front end
// draws the picture 9 pixels left of the pointer's position, so the arrow's tip stands at x 9.
Image pointerPicture() {
  return drawImage(32, 32, [](int px, int y) {
    const int x = px - 9;
    const bool inside = x >= 0 && x <= y && x + y / 2 < 22 && y < 26;
    const bool edge = inside && (x == 0 || x == y || x + y / 2 >= 20 || y >= 24);
    if (edge) return rgb(20, 20, 40);
    return inside ? rgb(255, 255, 255) : rgb(0, 0, 0);
  });
}

// The backdrop: a night sky over snowy hills, 512 x 512, cut into quadrants. The snow lies in the
// night's blue shadow: the pages print white text over it (the lower rows of the key list, the join
// page's status line at 640 x 480), which light snow would swallow.
Image backdrop() {
  return drawImage(512, 512, [](int x, int y) {
    const double u = x / 511.0, v = y / 511.0;
    const double hill = 0.62 + 0.08 * std::sin(u * 6.0 + 1.0) + 0.04 * valueNoise(x, 0, 50, 41);
    if (v < hill) {
      const double star = valueNoise(x, y, 3, 43) > 0.975 ? 1.0 : 0.0;
      return mix(mix(rgb(4, 8, 30), rgb(30, 50, 110), v / hill), rgb(255, 255, 230), star);
    }
    const double shade = 0.8 + 0.2 * valueNoise(x, y, 30, 44);
    return rgb(60 * shade, 72 * shade, 112 * shade);
  });
}

using samplegen::kMenuBlue;
using samplegen::kMenuHighlight;

const Rgb kGreen = rgb(30, 130, 70), kRed = rgb(170, 40, 40), kGrey = rgb(70, 70, 90),
          kGold = rgb(180, 140, 30);

// The quit page's credits picture, 256 x 256: the game places it 240 rows above the screen's bottom,
// and the credits scroll through rows 125 to 365, over the picture on a 480-row screen. So the picture
// is see-through (black) but for a caption band at rows 140 to 171, below the credits at every size
// and above the quit page's buttons.
Image creditsPicture() {
  const Image band = samplegen::titlePlate({54, 256, 32, "CREDITS", rgb(20, 40, 90)});
  return drawImage(256, 256, [&](int x, int y) { return y >= 140 && y < 172 ? band.at(x, y - 140) : rgb(0, 0, 0); });
}

// The chat room's two flags (entries 6 and 9, 64 x 32), a chequered flag on its pole on black, the
// see-through key. The room lays its top band's halves out 448 wide from the screen's middle - 192 and
// sets entry 6 at the middle - 195 and entry 9 at the middle, both centred on row 40: a flag on a pole
// at the band's left end and one flying the other way where the halves meet, each beside the band's
// words ("MENU" from the middle - 96 to - 32, "RACING" from + 79), never over them.
Image flagPicture(bool poleOnRight) {
  return drawImage(64, 32, [=](int px, int y) {
    const int x = poleOnRight ? 63 - px : px;
    if (x >= 2 && x <= 5 && y >= 1 && y <= 4) return rgb(240, 190, 40);      // the knob
    if (x >= 3 && x <= 4 && y >= 5 && y <= 31) return rgb(225, 225, 235);    // the pole
    // The cloth, 40 x 18 from column 5, its rows bent by the wind.
    const int cx = x - 5;
    const int top = 4 + static_cast<int>(std::lround(2.0 * std::sin(cx / 6.0)));
    if (cx < 0 || cx >= 40 || y < top || y >= top + 18) return rgb(0, 0, 0);
    if (cx == 39 || y == top || y == top + 17) return rgb(120, 120, 140);   // the hem
    const bool light = ((cx / 5) + ((y - top) / 5)) % 2 == 0;
    return light ? rgb(250, 250, 250) : rgb(30, 30, 40);
  });
}

// The menu port's entries.
const Plate kMenuSprites[] = {
    {1, 256, 88, "MENU", kGrey},          {2, 256, 88, "RACING", kGrey},
    // The bottom band is plain: a word there would read as a button that leads nowhere.
    {3, 256, 48, "", kGrey},              {4, 256, 48, "", kGrey},
    {5, 128, 128, "", rgb(10, 20, 50)},
    {7, 128, 32, "TOP", kGrey},           {8, 128, 32, "BOTTOM", kGrey},
    {10, 128, 128, "", rgb(10, 20, 50)},
    {23, 16, 16, ">", kGold},
    // In-race menu rows (normal, highlighted); the host page's rows share 15, 21 and 22.
    {24, 256, 32, "LEAVE RACE", kMenuBlue},   {25, 256, 32, "LEAVE RACE", kMenuHighlight},
    {15, 256, 32, "SET-UP", kMenuBlue},       {21, 256, 32, "SET-UP", kMenuHighlight},
    {38, 256, 32, "RESTART", kMenuBlue},      {22, 256, 32, "RESTART", kMenuHighlight},
    {12, 256, 39, "HOST ROW 2", kMenuBlue},   {13, 256, 39, "HOST ROW 3", kMenuBlue},
    {14, 256, 39, "HOST ROW 4", kMenuBlue},   {16, 256, 39, "HOST ROW 6", kMenuBlue},
    {17, 256, 39, "HOST ROW 1", kMenuHighlight},   {18, 256, 39, "HOST ROW 2", kMenuHighlight},
    {19, 256, 39, "HOST ROW 3", kMenuHighlight},   {20, 256, 39, "HOST ROW 4", kMenuHighlight},
    // Back buttons, the quit page.
    {28, 150, 39, "BACK", kGrey},         {29, 150, 39, "BACK", kMenuHighlight},
    {32, 150, 39, "QUIT", kRed},          {33, 150, 39, "QUIT", kMenuHighlight},
    {36, 128, 32, "BACK", kGrey},         {37, 128, 32, "BACK", kMenuHighlight},
    // Pictures and captions of the network pages and the results.
    {46, 256, 32, "CONNECTING", kMenuBlue},   {56, 256, 32, "PLEASE WAIT", kMenuBlue},
    {57, 256, 32, "RESULTS", kGreen},     {58, 256, 32, "SERVER FULL", kRed},
    // The lobby's tab row (button, current tab).
    {60, 84, 24, "GAMES", kGrey},         {61, 84, 24, "GAMES", kGold},
    {62, 84, 24, "PLAYERS", kGrey},       {63, 84, 24, "PLAYERS", kGold},
    {64, 84, 24, "CHAT", kGrey},          {65, 84, 24, "CHAT", kGold},
    {69, 84, 24, "RANKS", kGrey},         {70, 84, 24, "RANKS", kGold},
    {71, 84, 24, "NEWS", kGrey},          {72, 84, 24, "NEWS", kGold},
    {86, 84, 24, "HELP", kGrey},          {87, 84, 24, "HELP", kGold},
    // Saved games and results.
    {123, 128, 32, "LOAD", kGreen},       {124, 128, 32, "LOAD", kMenuHighlight},
    {126, 128, 32, "DELETE", kRed},       {127, 128, 32, "DELETE", kMenuHighlight},
    {129, 128, 32, "SAVE", kGreen},       {130, 128, 32, "SAVE", kMenuHighlight},
    // The tuning page: rating bars (their see-through outlines 94 to 99: setup_page_pictures.cpp), ratings,
    // models and its two buttons.
    {100, 64, 10, "", kRed},    {101, 64, 10, "", kRed},    {102, 64, 10, "", kRed},
    {103, 64, 10, "", kRed},    {104, 64, 10, "", kRed},    {105, 64, 10, "", kRed},
    {117, 128, 32, "STORE", kGreen},      {118, 128, 32, "STORE", kMenuHighlight},  {119, 128, 32, "STORE", kGrey},
    {120, 128, 32, "REMOVE", kRed},       {121, 128, 32, "REMOVE", kMenuHighlight}, {122, 128, 32, "REMOVE", kGrey},
    // Tab plates.
    {200, 84, 24, "", kGold},             {201, 84, 24, "", kGrey},
};

// The tuning page's explanations (107 to 112) and model pictures (113 to 115): each a plate inset in a
// see-through ground. The page stretches them (the explanations to 400 x 163, the models to 400 x 188)
// and places them below the frames of its bars and rows, with their top rows over those frames' lower
// edges and, on a 480-line screen, the models' bottom rows over the back button: the plate keeps clear
// of both (rows 12 to 115 of an explanation, rows 24 to 103 of a model stay within the free band).
struct InsetPlate {
  Plate plate;
  int left, top, right, bottom;  // the plate's place in the picture, right and bottom excluded
};
const InsetPlate kInsetSprites[] = {
    {{107, 128, 128, "TOP SPEED", kMenuBlue}, 8, 12, 120, 116},
    {{108, 128, 128, "ACCEL", kMenuBlue}, 8, 12, 120, 116},
    {{109, 128, 128, "STEERING", kMenuBlue}, 8, 12, 120, 116},
    {{110, 128, 128, "SNOW LIFT", kMenuBlue}, 8, 12, 120, 116},
    {{111, 128, 128, "STABILITY", kMenuBlue}, 8, 12, 120, 116},
    {{112, 128, 128, "TRACTION", kMenuBlue}, 8, 12, 120, 116},
    {{113, 256, 128, "440", kGrey}, 24, 24, 232, 104},
    {{114, 256, 128, "600", kGrey}, 24, 24, 232, 104},
    {{115, 256, 128, "800", kGrey}, 24, 24, 232, 104},
    // The rating bars (88 to 93): the page shows 116 columns of a bar, from its third column on, and
    // moves the bar's cover to end there; the columns right of the bar's 118 stay see-through, so that
    // nine columns stand between the bar and its label (whose text starts 127 columns right of the
    // picture's place).
    {{88, 128, 10, "", kGreen}, 0, 0, 118, 10},
    {{89, 128, 10, "", kGreen}, 0, 0, 118, 10},
    {{90, 128, 10, "", kGreen}, 0, 0, 118, 10},
    {{91, 128, 10, "", kGreen}, 0, 0, 118, 10},
    {{92, 128, 10, "", kGreen}, 0, 0, 118, 10},
    {{93, 128, 10, "", kGreen}, 0, 0, 118, 10},
};

// The plate of an inset picture on black, the see-through key.
Image insetPlate(const InsetPlate& p) {
  const Image inner = plate({p.plate.number, p.right - p.left, p.bottom - p.top, p.plate.label, p.plate.colour});
  return drawImage(p.plate.width, p.plate.height, [&](int x, int y) {
    const bool inside = x >= p.left && x < p.right && y >= p.top && y < p.bottom;
    return inside ? inner.at(x - p.left, y - p.top) : rgb(0, 0, 0);
  });
}

// The menus' titles (title plates: the tab row lies under their lower part).
const Plate kTitleSprites[] = {
    {232, 256, 32, "SET-UP", kMenuBlue},      {233, 256, 32, "GAME SET-UP", kMenuBlue},
    {234, 256, 32, "MAIN MENU", kMenuBlue},   {235, 256, 32, "SINGLE PLAY", kMenuBlue},
    {240, 256, 32, "RECORDS", kMenuBlue},
};

// The pictures pages and dialogs queue.
const Plate kPictures[] = {
    {18, 256, 24, "SERVER PASSWORD", kGrey}, {19, 256, 24, "ENTER PASSWORD", kGrey},
    {40, 84, 24, "TABS", kGrey},          {41, 84, 24, "TABS", kGold},
    {42, 84, 24, "SAVED", kGrey},         {43, 84, 24, "SAVED", kGold},
    {44, 84, 24, "LAST RACE", kGrey},     {45, 84, 24, "LAST RACE", kGold},
    {57, 256, 32, "RESULTS", kGreen},
    {61, 12, 12, "v", kGrey},             {63, 12, 12, "^", kGrey},
    {65, 90, 32, "OK", kGreen},           {66, 90, 32, "OK", kMenuHighlight},
    {67, 90, 32, "CANCEL", kRed},         {68, 90, 32, "CANCEL", kMenuHighlight},
    {73, 130, 39, "YES", kGreen},         {74, 130, 39, "YES", kMenuHighlight},
    {75, 130, 39, "NO", kRed},            {76, 130, 39, "NO", kMenuHighlight},
};

// The results table's column captions (94 and 95, 256 x 16 each, side by side 20 rows above the list):
// each word over its column of the table's lines ("  %d  %-16.16s   %d   %8.8s   %8.8s %7d": position,
// name, laps, race time, best lap, stunt score: SCORE, as the race's panel says), the numbers' captions
// ending with them.
std::vector<samplegen::ColumnCaption> resultsCaptions() {
  using samplegen::captionColumn;
  using samplegen::captionColumnEndingAt;
  return {{"POS", captionColumn(1)},
          {"NAME", captionColumn(5)},
          {"LAPS", captionColumn(22)},
          {"TIME", captionColumnEndingAt(35, "TIME")},
          {"BEST", captionColumnEndingAt(46, "BEST")},
          {"SCORE", captionColumnEndingAt(54, "SCORE")}};
}

// The option rows' step marker (picture 50): the rows place it at the colon after the row's title, 6
// rows above the text; a gold arrow in its right half points at the choice over the blank after the
// colon, and the rest is see-through, so that the colon stays in sight.
Image rowMarker() {
  return drawImage(16, 16, [](int x, int y) {
    const int reach = 9 + (y <= 9 ? y - 6 : 13 - y);  // a triangle over rows 6 to 13, tip at column 12
    return y >= 6 && y <= 13 && x >= 9 && x <= reach ? rgb(240, 190, 40) : rgb(0, 0, 0);
  });
}

// The dialogs' frame top (7 and 8, its left 256 and right 144 columns side by side): a plain bar
// without a caption, since every dialog shares it and says what it asks in its own text below. The bar
// is the lower 16 rows, right on the dialog's black ground; the upper 16 are see-through, so that on a
// 480-line screen the in-race menu's first row above the leave question stays in sight. The body bands
// (9 and 10) are black and 64 rows high: a yes/no question draws them inside its black ground (where
// they change nothing) and once more just below it, where they make the ground of its answer buttons,
// down to the dialog's foot, so that nothing of the page behind shows between or around the answers.
// Their black is a second palette entry (the 3-3-2 palette's black, entry 0, is the see-through key,
// which the corner pixel keeps).
std::vector<uint8_t> dialogBand(int w, int h) {
  tools::pictures::IndexedImage image;
  image.width = w;
  image.height = h;
  image.palette = samplegen::palette332();
  image.palette[1] = rgb(0, 0, 0);
  image.indices.assign(static_cast<size_t>(w) * h, 1);
  image.indices[0] = 0;
  return tools::pictures::writeIndexedBmp(image, 8);
}

Image dialogTop(int w, bool leftHalf) {
  const Rgb colour = kMenuBlue, dark = mix(colour, rgb(0, 0, 0), 0.45);
  return drawImage(w, 32, [=](int x, int y) {
    if (y < 16) return rgb(0, 0, 0);
    const bool edge = y < 18 || y >= 30 || (leftHalf && x < 2) || (!leftHalf && x >= w - 2);
    return edge ? rgb(220, 230, 250) : mix(colour, dark, static_cast<double>(y - 16) / 15);
  });
}

// The leave question's titles (11 host, 12 championship race, 13 any other leave): white letters on
// see-through ground, 256 x 16, which the question draws over the middle of its top bar.
Image barTitle(const char* label) {
  return drawImage(256, 16, [label](int x, int y) {
    return samplegen::labelPixel(label, 256, 16, 1, x, y) ? rgb(255, 255, 255) : rgb(0, 0, 0);
  });
}
const Plate kQuestionTitles[] = {
    {11, 256, 16, "CLOSE THE SESSION?", kGrey},
    {12, 256, 16, "LEAVE THE CHAMPIONSHIP RACE?", kGrey},
    {13, 256, 16, "LEAVE THE GAME?", kGrey},
};

// The page titles the pages queue (title plates: the saved-games page's tabs lie under the lower part
// of its title).
const Plate kTitlePictures[] = {
    {51, 256, 32, "IN-RACE MENU", kMenuBlue}, {52, 256, 32, "TRAINING", kMenuBlue},
    {55, 256, 32, "SAVED GAMES", kMenuBlue},  {30, 256, 32, "WAITING ROOM", kMenuBlue},
};

}  // namespace

const char* const kSampleCreditsLines[] = {
    "RACING",
    "",
    "A game of snowmobiles on snowy tracks",
    "",
    "Built with its own engine and sample data",
    "",
    "Thank you for playing",
};

SAMPLE_CONTENT(menuPictures, 95) {
  auto& archive = root.archive("data.mrg");
  const Image scene = backdrop();
  const char* const quadrants[4] = {"78.BackdropTopLeft.bmp", "79.BackdropTopRight.bmp", "80.BackdropBottomLeft.bmp",
                                    "81.BackdropBottomRight.bmp"};
  for (int q = 0; q < 4; ++q) {
    archive.addFile("menusprites", quadrants[q], bmp(samplegen::cropImage(scene, (q % 2) * 256, (q / 2) * 256, 256, 256)));
  }
  archive.addFile("menusprites", "11.Pointer.bmp", samplegen::seeThroughBmp(pointerPicture()));
  archive.addFile("menusprites", numberedFileName(54, "CREDITS"), samplegen::seeThroughBmp(creditsPicture()));
  for (const Plate& p : kMenuSprites) archive.addFile("menusprites", numberedFileName(p.number, p.label[0] ? p.label : "Plate"), bmp(plate(p)));
  archive.addFile("menusprites", numberedFileName(6, "FlagLeft"), samplegen::seeThroughBmp(flagPicture(false)));
  archive.addFile("menusprites", numberedFileName(9, "FlagRight"), samplegen::seeThroughBmp(flagPicture(true)));
  for (const InsetPlate& p : kInsetSprites) {
    archive.addFile("menusprites", numberedFileName(p.plate.number, p.plate.label), samplegen::seeThroughBmp(insetPlate(p)));
  }
  for (const Plate& p : kTitleSprites) archive.addFile("menusprites", numberedFileName(p.number, p.label), samplegen::seeThroughBmp(samplegen::titlePlate(p)));
  for (const Plate& p : kPictures) {
    archive.addFile("menupictures", numberedFileName(p.number, p.label[0] ? p.label : "Band"), bmp(plate(p)));
  }
  for (const bool right : {false, true}) {
    const Image half = samplegen::columnCaptionHalf(resultsCaptions(), samplegen::kResultsListWidth, 256, 16, 15,
                                                    kGrey, right);
    archive.addFile("menupictures", numberedFileName(right ? 95 : 94, right ? "ResultsCaptionRight" : "ResultsCaptionLeft"),
                    samplegen::seeThroughBmp(half));
  }
  archive.addFile("menupictures", numberedFileName(50, "RowMarker"), samplegen::seeThroughBmp(rowMarker()));
  archive.addFile("menupictures", numberedFileName(7, "DialogTopLeft"), samplegen::seeThroughBmp(dialogTop(256, true)));
  archive.addFile("menupictures", numberedFileName(8, "DialogTopRight"), samplegen::seeThroughBmp(dialogTop(144, false)));
  for (const auto& [number, width] : {std::pair{9, 256}, std::pair{10, 144}}) {
    archive.addFile("menupictures", numberedFileName(number, "DialogBand"), dialogBand(width, 64));
  }
  for (const Plate& p : kQuestionTitles) {
    archive.addFile("menupictures", numberedFileName(p.number, p.label), samplegen::seeThroughBmp(barTitle(p.label)));
  }
  for (const Plate& p : kTitlePictures) {
    archive.addFile("menupictures", numberedFileName(p.number, p.label), samplegen::seeThroughBmp(samplegen::titlePlate(p)));
  }

  // The credits: lines ended by CR LF, at position 3 of the folder when three files stand before it.
  std::string credits;
  for (const char* line : kSampleCreditsLines) credits += std::string(line) + "\r\n";
  auto& files = archive.folder(samplegen::kTextTableFolder).files;
  tools::MergedArchiveWriter::File file{"credits.txt", std::vector<uint8_t>(credits.begin(), credits.end())};
  if (files.size() > 3) {
    files.insert(files.begin() + 3, file);
  } else {
    files.push_back(file);
  }
}
