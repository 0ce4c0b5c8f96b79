// Decoding pictures held in memory (Windows BMP, Macintosh PICT version 2, JPEG) into the one bitmap
// form that textures and the picture layer take: 8-bit indexed pixels with a palette, 16-bit pixels
// in the display's channel masks, or (JPEG only) 32-bit pixels.
//
// A decoded picture comes back through out-parameters:
//  - bitmap: the rows, top row first, each `rowBytes` long without padding; from malloc, the caller
//    frees it with free();
//  - width, height: both 1 to 65535; rowBytes = width (8-bit), width x 2 (16-bit), width x 4 (32-bit);
//  - depth: 8, 16 or 32;
//  - palette: for 8-bit pictures 256 entries (red, green, blue, alpha as 16-bit values; 8-bit file
//    components are stored as value x 256, alpha is always 0xFFFF, entries the picture does not define
//    are black), from malloc, freed by the caller; null for other depths;
//  - colourCount: the number of entries the picture defines (0 without palette).
// Outputs are written only on success; a failed decode frees everything it allocated and leaves the
// outputs as they were.
//
// A 16-bit output pixel holds each channel in the bits of its mask: an 8-bit channel value v becomes
// (v >> (8 - k)) << s, k being the mask's bit count and s its lowest bit; a 5-bit value is first
// placed in the top five bits of a 16-bit word, then shifted right by 16 - k and left by s.
//
// Decoding runs on the main thread only (the mask shifts are module state).
#pragma once

#include <cstdint>

// Picture type codes.
enum : int16_t {
  qvu_kPictTypeUnknown = -1,  // from the guess only: not recognised
  qvu_kPictTypeBMP = 0,
  qvu_kPictTypePICT = 1,
  qvu_kPictTypeGuess = 2,     // guess from the bytes (what the game passes)
  qvu_kPictTypeJPEG = 3,
  qvu_kPictTypeBMP2 = 4,      // a second code for BMP
};

// The picture-decoding preferences; the game fills them once it has chosen the display mode.
struct qvu_DepackPrefsRecord {
  uint32_t redMask = 0x7C00;  // each mask: one run of 4 to 8 one-bits inside the low 16 bits
  uint32_t greenMask = 0x03E0;
  uint32_t blueMask = 0x001F;
  uint8_t reduceTo8Bits = 0;  // colour JPEGs come out 8-bit indexed (BMP and PICT through qvu_QuantizePict)
  uint8_t dither = 1;         // Floyd-Steinberg dithering when reducing to 8 bits
  uint8_t trueColor = 0;      // colour JPEGs that are not reduced come out 32-bit (red, green, blue, 255)
};
extern qvu_DepackPrefsRecord qvu_DepackPrefs;

struct qvu_PaletteEntry {
  uint16_t red, green, blue, alpha;
};
constexpr int qvu_kPaletteEntries = 256;

// The picture type the bytes look like, trying in order: a BMP with file header (its file size
// field equal to the length), a PICT at byte 0, a JPEG (FF D8), a BMP starting with its info header,
// and (for more than 512 bytes) a PICT behind a 512-byte Macintosh file header. -1 when none fits;
// nothing is reported then.
int16_t qvu_GuessPictureFileType(const uint8_t* bytes, uint32_t length);

// Decodes a picture of the given type (0 or 4 BMP, 1 PICT, 2 guess, 3 JPEG). Fails with 106 for a
// null pointer, 10411 for a bad mask in qvu_DepackPrefs, 10400 for a type outside 0 to 4, a guess that
// fails or data that does not hold what its header promises, the format's own codes (10401 to 10418),
// 153 when memory runs out. A libjpeg failure sets gErrorCode to 1 (when no code is pending) without
// calling the error procedure. The input bytes are not changed.
bool qvu_DepackPict(int16_t type, const uint8_t* bytes, uint32_t length, uint8_t** bitmap, uint16_t* width,
                    uint16_t* height, uint16_t* rowBytes, uint16_t* depth, qvu_PaletteEntry** palette,
                    int16_t* colourCount);

// Settles the type: 2 becomes the guess (10400 when it gives -1); a PICT that does not start at byte 0
// but behind a 512-byte header moves `bytes` on by 512 and shortens `length` to match; codes outside
// 0 to 4 fail with 10400; BMP headers are checked (reporting their codes).
bool qvu_PreparePictType(int16_t* type, const uint8_t** bytes, uint32_t* length);

// The stored width and height of a BMP (the height as stored: negative for top-down rows) or the
// frame's right and bottom of a PICT; 0 with 10400 for another type.
int16_t qvu_GetPictFileWidth(int16_t type, const uint8_t* bytes, uint32_t length);
int16_t qvu_GetPictFileHeight(int16_t type, const uint8_t* bytes, uint32_t length);

// Checks the three masks of qvu_DepackPrefs (10411 with the first bad mask) and keeps, per channel, its
// bit count and lowest bit for the conversions into 16-bit pixels.
bool PrepareJpegMaskShifts();
