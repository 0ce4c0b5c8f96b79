// The records menu's sprites, in the menu port's "menusprites" folder: its two tabs (lap time, race
// time; current and other) and the column captions above and below its list.
#include <string>

#include "tools/samplegen/plate_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::Plate;
using samplegen::rgb;
using samplegen::Rgb;

using samplegen::kMenuGrey;
using samplegen::kMenuHighlight;

const Rgb kCaption = rgb(30, 40, 70);

const Plate kTabs[] = {
    {220, 84, 24, "LAP TIMES", kMenuHighlight}, {221, 84, 24, "LAP TIMES", kMenuGrey},
    {222, 84, 24, "RACE TIME", kMenuHighlight}, {223, 84, 24, "RACE TIME", kMenuGrey},
};

struct Caption {
  int number;
  const char* label;
  bool right;  // the right one of a pair: its band ends with the list under it
};
// Above the list (lap times, race times) and above the own line.
const Caption kCaptions[] = {{241, "RIDER        SLED", false}, {242, "DATE     BEST LAP", true},
                             {245, "RIDER        SLED", false}, {246, "DATE    RACE TIME", true},
                             {243, "YOUR BEST", false},         {244, "ON THIS MACHINE", true}};

}  // namespace

SAMPLE_CONTENT(recordsPictures, 97) {
  auto& archive = root.archive("data.mrg");
  for (const Plate& p : kTabs) {
    archive.addFile("menusprites", samplegen::numberedFileName(p.number, p.label), samplegen::bmp(samplegen::plate(p)));
  }
  for (const Caption& c : kCaptions) {
    archive.addFile("menusprites", samplegen::numberedFileName(c.number, c.label),
                    samplegen::seeThroughBmp(samplegen::captionPlate({c.number, 256, 32, c.label, kCaption},
                                                                      c.right ? samplegen::kRightCaptionBand : 0)));
  }
}
