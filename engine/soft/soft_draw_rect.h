// Rectangle fills of the software renderer: the view-port clear and the plain rectangles (menu panels,
// fades, black bars) drawn into a 16-bit image such as the display surface.
//
// A fill holds the screen lock (qv_CallVRAMAccessProc) while it writes. A rectangle drawn on the
// display surface (base and row bytes those of qvu_VRAM) is clipped to it: only its visible part is
// drawn. Other images are the caller's to size.
#pragma once

#include <cstdint>

struct qv_ViewPort;

// Fills `height` rows of `width` pixels from base + y x rowBytes + x x 2 with the current 16-bit
// port's pixel for the colour (qv_Soft_RGBToPixel's checks; 115 and nothing drawn for other depths).
// 106 for a null base. Each row receives exactly `width` pixels.
void DrawRect(void* base, int32_t x, int32_t y, int32_t width, int32_t height, int32_t rowBytes, uint8_t red,
              uint8_t green, uint8_t blue);
// As DrawRect with its own argument order; flag 4 fills every second row from y on (height / 2
// rows). 106 null base, 502 no current colour port, 501 not created. True when it drew.
bool qv_Soft_DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue,
                      void* base, int32_t rowBytes, int32_t flags);
// Fills the view port's rectangle (x, y, width, height of its image) with its background colour; in
// line mode 1 the rows y + 1, y + 3, ... are then filled black. 100, 106, 502, 501.
void qv_Soft_ClearViewPort(qv_ViewPort* viewPort);

// The fill itself, no checks and no lock: `rows` rows of `width` pixels from `first`, `rowStep` bytes
// apart, 32-bit stores of the doubled pixel where the row allows.
void qv_Soft_FillRows(uint8_t* first, int32_t rowStep, int32_t rows, int32_t width, uint16_t pixel);
