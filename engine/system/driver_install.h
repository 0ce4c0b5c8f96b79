// Installing the engine's driver procedures (engine/base/driver_procs.h) over the video layer.
#pragma once

// The last step of the game's engine start: installs the VRAM-access procedure (forwarding to
// qvu_VRAMAccess), qvu_RandomRange as the random procedure, and, with renderer kind 1, the swap
// procedure (forwarding its eight values to qvu_SwapScreenBuffer).
void qvu_InstallDriverProcs();
