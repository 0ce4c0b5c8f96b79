// The program's main window and the OpenGL context the engine draws into, over SDL2.
//
// The program has one main window. The game shell opens it at start-up (full screen, or a small
// window for a dedicated host) before the video starts; the engine's OpenGL layer then creates its
// context on it with createMainGLContext and presents each frame with presentMainGLFrame.
//
// Display modes are emulated (platform/display_modes.h): a full-screen window always covers the
// desktop, and the game draws at the size of the display mode in use, in the lower-left corner of
// the drawable (OpenGL's origin). Presenting copies that area into a texture and, when the sizes
// differ, draws it scaled over the whole drawable before the buffers are swapped. The copy is kept:
// it is the last presented frame, which screenshots read back (readPresentedFrame). Presenting saves
// and restores every OpenGL state it touches, so a renderer's cached state stays true.
//
// Window events are handed out one at a time (pollMainWindowEvent), in the order SDL delivers them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct MainWindowSpec {
  std::string title = "racing";
  bool fullScreen = true;  // covers the desktop; otherwise a normal window of width x height
  int width = 640;
  int height = 480;
};

// Opens the main window (starting SDL's video when needed). False with a reason on failure; a second
// open replaces the first window.
bool openMainWindow(const MainWindowSpec& spec, std::string* error = nullptr);
bool isMainWindowOpen();
// Destroys the context (when one exists) and the window. Safe to call when nothing is open.
void closeMainWindow();
// The SDL_Window* of the main window (opaque), null when none is open.
void* mainWindowHandle();
void setMainWindowTitle(const std::string& title);
// Shows a hidden (minimised) window again and raises it.
void restoreMainWindow();

// The size the game draws at: the display mode in use (platform/display_modes.h) for a full-screen
// window, else the window's size. The client rectangle the engine asks for.
void mainWindowClientSize(int* width, int* height);
// The drawable's size in pixels.
void mainWindowDrawableSize(int* width, int* height);

// ---- The OpenGL context ---------------------------------------------------------------------------------

// Creates the context on the main window and makes it current. `colorBits` 16 or 32 is a wish: the
// window keeps the format it was created with. False with a reason when there is no window or no
// context can be made.
bool createMainGLContext(int colorBits, std::string* error = nullptr);
bool hasMainGLContext();
void destroyMainGLContext();
// Presents the frame drawn since the last present (see above). False without a context.
bool presentMainGLFrame();
// The last presented frame: `width` x `height` pixels of 3 bytes (blue, green, red), rows from the
// bottom up, each row padded to a multiple of 4 bytes (a BMP's pixel data). False when nothing was
// presented yet.
bool readPresentedFrame(int* width, int* height, std::vector<uint8_t>* bgrRows);
// The OpenGL vendor text of the current context; null without a context or when it has none.
const char* glVendor();

// ---- Frames drawn in memory ------------------------------------------------------------------------------
// A renderer that draws into memory (the software renderer) shows its frames through these: the frame
// is drawn scaled over the whole drawable, as the OpenGL present does, and a copy is kept as the last
// presented frame (readPresentedFrame). The window's OpenGL context does the drawing; preparing makes
// one when the window has none, and releasing destroys only a context that preparing made.

enum class MemoryFrameFormat { Indexed8, Rgb555, Rgb565, Rgb24 };  // Rgb24: red, green, blue bytes

struct MemoryFrame {
  const uint8_t* pixels = nullptr;  // the top row first; 16-bit pixels in the machine's byte order
  int width = 0;
  int height = 0;
  int rowBytes = 0;
  MemoryFrameFormat format = MemoryFrameFormat::Rgb565;
  const uint8_t* palette = nullptr;  // Indexed8: 256 entries of red, green, blue and a spare byte
};

// False with a reason when there is no window or no context can be made.
bool prepareMainMemoryFrames(std::string* error = nullptr);
void releaseMainMemoryFrames();
// False with a reason when the window is not prepared or the frame is empty or malformed.
bool presentMainMemoryFrame(const MemoryFrame& frame, std::string* error = nullptr);

// Makes the main window cover the desktop, or a normal window again (the size it had before). False
// without a window or when the system refuses.
bool setMainWindowFullScreen(bool fullScreen);
bool isMainWindowFullScreen();

// ---- Cursor and screen saver ----------------------------------------------------------------------------

// Hidden, the system pointer leaves the mouse to the game, which draws its own pointer from the mouse's
// raw motion: the motion is then relative and unbounded (the pointer is held in the window), so that the
// game's pointer does not stop where the system's would meet the edge of the screen. Shown, it is the
// system's pointer again.
void showCursor(bool shown);
void enableScreenSaver(bool enabled);

// The pointer's shape over the main window. The shape asked for last is kept even where the system
// cannot show it (headless), and is forgotten (arrow) when the window closes.
enum class CursorShape { Arrow, Wait };
void setCursorShape(CursorShape shape);
CursorShape cursorShape();
// Frees the system cursor made for the shape and forgets the shape; the video's shutdown calls it while
// SDL's video still runs (SDL frees every cursor when it stops).
void releaseCursorShape();
// Moves the pointer to a point of the main window (the game's screen coordinates); false without a
// window.
bool warpMouse(int x, int y);

// ---- Events ----------------------------------------------------------------------------------------------

enum class MainWindowEventKind {
  None,          // nothing was pending
  Quit,          // the system asks the program to end (SDL_QUIT)
  Close,         // the window's close button
  KeyDown,       // a key went down (virtualKey set)
  KeyUp,
  MouseMove,     // x, y in screen coordinates
  MouseButton,   // a button went down or up (button, down; x, y in the window)
  MouseWheel,    // the wheel turned (wheel: notches, away from the user positive)
  Exposed,       // the window must be redrawn
  Moved,
  Minimized,
  Restored,
  FocusGained,
  FocusLost,
  Other,
};

struct MainWindowEvent {
  MainWindowEventKind kind = MainWindowEventKind::None;
  uint8_t virtualKey = 0;  // key events: the key's Windows-style virtual key code (0 when it has none)
  int x = 0;
  int y = 0;
  uint8_t button = 0;  // mouse buttons: 1 left, 2 middle, 3 right
  bool down = false;   // a mouse button went down (not up)
  int wheel = 0;
};

// Takes the next pending event, if any; `more` tells whether another is waiting afterwards.
MainWindowEvent pollMainWindowEvent(bool* more = nullptr);
// True when an event is waiting (nothing is taken).
bool mainWindowEventPending();

// The Windows-style virtual key code of an SDL keycode (an SDL_Keycode value); 0 when it has none.
uint8_t virtualKeyFromSdl(int sdlKeycode);

}  // namespace platform
