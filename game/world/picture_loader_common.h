// What the picture, texture and sprite loaders share: one file of the current folder decoded into a
// picture, the reduction to 8 bits, and the conversion settings.
#pragma once

#include <cstdint>

#include "engine/data/picture_decode_pixels.h"

// The loaders' conversion settings: reduce pictures that are not 8 bits deep to 8 bits with a
// palette (pictures and sprites when set; common textures always; level textures never), and the
// quantizer's dithering parameter. The display set-up sets both to 1 (their start value).
extern uint8_t gPictureReduceToPalette;
extern uint8_t gPictureQuantizerParam;

// A decoded picture that frees itself.
struct LoaderPicture {
  qvu_DecodedPicture decoded;
  LoaderPicture() = default;
  LoaderPicture(const LoaderPicture&) = delete;
  LoaderPicture& operator=(const LoaderPicture&) = delete;
  ~LoaderPicture() { qvu_FreeDecodedPicture(&decoded); }
  uint8_t firstPixel() const { return decoded.bitmap != nullptr ? decoded.bitmap[0] : 0; }
};

// The name of the current folder's file at the position (fatal "qvu_GetExtFileName error") and its
// index number, negative when it has none (fatal "qvu_IsExtFileIndexed error").
int32_t readLoaderEntry(int32_t position, char* name);
// After loading a file's bytes: when an engine error is pending, the bytes are freed and the exit is
// fatal "qv_LoadExtFileData for texture error".
void fatalOnLoadError(uint8_t* data);
// Decodes the bytes (type guessed) and frees them; fatal "qv_DepackPict error" on an engine error.
void decodeLoaderPicture(uint8_t* data, int32_t length, LoaderPicture* picture);
// Reduces a picture that is not 8 bits deep to 8 bits; false when the reduction failed.
bool reduceLoaderPicture(LoaderPicture* picture);
// Defines the picture as sprite texture `id` in `mode`, without name or key colour (fatal
// "qv_DefineSprite Error").
void defineLoaderSprite(int16_t id, LoaderPicture& picture, int16_t mode);
// The file name's texture name and mode: numeric prefix stripped (fatal "qv_StripPrefix error"),
// mode suffix cut out (fatal "qvu_GetTextureMode error").
int16_t takeTextureNameAndMode(char* name);
