// Test helper: the program's text table filled with the sample data's text table, and the input
// names built from it.
#pragma once

#include "game/settings/key_bindings.h"
#include "game/settings/menu_string_table.h"
#include "tools/samplegen/text_table.h"

namespace testing_support {

inline void loadSampleTexts() {
  gMenuStringTable.clear();
  loadMenuStringText(gMenuStringTable, samplegen::sampleTextTable());
  buildKeyNameTables();
}

}  // namespace testing_support
