// racing: for now it opens its window and closes it on Escape or when the window is closed.
#include <cstdio>
#include <string>

#include <GL/gl.h>

#include "platform/clock.h"
#include "platform/gl_window.h"
#include "platform/message_box.h"

int main(int argc, char** argv) {
  // "--frames N" ends after N frames; used by the headless smoke run.
  long frameLimit = -1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--frames") frameLimit = std::strtol(argv[i + 1], nullptr, 10);
  }
  if (platform::isHeadless() && frameLimit < 0) frameLimit = 120;

  platform::GLWindow window;
  std::string error;
  if (!window.open({}, &error)) {
    platform::showMessageBox("racing", "The window could not be opened: " + error);
    return 1;
  }
  for (long frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
    bool quit = false;
    bool more = true;
    while (more) {
      platform::WindowEvent event = window.poll(&more);
      if (event == platform::WindowEvent::CloseRequested || event == platform::WindowEvent::KeyEscape) quit = true;
    }
    if (quit) break;
    glClearColor(0.55f, 0.7f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window.swap();
    platform::sleepSeconds(1.0 / 60.0);
  }
  window.close();
  platform::shutdownVideo();
  return 0;
}
