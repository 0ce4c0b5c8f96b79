// The venue preview's stand-by pictures in "menusprites": 74, shown while no venue can be selected (a
// snowfield under a red cross), and 73, shown for a venue that is not enabled for Internet games (a
// night globe with a red bar). Both have the size of the sample venue's own preview.
#include <cmath>
#include <cstdlib>

#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/sample_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::drawImage;
using samplegen::Image;
using samplegen::mix;
using samplegen::rgb;

constexpr int kWidth = 128;
constexpr int kHeight = 96;

Image unavailable() {
  return drawImage(kWidth, kHeight, [](int x, int y) {
    if (x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2) return rgb(220, 230, 250);
    const double u = static_cast<double>(x) / kWidth, v = static_cast<double>(y) / kHeight;
    const bool cross = std::fabs(u - v) < 0.05 || std::fabs(u + v - 1.0) < 0.05;
    if (cross && u > 0.15 && u < 0.85) return rgb(200, 30, 30);
    const double drift = 0.5 + 0.5 * samplegen::valueNoise(x, y, 16, 73);
    return mix(rgb(150, 160, 180), rgb(235, 240, 250), drift);
  });
}

Image notOnline() {
  return drawImage(kWidth, kHeight, [](int x, int y) {
    if (x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2) return rgb(220, 230, 250);
    const double dx = x - kWidth / 2.0, dy = y - kHeight / 2.0, r = std::sqrt(dx * dx + dy * dy);
    if (std::abs(y - kHeight / 2) < 5 && std::abs(x - kWidth / 2) < 46) return rgb(210, 40, 40);
    if (r < 36) {
      const bool grid = std::fmod(std::fabs(dx) + 0.5, 12.0) < 1.0 || std::fmod(std::fabs(dy) + 0.5, 12.0) < 1.0;
      return grid ? rgb(140, 190, 240) : mix(rgb(30, 70, 150), rgb(10, 25, 70), r / 36.0);
    }
    return rgb(8, 12, 35);
  });
}

}  // namespace

SAMPLE_CONTENT(levelSelectPictures, 96) {
  auto& archive = root.archive("data.mrg");
  namespace pictures = tools::pictures;
  archive.addFile("menusprites", "73.PreviewNotOnline.bmp", pictures::writeIndexedBmp(samplegen::toIndexed(notOnline()), 8));
  archive.addFile("menusprites", "74.PreviewUnavailable.bmp",
                  pictures::writeIndexedBmp(samplegen::toIndexed(unavailable()), 8));
}
