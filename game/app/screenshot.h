// Screenshots: "ScreenShot<n>.bmp" in the game root, a 24-bit BMP of the last presented frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern int32_t gScreenshotCounter;     // number of the next screenshot file
extern uint32_t gLastScreenshotTime;   // clock ticks of the last screenshot attempt (0 at start)

// Writes the next screenshot. Nothing within 500 ms of the last attempt; with the renderer setting 2
// the number is used up and nothing is written. A file that cannot be written is not reported.
void TakeScreenshot();

// The smallest n from 0 upwards for which "ScreenShot<n>.bmp" cannot be opened.
int32_t firstFreeScreenshotNumber();

// A whole BMP file: 54 bytes of headers (24 bits per pixel, no compression, rows bottom-up), then the
// rows as given (3 bytes a pixel in blue, green, red order, each row padded to a multiple of 4 bytes).
std::vector<uint8_t> buildScreenshotBmp(int32_t width, int32_t height, const std::vector<uint8_t>& bgrRows);

// The file name of screenshot n.
std::string screenshotFileName(int32_t number);
