// Asset-list loaders: the contents of one external folder become engine assets in one call.
//
// A file whose name starts with a numeric identifier ("12.Tree.bmp") becomes the texture of that
// number; other pictures take the lowest free slot. A mode suffix in the name ("Tree.s.bmp",
// "snow.dl.jpg") gives the texture's mode and is cut out of its name, so "Tree.s.bmp" and
// "Tree.a.bmp" are the solid and alpha halves of one texture "Tree".
//
// Every loader stops at the first failure the error procedure does not let pass; what was defined
// before it stays defined. The buffers of the file being handled are freed in every case.
#pragma once

#include <cstdint>

struct qv_MaterialRecord;

// Defines every picture of the folder as a texture ("materials" and "materials.txt" are passed
// over). A name that is already a texture (unless this file is a solid or alpha half) reports the
// recoverable 832 and the file is passed over when the error procedure continues. 106 for null; the
// folder errors of qvu_SetCurrentExtFolder pass through.
bool qvu_DefineTextures(const char* folder);

// The same for sprite textures (key at 0, 0 with a black key colour); an existing name other than a
// solid or alpha half fails with 832. Reduces to 8 bits only when the picture preferences ask for it.
bool qvu_DefineSpriteTextures(const char* folder);

// Reads the folder's materials text ("materials" by stem; 10312 when there is none), defines its
// materials, then the folder's pictures, then the environment maps, which may use those pictures.
// A material's own texture must exist before (from a folder loaded earlier).
bool qvu_DefineMaterialsAndEnvMaps(const char* folder, uint8_t spritesUntextured);

// One material per record up to the record with id -1: "MAT" records (and sprite records when
// spritesUntextured is set) become colour materials, the others textured materials whose texture is
// the layer-0 name (a missing one reports the recoverable 10310 and gives texture -1).
bool qvu_DefineTranslatedMaterials(const qv_MaterialRecord* records, uint8_t spritesUntextured);

// Sets the environment map of each record's material from its layer 1: mode 100 none; a name that is
// a texture gives that texture (a missing one reports the recoverable 10310 and gives none); a mode
// without a name gives environment texture -2.
bool qvu_DefineTranslatedEnvMaps(const qv_MaterialRecord* records);
