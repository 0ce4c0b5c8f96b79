// racing: the program's entry.
#include <string>
#include <vector>

#include "game/shell/winmain.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  return runProgram(arguments);
}
