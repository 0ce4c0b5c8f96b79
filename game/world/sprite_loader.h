// The common sprites of "commonsprites": each defined as a sprite texture (without a name) with the
// id number + gHighestCommonTextureId (a file without a number: the first free id). The first load
// (flag false) tracks gHighestSpriteId. A name that is already a texture must be mode 1 or 2 ("Duplicate
// sprite name error" otherwise).
#pragma once

void LoadCommonSprites(bool flag);
