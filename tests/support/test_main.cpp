// The main of every test program: headless settings first, so no test needs a display, a sound
// card or a person.
#include <dlfcn.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/message_box.h"

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("LP_NUM_THREADS", "2", 0);
  // Keep Mesa's drivers loaded to the end, so that what they keep until exit is reported against
  // their names (and suppressed) rather than against unloaded code.
  for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0",
                              "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
    dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
  // A message box raised by code under test answers OK and never waits for anyone.
  platform::setMessageBoxAnswer(platform::MessageBoxAnswer::Ok);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
