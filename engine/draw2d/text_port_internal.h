// Module state shared by the text ports' output and drawing files.
#pragma once

#include "engine/draw2d/text_port.h"

struct qv_ColorPort;

// The current text port and the colour port cached by the last operation that asked for it.
extern qv_TextPort* gCurTextPort;
extern qv_ColorPort* gTextColorPort;

// Caches the current colour port (its codes 100, 501, 502); false on failure.
bool qvu_CacheTextColorPort();
