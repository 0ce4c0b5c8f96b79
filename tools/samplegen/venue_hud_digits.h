// The HUD's digit textures every sample venue carries in its "textures" folder.
#pragma once

#include "tools/mrg/merged_archive_writer.h"

namespace samplegen {

// "s0" .. "s9" small, "xl0" .. "xl9" large and "m0" .. "m9" medium (the game reaches them through the
// character codes 38 to 47), after the venue's own textures.
void addHudDigits(tools::MergedArchiveWriter& venue);

}  // namespace samplegen
