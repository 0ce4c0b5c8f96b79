/*
 * Starts and stops SDL's video part and wraps one window with its OpenGL context. Opening a window
 * starts video by itself, asks for the wanted bit depths and settles for the driver's own if that
 * fails. The window and context are held together: both are set after a full success and both are
 * cleared on closing, which lets the other methods do nothing on a closed window.
 */
#include "platform/gl_window.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>

#include "platform/main_window.h"
#include "platform/message_box.h"

namespace platform {

bool initVideo(std::string* error) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // Has to happen before SDL starts, since that is when the driver is picked. A driver the user
  // named in the environment is kept.
  if (!std::getenv("SDL_VIDEODRIVER") && isHeadless()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  return true;
}

void shutdownVideo() {
  // Released while SDL's video is still running, ahead of the shutdown below.
  releaseCursorShape();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // SDL as a whole is shut down only when no other part, such as sound, is still in use.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

std::string videoDriverName() {
  const char* name = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  // A std::string must not be built from a null pointer, so a missing name becomes an empty one.
  return name != nullptr ? name : "";
}

std::string displayName(int index) {
  const char* name = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetDisplayName(index) : nullptr;
  return name != nullptr ? name : "";
}

// Only tries whether one of the libraries loads; the handle is closed again at once and no context
// is made.
bool openGLLibraryPresent() {
  for (const char* name : {"libGL.so.1", "libOpenGL.so.0", "libGL.so"}) {
    if (void* library = dlopen(name, RTLD_LAZY | RTLD_LOCAL)) {
      dlclose(library);
      return true;
    }
  }
  return false;
}

void* glProcAddress(const char* name) { return name != nullptr ? SDL_GL_GetProcAddress(name) : nullptr; }

// Acts on the context that is current, so a window must be open first; false means the driver
// refused the interval.
bool setSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

GLWindow::~GLWindow() { close(); }

bool GLWindow::open(const WindowSpec& spec, std::string* error) {
  // Opening again replaces the earlier window instead of leaking it. If the new one then fails,
  // the object is left closed.
  close();
  if (!initVideo(error)) return false;
  // A 32-bit request asks for 8 bits per colour, a 16-bit one for 5, 6 and 5. SDL reads these
  // attributes when it creates the window and context, so they are set beforehand.
  const bool deep = spec.colorBits > 16;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, deep ? 8 : 5);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, deep ? 8 : 6);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, deep ? 8 : 5);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, spec.depthBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (spec.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(spec.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        spec.width, spec.height, flags);
  if (!window) {
    // Some drivers cannot give the bit depths asked for; take what they have.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, spec.depthBits);
    window = SDL_CreateWindow(spec.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, spec.width,
                              spec.height, flags);
  }
  if (!window) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    if (error) *error = SDL_GetError();
    // The members are not set yet, so close() would not find this window; it has to be destroyed
    // here.
    SDL_DestroyWindow(window);
    return false;
  }
  window_ = window;
  context_ = context;
  width_ = spec.width;
  height_ = spec.height;
  SDL_GL_MakeCurrent(window, context);
  return true;
}

void GLWindow::makeCurrent() {
  if (window_) SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
}

void GLWindow::swap() {
  if (window_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

// The context goes before the window it was made for. Clearing both pointers makes a second call
// harmless, which the destructor relies on after an explicit close.
void GLWindow::close() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  context_ = nullptr;
  window_ = nullptr;
}

// Takes at most one event per call, so callers repeat while `more` is true. None means the queue
// was empty, Other an event that was taken and has no meaning here.
WindowEvent GLWindow::poll(bool* more) {
  SDL_Event event;
  WindowEvent result = WindowEvent::None;
  if (SDL_PollEvent(&event)) {
    result = WindowEvent::Other;
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      result = WindowEvent::CloseRequested;
    } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
      result = WindowEvent::KeyEscape;
    }
  }
  // With a null argument SDL only tells whether an event is waiting and leaves it in the queue.
  if (more) *more = SDL_PollEvent(nullptr) != 0;
  return result;
}

}  // namespace platform
