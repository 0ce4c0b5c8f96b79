// The chat room's pictures:
//  - "menusprites": its three buttons as entries of the menu overlay port, normal and highlighted:
//    Start (300, 301), Ready (302, 303) and the third button (304, 305), which the room keeps hidden
//    and so has a blank face;
//  - "menupictures": the panel around the panes in three bands of 256 x 100 (100 to 102, top to
//    bottom; no picture side may pass 256), the two plates along the bottom edge (103 left, 104
//    right) and the picture beside the main pane's host settings (105).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/samplegen/plate_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::drawImage;
using samplegen::Image;
using samplegen::Plate;
using samplegen::rgb;
using samplegen::seeThroughBmp;
using samplegen::Rgb;

using samplegen::kMenuGreen;
using samplegen::kMenuHighlight;

const Rgb kBlank = rgb(70, 70, 90), kTitle = rgb(40, 80, 170);

const Plate kButtons[] = {
    {300, 150, 39, "START", kMenuGreen}, {301, 150, 39, "START", kMenuHighlight},
    {302, 150, 39, "READY", kMenuGreen}, {303, 150, 39, "READY", kMenuHighlight},
    {304, 150, 39, "", kBlank},   {305, 150, 39, "", kMenuHighlight},
};

const Plate kBottomPlates[] = {
    {103, 128, 32, "CHAT ROOM", kTitle},
    {104, 128, 32, "NETWORK RACE", kTitle},
};

constexpr int kBandWidth = 256, kBandHeight = 100, kBands = 3, kBracket = 48;
const Rgb kClear = rgb(0, 0, 0), kEdge = rgb(200, 215, 245);

// The panel's bands. The front end draws queued pictures over the controls, so a band is see-through
// (black) except for the panel's left edge, 2 pixels wide, with a bracket at its top (band 0); it
// ends above the chat edit line. The lists, the ticker and the settings behind it stay readable.
Image band(int index) {
  return drawImage(kBandWidth, kBandHeight, [=](int x, int y) {
    const bool bracket = index == 0 && x < kBracket && (y == 2 || y == 3);
    const bool edge = x < 2 && (index != 0 || y >= 2) && (index != kBands - 1 || y < kBandHeight - 6);
    return bracket || edge ? kEdge : kClear;
  });
}

// Beside the host settings: the snowflake emblem over a "RACE SETTINGS" caption, in a light frame.
Image settingsPicture() {
  constexpr int w = 160, h = 116, captionTop = 94;
  const std::string caption = "RACE SETTINGS";
  const Image disc = samplegen::emblem(w, captionTop, rgb(40, 90, 200), 303);
  return drawImage(w, h, [&](int x, int y) {
    if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return kEdge;
    if (y < captionTop) return disc.at(x, y);
    if (samplegen::labelPixel(caption, w, h - captionTop, 1, x, y - captionTop)) return rgb(255, 255, 255);
    return rgb(40, 80, 170);
  });
}

}  // namespace

SAMPLE_CONTENT(chatRoomPictures, 97) {
  auto& archive = root.archive("data.mrg");
  for (const Plate& p : kButtons) {
    archive.addFile("menusprites", samplegen::numberedFileName(p.number, p.label[0] ? p.label : "ThirdButton"),
                    samplegen::bmp(samplegen::plate(p)));
  }
  const char* const names[kBands] = {"PanelTop", "PanelMiddle", "PanelBottom"};
  for (int i = 0; i < kBands; ++i) {
    archive.addFile("menupictures", samplegen::numberedFileName(100 + i, names[i]), seeThroughBmp(band(i)));
  }
  for (const Plate& p : kBottomPlates) {
    archive.addFile("menupictures", samplegen::numberedFileName(p.number, p.label), samplegen::bmp(samplegen::plate(p)));
  }
  archive.addFile("menupictures", samplegen::numberedFileName(105, "RaceSettings"), samplegen::bmp(settingsPicture()));
}
