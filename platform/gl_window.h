// The program's window with its OpenGL context, over SDL2.
// Works with a real display, under Xvfb, and headless with SDL's offscreen driver (EGL on Mesa);
// when no display is found and no driver was chosen, the offscreen driver is chosen.
#pragma once

#include <string>

namespace platform {

struct WindowSpec {
  std::string title = "racing";
  int width = 640;
  int height = 480;
  bool fullscreen = false;
  int colorBits = 32;  // 16 or 32
  int depthBits = 16;
};

// Window events the caller may want, one at a time.
enum class WindowEvent { None, CloseRequested, KeyEscape, Other };

class GLWindow {
 public:
  GLWindow() = default;
  ~GLWindow();
  GLWindow(const GLWindow&) = delete;
  GLWindow& operator=(const GLWindow&) = delete;

  // Opens the window and makes its context current. On failure returns false with a reason.
  bool open(const WindowSpec& spec, std::string* error = nullptr);
  bool isOpen() const { return window_ != nullptr; }
  void makeCurrent();
  void swap();
  void close();

  // Takes one pending event, if any. `more` tells whether another is waiting.
  WindowEvent poll(bool* more = nullptr);

  int width() const { return width_; }
  int height() const { return height_; }
  void* sdlWindow() const { return window_; }

 private:
  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  int width_ = 0;
  int height_ = 0;
};

// Starts SDL's video subsystem once (choosing the offscreen driver when headless). Safe to call often.
bool initVideo(std::string* error = nullptr);
// Closes SDL's video subsystem (and SDL itself when nothing else of it runs).
void shutdownVideo();
// The name of SDL's video driver in use ("x11", "offscreen" ...) and of a display; empty before the
// video starts or for a display that does not exist.
std::string videoDriverName();
std::string displayName(int index);

// ---- What the engine's OpenGL system layer asks of the platform -------------------------------------
// True when the system's OpenGL library can be loaded (it is loaded and released again).
bool openGLLibraryPresent();
// An OpenGL entry point of the current context by name; null when absent.
void* glProcAddress(const char* name);
// Vertical-blank sync (1) or none (0) for the current context; false when the driver refuses (Xvfb
// does; callers ignore it).
bool setSwapInterval(int interval);

}  // namespace platform
