// Recovery from the recoverable work-buffer overflows a render may leave pending.
#pragma once

#include <cstdint>

struct qv_ViewPort;

// The largest size, in bytes, that the recovery grows a buffer to. A buffer already at the cap stays
// there (the recovery still clears the code and answers true).
inline constexpr int32_t kMaxRecoveredBufferSize = 0x40000000;  // 1 GiB

// The size a buffer of `size` bytes is grown (or shrunk) to: percent x size / 100, computed in 64
// bits and truncated toward zero, then limited to 0 .. kMaxRecoveredBufferSize. With a percentage
// above 100 the result grows by at least one byte (below the cap), so repeated recoveries always make
// progress.
int32_t qv_RecoveredBufferSize(int32_t size, int32_t percent);

// Called by the game right after each render with percent 110. 106 (false) for a null view port;
// false when no error is pending. 401: clears it and resizes gProcPrimBuffer; 402: clears it and
// resizes the software renderer's main work buffer; 403: clears it and sets the view port's
// workBufferSize; each to qv_RecoveredBufferSize of the current size. True for those three, also when
// the resize itself left an error pending (a failed allocation keeps the old buffer). Any other code:
// false, the code stays.
bool qv_RecoverBufferOverflow(qv_ViewPort* viewPort, int32_t percent);
