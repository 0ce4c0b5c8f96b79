// What the OpenGL render fixtures share, free of engine and game: the back buffer read back top row
// first and an RGBA frame kept as a PNG. Header only: the including test program links GL and libpng.
#pragma once

#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/pixel_work.h"

namespace test_support {

// The back buffer's width x height pixels from the lower left corner, top row first, RGBA. Throws when an
// earlier run of this process drew without pixels: the GL layer draws nothing for the rest of it.
inline std::vector<uint8_t> readBackBuffer(int width, int height) {
  if (gDrawingLeftOut) {
    throw std::logic_error("a run earlier in this test process drew nothing (drawWithoutPixelWork): no pixels to read");
  }
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> rows(bottomUp.size());
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::copy_n(bottomUp.data() + (height - 1 - y) * rowBytes, rowBytes, rows.data() + y * rowBytes);
  }
  return rows;
}

// Writes the RGBA rows (top first) as an 8-bit PNG; false when the file cannot be made or written.
inline bool writeRgbaPng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * 4));
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

}  // namespace test_support
