// The country table's entries.
#include "game/net/country_table.h"

#include <cstdio>
#include <cstring>

// The one table the program shares. Until initCountryTable has run, all its strings are empty, the
// defaults too, so both searches return 0 and name() and code() return an empty string for any
// index.
CountryTable gCountryTable;

namespace {

// One row of the source list. The row's place decides its index, so order matters more than
// spelling: a row inserted before "AL" would move Albania from 9 to 10 and shift every later
// country, and two programs with different lists would then print different countries for the same
// player. The rows are in no strict alphabetical order, and the searches don't rely on one.
struct CountryEntry {
  const char* code;
  const char* name;
};

// Index 8 + k holds entry k.
constexpr CountryEntry kCountries[] = {
    {"AF", "Afghanistan"},
    {"AL", "Albania"},
    {"DZ", "Algeria"},
    {"AS", "American Samoa"},
    {"AO", "Angola"},
    {"AI", "Anguilla"},
    {"AQ", "Antartica"},
    {"AG", "Antigua and Barbuda"},
    {"AR", "Argentina"},
    {"AM", "Armenia"},
    {"AW", "Aruba"},
    {"AU", "Australia"},
    {"AT", "Austria"},
    {"AZ", "Azerbaijan"},
    {"BS", "Bahamas"},
    {"BH", "Bahrain"},
    {"BD", "Bangladesh"},
    {"BB", "Barbados"},
    {"BY", "Belarus"},
    {"BE", "Belgium"},
    {"BZ", "Belize"},
    {"BJ", "Benin"},
    {"BM", "Bermuda"},
    {"BT", "Bhutan"},
    {"BO", "Bolivia"},
    {"BW", "Botswana"},
    {"BV", "Bouvet Island"},
    {"BR", "Brazil"},
    {"IO", "British Indian Ocean Territory"},
    {"BN", "Brunei Darussalam"},
    {"BG", "Bulgaria"},
    {"BF", "Burkina Faso"},
    {"BI", "Burundi"},
    {"KH", "Cambodia"},
    {"CM", "Cameroon"},
    {"CA", "Canada"},
    {"CV", "Cape Verde"},
    {"KY", "Cayman Islands"},
    {"CF", "Central African Republic"},
    {"TD", "Chad"},
    {"CL", "Chile"},
    {"CN", "China"},
    {"CX", "Christmas Island"},
    {"CC", "Cocos (Keeling) Islands"},
    {"CO", "Colombia"},
    {"KM", "Comoros"},
    {"CG", "Congo"},
    {"CK", "Cook Islands"},
    {"CR", "Costa Rica"},
    {"CI", "CI"},
    {"HR", "Croatia"},
    {"CY", "Cyprus"},
    {"CZ", "Czech Republic"},
    {"DK", "Denmark"},
    {"DJ", "Djibouti"},
    {"DM", "Dominica"},
    {"DO", "Dominican Republic"},
    {"TP", "East Timor"},
    {"EC", "Ecuador"},
    {"EG", "Egypt"},
    {"SV", "El Salvador"},
    {"GQ", "Equatorial Guinea"},
    {"EE", "Estonia"},
    {"ET", "Ethiopia"},
    {"FO", "Faeroe Islands"},
    {"FK", "Falkland Islands (Malvinas)"},
    {"FJ", "Fiji"},
    {"FI", "Finland"},
    {"FR", "France"},
    {"GF", "French Guiana"},
    {"PF", "French Polynesia"},
    {"TF", "French Southern Territories"},
    {"GA", "Gabon"},
    {"GM", "Gambia"},
    {"GE", "Georgia"},
    {"DE", "Germany"},
    {"GH", "Ghana"},
    {"GI", "Gibraltar"},
    {"GR", "Greece"},
    {"GL", "Greenland"},
    {"GD", "Grenada"},
    {"GP", "Guadeloupe"},
    {"GU", "Guam"},
    {"GT", "Guatemala"},
    {"GG", "Guernsey, C.I."},
    {"GN", "Guinea"},
    {"GW", "Guinea-Bissau"},
    {"GY", "Guyana"},
    {"HT", "Haiti"},
    {"HM", "Heard and McDonald Islands"},
    {"HN", "Honduras "},
    {"HK", "Hong Kong"},
    {"HU", "Hungary"},
    {"IS", "Iceland"},
    {"IN", "India"},
    {"ID", "Indonesia"},
    {"IE", "Ireland"},
    {"IM", "Isle of Man"},
    {"IL", "Israel"},
    {"IT", "Italy"},
    {"JM", "Jamaica"},
    {"JP", "Japan"},
    {"JE", "Jersey, C.I."},
    {"JO", "Jordan"},
    {"KZ", "Kazakhstan"},
    {"KE", "Kenya"},
    {"KI", "Kiribati"},
    {"KR", "Republic of Korea"},
    {"KW", "Kuwait"},
    {"KG", "Kyrgyzstan"},
    {"LA", "Lao Peoples Democratic Repub."},
    {"LV", "Latvia"},
    {"LB", "Lebanon"},
    {"LS", "Lesotho"},
    {"LR", "Liberia"},
    {"LI", "Liechtenstein"},
    {"LT", "Lithuania"},
    {"LU", "Luxemborg"},
    {"MO", "Macau"},
    {"MG", "Madagascar"},
    {"MW", "Malawi"},
    {"MY", "Malaysia"},
    {"MV", "Maldives"},
    {"ML", "Mali"},
    {"MT", "Malta"},
    {"MH", "Marshall Islands"},
    {"MQ", "Martinique"},
    {"MR", "Mauritania"},
    {"MU", "Mauritius"},
    {"MX", "Mexico"},
    {"FM", "Fed. States of Micronesia"},
    {"MD", "Republic of Moldova"},
    {"MC", "Monaco"},
    {"MN", "Mongolia"},
    {"MS", "Montserrat"},
    {"MA", "Morocco"},
    {"MZ", "Mozambique"},
    {"MM", "Myanmar"},
    {"NA", "Namibia"},
    {"NR", "Nauru"},
    {"NP", "Nepal"},
    {"AN", "Netherland Antilles"},
    {"NL", "Netherlands"},
    {"NC", "New Caledonia"},
    {"NZ", "New Zealand"},
    {"NI", "Nicaragua"},
    {"NE", "Niger"},
    {"NG", "Nigeria"},
    {"NU", "Niue"},
    {"NF", "Norfolk Island"},
    {"MP", "Northern Mariana Islands"},
    {"NO", "Norway"},
    {"OM", "Oman"},
    {"PK", "Pakistan"},
    {"PW", "Palau"},
    {"PA", "Panama"},
    {"PZ", "Panama Canal Zone"},
    {"PG", "Papua New Guinea"},
    {"PY", "Paraguay"},
    {"PE", "Peru"},
    {"PH", "Philippines"},
    {"PN", "Pitcairn"},
    {"PL", "Poland"},
    {"PT", "Portugal"},
    {"PR", "Puerto Rico"},
    {"QA", "Qatar"},
    {"RE", "Reunion"},
    {"RO", "Romania"},
    {"RU", "Russian Federation"},
    {"RW", "Rwanda"},
    {"KN", "Saint Kitts and Nevis"},
    {"LC", "Saint Lucia"},
    {"WS", "Samoa"},
    {"SM", "San Marino"},
    {"ST", "Sao Tome and Principe"},
    {"SA", "Saudi Arabia"},
    {"SN", "Senegal"},
    {"SC", "Seychelles"},
    {"SL", "Sierra Leone"},
    {"SG", "Singapore"},
    {"SK", "Slovakia"},
    {"SI", "Slovenia"},
    {"SB", "Solomon Islands"},
    {"SO", "Somalia"},
    {"ZA", "South Africa"},
    {"ES", "Spain"},
    {"LK", "Sri Lanka"},
    {"SH", "St. Helena"},
    {"PM", "St. Pierre and Miquelon"},
    {"VC", "St. Vincent and the Grenadines"},
    {"SD", "Sudan"},
    {"SR", "Suriname"},
    {"SJ", "Svalbard and Jan Mayen Islands"},
    {"SZ", "Swaziland"},
    {"SE", "Sweden"},
    {"CH", "Switzerland"},
    {"TW", "Taiwan"},
    {"TJ", "Tajikistan"},
    {"TZ", "United Republic of Tanzania"},
    {"TH", "Thailand"},
    {"TG", "Togo"},
    {"TK", "Tokelau"},
    {"TO", "Tonga"},
    {"TT", "Trinidad and Tobago"},
    {"TN", "Tunisia"},
    {"TR", "Turkey"},
    {"TM", "Turkmenistan"},
    {"TC", "Turks and Caicos Islands"},
    {"TV", "Tuvalu"},
    {"US", "United States"},
    {"AE", "U.A.E."},
    {"UM", "U.S.Minor Outlying Islands"},
    {"UG", "Uganda"},
    {"UA", "Ukraine"},
    {"GB", "United Kingdom"},
    {"UY", "Uruguay"},
    {"UZ", "Uzbekistan"},
    {"VU", "Vanuatu"},
    {"VA", "Vatican City State"},
    {"VE", "Venezuela"},
    {"VN", "Viet Nam"},
    {"VG", "Virgin Islands (British)"},
    {"VI", "Virgin Islands (U.S.)"},
    {"WF", "Wallis and Futuna Islands"},
    {"EH", "Western Sahara"},
    {"YE", "Republic of Yemen"},
    {"ZR", "Zaire"},
    {"ZM", "Zambia"},
    {"ZW", "Zimbabwe"},
};

// Ties the list's length to the index range: 236 - 8 + 1 = 229 rows. Adding or dropping a row
// without moving kCountryLastIndex stops the build, where otherwise fill() would read past the
// list or leave the last rows out.
static_assert(sizeof kCountries / sizeof kCountries[0] == kCountryLastIndex - kCountryFirstIndex + 1);

}  // namespace

// Rebuilds the whole table from the constant list, so a second call gives the same contents. It
// works in place and clears first, which means that a reader running at the same time could meet
// empty entries.
void CountryTable::fill() {
  // Clearing everything is what makes the unused entries 0-7 and 237-255 empty strings, which the
  // searches and the accessors count on.
  std::memset(codes_, 0, sizeof codes_);
  std::memset(names_, 0, sizeof names_);
  // k counts rows from 0 while the table index is 8 + k: row 0 ("AF") goes to 8 and row 228 ("ZW")
  // to 236.
  for (int32_t k = 0; k <= kCountryLastIndex - kCountryFirstIndex; ++k) {
    // The size of 3 leaves room for two letters and the terminator. snprintf cuts a longer text
    // and still terminates it, so a long row could not run into the next entry; names are held to
    // 47 characters in the same way.
    std::snprintf(codes_[kCountryFirstIndex + k], kCountryCodeSize, "%s", kCountries[k].code);
    std::snprintf(names_[kCountryFirstIndex + k], kCountryNameSize, "%s", kCountries[k].name);
  }
  std::snprintf(defaultName_, sizeof defaultName_, "unknown country");
  std::snprintf(defaultCode_, sizeof defaultCode_, "--");
}

// Linear search from the first country, so "AF" gives 8, "DZ" gives 10 and "af" gives 0. A result
// of 0 can't be confused with a real entry, because countries start at 8.
uint8_t CountryTable::indexOfCode(const char* code) const {
  // An empty code has to be turned away before the loop: it would equal the empty entry 237 and
  // come back as a country.
  if (code == nullptr || code[0] == '\0') return 0;
  // The loop also passes the empty entries 237-255, which a code with at least one character can't
  // equal. The largest i is 255, so the cast to uint8_t loses nothing.
  for (int32_t i = kCountryFirstIndex; i < kCountryCount; ++i) {
    if (std::strcmp(codes_[i], code) == 0) return static_cast<uint8_t>(i);
  }
  return 0;
}

// Needs the name exactly as the list spells it, spaces and punctuation included: "U.A.E." is
// found, "United Arab Emirates" gives 0.
uint8_t CountryTable::indexOfName(const char* name) const {
  // As with the codes, an empty name would otherwise match the first unused entry.
  if (name == nullptr || name[0] == '\0') return 0;
  for (int32_t i = kCountryFirstIndex; i < kCountryCount; ++i) {
    if (std::strcmp(names_[i], name) == 0) return static_cast<uint8_t>(i);
  }
  return 0;
}

// Returns a pointer into the table itself, so the caller must not free it, and a later fill()
// rewrites the text behind it.
const char* CountryTable::name(uint8_t index) const {
  // Index 0, the searches' answer for no match, ends up here and so prints as "unknown country". A
  // uint8_t can't exceed 255 and the table has 256 rows, so the read below stays inside it for
  // every index.
  if (index < kCountryFirstIndex || index == 255) return defaultName_;
  return names_[index];
}

// Uses the same split as name(), so an index that shows the default name also shows the default
// code. The pointer belongs to the table here too.
const char* CountryTable::code(uint8_t index) const {
  if (index < kCountryFirstIndex || index == 255) return defaultCode_;
  return codes_[index];
}

// Must run before the first lookup, as the table has no contents of its own before that.
void initCountryTable() { gCountryTable.fill(); }
