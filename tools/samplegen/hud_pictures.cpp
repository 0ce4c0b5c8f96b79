// The race HUD's sample pictures, drawn by code:
//  - "commontextures" of "data.mrg", numbered from 440 (clear of the low ids the common materials'
//    pictures take and of the venue textures tests place from 101): the speedometer dials "mph.jpg" and
//    "kmh.jpg", the rev counter "rpm.jpg", the needle "meter.jpg", the status panels "RightCorner.jpg"
//    and "RightCornerStunt.jpg", the labels "h_timeout.jpg" and "Scorelimit.jpg", the standings' row
//    mark "h_checker.jpg", the map marks "mapCheck", "mapGoal" and "mapCircle" (see-through around
//    them), the small dash "s-.jpg", the replay bar "redblob.bmp" and the messages ("press_space_to_start_race",
//    "waiting_for_players", "bad_connection", "watch_other_players", "near_limit" and the race-over
//    pictures);
//  - "commonsprites" 6, 16, 30, 40, 55, 56, 57, 62, 78 and 106: a lens flare, panel pieces, the bar
//    under the camera label, the start picture, the connection marker and the fade picture (black);
//  - the venue map of Bear Junction ("VenueMap.jpg", 200 x 200 in a framed 256 x 256 picture: the race
//    loop, the snow ramp, the lodge and the rocks over the ground) in the venue's "textures".
// Textures are powers of two on a side up to 256 (the OpenGL renderer takes no others); sprites are not.
// Words are written with the engine's built-in 8 x 7 font.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "engine/draw2d/font8x7.h"
#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/bear_junction_terrain.h"
#include "tools/samplegen/sample_pictures.h"
#include "tools/samplegen/sample_root.h"
#include "tools/samplegen/venue_map_frame.h"

namespace {

namespace pictures = tools::pictures;
using samplegen::drawImage;
using samplegen::Image;
using samplegen::mix;
using samplegen::rgb;
using samplegen::Rgb;
using samplegen::toIndexed;
using samplegen::bear_junction::groundHeight;
using samplegen::bear_junction::kTerrainWorldSize;

constexpr double kPi = 3.14159265358979;

// Whether the font's pixel of `text` at (x, y) is set, the text drawn `scale` times enlarged from
// (left, top).
bool textPixel(const std::string& text, int left, int top, int scale, int x, int y) {
  if (x < left || y < top) return false;
  const int column = (x - left) / scale, row = (y - top) / scale;
  const int index = column / 8;
  if (index >= static_cast<int>(text.size()) || row >= qvu_kFontGlyphHeight) return false;
  const uint8_t* glyph = qvu_GetFontGlyph(static_cast<uint8_t>(text[static_cast<size_t>(index)]));
  return glyph != nullptr && glyph[qvu_FontPixelOffset(column % 8, row)] != 0;
}

// A framed label: the text centred on a dark gradient.
Image label(int width, int height, const std::string& text, Rgb ink, Rgb ground, int scale) {
  const int left = (width - static_cast<int>(text.size()) * 8 * scale) / 2;
  const int top = (height - qvu_kFontGlyphHeight * scale) / 2;
  return drawImage(width, height, [=](int x, int y) {
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return mix(ground, rgb(255, 255, 255), 0.5);
    if (textPixel(text, left, top, scale, x, y)) return ink;
    return mix(ground, rgb(0, 0, 0), static_cast<double>(y) / height * 0.6);
  });
}

// A dial: a dark face, a scale of ticks with a figure at every `figureEvery`-th and the unit written
// below its centre. The HUD turns its needle clockwise from the scale's zero, `startDegrees` (screen
// degrees: 0 right, 90 down), by `degreesPerTick` per tick up to `ticks` ticks; the figures are
// `figureStep` apart from 0. The scale is where the needle moves: the speedometer's needle rests at the
// lower right (50 degrees) and turns 0.045 degrees per unit of speed (cm/s), the rev counter's 260
// degrees from 55 degrees over nine thousand revolutions.
struct Scale {
  double startDegrees, degreesPerTick;
  int ticks, figureEvery, figureStep;
};

Image dial(const std::string& unit, Rgb ring, Scale scale) {
  const int size = 128;
  const double c = 63.5;
  const double sweep = scale.degreesPerTick * scale.ticks;
  // The figures' top-left corners, a little inside the ticks.
  struct Figure {
    std::string text;
    int left, top;
  };
  std::vector<Figure> figures;
  for (int t = 0; t <= scale.ticks; t += scale.figureEvery) {
    const double a = (scale.startDegrees + scale.degreesPerTick * t) * kPi / 180.0;
    const std::string text = std::to_string(t / scale.figureEvery * scale.figureStep);
    const double fx = c + 36.0 * std::cos(a), fy = c + 36.0 * std::sin(a);
    figures.push_back({text, static_cast<int>(std::lround(fx - text.size() * 4.0 + 0.5)),
                       static_cast<int>(std::lround(fy - 3.0))});
  }
  return drawImage(size, size, [=](int x, int y) {
    const double dx = x - c, dy = y - c, d = std::sqrt(dx * dx + dy * dy);
    if (d > 62) return rgb(0, 0, 0);
    if (d > 58) return ring;
    if (textPixel(unit, 64 - static_cast<int>(unit.size()) * 8 / 2, 84, 1, x, y)) return rgb(240, 240, 240);
    for (const Figure& f : figures) {
      if (textPixel(f.text, f.left, f.top, 1, x, y)) return rgb(250, 250, 250);
    }
    const double angle = std::atan2(dy, dx) * 180.0 / kPi;  // 0 right, 90 down
    const double fromStart = std::fmod(angle - scale.startDegrees + 720.0, 360.0);
    if (fromStart <= sweep + 1.0) {
      const double ticks = fromStart / scale.degreesPerTick;
      const double offTick = std::fabs(ticks - std::round(ticks)) * scale.degreesPerTick;
      const bool major = static_cast<int>(std::round(ticks)) % scale.figureEvery == 0;
      if (offTick < (major ? 1.6 : 1.0) && d > (major ? 46 : 51)) return rgb(250, 250, 250);
      if (d > 55 && d <= 57) return mix(ring, rgb(250, 250, 250), 0.5);  // the arc the ticks stand on
    }
    return mix(rgb(20, 24, 40), rgb(50, 56, 80), d / 62.0);
  });
}

// The speedometer's scales: the needle turns 0.045 degrees per cm/s, 2.0117 per mph, 1.25 per km/h.
constexpr Scale kMphScale{50.0, 10 * 0.045 * 44.704, 13, 4, 40};
constexpr Scale kKmhScale{50.0, 20 * 0.045 * 27.7778, 10, 2, 40};
// The rev counter: 0 to 9 thousand revolutions over 260 degrees from 55.
constexpr Scale kRpmScale{55.0, 260.0 / 9.0, 9, 1, 1};

// A status panel: a slanted plate with the row labels of the lap race or the stunt contest, and a black
// field under each row of digits that the HUD sets over it (the digits are opaque pictures on black).
// Positions are the HUD's, less the panel's own place (the panel stands at x = W - 265; the stunt
// contest's 4 pixels higher). The large digits' glyphs stand on their pictures' feet, 24 rows tall, and
// the medium totals' 12 rows share that foot line, so each row reads "LABEL digit / total": the label
// just left of its field, halfway up the large glyph, and a slash between the digit and its total. The
// time fields carry their separators in the gaps the HUD leaves between the digit pairs: minutes, a
// colon, seconds, a point, hundredths. The stunt score's row reads SCORE on both panels, the word of
// the results table and of the score limit.
Image panel(bool stunt) {
  struct Label {
    int x, y;
    std::string text;
  };
  struct Field {
    int left, top, right, bottom;  // inclusive
  };
  struct Dot {
    int left, top, size;
  };
  const int width = 256, height = stunt ? 128 : 256;
  std::vector<Label> labels;
  std::vector<Field> fields;
  std::vector<Dot> dots;
  std::vector<Label> slashes;  // drawn twice as tall, in white
  if (stunt) {
    // The contest time: four large digits (16 x 32) at 105, 128, 161 and 184, pictures from row 4
    // (glyphs 12 to 35); the position's large digit at 131 and its total at 189 (glyphs to row 76); the
    // score's seven large digits from 77 to 230 (glyphs 96 to 119).
    labels = {{65, 21, "TIME"}, {99, 62, "POS"}, {29, 105, "SCORE"}};
    fields = {{103, 2, 201, 37}, {129, 43, 198, 78}, {75, 86, 232, 121}};
    dots = {{150, 17, 4}, {150, 28, 4}};
    slashes = {{164, 65, "/"}};
  } else {
    // The gate's two large digits at 137 and 165 (pictures from row -5, glyphs 3 to 26) and its total's
    // one or two medium ones at 213 and 224; the position's at 93 (glyph 41 to 64) and its total at 139;
    // the lap's at 175 (glyph 78 to 101) and its total at 223.
    labels = {{97, 12, "GATE"},     {61, 50, "POS"},      {143, 87, "LAP"},  {46, 148, "LAP TIME"},
              {46, 170, "BEST LAP"}, {46, 192, "RACE TIME"}, {46, 236, "SCORE"}};
    fields = {{135, 0, 233, 28}, {91, 31, 148, 66}, {173, 68, 232, 103}};
    slashes = {{193, 15, "/"}, {120, 53, "/"}, {203, 90, "/"}};
    // Three times of six small digits (8 x 16) at 181, 191, 204, 214, 227 and 237, rows from 145, 167
    // and 189; the stunt score's seven from 177.
    for (const int top : {145, 167, 189}) {
      fields.push_back({181, top, 244, top + 15});
      dots.push_back({199, top + 3, 2});
      dots.push_back({199, top + 9, 2});
      dots.push_back({222, top + 12, 2});
    }
    fields.push_back({177, 233, 244, 248});
  }
  return drawImage(width, height, [=](int x, int y) {
    if (x < 40 - y / 8) return rgb(0, 0, 0);
    for (const Dot& d : dots) {
      if (x >= d.left && x < d.left + d.size && y >= d.top && y < d.top + d.size) return rgb(255, 255, 255);
    }
    for (const Label& s : slashes) {
      if (y >= s.y && textPixel(s.text, s.x, s.y, 1, x, s.y + (y - s.y) / 2)) return rgb(255, 255, 255);
    }
    for (const Field& f : fields) {
      if (x >= f.left && x <= f.right && y >= f.top && y <= f.bottom) return rgb(0, 0, 0);
    }
    for (const Label& l : labels) {
      if (textPixel(l.text, l.x, l.y, 1, x, y)) return rgb(255, 230, 120);
    }
    return mix(rgb(16, 32, 70), rgb(40, 70, 130), static_cast<double>(x) / width);
  });
}

// The distance from (x, y) to the race loop: the closed line through its gates' centres.
float distanceToLoop(float x, float y) {
  using samplegen::bear_junction::kLoopGates;
  const size_t n = std::size(kLoopGates);
  float best = 1e30f;
  for (size_t i = 0; i < n; ++i) {
    const auto& a = kLoopGates[i];
    const auto& b = kLoopGates[(i + 1) % n];
    const float ax = (a.x1 + a.x2) / 2.0f, ay = (a.y1 + a.y2) / 2.0f;
    const float bx = (b.x1 + b.x2) / 2.0f, by = (b.y1 + b.y2) / 2.0f;
    const float dx = bx - ax, dy = by - ay;
    const float t = std::fmax(0.0f, std::fmin(1.0f, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
    best = std::fmin(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
  }
  return best;
}

bool inside(const samplegen::bear_junction::Box& b, float x, float y) {
  return x >= b.left && x <= b.right && y >= b.near && y <= b.far;
}

// The venue map of Bear Junction, in the top-left 200 x 200 pixels of its frame's 256 x 256 picture:
// the valley's floor pale blue, the slopes darker by height, the race loop a white band 5 pixels wide
// over it, the snow ramp gold, the lodge brown and the rocks grey. The map spans the whole venue, so the
// loop takes its middle third.
Image venueMap() {
  namespace bj = samplegen::bear_junction;
  return samplegen::framedVenueMap("BEAR JUNCTION", [](int x, int y) {
    const float wx = (x + 0.5f) * kTerrainWorldSize / 200.0f;
    const float wy = (199 - y + 0.5f) * kTerrainWorldSize / 200.0f;
    if (inside(bj::kSnowRamp, wx, wy)) return rgb(250, 200, 40);
    if (inside(bj::kLodge, wx, wy)) return rgb(150, 80, 40);
    if (inside(bj::kRockWest, wx, wy) || inside(bj::kRockEast, wx, wy)) return rgb(110, 110, 120);
    const float d = distanceToLoop(wx, wy);
    if (d < 200.0f) return rgb(250, 250, 255);
    if (d < 300.0f) return rgb(60, 70, 110);  // the band's dark edge
    const double t = std::fmin(1.0, std::fmax(0.0, groundHeight(wx, wy) / 2600.0));
    if (std::fabs(wx - 8192.0f) < 2500.0f) return mix(rgb(150, 170, 205), rgb(120, 140, 180), t);
    return mix(rgb(100, 115, 150), rgb(35, 45, 75), t);
  });
}

Image disc(int size, Rgb inner, Rgb outer, bool ring) {
  return drawImage(size, size, [=](int x, int y) {
    const double c = (size - 1) / 2.0, d = std::hypot(x - c, y - c) / (size / 2.0);
    if (d > 1.0) return rgb(0, 0, 0);
    if (ring && d < 0.6) return rgb(0, 0, 0);
    return mix(inner, outer, d);
  });
}

using samplegen::jpeg;
using samplegen::bmp8;

}  // namespace

SAMPLE_CONTENT(hudPictures, 42) {
  tools::MergedArchiveWriter& data = root.archive("data.mrg");
  // The common textures, numbered in the order added.
  int number = 440;
  struct Numbered {
    tools::MergedArchiveWriter& archive;
    int& number;
    void addFile(const char* folder, const std::string& name, std::vector<uint8_t> bytes) {
      archive.addFile(folder, std::to_string(number++) + "." + name, std::move(bytes));
    }
  } archive{data, number};
  const char* folder = "commontextures";
  archive.addFile(folder, "mph.jpg", jpeg(dial("MPH", rgb(200, 60, 40), kMphScale)));
  archive.addFile(folder, "kmh.jpg", jpeg(dial("KM/H", rgb(40, 120, 200), kKmhScale)));
  archive.addFile(folder, "rpm.jpg", jpeg(dial("RPM", rgb(200, 160, 40), kRpmScale)));
  archive.addFile(folder, "meter.jpg", jpeg(drawImage(64, 4, [](int x, int y) {
                    return y == 0 || y == 3 ? rgb(120, 20, 10) : mix(rgb(255, 90, 40), rgb(255, 230, 80), x / 63.0);
                  })));
  archive.addFile(folder, "RightCorner.jpg", jpeg(panel(false)));
  archive.addFile(folder, "RightCornerStunt.jpg", jpeg(panel(true)));
  // The race-end countdown's banner stands at y 5 over its digits at y 35: 16 rows, clear of them.
  archive.addFile(folder, "h_timeout.jpg", jpeg(label(128, 16, "TIME OUT", rgb(255, 80, 60), rgb(40, 10, 10), 2)));
  archive.addFile(folder, "Scorelimit.jpg", jpeg(label(128, 32, "LIMIT", rgb(255, 230, 120), rgb(16, 32, 70), 2)));
  archive.addFile(folder, "h_checker.jpg", jpeg(drawImage(16, 16, [](int x, int y) {
                    return ((x / 4 + y / 4) % 2 == 0) ? rgb(250, 250, 250) : rgb(10, 10, 10);
                  })));
  // The map marks: 8-bit, their black ground see-through (".t": the top-left pixel's entry), so that
  // only the discs and the ring cover the map. The HUD finds them by "mapCheck.jpg" and so on, which
  // names the same textures (the extension does not count).
  auto seeThrough = [](const Image& image) { return pictures::writeIndexedBmp(samplegen::toIndexedSeeThrough(image), 8); };
  archive.addFile(folder, "mapCheck.t.bmp", seeThrough(disc(8, rgb(255, 240, 80), rgb(200, 120, 20), false)));
  archive.addFile(folder, "mapGoal.t.bmp", seeThrough(disc(8, rgb(255, 255, 255), rgb(40, 200, 60), false)));
  archive.addFile(folder, "mapCircle.t.bmp", seeThrough(disc(16, rgb(255, 60, 40), rgb(255, 140, 60), true)));
  // As wide as a small digit (8 x 16), the bar as wide as a digit's glyph.
  archive.addFile(folder, "s-.jpg", jpeg(drawImage(8, 16, [](int x, int y) {
                    return x <= 4 && y >= 6 && y <= 7 ? rgb(255, 255, 255) : rgb(0, 0, 0);
                  })));
  archive.addFile(folder, "redblob.bmp", bmp8(drawImage(16, 8, [](int, int y) {
                    return mix(rgb(250, 60, 40), rgb(150, 20, 10), y / 7.0);
                  })));
  const struct {
    const char* name;
    const char* text;
    Rgb ink;
  } messages[] = {
      {"press_space_to_start_race.jpg", "PRESS SPACE TO START", rgb(255, 255, 255)},
      {"waiting_for_players.jpg", "WAITING FOR PLAYERS", rgb(255, 230, 120)},
      {"bad_connection.jpg", "BAD CONNECTION", rgb(255, 90, 60)},
      {"watch_other_players.jpg", "WATCH THE OTHERS", rgb(200, 230, 255)},
      {"near_limit.jpg", "NEAR THE LIMIT", rgb(255, 200, 80)},
      {"race_over.jpg", "RACE OVER", rgb(255, 255, 255)},
      {"race_over_timeout.jpg", "TIME OUT", rgb(255, 255, 255)},
      {"race_over_timelimit.jpg", "TIME LIMIT", rgb(255, 255, 255)},
      {"race_over_scorelimit.jpg", "SCORE LIMIT", rgb(255, 255, 255)},
  };
  for (const auto& m : messages) {
    const bool small = std::string(m.text).size() * 16 + 16 > 256;
    archive.addFile(folder, m.name, jpeg(label(256, 32, m.text, m.ink, rgb(20, 40, 90), small ? 1 : 2)));
  }

  const char* sprites = "commonsprites";
  data.addFile(sprites, "6.Flare.bmp", bmp8(disc(32, rgb(255, 250, 220), rgb(120, 90, 40), false)));
  data.addFile(sprites, "16.PanelLeft.bmp", bmp8(disc(16, rgb(80, 120, 200), rgb(20, 40, 90), false)));
  data.addFile(sprites, "30.PanelDot.bmp", bmp8(disc(16, rgb(200, 200, 220), rgb(60, 60, 90), false)));
  data.addFile(sprites, "40.LabelBar.bmp", bmp8(drawImage(16, 32, [](int, int y) {
                    return mix(rgb(10, 20, 50), rgb(30, 50, 100), y / 31.0);
                  })));
  data.addFile(sprites, "55.PanelLeftWing.bmp", bmp8(drawImage(64, 32, [](int x, int) {
                    return mix(rgb(20, 40, 90), rgb(60, 90, 160), x / 63.0);
                  })));
  data.addFile(sprites, "56.PanelRightWing.bmp", bmp8(drawImage(64, 32, [](int x, int) {
                    return mix(rgb(60, 90, 160), rgb(20, 40, 90), x / 63.0);
                  })));
  data.addFile(sprites, "57.PanelTop.bmp", bmp8(drawImage(128, 16, [](int, int y) {
                    return mix(rgb(60, 90, 160), rgb(20, 40, 90), y / 15.0);
                  })));
  data.addFile(sprites, "62.StartPicture.bmp", bmp8(label(160, 48, "GET READY", rgb(255, 230, 120), rgb(20, 40, 90), 2)));
  data.addFile(sprites, "78.ConnectionMarker.bmp", bmp8(drawImage(16, 16, [](int x, int y) {
                    const bool bar = (x >= 2 && x <= 4 && y >= 10) || (x >= 7 && x <= 9 && y >= 6) ||
                                     (x >= 12 && x <= 14 && y >= 2);
                    return bar ? rgb(255, 60, 40) : rgb(0, 0, 0);
                  })));
  data.addFile(sprites, "106.Fade.bmp", bmp8(drawImage(16, 16, [](int, int) { return rgb(0, 0, 0); })));

  root.archive("LEVELS\\Bear Junction.mrg").addFile("textures", "VenueMap.jpg", jpeg(venueMap()));
}
