// The sprite, bump and z-map texture tests through the OpenGL back end (see texture_rerun_fixture.h).
#include "tests/engine/support/texture_rerun_fixture.h"

#define SpriteSpanMask OpenGLRunSpriteSpanMask
#define SpriteTextureTest OpenGLRunSpriteTextureTest
#define SoftwareSpriteTest OpenGLRunSoftwareSpriteTest
#define GreyToVectorMap OpenGLRunGreyToVectorMap
#include "tests/engine/data/sprite_texture_test.cpp"
