// The lobby's unit fixture: a started front end with the sample text table, the dialogs' shared
// controls (a text list and the OK, yes and no buttons) and the lobby's globals at their start.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "game/frontend/dialogs.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/settings/menu_string_table.h"
#include "tests/game/frontend/front_end_fixture.h"

namespace lobby_testing {

class LobbyFixture : public front_end_test::FrontEndFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The dialog text list's lines.
  static std::vector<std::string> dialogLines();
  // The localized texts of keys; "" stands for an empty line.
  static std::vector<std::string> texts(std::initializer_list<const char*> keys);
};

}  // namespace lobby_testing
