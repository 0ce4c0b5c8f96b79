// TEMPORARY STAND-IN for the race world's occluding shape list, which the race start builds before the
// cameras build it. The cameras replace this file. Until then the list stays empty.
#pragma once

// The occluding shape list.
void buildOccludingShapeList();
