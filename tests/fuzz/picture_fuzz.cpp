// Fuzz entry point of the BMP and PICT decoders: every input is decoded as a guess, as a BMP and as a
// PICT, in both display masks; a decoded 16-bit picture is also reduced to 8 bits.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "engine/base/errors.h"
#include "engine/data/jpeg.h"
#include "engine/data/picture_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static const uint32_t kMasks[2][3] = {{0x7C00, 0x03E0, 0x001F}, {0xF800, 0x07E0, 0x001F}};
  const uint32_t length = static_cast<uint32_t>(size);
  const bool jpeg = qvu_GuessPictureFileType(data, length) == qvu_kPictTypeJPEG;
  for (const auto& masks : kMasks) {
    qvu_DepackPrefs.redMask = masks[0];
    qvu_DepackPrefs.greenMask = masks[1];
    qvu_DepackPrefs.blueMask = masks[2];
    for (int16_t type : {qvu_kPictTypeGuess, qvu_kPictTypeBMP, qvu_kPictTypePICT}) {
      if (type == qvu_kPictTypeGuess && jpeg) continue;  // libjpeg has fuzzers of its own
      uint8_t* bitmap = nullptr;
      qvu_PaletteEntry* palette = nullptr;
      uint16_t width = 0, height = 0, rowBytes = 0, depth = 0;
      int16_t colours = 0;
      gErrorCode = 0;
      if (qvu_DepackPict(type, data, length, &bitmap, &width, &height, &rowBytes, &depth, &palette, &colours)) {
        if (depth == 16 && size_t{width} * height <= 4096) {
          qvu_QuantizePict(&bitmap, width, height, &rowBytes, &depth, &palette, &colours, 1);
        }
        std::free(bitmap);
        std::free(palette);
      }
    }
  }
  gErrorCode = 0;
  return 0;
}
