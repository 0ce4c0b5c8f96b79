// The pictures the join and host pages queue, in "menupictures": the two page titles, the two small
// captions either side of the join page's option rows (they fit the 88 pixels left free there), the
// Internet list's status plates (list ready, measuring), the help lines of the
// highlighted control, the host page's plate and its Host button.
#include "tools/samplegen/plate_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::Plate;
using samplegen::rgb;
using samplegen::Rgb;

using samplegen::kMenuHighlight;

const Rgb kTitle = rgb(40, 80, 170), kBand = rgb(70, 70, 90), kReady = rgb(30, 130, 70), kBusy = rgb(180, 140, 30);

const Plate kTitles[] = {{20, 256, 32, "JOIN GAME", kTitle}, {21, 256, 32, "HOST GAME", kTitle}};

const Plate kPlates[] = {
    {22, 88, 16, "SERVERS", kBand},              {23, 88, 16, "PLAYERS", kBand},
    {24, 128, 16, "LIST READY", kReady},         {25, 128, 16, "MEASURING", kBusy},
    {26, 256, 16, "JOIN THE SELECTED GAME", kBand}, {27, 256, 16, "BACK TO THE MAIN MENU", kBand},
    {28, 256, 16, "SHOW THE OTHER LIST", kBand}, {29, 128, 16, "HOST SETTINGS", kBand},
    {31, 150, 39, "HOST", kReady},               {32, 150, 39, "HOST", kMenuHighlight},
};

}  // namespace

SAMPLE_CONTENT(lobbyPagePictures, 97) {
  auto& archive = root.archive("data.mrg");
  for (const Plate& p : kTitles) {
    archive.addFile("menupictures", samplegen::numberedFileName(p.number, p.label),
                    samplegen::seeThroughBmp(samplegen::titlePlate(p)));
  }
  for (const Plate& p : kPlates) {
    archive.addFile("menupictures", samplegen::numberedFileName(p.number, p.label), samplegen::bmp(samplegen::plate(p)));
  }
}
