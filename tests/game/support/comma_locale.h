// Test helper: switches the process's numeric locale to one whose decimal point is a comma.
// Uses an installed locale when there is one; otherwise compiles a minimal one with localedef into
// the build tree (about a third of a second, once per test program). Tests skip when neither works.
#pragma once

#include "tests/support/test_paths.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

class CommaLocale {
 public:
  CommaLocale() { active_ = enter(); }
  ~CommaLocale() { std::setlocale(LC_NUMERIC, "C"); }
  bool active() const { return active_; }

 private:
  static bool isComma() {
    const lconv* c = std::localeconv();
    return c && c->decimal_point && c->decimal_point[0] == ',';
  }
  static bool enter() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "racing_comma.UTF-8"}) {
      if (std::setlocale(LC_NUMERIC, name) && isComma()) return true;
    }
    static bool built = build();
    if (!built) return false;
    return std::setlocale(LC_NUMERIC, "racing_comma.UTF-8") && isComma();
  }
  // Parallel test processes share the result: each builds into a folder of its own and renames it
  // into place; whoever comes second uses the one already there.
  static bool build() {
    std::filesystem::path folder = std::filesystem::path(testing_support::scratchBase()) / "racing-comma-locale";
    std::filesystem::path target = folder / "racing_comma.UTF-8";
    std::error_code ignored;
    if (!std::filesystem::exists(target / "LC_NUMERIC")) {
      std::filesystem::path work = folder / ("build." + std::to_string(::getpid()));
      std::filesystem::create_directories(work, ignored);
      const std::string definition = (work / "comma.def").string();
      FILE* f = std::fopen(definition.c_str(), "w");
      if (!f) return false;
      std::fputs("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n", f);
      std::fclose(f);
      const std::string built = (work / "racing_comma.UTF-8").string();
      const std::string command = "localedef -c -i '" + definition + "' -f UTF-8 '" + built + "' >/dev/null 2>&1";
      (void)std::system(command.c_str());  // warns about the categories it leaves out; checked below
      if (std::filesystem::exists(std::filesystem::path(built) / "LC_NUMERIC")) {
        std::filesystem::rename(built, target, ignored);
      }
      std::filesystem::remove_all(work, ignored);
    }
    if (!std::filesystem::exists(target / "LC_NUMERIC")) return false;
    setenv("LOCPATH", folder.string().c_str(), 1);
    return true;
  }
  bool active_ = false;
};

}  // namespace testing_support
