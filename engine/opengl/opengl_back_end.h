// The OpenGL renderer's back-end table (engine/data/back_end.h).
#pragma once

#include "engine/data/back_end.h"

const qv_BackEndProcs& qv_OpenGLBackEnd();
