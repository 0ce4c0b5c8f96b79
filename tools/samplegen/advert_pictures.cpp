// Billboard advert pictures for the test peers that play the advert picture server: small baseline
// JPEGs in "advert_server\", outside the level folder (the game itself never reads this folder; its
// advert pictures arrive from the server into "LEVELS").
#include <string>

#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/sample_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::rgb;
using tools::pictures::Image;
using tools::pictures::Rgb;

// A 64 x 32 poster: a plain field with a band of stripes along the bottom eighth.
Image poster(Rgb field, Rgb band) {
  return samplegen::drawImage(64, 32, [=](int x, int y) { return y >= 28 && (x / 4) % 2 == 0 ? band : field; });
}

}  // namespace

SAMPLE_CONTENT(advertPictures, 48) {
  root.makeFolder("advert_server");
  root.writeFile("advert_server\\red_lodge.jpg", tools::pictures::writeJpeg(poster(rgb(200, 30, 40), rgb(250, 250, 250)), 90));
  root.writeFile("advert_server\\green_pines.jpg", tools::pictures::writeJpeg(poster(rgb(30, 150, 60), rgb(20, 20, 20)), 90));
  root.writeFile("advert_server\\blue_ice.jpg", tools::pictures::writeJpeg(poster(rgb(40, 80, 210), rgb(240, 220, 40)), 90));
}
