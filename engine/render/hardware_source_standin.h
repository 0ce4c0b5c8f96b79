// TEMPORARY STAND-IN for the hardware draw path's start and stop (its alpha list), which the OpenGL
// back end's issue builds; it replaces this file and hardware_source_standin.cpp.
#pragma once

void qv_InitHardwareSource();
void qv_ExitHardwareSource();
