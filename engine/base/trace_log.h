// The engine log: a text file with a machine header and blocks (state, engine error, variable,
// comment), each block with a state dump of the sections its flags ask for. Opening the log raises
// the trace level to 1, so the trace ring records from then on. The game never opens it; every log
// routine returns at once while it is closed.
#pragma once

#include <cstdint>

#include "engine/base/errors.h"

// State-dump sections.
enum : int32_t {
  qvu_kDumpMemory = 0x01,
  qvu_kDumpModules = 0x02,
  qvu_kDumpTextures = 0x04,
  qvu_kDumpTrace = 0x08,
  qvu_kDumpMemoryDetails = 0x10,
  qvu_kDumpVRAM = 0x20,
  qvu_kDumpTextureMemory = 0x40,
  qvu_kDumpStatistics = 0x80,
};

extern int32_t gLogDumpFlags;   // the sections error blocks write; -1 (all) after opening or closing
extern int16_t gTraceDumpDepth; // newest ring entries the dump lists (1..1024); 256 after opening or closing

void qvu_SetLogDumpFlags(int32_t flags);
// 1229 qv_illegalLogDepth for a depth outside 1..1024 (the old depth stays).
void qvu_SetTraceDumpDepth(int16_t depth);

// Opens the log for appending (a file longer than limitKB × 1024 bytes starts anew); writes the header
// into an empty file. 10022 when the file cannot be opened. An open log is closed first.
void qvu_InitLog(const char* path, int32_t limitKB);
// Closes the log; nothing when it is closed.
void qvu_ExitLog();
bool qvu_IsLogOpen();

// Formats (at most 2000 characters) and appends to the log.
void qvu_LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The variable block, and the comment block (" <missing comment>" for null).
void qvu_LogVar(int32_t value, const char* name, const char* comment);
void qvu_LogComment(const char* text);

// Asks for the video memory and the display mode: with no such query on this platform the sizes are
// -1; the mode and the bit counts come from qvu_VRAM. Marks the query answered.
void qvu_QueryVRAM();
