// racing: the program's entry.
#include <string>
#include <vector>

#include "game/app/winmain.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  return runProgram(arguments);
}
