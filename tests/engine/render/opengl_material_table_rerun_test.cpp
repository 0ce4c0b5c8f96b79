// The material table's tests through the OpenGL back end (see texture_rerun_fixture.h).
#include "tests/engine/render/texture_rerun_fixture.h"

#define MaterialTableTest OpenGLRunMaterialTableTest
#include "tests/engine/core/material_table_test.cpp"
