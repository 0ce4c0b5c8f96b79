// The sprites of the main and single-play menus, in the menu port's "menusprites" folder: the main
// menu's nine buttons (normal and highlighted), the two menus' tab pictures, the single-play page's
// start and back buttons and the lock mark beside a venue or configuration not yet won.
#include "tools/samplegen/plate_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::drawImage;
using samplegen::Image;
using samplegen::Plate;
using samplegen::rgb;
using samplegen::Rgb;

using samplegen::kMenuGreen;
using samplegen::kMenuHighlight;

const Rgb kButton = rgb(40, 80, 170), kTab = rgb(70, 70, 90);

const Plate kMainButtons[] = {
    {167, 256, 32, "CHAMPIONSHIPS", kButton}, {166, 256, 32, "CHAMPIONSHIPS", kMenuHighlight},
    {151, 256, 32, "SINGLE RACE", kButton},   {150, 256, 32, "SINGLE RACE", kMenuHighlight},
    {153, 256, 32, "HOST GAME", kButton},     {152, 256, 32, "HOST GAME", kMenuHighlight},
    {155, 256, 32, "JOIN GAME", kButton},     {154, 256, 32, "JOIN GAME", kMenuHighlight},
    {157, 256, 32, "PLAYER", kButton},        {156, 256, 32, "PLAYER", kMenuHighlight},
    {159, 256, 32, "OPTIONS", kButton},       {158, 256, 32, "OPTIONS", kMenuHighlight},
    {161, 256, 32, "SAVED GAMES", kButton},   {160, 256, 32, "SAVED GAMES", kMenuHighlight},
    {163, 256, 32, "RECORDS", kButton},       {162, 256, 32, "RECORDS", kMenuHighlight},
    {165, 256, 32, "QUIT", kButton},          {164, 256, 32, "QUIT", kMenuHighlight},
    // Tab pictures: current, other.
    {212, 84, 24, "PLAYER", kMenuHighlight},           {213, 84, 24, "PLAYER", kTab},
    {216, 84, 24, "RACE", kMenuHighlight},             {217, 84, 24, "RACE", kTab},
    // The single-play page's start and back buttons.
    {30, 150, 39, "START", kMenuGreen},              {31, 150, 39, "START", kMenuHighlight},
    {231, 150, 39, "BACK", kTab},             {230, 150, 39, "BACK", kMenuHighlight},
};

// The lock mark: a small gold padlock on black (black is see-through for sprites).
Image lockMark() {
  return drawImage(16, 16, [](int x, int y) {
    const bool shackle = y >= 1 && y <= 7 && ((x >= 4 && x <= 5) || (x >= 10 && x <= 11) || (y <= 2 && x >= 4 && x <= 11));
    const bool body = y >= 7 && y <= 14 && x >= 2 && x <= 13;
    const bool keyhole = body && x >= 7 && x <= 8 && y >= 9 && y <= 12;
    if (keyhole) return rgb(40, 30, 10);
    if (body) return rgb(220, 180, 40);
    return shackle ? rgb(200, 200, 210) : rgb(0, 0, 0);
  });
}

}  // namespace

SAMPLE_CONTENT(menuPagePictures, 96) {
  auto& archive = root.archive("data.mrg");
  for (const Plate& p : kMainButtons) {
    archive.addFile("menusprites", samplegen::numberedFileName(p.number, p.label), samplegen::bmp(samplegen::plate(p)));
  }
  archive.addFile("menusprites", samplegen::numberedFileName(273, "Lock"), samplegen::seeThroughBmp(lockMark()));
}
