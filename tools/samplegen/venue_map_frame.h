// The frame of a sample venue's HUD map: the map's 200 x 200 pixels stand in the top-left corner of a
// 256 x 256 picture (textures are powers of two) that the HUD shows whole, from the screen's left
// edge plus 10 down to its bottom edge; the strip right of the map and the one below it show this frame.
#pragma once

#include <functional>
#include <string>

#include "tools/samplegen/sample_pictures.h"

namespace samplegen {

// The map's side in pixels: the venue's whole square.
inline constexpr int kVenueMapSide = 200;

// A 256 x 256 map picture: `map` at pixels with x and y below 200, around it a light edge and the
// frame, a plate in the HUD's blue with a north arrow and the key to the map's marks at the right
// and the venue's name below the map.
Image framedVenueMap(const std::string& venueName, const std::function<Rgb(int x, int y)>& map);

}  // namespace samplegen
