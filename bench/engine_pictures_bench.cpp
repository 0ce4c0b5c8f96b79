// Picture decoding: a 1024 x 1024 JPEG to 16-bit pixels against libjpeg-turbo decoding the same data
// to RGB, the same picture reduced to 8 bits, and BMP and PICT pictures of the same size.
#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "engine/base/errors.h"
#include "engine/data/jpeg.h"
#include "engine/data/picture_decode.h"
#include "tools/pictures/picture_writers.h"

namespace {

namespace pw = tools::pictures;

// The static is built on the first call and reused from then on, so the decoders and the quantizer
// work on the same pixels and the picture is made once per process.
const pw::Image& picture() {
  static const pw::Image image = pw::testImage(1024, 1024, 3);
  return image;
}
// Encoded once from picture(). The callers fetch it before their timed loops start, so encoding
// stays out of the figures, and the engine and libjpeg-turbo get identical bytes.
const std::vector<uint8_t>& jpeg() {
  static const std::vector<uint8_t> bytes = pw::writeJpeg(picture(), 85);
  return bytes;
}

// Times one decode and the release of its results per iteration. The decoder's options come from
// the global qvu_DepackPrefs, not from a parameter, so each caller must set that record before it
// calls this.
void depack(benchmark::State& state, int16_t type, const std::vector<uint8_t>& bytes) {
  for (auto _ : state) {
    uint8_t* bitmap = nullptr;
    // Starts as null so that the free below does nothing when a decode yields no palette.
    qvu_PaletteEntry* palette = nullptr;
    uint16_t w, h, rb, depth;
    int16_t count;
    if (!qvu_DepackPict(type, bytes.data(), static_cast<uint32_t>(bytes.size()), &bitmap, &w, &h, &rb, &depth,
                        &palette, &count)) {
      state.SkipWithError("decode failed");
      // The error code is global and outlives this benchmark, so it is cleared here to keep a
      // failed decode from showing up in a later check.
      gErrorCode = 0;
      break;
    }
    benchmark::DoNotOptimize(bitmap[0]);
    std::free(bitmap);
    std::free(palette);
  }
  // An item is a pixel: 1024 x 1024 = 1,048,576 for each iteration, so the reported rate is pixels
  // per second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 1024);
}

void BM_DepackJpegTo16Bits(benchmark::State& state) {
  // A fresh record drops whatever an earlier benchmark set. The masks then ask for red in bits 11
  // to 15 and green in bits 5 to 10 of a pixel.
  qvu_DepackPrefs = qvu_DepackPrefsRecord{};
  qvu_DepackPrefs.redMask = 0xF800;
  qvu_DepackPrefs.greenMask = 0x07E0;
  depack(state, qvu_kPictTypeJPEG, jpeg());
}
BENCHMARK(BM_DepackJpegTo16Bits)->Unit(benchmark::kMillisecond);

// The error handler receives only a pointer to the manager and casts it to Errors to reach the
// jump buffer, so manager must stay the first member.
struct Errors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// The peer: libjpeg-turbo to RGB into one buffer, a scan line at a time, with its own memory source.
void BM_LibjpegToRgb(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = jpeg();
  std::vector<uint8_t> rgb(1024 * 1024 * 3);
  for (auto _ : state) {
    jpeg_decompress_struct info;
    Errors errors;
    info.err = jpeg_std_error(&errors.manager);
    // libjpeg requires that error_exit not return, and its default ends the process. Jumping back
    // to setjmp turns a failure into a skipped benchmark. It is set after jpeg_std_error, which
    // would otherwise overwrite it.
    errors.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<Errors*>(c->err)->jump, 1); };
    if (setjmp(errors.jump)) {
      jpeg_destroy_decompress(&info);
      state.SkipWithError("libjpeg failed");
      break;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    // Must come after jpeg_read_header, which chooses a default output format, and before
    // jpeg_start_decompress, which settles it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
      // jpeg_read_scanlines advances output_scanline, so the next row's address follows from it:
      // row 10 starts at byte 10 * 3,072 = 30,720.
      JSAMPROW row = rgb.data() + static_cast<size_t>(info.output_scanline) * 1024 * 3;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(rgb[0]);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 1024);
}
BENCHMARK(BM_LibjpegToRgb)->Unit(benchmark::kMillisecond);

void BM_DepackJpegReducedTo8Bits(benchmark::State& state) {
  qvu_DepackPrefs = qvu_DepackPrefsRecord{};
  qvu_DepackPrefs.reduceTo8Bits = 1;
  depack(state, qvu_kPictTypeJPEG, jpeg());
  qvu_DepackPrefs = qvu_DepackPrefsRecord{};
}
BENCHMARK(BM_DepackJpegReducedTo8Bits)->Unit(benchmark::kMillisecond);

void BM_DepackBmp24(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count, and the picture need be encoded only once.
  static const std::vector<uint8_t> bytes = pw::writeBmp(picture(), 24);
  qvu_DepackPrefs = qvu_DepackPrefsRecord{};
  depack(state, qvu_kPictTypeGuess, bytes);
}
BENCHMARK(BM_DepackBmp24)->Unit(benchmark::kMillisecond);

void BM_DepackPict32(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = pw::writePict32(picture());
  qvu_DepackPrefs = qvu_DepackPrefsRecord{};
  depack(state, qvu_kPictTypeGuess, bytes);
}
BENCHMARK(BM_DepackPict32)->Unit(benchmark::kMillisecond);

void BM_QuantizePict(benchmark::State& state) {
  qvu_DepackPrefs = qvu_DepackPrefsRecord{};
  std::vector<uint16_t> pixels(1024 * 1024);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = pw::to555(picture().pixels[i]);
  for (auto _ : state) {
    // The quantizer takes the address of the pointer and of the row size, depth, palette and
    // count, so each round starts with a new buffer and restored values. The allocation and copy
    // are therefore part of the time.
    auto* bitmap = static_cast<uint8_t*>(std::malloc(pixels.size() * 2));
    std::copy(pixels.begin(), pixels.end(), reinterpret_cast<uint16_t*>(bitmap));
    uint16_t rowBytes = 2048, depth = 16;
    qvu_PaletteEntry* palette = nullptr;
    int16_t count = 0;
    qvu_QuantizePict(&bitmap, 1024, 1024, &rowBytes, &depth, &palette, &count, static_cast<uint8_t>(state.range(0)));
    benchmark::DoNotOptimize(bitmap[0]);
    std::free(bitmap);
    std::free(palette);
  }
}
BENCHMARK(BM_QuantizePict)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
