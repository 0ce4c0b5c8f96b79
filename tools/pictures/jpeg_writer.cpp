/*
 * Encodes a picture as JPEG in memory with libjpeg. writeJpeg() holds the output buffer and the
 * error record; encode() fills them and reports success. A libjpeg error formats its message into
 * the record and jumps back into encode(), which cleans up and returns false, and the caller then
 * gets an empty vector.
 */
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "tools/pictures/picture_writers.h"

namespace tools::pictures {
namespace {

struct WriterErrors {
  // First in the struct, so the manager pointer libjpeg hands back can be cast to the whole
  // record.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this handler does not return.
void writerErrorExit(j_common_ptr info) {
  WriterErrors* errors = reinterpret_cast<WriterErrors*>(info->err);
  errors->manager.format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void writerQuiet(j_common_ptr, int) {}

// The encoder proper; kept free of objects with destructors because libjpeg leaves it by a jump.
bool encode(const Image& image, int quality, bool greyscale, unsigned char** buffer, unsigned long* size,
            WriterErrors* errors) {
  jpeg_compress_struct info;
  info.err = jpeg_std_error(&errors->manager);
  errors->manager.error_exit = writerErrorExit;
  errors->manager.emit_message = writerQuiet;
  if (setjmp(errors->jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = greyscale ? 1 : 3;
  info.in_color_space = greyscale ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // Taken from libjpeg's image pool, so destroying the encoder frees it on the error path too;
  // three bytes a pixel also cover the greyscale case.
  JSAMPLE* row = static_cast<JSAMPLE*>(
      (*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                               static_cast<size_t>(image.width) * 3));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb& c = image.at(x, y);
      if (greyscale) {
        // Greyscale takes the red value alone; green and blue have no effect.
        row[x] = c.r;
      } else {
        row[x * 3] = c.r;
        row[x * 3 + 1] = c.g;
        row[x * 3 + 2] = c.b;
      }
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::vector<uint8_t> writeJpeg(const Image& image, int quality, bool greyscale, std::string* error) {
  WriterErrors errors{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = encode(image, quality, greyscale, &buffer, &size, &errors);
  std::vector<uint8_t> out;
  if (ok && buffer) out.assign(buffer, buffer + size);
  std::free(buffer);
  if (!ok && error) *error = errors.message;
  return out;
}

}  // namespace tools::pictures
