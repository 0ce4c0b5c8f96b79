/*
 * Keeps the program's one window, its OpenGL context and its cursor, shows frames in it and
 * translates SDL's events for the game. The window comes first, then a context, then frames;
 * closing takes them down in the opposite order. A frame comes from the GL back buffer or from
 * memory, and both kinds go through one present texture that can be drawn scaled over the
 * drawable. readPresentedFrame hands the last one back as blue-green-red rows, bottom row first,
 * from that texture or from the kept memory copy. The functions share two static state objects
 * without locking.
 */
#include "platform/main_window.h"

#include <SDL.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/display_modes.h"
#include "platform/gl_window.h"

namespace platform {
namespace {

// The texture that keeps the last presented frame. The engine's OpenGL back end names its textures
// by their slot numbers (small numbers, never generated), so this one takes a name far above them.
constexpr GLuint kPresentTextureName = 0x40000000u;
constexpr GLenum kGlTexture0 = 0x84C0;  // GL_TEXTURE0
constexpr GLenum kGlActiveTexture = 0x84E0;
constexpr GLenum kGlMaxTextureUnits = 0x84E2;
constexpr GLenum kGlBgr = 0x80E0;  // GL_BGR; GL_BGRA is the next value
constexpr GLenum kGlUnsignedShort565 = 0x8363;
constexpr GLenum kGlUnsignedShort1555Rev = 0x8366;

using ActiveTextureProc = void (*)(GLenum);

// The texture and presented fields describe things in the current context and are reset with it.
// The kept fields are plain memory and outlive the context, until the window closes or a GL frame
// is presented.
struct State {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool fullScreen = false;
  ActiveTextureProc activeTexture = nullptr;
  int textureUnits = 1;
  bool textureMade = false;
  int textureWidth = 0;
  int textureHeight = 0;
  // Size of the last frame copied from the back buffer, 0 before the first. A memory frame may
  // resize the texture but leaves these alone.
  int presentedWidth = 0;
  int presentedHeight = 0;
  GLenum textureInternal = 0;          // internal format of the present texture
  bool contextForMemoryFrames = false;  // prepareMainMemoryFrames made the context
  // The last memory frame presented, when it was presented last: rows top first, tightly packed.
  bool keptMemoryFrame = false;
  std::vector<uint8_t> keptPixels;
  int keptWidth = 0;
  int keptHeight = 0;
  MemoryFrameFormat keptFormat = MemoryFrameFormat::Rgb565;
  // 256 entries of four bytes: red, green, blue and one that is not read.
  uint8_t keptPalette[256 * 4] = {};
  std::vector<uint8_t> expanded;  // an 8-bit frame as blue, green, red, alpha
};

State& state() {
  static State s;
  return s;
}

// The caller's active texture unit and its 2D texture, kept while the present texture is bound.
struct SavedTextureBinding {
  GLint activeUnit = kGlTexture0;
  GLint bound = 0;
};

// Unit 0 made active with the present texture bound to it; what was there before is returned.
SavedTextureBinding bindPresentTexture(const State& s) {
  SavedTextureBinding saved;
  if (s.activeTexture != nullptr) {
    glGetIntegerv(kGlActiveTexture, &saved.activeUnit);
    s.activeTexture(kGlTexture0);
  }
  // The binding belongs to the active unit, so it is read after unit 0 is made active; read
  // earlier, it could be another unit's texture.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved.bound);
  glBindTexture(GL_TEXTURE_2D, kPresentTextureName);
  return saved;
}

// Undoes bindPresentTexture backwards: the texture goes back while unit 0 is still active, then
// the caller's unit is chosen. The other order would bind the saved texture to the wrong unit.
void restoreTextureBinding(const State& s, const SavedTextureBinding& saved) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(saved.bound));
  if (s.activeTexture != nullptr) s.activeTexture(static_cast<GLenum>(saved.activeUnit));
}

// Every GL state saved and the present texture bound, for drawing a frame over the caller's scene.
SavedTextureBinding beginPresentDraw(const State& s) {
  // These stacks hold states and pixel store settings but not the matrices, which drawScaledFrame
  // pushes for itself. Each call needs its endPresentDraw, or the stacks fill up.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  return bindPresentTexture(s);
}

// The caller's binding and states back, and any error the present draw raised dropped.
void endPresentDraw(const State& s, const SavedTextureBinding& saved) {
  restoreTextureBinding(s, saved);
  glPopClientAttrib();
  glPopAttrib();
  // GL may hold several errors, so it is asked until none is left. Errors the caller raised
  // earlier and never read go too.
  while (glGetError() != GL_NO_ERROR) {
  }
}

// Draws the kept frame scaled over the whole drawable, with every state it needs set here and the
// caller's state saved around it.
void drawScaledFrame(int drawableWidth, int drawableHeight, int frameWidth, int frameHeight, bool topDown = false) {
  State& s = state();
  if (s.activeTexture != nullptr) {
    // A higher unit left on would mix its texture into the quad. The loop runs down to 1, and unit
    // 0 is then made active for the draw.
    for (int unit = s.textureUnits - 1; unit >= 1; --unit) {
      s.activeTexture(kGlTexture0 + unit);
      glDisable(GL_TEXTURE_2D);
    }
    s.activeTexture(kGlTexture0);
  }
  glBindTexture(GL_TEXTURE_2D, kPresentTextureName);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  glDisable(GL_LIGHTING);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDrawBuffer(GL_BACK);
  glViewport(0, 0, drawableWidth, drawableHeight);
  glEnable(GL_TEXTURE_2D);
  // Takes the texture's colour as it is, whatever the caller's texture mode or current colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  // With the three matrices at identity, corners from -1 to 1 fill the viewport exactly. Each
  // matrix is pushed here and popped after the draw, because the attribute stack does not save
  // them.
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // The part of the texture the frame fills. Both present paths make the texture the frame's own
  // size, so these come out as 1.
  const float u = static_cast<float>(frameWidth) / static_cast<float>(s.textureWidth);
  const float v = static_cast<float>(frameHeight) / static_cast<float>(s.textureHeight);
  // A frame read back from the framebuffer has its bottom row first; a memory frame its top row.
  const float bottom = topDown ? v : 0.0f;
  const float top = topDown ? 0.0f : v;
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, bottom);
  glVertex2f(-1.0f, -1.0f);
  glTexCoord2f(u, bottom);
  glVertex2f(1.0f, -1.0f);
  glTexCoord2f(u, top);
  glVertex2f(1.0f, 1.0f);
  glTexCoord2f(0.0f, top);
  glVertex2f(-1.0f, 1.0f);
  glEnd();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
}

int frameBytesPerPixel(MemoryFrameFormat format) {
  if (format == MemoryFrameFormat::Indexed8) return 1;
  return format == MemoryFrameFormat::Rgb24 ? 3 : 2;
}

// A pixel of the kept memory frame as blue, green and red bytes (each channel's bits repeated below).
void keptPixelToBgr(const State& s, const uint8_t* p, uint8_t* bgr) {
  if (s.keptFormat == MemoryFrameFormat::Indexed8) {
    const uint8_t* entry = s.keptPalette + 4 * p[0];
    bgr[0] = entry[2];
    bgr[1] = entry[1];
    bgr[2] = entry[0];
    return;
  }
  if (s.keptFormat == MemoryFrameFormat::Rgb24) {
    bgr[0] = p[2];
    bgr[1] = p[1];
    bgr[2] = p[0];
    return;
  }
  uint16_t v = 0;
  // Copies the two bytes in the machine's own order, without reading a 16-bit value through a byte
  // pointer.
  std::memcpy(&v, p, 2);
  const bool wide = s.keptFormat == MemoryFrameFormat::Rgb565;
  const uint32_t r = wide ? (v >> 11) & 31 : (v >> 10) & 31;
  const uint32_t g = wide ? (v >> 5) & 63 : (v >> 5) & 31;
  const uint32_t b = v & 31;
  // The top bits are repeated in the freed low bits so that full intensity reaches 255. A 5-bit 31
  // gives 248 | 7 = 255 and 16 gives 128 | 4 = 132; a 6-bit 32 gives 128 | 2 = 130.
  bgr[0] = static_cast<uint8_t>((b << 3) | (b >> 2));
  bgr[1] = static_cast<uint8_t>(wide ? (g << 2) | (g >> 4) : (g << 3) | (g >> 2));
  bgr[2] = static_cast<uint8_t>((r << 3) | (r >> 2));
}

// Gives the kept copy the same layout as the GL read-back, so callers need not know which kind of
// frame was shown last. bgrRows must not be null; readPresentedFrame checks that before calling.
bool readKeptMemoryFrame(int* width, int* height, std::vector<uint8_t>* bgrRows) {
  const State& s = state();
  // Rows are rounded up to a multiple of 4 bytes: 5 pixels take 15 bytes and get 16. The padding
  // stays 0 from the assign below.
  const size_t rowBytes = (static_cast<size_t>(s.keptWidth) * 3 + 3) & ~size_t{3};
  const size_t sourceRow = static_cast<size_t>(s.keptWidth) * static_cast<size_t>(frameBytesPerPixel(s.keptFormat));
  bgrRows->assign(rowBytes * static_cast<size_t>(s.keptHeight), 0);
  for (int y = 0; y < s.keptHeight; ++y) {
    const uint8_t* source = s.keptPixels.data() + static_cast<size_t>(y) * sourceRow;
    // The kept rows run top first and the result bottom first: in a frame 480 high, source row 0
    // lands in row 479.
    uint8_t* target = bgrRows->data() + static_cast<size_t>(s.keptHeight - 1 - y) * rowBytes;
    for (int x = 0; x < s.keptWidth; ++x) {
      keptPixelToBgr(s, source + static_cast<size_t>(x) * static_cast<size_t>(frameBytesPerPixel(s.keptFormat)),
                     target + static_cast<size_t>(x) * 3);
    }
  }
  if (width) *width = s.keptWidth;
  if (height) *height = s.keptHeight;
  return true;
}

// Uploads a memory frame into the present texture (recreated at the frame's size and format).
void uploadMemoryFrame(State& s, const MemoryFrame& frame) {
  GLenum internal = GL_RGB8;
  if (frame.format == MemoryFrameFormat::Rgb565) internal = GL_RGB5;
  if (frame.format == MemoryFrameFormat::Rgb555) internal = GL_RGB5_A1;
  // Storage is made again just when the size or format changes. It starts without defined
  // contents, which the upload below then fills over the whole frame.
  if (!s.textureMade || s.textureWidth != frame.width || s.textureHeight != frame.height ||
      s.textureInternal != internal) {
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), frame.width, frame.height, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter wants mipmaps, and this texture has none: without this line it
    // would count as incomplete and not be drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    s.textureMade = true;
    s.textureWidth = frame.width;
    s.textureHeight = frame.height;
    s.textureInternal = internal;
  }
  // Unpack settings left by the caller would shift or swap the pixels read here. beginPresentDraw
  // has saved them, so they can be overwritten freely.
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  if (frame.format == MemoryFrameFormat::Indexed8) {
    // The buffer lives in the shared state, so frames of the same size reuse its memory.
    s.expanded.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4);
    uint8_t* out = s.expanded.data();
    for (int y = 0; y < frame.height; ++y) {
      // The offset is worked out in pointer width, so a large frame cannot overflow an int.
      const uint8_t* row = frame.pixels + static_cast<ptrdiff_t>(y) * frame.rowBytes;
      for (int x = 0; x < frame.width; ++x, out += 4) {
        // A pixel byte is 0 to 255, so the offset reaches at most 1020 and the palette must hold
        // 1024 bytes.
        const uint8_t* entry = frame.palette + 4 * row[x];
        out[0] = entry[2];
        out[1] = entry[1];
        out[2] = entry[0];
        out[3] = 255;
      }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The value after GL_BGR is GL_BGRA, which matches the byte order written above.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, kGlBgr + 1, GL_UNSIGNED_BYTE,
                    s.expanded.data());
    return;
  }
  if (frame.format == MemoryFrameFormat::Rgb24) {
    // Rows of any length: padded ones are packed first.
    const size_t row = static_cast<size_t>(frame.width) * 3;
    const uint8_t* pixels = frame.pixels;
    // GL counts its row length in whole pixels, which cannot express each padding: 5 pixels take
    // 15 bytes, and a row padded to 16 is no multiple of 3.
    if (static_cast<size_t>(frame.rowBytes) != row) {
      s.expanded.resize(row * static_cast<size_t>(frame.height));
      for (int y = 0; y < frame.height; ++y) {
        std::memcpy(s.expanded.data() + row * static_cast<size_t>(y), frame.pixels + static_cast<ptrdiff_t>(y) * frame.rowBytes, row);
      }
      pixels = s.expanded.data();
    }
    // Packed rows can end at any byte. With an alignment of 4, GL would skip a byte after each
    // 15-byte row and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    return;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  // GL wants the row length in pixels: 12 bytes a row make 6, even if the frame is 5 wide.
  // presentMainMemoryFrame has already refused odd row lengths for these formats.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, frame.rowBytes / 2);
  if (frame.format == MemoryFrameFormat::Rgb565) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_RGB, kGlUnsignedShort565, frame.pixels);
  } else {
    // This layout has red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4, as keptPixelToBgr
    // reads them; the top bit goes to alpha.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, kGlBgr + 1, kGlUnsignedShort1555Rev,
                    frame.pixels);
  }
}

}  // namespace

// An earlier window is closed before anything else, so a failed call leaves no window open. The GL
// attributes must be set before the window is made, because its pixel format is chosen then.
bool openMainWindow(const MainWindowSpec& spec, std::string* error) {
  closeMainWindow();
  if (!initVideo(error)) return false;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  int width = spec.width;
  int height = spec.height;
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (spec.fullScreen) {
    const DisplayMode desktop = desktopDisplayMode();
    width = desktop.width;
    height = desktop.height;
    // This kind of full screen keeps the desktop's own mode; a smaller game picture is scaled up
    // when it is presented.
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  SDL_Window* window = SDL_CreateWindow(spec.title.c_str(), 0, 0, width, height, flags);
  if (window == nullptr) {
    // Some drivers cannot give the bit depths asked for: take what they have.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    window = SDL_CreateWindow(spec.title.c_str(), 0, 0, width, height, flags);
  }
  if (window == nullptr) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // Stored after creation has succeeded, so isMainWindowOpen never sees a half-made window.
  state().window = window;
  state().fullScreen = spec.fullScreen;
  // Key presses come from the input layer's key states; SDL's text input is not used.
  SDL_StopTextInput();
  return true;
}

bool isMainWindowOpen() { return state().window != nullptr; }

// The context goes before the window it is current on. With nothing open it just passes through,
// which openMainWindow relies on.
void closeMainWindow() {
  releaseCursorShape();
  destroyMainGLContext();
  State& s = state();
  if (s.window != nullptr) SDL_DestroyWindow(s.window);
  s.window = nullptr;
  s.fullScreen = false;
  s.keptMemoryFrame = false;  // a new window has presented nothing yet
}

// Null while no window is open. The window stays owned here, so the pointer is stale after
// closeMainWindow.
void* mainWindowHandle() { return state().window; }

void setMainWindowTitle(const std::string& title) {
  if (state().window != nullptr) SDL_SetWindowTitle(state().window, title.c_str());
}

// A hidden or minimized window has to be visible again before raising it can bring it to the
// front.
void restoreMainWindow() {
  if (state().window == nullptr) return;
  SDL_ShowWindow(state().window);
  SDL_RestoreWindow(state().window);
  SDL_RaiseWindow(state().window);
}

// With a context, the size in pixels, which can be larger than the window's size on a high-density
// display; without one, the window's size. Both are 0 when no window is open.
void mainWindowDrawableSize(int* width, int* height) {
  int w = 0;
  int h = 0;
  if (state().window != nullptr) {
    if (state().context != nullptr) {
      SDL_GL_GetDrawableSize(state().window, &w, &h);
    } else {
      SDL_GetWindowSize(state().window, &w, &h);
    }
  }
  if (width) *width = w;
  if (height) *height = h;
}

// The size the game draws at. In full screen that is the current display mode, not the window:
// with a mode of 640 by 480 on a 1920 by 1080 desktop this gives 640 by 480, while the drawable
// has the desktop's size. That difference is what makes presentMainGLFrame scale.
void mainWindowClientSize(int* width, int* height) {
  int w = 0;
  int h = 0;
  if (state().window != nullptr) {
    if (state().fullScreen) {
      const DisplayMode mode = currentDisplayMode();
      w = mode.width;
      h = mode.height;
    } else {
      SDL_GetWindowSize(state().window, &w, &h);
    }
  }
  if (width) *width = w;
  if (height) *height = h;
}

bool createMainGLContext(int colorBits, std::string* error) {
  (void)colorBits;  // the window's format was fixed when it was made
  State& s = state();
  if (s.window == nullptr) {
    if (error) *error = "there is no main window";
    return false;
  }
  // A context that already exists is kept and counts as success, so repeated calls do no harm to
  // its textures.
  if (s.context != nullptr) return true;
  s.context = SDL_GL_CreateContext(s.window);
  if (s.context == nullptr) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // The calls below ask the current context, so it must be made current first.
  SDL_GL_MakeCurrent(s.window, s.context);
  SDL_GL_SetSwapInterval(0);  // fails under Xvfb; the result does not matter
  // With a null pointer the present code leaves unit selection alone and works on the single unit
  // counted here.
  s.activeTexture = reinterpret_cast<ActiveTextureProc>(SDL_GL_GetProcAddress("glActiveTexture"));
  s.textureUnits = 1;
  if (s.activeTexture != nullptr) {
    GLint units = 1;
    glGetIntegerv(kGlMaxTextureUnits, &units);
    s.textureUnits = std::max(1, static_cast<int>(units));
  }
  // The new context holds no present texture yet; the first present has to make it.
  s.textureMade = false;
  s.textureWidth = s.textureHeight = 0;
  s.presentedWidth = s.presentedHeight = 0;
  return true;
}

bool hasMainGLContext() { return state().context != nullptr; }

// The texture is deleted while its context is still current, and the context is released before it
// is deleted. A kept memory frame is left alone, so readPresentedFrame can still return it
// afterwards.
void destroyMainGLContext() {
  State& s = state();
  if (s.context == nullptr) return;
  if (s.textureMade) {
    const GLuint name = kPresentTextureName;
    glDeleteTextures(1, &name);
  }
  SDL_GL_MakeCurrent(s.window, nullptr);
  SDL_GL_DeleteContext(s.context);
  s.context = nullptr;
  s.activeTexture = nullptr;
  s.textureMade = false;
  s.textureWidth = s.textureHeight = 0;
  s.presentedWidth = s.presentedHeight = 0;
  s.contextForMemoryFrames = false;
}

// Copies the finished back buffer into the present texture, enlarges it over the drawable if the
// sizes differ, and swaps. Returns false just when there is no context.
bool presentMainGLFrame() {
  State& s = state();
  if (s.context == nullptr) return false;
  int frameWidth = 0;
  int frameHeight = 0;
  int drawableWidth = 0;
  int drawableHeight = 0;
  mainWindowClientSize(&frameWidth, &frameHeight);
  mainWindowDrawableSize(&drawableWidth, &drawableHeight);
  // Keeps the copy inside the back buffer when the display mode is larger than the drawable.
  frameWidth = std::min(frameWidth, drawableWidth);
  frameHeight = std::min(frameHeight, drawableHeight);
  if (frameWidth > 0 && frameHeight > 0) {
    const SavedTextureBinding saved = beginPresentDraw(s);
    if (!s.textureMade || s.textureWidth != frameWidth || s.textureHeight != frameHeight ||
        s.textureInternal != GL_RGB8) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, frameWidth, frameHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
      s.textureInternal = GL_RGB8;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      s.textureMade = true;
      s.textureWidth = frameWidth;
      s.textureHeight = frameHeight;
    }
    // The copy has to come before the swap, after which the back buffer's contents are no longer
    // defined.
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, frameWidth, frameHeight);
    // From here on readPresentedFrame takes the texture, not an older memory frame.
    s.keptMemoryFrame = false;
    s.presentedWidth = frameWidth;
    s.presentedHeight = frameHeight;
    // A 640 by 480 frame on a 1920 by 1080 drawable is drawn again at full size. With equal sizes
    // the back buffer is swapped as the game left it.
    const bool scaled = frameWidth != drawableWidth || frameHeight != drawableHeight;
    if (scaled) drawScaledFrame(drawableWidth, drawableHeight, frameWidth, frameHeight);
    endPresentDraw(s, saved);
    SDL_GL_SwapWindow(s.window);
    // The game draws its next frame over what the back buffer holds, and some screens (the loading
    // bar) add to the last frame without clearing it. After a scaled present the back buffer holds the
    // enlarged copy, which the next present would enlarge again: put the game's own frame back at its
    // own size first.
    if (scaled) {
      const SavedTextureBinding again = beginPresentDraw(s);
      // Viewport and frame have the same size, so the copy lands pixel for pixel in the lower left
      // corner, where the next present reads it.
      drawScaledFrame(frameWidth, frameHeight, frameWidth, frameHeight);
      endPresentDraw(s, again);
    }
    return true;
  }
  // With no area to copy, the buffers are still swapped, and the frame kept before stays the one
  // that can be read back.
  SDL_GL_SwapWindow(s.window);
  return true;
}

// Returns the frame shown last: the memory copy if that came last, otherwise the present texture.
// It fails with no context or before the first GL frame, and writes the sizes on success alone.
bool readPresentedFrame(int* width, int* height, std::vector<uint8_t>* bgrRows) {
  State& s = state();
  if (s.keptMemoryFrame && bgrRows != nullptr) return readKeptMemoryFrame(width, height, bgrRows);
  if (s.context == nullptr || s.presentedWidth <= 0 || s.presentedHeight <= 0 || bgrRows == nullptr) return false;
  // Rounded up to 4 bytes to match the pack alignment set below: 641 pixels take 1923 bytes and
  // get 1924. If the two differed, GL would write rows at other places than the caller expects.
  const size_t rowBytes = (static_cast<size_t>(s.presentedWidth) * 3 + 3) & ~size_t{3};
  bgrRows->assign(rowBytes * static_cast<size_t>(s.presentedHeight), 0);
  glPushAttrib(GL_TEXTURE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  const SavedTextureBinding saved = bindPresentTexture(s);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  // GL writes the whole texture, whatever the buffer's size, so the read runs just when the
  // texture matches the size the buffer was made for.
  if (s.textureWidth == s.presentedWidth && s.textureHeight == s.presentedHeight) {
    glGetTexImage(GL_TEXTURE_2D, 0, kGlBgr, GL_UNSIGNED_BYTE, bgrRows->data());
  }
  restoreTextureBinding(s, saved);
  glPopClientAttrib();
  glPopAttrib();
  // The first error decides the result; the loop then clears what is left, so the caller does not
  // meet it later.
  const bool ok = glGetError() == GL_NO_ERROR;
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!ok) return false;
  if (width) *width = s.presentedWidth;
  if (height) *height = s.presentedHeight;
  return true;
}

bool prepareMainMemoryFrames(std::string* error) {
  State& s = state();
  if (s.window == nullptr) {
    if (error) *error = "there is no main window";
    return false;
  }
  // A context made by someone else is used as it is. The flag stays unset, so
  // releaseMainMemoryFrames will not destroy it.
  if (s.context != nullptr) return true;
  if (!createMainGLContext(32, error)) return false;
  s.contextForMemoryFrames = true;
  return true;
}

// Destroys the context just when prepareMainMemoryFrames made it; one from createMainGLContext
// stays.
void releaseMainMemoryFrames() {
  if (state().contextForMemoryFrames) destroyMainGLContext();
}

// Checks the frame, keeps a packed copy for reading back, then uploads the caller's pixels, draws
// them scaled and swaps. The caller's pixels are not needed after the return.
bool presentMainMemoryFrame(const MemoryFrame& frame, std::string* error) {
  State& s = state();
  if (s.window == nullptr || s.context == nullptr) {
    if (error) *error = "the main window is not prepared for memory frames";
    return false;
  }
  const int bytesPerPixel = frameBytesPerPixel(frame.format);
  // A row may be longer than its pixels but not shorter: 640 pixels of Rgb565 need at least 1280
  // bytes. Negative row lengths fail this test too, so frames must come top row first.
  if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0 || frame.rowBytes < frame.width * bytesPerPixel ||
      (frame.format != MemoryFrameFormat::Rgb24 && frame.rowBytes % bytesPerPixel != 0) || (frame.format == MemoryFrameFormat::Indexed8 && frame.palette == nullptr)) {
    if (error) *error = "the frame is empty or malformed";
    return false;
  }
  // The copy kept for screenshots.
  const size_t rowLength = static_cast<size_t>(frame.width) * static_cast<size_t>(bytesPerPixel);
  s.keptPixels.resize(rowLength * static_cast<size_t>(frame.height));
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(s.keptPixels.data() + static_cast<size_t>(y) * rowLength,
                frame.pixels + static_cast<ptrdiff_t>(y) * frame.rowBytes, rowLength);
  }
  // Copied for each format when given, so a palette that is not null must hold the full 1024 bytes
  // even if the pixels do not use it.
  if (frame.palette != nullptr) std::memcpy(s.keptPalette, frame.palette, sizeof s.keptPalette);
  s.keptWidth = frame.width;
  s.keptHeight = frame.height;
  s.keptFormat = frame.format;
  // Set before the drawing, so the frame can be read back even when the drawable has no area.
  s.keptMemoryFrame = true;
  int drawableWidth = 0;
  int drawableHeight = 0;
  mainWindowDrawableSize(&drawableWidth, &drawableHeight);
  if (drawableWidth > 0 && drawableHeight > 0) {
    const SavedTextureBinding saved = beginPresentDraw(s);
    uploadMemoryFrame(s, frame);
    // Memory frames start with their top row, so the last argument turns the texture coordinates
    // over.
    drawScaledFrame(drawableWidth, drawableHeight, frame.width, frame.height, true);
    endPresentDraw(s, saved);
  }
  SDL_GL_SwapWindow(s.window);
  return true;
}

// The mode is recorded after SDL reports success, so a refused switch leaves mainWindowClientSize
// working with the old one. Asking for the mode already set succeeds without a call to SDL.
bool setMainWindowFullScreen(bool fullScreen) {
  State& s = state();
  if (s.window == nullptr) return false;
  if (s.fullScreen == fullScreen) return true;
  if (SDL_SetWindowFullscreen(s.window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  s.fullScreen = fullScreen;
  return true;
}

bool isMainWindowFullScreen() { return state().window != nullptr && state().fullScreen; }

// The string belongs to GL and must not be freed; null without a context.
const char* glVendor() {
  if (state().context == nullptr) return nullptr;
  return reinterpret_cast<const char*>(glGetString(GL_VENDOR));
}

// Hiding the cursor also turns on relative mode, in which movement goes on being reported past the
// window's edge; showing it turns that off.
void showCursor(bool shown) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  // Not every video driver has a relative mode (the headless one has none): the motion stays absolute there.
  SDL_SetRelativeMouseMode(shown ? SDL_FALSE : SDL_TRUE);
}

namespace {

struct CursorState {
  CursorShape shape = CursorShape::Arrow;
  SDL_Cursor* cursor = nullptr;  // the system cursor made for the shape, when the system has one
};

CursorState& cursorState() {
  static CursorState c;
  return c;
}

}  // namespace

// Without the video subsystem the pointer is just dropped, as SDL frees its cursors itself when
// video shuts down.
void releaseCursorShape() {
  CursorState& c = cursorState();
  if (c.cursor != nullptr && SDL_WasInit(SDL_INIT_VIDEO)) SDL_FreeCursor(c.cursor);
  c.cursor = nullptr;
  c.shape = CursorShape::Arrow;
}

void setCursorShape(CursorShape shape) {
  CursorState& c = cursorState();
  // Recorded first, so cursorShape reports the wish even without video or when the system has no
  // such cursor.
  c.shape = shape;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_Cursor* cursor =
      SDL_CreateSystemCursor(shape == CursorShape::Wait ? SDL_SYSTEM_CURSOR_WAIT : SDL_SYSTEM_CURSOR_ARROW);
  if (cursor == nullptr) return;
  SDL_SetCursor(cursor);
  // The new cursor is already set at this point; freeing the old one while still in use would make
  // SDL fall back to its default cursor.
  if (c.cursor != nullptr) SDL_FreeCursor(c.cursor);
  c.cursor = cursor;
}

CursorShape cursorShape() { return cursorState().shape; }

// The point is passed on in window coordinates, without scaling from the game's screen. True says
// a window was there, not that the cursor moved.
bool warpMouse(int x, int y) {
  if (state().window == nullptr) return false;
  SDL_WarpMouseInWindow(state().window, x, y);
  return true;
}

void enableScreenSaver(bool enabled) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (enabled) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

// Maps SDL keycodes to Windows virtual-key codes. The ranges count on SDL numbering these keys in
// a row: SDLK_c gives 65 + 2 = 67, F5 gives 112 + 4 = 116, and keypad 3 gives 97 + 2 = 99. A
// result of 0 means the key has no code here.
uint8_t virtualKeyFromSdl(int key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint8_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint8_t>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint8_t>(112 + (key - SDLK_F1));
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<uint8_t>(97 + (key - SDLK_KP_1));
  switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN: return 13;
    case SDLK_KP_ENTER: return 13;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_PRINTSCREEN: return 44;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    // Stands apart from the range above because SDL numbers keypad 0 after keypad 9, while its
    // code here comes before keypad 1.
    case SDLK_KP_0: return 96;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_NUMLOCKCLEAR: return 144;
    case SDLK_SCROLLLOCK: return 145;
    default: return 0;
  }
}

bool mainWindowEventPending() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  // With a null pointer SDL takes in new input and tells whether an event waits, but leaves it in
  // the queue.
  return SDL_PollEvent(nullptr) != 0;
}

// Takes at most one event from the queue and translates it; with none waiting, the result keeps
// its default values. Callers can repeat while more is set. Key events without a virtual key are
// still reported, with 0.
MainWindowEvent pollMainWindowEvent(bool* more) {
  MainWindowEvent result;
  SDL_Event event;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_PollEvent(&event)) {
    // Stays in place for event types and window events not handled below, which are taken off the
    // queue all the same.
    result.kind = MainWindowEventKind::Other;
    switch (event.type) {
      case SDL_QUIT:
        result.kind = MainWindowEventKind::Quit;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        result.kind = event.type == SDL_KEYDOWN ? MainWindowEventKind::KeyDown : MainWindowEventKind::KeyUp;
        result.virtualKey = virtualKeyFromSdl(event.key.keysym.sym);
        break;
      case SDL_MOUSEMOTION: {
        result.kind = MainWindowEventKind::MouseMove;
        // Window coordinates to the game's screen (the display mode's pixels when scaled).
        int windowWidth = 0;
        int windowHeight = 0;
        int clientWidth = 0;
        int clientHeight = 0;
        if (state().window != nullptr) SDL_GetWindowSize(state().window, &windowWidth, &windowHeight);
        mainWindowClientSize(&clientWidth, &clientHeight);
        result.x = event.motion.x;
        result.y = event.motion.y;
        if (windowWidth > 0 && windowHeight > 0 && clientWidth > 0 && clientHeight > 0) {
          // At x 960 in a window 1920 wide with a game screen 640 wide this gives 960 * 640 / 1920
          // = 320. The product is formed in long long so it cannot overflow, and the division
          // drops the fraction.
          result.x = static_cast<int>(static_cast<long long>(event.motion.x) * clientWidth / windowWidth);
          result.y = static_cast<int>(static_cast<long long>(event.motion.y) * clientHeight / windowHeight);
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        result.kind = MainWindowEventKind::MouseButton;
        result.x = event.button.x;
        result.y = event.button.y;
        result.button = event.button.button;
        result.down = event.type == SDL_MOUSEBUTTONDOWN;
        break;
      case SDL_MOUSEWHEEL:
        result.kind = MainWindowEventKind::MouseWheel;
        // SDL reports flipped scrolling with the opposite sign; turning it back gives one meaning
        // to the sign, so a flipped -1 becomes 1.
        result.wheel = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: result.kind = MainWindowEventKind::Close; break;
          case SDL_WINDOWEVENT_EXPOSED: result.kind = MainWindowEventKind::Exposed; break;
          case SDL_WINDOWEVENT_MOVED: result.kind = MainWindowEventKind::Moved; break;
          case SDL_WINDOWEVENT_MINIMIZED: result.kind = MainWindowEventKind::Minimized; break;
          case SDL_WINDOWEVENT_RESTORED: result.kind = MainWindowEventKind::Restored; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: result.kind = MainWindowEventKind::FocusGained; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: result.kind = MainWindowEventKind::FocusLost; break;
          default: break;
        }
        break;
      default:
        break;
    }
  }
  // Asked after this event has been taken, so it tells of further ones.
  if (more) *more = mainWindowEventPending();
  return result;
}

}  // namespace platform
