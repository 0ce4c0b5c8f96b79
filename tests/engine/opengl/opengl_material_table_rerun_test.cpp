// The material table's tests through the OpenGL back end (see texture_rerun_fixture.h).
#include "tests/engine/support/texture_rerun_fixture.h"

#define MaterialTableTest OpenGLRunMaterialTableTest
#include "tests/engine/data/material_table_test.cpp"
