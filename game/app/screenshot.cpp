/*
 * Writes the last presented frame to a numbered BMP file. TakeScreenshot limits how often this
 * happens, claims a number, fetches the rows and has buildScreenshotBmp put the headers before
 * them. The number and the time of the last attempt are globals that change before anything can
 * fail, so a failed attempt also uses up its number.
 */
#include "game/app/screenshot.h"

#include <cstdio>

#include "game/settings/game_settings.h"
#include "platform/clock.h"
#include "platform/main_window.h"
#include "platform/paths.h"

int32_t gScreenshotCounter = 0;
uint32_t gLastScreenshotTime = 0;

namespace {

// Low byte first, as BMP requires, whatever the byte order of the processor; put32 builds on it
// with the low half first.
void put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, value & 0xFFFFu);
  put16(out, value >> 16);
}

}  // namespace

std::string screenshotFileName(int32_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "ScreenShot%d.bmp", static_cast<int>(number));
  return name;
}

int32_t firstFreeScreenshotNumber() {
  int32_t n = 0;
  while (platform::fileExists(screenshotFileName(n))) ++n;
  // The first gap wins: with files 0, 1 and 3 present the result is 2.
  return n;
}

std::vector<uint8_t> buildScreenshotBmp(int32_t width, int32_t height, const std::vector<uint8_t>& bgrRows) {
  // Rounds a row up to a multiple of 4 bytes: a width of 5 gives 15 + 3 = 18, and clearing the low
  // two bits leaves 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(height);
  std::vector<uint8_t> file;
  file.reserve(54 + dataBytes);
  file.push_back('B');
  file.push_back('M');
  put32(file, 54 + dataBytes);  // file size
  put16(file, 0);
  put16(file, 0);
  put32(file, 54);              // pixel data offset
  put32(file, 40);              // information header size
  put32(file, static_cast<uint32_t>(width));
  put32(file, static_cast<uint32_t>(height));  // positive: rows bottom-up
  put16(file, 1);               // planes
  put16(file, 24);              // bits per pixel
  put32(file, 0);               // no compression
  put32(file, dataBytes);
  put32(file, 0);
  put32(file, 0);
  put32(file, 0);
  put32(file, 0);
  file.insert(file.end(), bgrRows.begin(), bgrRows.begin() + std::min<size_t>(bgrRows.size(), dataBytes));
  // Rows that are too short are filled up with zero bytes and surplus ones were cut above, so the
  // size always matches the header.
  file.resize(54 + dataBytes, 0);
  return file;
}

void TakeScreenshot() {
  const uint32_t now = platform::clockTicks();
  // The last time starts at 0, so requests in the first 500 ms of the clock are refused too.
  if (now - gLastScreenshotTime <= 500) return;
  const std::string name = screenshotFileName(gScreenshotCounter);
  ++gScreenshotCounter;
  gLastScreenshotTime = now;
  if (gGameSettings.renderer == 2) return;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rows;
  int w = 0;
  int h = 0;
  if (!platform::readPresentedFrame(&w, &h, &rows)) return;
  width = w;
  height = h;
  const std::vector<uint8_t> file = buildScreenshotBmp(width, height, rows);
  platform::writeWholeFile(name, file.data(), file.size());
}
