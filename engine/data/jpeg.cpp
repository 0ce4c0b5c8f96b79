#include "engine/data/jpeg.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "engine/base/errors.h"

// libjpeg leaves a failed call through its error exit, which must not return. Ours jumps back to the
// decoding routine that armed it (libjpeg is C and its frames hold nothing to unwind). The routine
// keeps everything that outlives the jump in a record owned by its caller, and the frames between
// the jump and its target hold no C++ objects with destructors.

namespace {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void JpegErrorExitJump(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Warnings and traces stay silent; warnings are still counted.
void JpegEmitMessage(j_common_ptr info, int level) {
  if (level < 0) info->err->num_warnings++;
}
void JpegOutputMessage(j_common_ptr) {}
void JpegFormatMessage(j_common_ptr, char* buffer) { buffer[0] = '\0'; }

// The engine's manager with the exit every decode arms before it calls libjpeg.
void JpegSetUpErrors(JpegErrors* errors) {
  qvu_JpegErrorDefaults(&errors->manager);
  errors->manager.error_exit = JpegErrorExitJump;
}

}  // namespace

void qvu_JpegErrorDefaults(jpeg_error_mgr* manager) {
  jpeg_std_error(manager);
  manager->error_exit = JpegDefaultErrorExit;
  manager->emit_message = JpegEmitMessage;
  manager->output_message = JpegOutputMessage;
  manager->format_message = JpegFormatMessage;
  manager->trace_level = 0;
}

void JpegDefaultErrorExit(jpeg_common_struct* info) {
  jpeg_destroy(info);
  qv_Error(qvu_illegalNonCustomJPEGErrProc);
}

namespace {

// The source over memory. When the data runs out, libjpeg is handed a fake end-of-image marker (and
// a warning), so it never reads past the data however it was cut.
const JOCTET kFakeEnd[2] = {0xFF, JPEG_EOI};

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

boolean JpegFillInputBuffer(j_decompress_ptr info) {
  WARNMS(info, JWRN_JPEG_EOF);
  info->src->next_input_byte = kFakeEnd;
  info->src->bytes_in_buffer = sizeof kFakeEnd;
  return TRUE;
}

void JpegSkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = info->src;
  while (static_cast<size_t>(count) > src->bytes_in_buffer) {
    count -= static_cast<long>(src->bytes_in_buffer);
    JpegFillInputBuffer(info);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

void JpegMemorySource(j_decompress_ptr info, jpeg_source_mgr* source, const uint8_t* bytes, uint32_t length) {
  source->init_source = JpegInitSource;
  source->fill_input_buffer = JpegFillInputBuffer;
  source->skip_input_data = JpegSkipInputData;
  source->resync_to_restart = jpeg_resync_to_restart;
  source->term_source = JpegTermSource;
  source->next_input_byte = bytes;
  source->bytes_in_buffer = length;
  info->src = source;
}

// Red, green, blue, X pixels into 16-bit pixels of the masks. Loads of whole pixels and loop-invariant
// shifts let the compiler vectorise the loop.
void ConvertRowTo16(const JSAMPLE* src, uint16_t* dst, uint32_t width) {
  const int rRight = 8 - gMaskShifts.bits[0], gRight = 8 - gMaskShifts.bits[1], bRight = 8 - gMaskShifts.bits[2];
  const int rLeft = gMaskShifts.lowBit[0], gLeft = gMaskShifts.lowBit[1], bLeft = gMaskShifts.lowBit[2];
  for (uint32_t x = 0; x < width; ++x) {
    uint32_t p;
    std::memcpy(&p, src + size_t{x} * 4, 4);
    const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
    dst[x] = static_cast<uint16_t>(((r >> rRight) << rLeft) | ((g >> gRight) << gLeft) | ((b >> bRight) << bLeft));
  }
}

struct JpegDecode {
  JpegErrors errors;
  jpeg_decompress_struct info;
  jpeg_source_mgr source;
  bool created;
};

void JpegRelease(JpegDecode* d) {
  if (d->created) jpeg_destroy_decompress(&d->info);
  d->created = false;
}

// Ends a failed decode: releases the decompressor, reports nothing itself.
bool JpegFail(JpegDecode* d) {
  JpegRelease(d);
  return false;
}

// Ends a decode that libjpeg accepted but the engine refuses.
bool JpegRefuse(JpegDecode* d, int16_t code, int32_t value) {
  JpegRelease(d);
  return qv_ErrorInt(code, value);
}

// What a failure inside libjpeg leaves: code 1 when no code is pending, and no report.
bool JpegLibraryFailed(JpegDecode* d) {
  JpegRelease(d);
  if (gErrorCode == 0) gErrorCode = 1;
  return false;
}

bool JpegDecodeArmed(JpegDecode* d, const uint8_t* bytes, uint32_t length, qvu_DecodedPicture* out) {
  JpegSetUpErrors(&d->errors);
  d->info.err = &d->errors.manager;
  if (setjmp(d->errors.jump)) return JpegLibraryFailed(d);
  if (!PrepareJpegMaskShifts()) return false;
  jpeg_create_decompress(&d->info);
  d->created = true;
  jpeg_decompress_struct& info = d->info;
  JpegMemorySource(&info, &d->source, bytes, length);
  jpeg_read_header(&info, TRUE);

  if (info.num_components > 3) return JpegRefuse(d, qvu_DepackJPEGError, info.num_components);
  if (info.num_components > 1) {
    // Colour comes as red, green, blue and a fourth byte of 255, or as red, green and blue for the
    // quantiser.
    info.out_color_space = qvu_DepackPrefs.reduceTo8Bits ? JCS_RGB : JCS_EXT_RGBX;
    if (qvu_DepackPrefs.reduceTo8Bits) {
      info.quantize_colors = TRUE;
      info.two_pass_quantize = TRUE;
      info.desired_number_of_colors = 256;
      info.colormap = nullptr;
      info.dither_mode = qvu_DepackPrefs.dither ? JDITHER_FS : JDITHER_NONE;
    }
  }
  jpeg_start_decompress(&info);
  if (info.output_width == 0) return JpegRefuse(d, qvu_ZeroWidthPict, 0);
  if (info.output_height == 0) return JpegRefuse(d, qvu_ZeroHeightPict, 0);

  const bool quantised = info.quantize_colors;
  const bool grey = !quantised && info.output_components == 1;
  if (quantised || grey) {
    out->depth = 8;
  } else {
    out->depth = qvu_DepackPrefs.trueColor ? 32 : 16;
  }
  if (!qvu_CheckPictureSize(info.output_width, info.output_height, out->depth)) return JpegFail(d);
  const uint32_t width = info.output_width;
  const uint32_t height = info.output_height;
  out->rowBytes = static_cast<uint16_t>(width * (out->depth / 8));

  if (grey || quantised) {
    out->palette = qvu_NewPalette();
    if (!out->palette) return JpegFail(d);
    if (grey) {
      for (int i = 0; i < qvu_kPaletteEntries; ++i) {
        const uint16_t v = static_cast<uint16_t>(i << 8);
        out->palette[i] = {v, v, v, 0xFFFF};
      }
      out->colourCount = qvu_kPaletteEntries;
    }
  }
  out->bitmap = static_cast<uint8_t*>(qvu_AllocPictureBuffer(size_t{out->rowBytes} * height, "qvu_DepackPict bitmap"));
  if (!out->bitmap) return JpegFail(d);

  // Scan lines come a few at a time. 32-bit pixels are written straight into the bitmap; 16-bit ones
  // pass through a small buffer and are converted while they are still in the cache. The buffer's rows
  // start off the 32-byte grid on purpose: libjpeg-turbo writes aligned rows with stores that bypass
  // the cache, which would make reading them back several times slower.
  constexpr JDIMENSION kBatch = 8;
  const bool direct = out->depth == 32 || info.output_components == 1;
  const size_t bufferRow = (size_t{width} * static_cast<size_t>(info.output_components) + 31) & ~size_t{31};
  JSAMPLE* buffer = nullptr;
  if (!direct) {
    buffer = static_cast<JSAMPLE*>((*info.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                            bufferRow * kBatch + 64));
    buffer += (4 - reinterpret_cast<uintptr_t>(buffer)) & 31;  // 4 bytes past the grid
  }
  JSAMPROW rows[kBatch];
  while (info.output_scanline < height) {
    const uint32_t first = info.output_scanline;
    const JDIMENSION want = height - first < kBatch ? height - first : kBatch;
    for (JDIMENSION i = 0; i < want; ++i) {
      rows[i] = direct ? out->bitmap + size_t{out->rowBytes} * (first + i) : buffer + bufferRow * i;
    }
    const JDIMENSION got = jpeg_read_scanlines(&info, rows, want);
    if (got == 0) return JpegLibraryFailed(d);
    if (direct) continue;
    for (JDIMENSION i = 0; i < got; ++i) {
      ConvertRowTo16(rows[i], reinterpret_cast<uint16_t*>(out->bitmap + size_t{out->rowBytes} * (first + i)), width);
    }
  }

  if (quantised) {
    // The chosen colours, taken before the decompressor (which owns them) is released.
    const int colours = info.actual_number_of_colors;
    for (int i = 0; i < colours && i < qvu_kPaletteEntries; ++i) {
      out->palette[i] = {static_cast<uint16_t>(info.colormap[0][i] << 8), static_cast<uint16_t>(info.colormap[1][i] << 8),
                         static_cast<uint16_t>(info.colormap[2][i] << 8), 0xFFFF};
    }
    out->colourCount = static_cast<int16_t>(colours);
  }
  jpeg_finish_decompress(&info);
  JpegRelease(d);
  out->width = static_cast<uint16_t>(width);
  out->height = static_cast<uint16_t>(height);
  return true;
}

}  // namespace

bool DepackJPEG(const uint8_t* bytes, uint32_t length, qvu_DecodedPicture* out) {
  QV_TRACE("DepackJPEG");
  QV_REQUIRE_PTRS(false, bytes, out);
  JpegDecode decode{};
  return JpegDecodeArmed(&decode, bytes, length, out);
}

bool qvu_IsJPEGFileName(const char* name) {
  QV_TRACE("qvu_IsJPEGFileName");
  QV_REQUIRE_PTRS(false, name);
  auto followsDot = [name](const char* pattern) {
    const size_t n = std::strlen(pattern);
    for (size_t i = 0; name[i] != '\0'; ++i) {
      size_t k = 0;
      while (k < n && name[i + k] != '\0') {
        char c = name[i + k];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != pattern[k]) break;
        ++k;
      }
      if (k == n) return i > 0 && name[i - 1] == '.';
    }
    return false;
  };
  return followsDot("JPG") || followsDot("JPEG");
}
