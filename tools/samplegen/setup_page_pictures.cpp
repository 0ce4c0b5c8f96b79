// The sprites and pictures of the set-up and game set-up menus: the tabs of their pages (current and
// other), the system page's apply button, the player page's login button and the caption of its
// information box, the two frames around the tuning page's bars and rows and the bars' outlines.
#include "tools/samplegen/plate_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::Plate;
using samplegen::rgb;
using samplegen::Rgb;

using samplegen::kMenuBlue;
using samplegen::kMenuGrey;
using samplegen::kMenuHighlight;

const Rgb kAction = rgb(30, 130, 70);

const Plate kSetupSprites[] = {
    // Tabs: current, other.
    {206, 84, 24, "OPTIONS", kMenuHighlight},  {207, 84, 24, "OPTIONS", kMenuGrey},
    {202, 84, 24, "KEYS", kMenuHighlight},     {203, 84, 24, "KEYS", kMenuGrey},
    {208, 84, 24, "SYSTEM", kMenuHighlight},   {209, 84, 24, "SYSTEM", kMenuGrey},
    {210, 84, 24, "GRAPHICS", kMenuHighlight}, {211, 84, 24, "GRAPHICS", kMenuGrey},
    {214, 84, 24, "SOUND", kMenuHighlight},    {215, 84, 24, "SOUND", kMenuGrey},
    {204, 84, 24, "TUNING", kMenuHighlight},   {205, 84, 24, "TUNING", kMenuGrey},
    // The system page's apply button and the player page's login button.
    {44, 150, 39, "APPLY", kAction},     {45, 150, 39, "APPLY", kMenuHighlight},
    {132, 256, 32, "LOG IN", kMenuBlue},     {133, 256, 32, "LOG IN", kMenuHighlight},
    {134, 256, 32, "LOG IN", kMenuGrey},
};

// A light frame of w x h pixels (`thickness` wide), see-through inside: the sprite's key is the value of
// its top-left pixel, so the whole ground (corner included) takes entry 0 and only the frame has a colour.
std::vector<uint8_t> frame(int w, int h, int thickness, Rgb colour) {
  tools::pictures::IndexedImage image;
  image.width = w;
  image.height = h;
  image.palette = samplegen::palette332();
  image.indices.assign(static_cast<size_t>(w) * h, 0);
  const uint8_t edge = samplegen::index332(colour);
  for (int y = 1; y < h - 1; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      if (x <= thickness || y <= thickness || x >= w - 1 - thickness || y >= h - 1 - thickness) {
        image.indices[static_cast<size_t>(y) * w + x] = edge;
      }
    }
  }
  return tools::pictures::writeIndexedBmp(image, 8);
}

}  // namespace

SAMPLE_CONTENT(setupPagePictures, 97) {
  auto& archive = root.archive("data.mrg");
  for (const Plate& p : kSetupSprites) {
    archive.addFile("menusprites", samplegen::numberedFileName(p.number, p.label), samplegen::bmp(samplegen::plate(p)));
  }
  archive.addFile("menusprites", samplegen::numberedFileName(106, "RowsFrame"), frame(256, 128, 2, rgb(120, 150, 200)));
  archive.addFile("menusprites", samplegen::numberedFileName(116, "BarsFrame"), frame(256, 128, 2, rgb(200, 170, 90)));
  // The rating bars' outlines, drawn over the bar and its moving cover.
  for (int n = 94; n <= 99; ++n) {
    archive.addFile("menusprites", samplegen::numberedFileName(n, "BarOutline"), frame(128, 10, 0, rgb(230, 200, 90)));
  }
  archive.addFile("menupictures", samplegen::numberedFileName(80, "Info"),
                  samplegen::bmp(samplegen::plate({80, 128, 16, "INFO", kMenuBlue})));
}
