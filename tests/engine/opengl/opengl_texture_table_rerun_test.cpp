// The texture table's tests through the OpenGL back end (see texture_rerun_fixture.h).
#include "tests/engine/support/texture_rerun_fixture.h"

#define TextureTableStopped OpenGLRunTextureTableStopped
#define TextureTableTest OpenGLRunTextureTableTest
#include "tests/engine/data/texture_table_test.cpp"
