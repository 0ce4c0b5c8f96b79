// The times the network session keeps between frames, on the program's timer. A race start restarts
// that timer (the race set-up); every time kept from before then moves with it, so that a list line,
// a time-out, a resend or a renewal waits on the new clock as long as it had left to wait on the old.
// A time kept from before the restart would otherwise stand far ahead of the new clock: the LAN list
// kept the lines of hosts long gone, a silent player never timed out.
#pragma once

// Moves every kept session time by `by` seconds (the new clock's reading minus the old one's at the
// restart, so negative).
void MoveSessionTimes(float by);
