// The venue name table's conversions over a small text table whose localized names differ from the
// venue names where that shows the direction of a conversion.
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/venue_names.h"
#include "game/settings/menu_string_table.h"

namespace {

class VenueNames : public ::testing::Test {
 protected:
  void SetUp() override {
    gMenuStringTable.clear();
    for (const char* line : {"BearJunction;L31;Bear Crossing", "Hornberg;L31;Hornberg",
                             "ShatterdBridge;L31;Broken Bridge", "ProspectorMile;L40;Prospector Mile of Gold"}) {
      ASSERT_TRUE(gMenuStringTable.parseLine(line)) << line;
    }
  }
  void TearDown() override { gMenuStringTable.clear(); }
};

TEST_F(VenueNames, BothDirections) {
  struct Case {
    const char* text;
    bool toVenueName;
    const char* expected;
  };
  const Case cases[] = {
      {"Bear Junction", false, "Bear Crossing"},
      {"Bear Crossing", true, "Bear Junction"},
      {"Hornberg", false, "Hornberg"},
      {"Hornberg", true, "Hornberg"},
      // The key keeps its own spelling.
      {"Shattered Bridge", false, "Broken Bridge"},
      {"Broken Bridge", true, "Shattered Bridge"},
      // Only the first 17 characters of a localized name are compared (a name cut in a list).
      {"Prospector Mile o", true, "Prospector Mile"},
      {"Prospector Mile of Silver", true, "Prospector Mile"},
      {"Prospector Mile", true, "Prospector Mile"},
      // A venue name is only converted exactly.
      {"bear junction", false, "Localization Error"},
      {"Old Quarry", false, "Localization Error"},
      {"Old Quarry", true, "Old Quarry"},
      {"", true, ""},
      {"Bear", true, "Bear"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(venueKeyFromName(c.text, c.toVenueName)), c.expected)
        << '"' << c.text << "\" flag " << c.toVenueName;
  }
}

TEST_F(VenueNames, SavedGameNamesShowTheVenueLocalized) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Bear Junction 2026-12-15 04.30.00", "Bear Crossing 2026-12-15 04.30.00"},
      {"Hornberg 2026-01-02 10.11.12", "Hornberg 2026-01-02 10.11.12"},
      {"Old Quarry 2026-01-02 10.11.12", "Localization Error 2026-01-02 10.11.12"},
      // The run of letters stops after 18 characters; the rest follows a blank.
      {"Whitewidow Trailsss9", "Localization Error s9"},
      {"12 laps", "Localization Error 12 laps"},
      {"", "Localization Error "},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(localizeVenuePrefix(c.text)), c.expected) << c.text;
  // At most 63 characters.
  const std::string longRest(80, '7');
  EXPECT_EQ(std::string(localizeVenuePrefix(("Hornberg " + longRest).c_str())), "Hornberg " + longRest.substr(0, 54));
}

}  // namespace
