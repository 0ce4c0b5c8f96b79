// The records menu's sprites, in the menu port's "menusprites" folder: its two tabs (lap times, race
// times; current and other) and the column captions above and below its list.
#include "tools/samplegen/plate_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::Plate;
using samplegen::rgb;
using samplegen::Rgb;

const Rgb kCurrent = rgb(220, 120, 20), kOther = rgb(70, 70, 90), kCaption = rgb(30, 40, 70);

const Plate kRecordsSprites[] = {
    {220, 84, 24, "LAP TIMES", kCurrent},  {221, 84, 24, "LAP TIMES", kOther},
    {222, 84, 24, "RACE TIMES", kCurrent}, {223, 84, 24, "RACE TIMES", kOther},
    {241, 256, 32, "RIDER  SLED", kCaption}, {242, 256, 32, "DATE  BEST LAP", kCaption},
    {245, 256, 32, "RIDER  SLED", kCaption}, {246, 256, 32, "DATE  RACE TIME", kCaption},
    {243, 256, 32, "YOUR BEST", kCaption},   {244, 256, 32, "ON THIS MACHINE", kCaption},
};

}  // namespace

SAMPLE_CONTENT(recordsPictures, 97) {
  auto& archive = root.archive("data.mrg");
  for (const Plate& p : kRecordsSprites) {
    archive.addFile("menusprites", samplegen::numberedFileName(p.number, p.label), samplegen::bmp(samplegen::plate(p)));
  }
}
