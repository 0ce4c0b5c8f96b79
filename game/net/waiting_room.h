// The waiting room (screen 30): a client whose join found a race running waits here in session state
// 4. It shows what is known of that race (circuit, style, limits, time played and each racer's
// progress or score from the host's standings), rebuilt whenever the server's time left changes; it
// asks again to join every 5 s so the host keeps hearing it, rejoins when the race is over, and
// leaves on its Leave button or Back.
#pragma once

// Seconds between the waiting player's repeated join requests.
inline constexpr float kWaitingJoinResendSeconds = 5.0f;

void WaitingRoomFrame();
// Rebuilds the waiting room's text from the join answer's race values and the last standings.
void buildWaitingRoomText();
