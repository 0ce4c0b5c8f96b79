// The sprites and pictures of the set-up and game set-up menus: the tabs of their pages (current and
// other), the system page's apply button, the player page's login button and the caption of its
// information box, and the two frames that stand behind the tuning page's bars and rows.
#include "tools/samplegen/plate_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::drawImage;
using samplegen::Image;
using samplegen::Plate;
using samplegen::rgb;
using samplegen::Rgb;

const Rgb kCurrent = rgb(220, 120, 20), kOther = rgb(70, 70, 90), kAction = rgb(30, 130, 70), kBlue = rgb(40, 80, 170);

const Plate kSprites[] = {
    // Tabs: current, other.
    {206, 84, 24, "OPTIONS", kCurrent},  {207, 84, 24, "OPTIONS", kOther},
    {202, 84, 24, "KEYS", kCurrent},     {203, 84, 24, "KEYS", kOther},
    {208, 84, 24, "SYSTEM", kCurrent},   {209, 84, 24, "SYSTEM", kOther},
    {210, 84, 24, "GRAPHICS", kCurrent}, {211, 84, 24, "GRAPHICS", kOther},
    {214, 84, 24, "SOUND", kCurrent},    {215, 84, 24, "SOUND", kOther},
    {204, 84, 24, "TUNING", kCurrent},   {205, 84, 24, "TUNING", kOther},
    // The system page's apply button and the player page's login button.
    {44, 150, 39, "APPLY", kAction},     {45, 150, 39, "APPLY", kCurrent},
    {132, 256, 32, "LOG IN", kBlue},     {133, 256, 32, "LOG IN", kCurrent},
    {134, 256, 32, "LOG IN", kOther},
};

// A thin light frame on black (black is see-through for sprites), 256 x 128.
Image frame(Rgb colour) {
  return drawImage(256, 128, [colour](int x, int y) {
    const bool edge = x < 2 || y < 2 || x >= 254 || y >= 126;
    return edge ? colour : rgb(0, 0, 0);
  });
}

}  // namespace

SAMPLE_CONTENT(setupPagePictures, 97) {
  auto& archive = root.archive("data.mrg");
  for (const Plate& p : kSprites) {
    archive.addFile("menusprites", samplegen::numberedFileName(p.number, p.label), samplegen::bmp(samplegen::plate(p)));
  }
  archive.addFile("menusprites", samplegen::numberedFileName(106, "RowsFrame"), samplegen::bmp(frame(rgb(120, 150, 200))));
  archive.addFile("menusprites", samplegen::numberedFileName(116, "BarsFrame"), samplegen::bmp(frame(rgb(200, 170, 90))));
  archive.addFile("menupictures", samplegen::numberedFileName(80, "Info"),
                  samplegen::bmp(samplegen::plate({80, 128, 16, "INFO", kBlue})));
}
