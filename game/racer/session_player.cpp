/*
 * Holds the session's player table and converts socket addresses between host-order fields and the
 * 16-byte form. The slot index starts at -1, so it must be checked before it indexes the table.
 */
#include "game/racer/session_player.h"

#include <cstring>

SessionPlayer gSessionPlayers[kSessionSlots];
int16_t gOwnSessionSlot = -1;

bool SameAddress(const SessionAddress& a, const SessionAddress& b) { return a.ip == b.ip && a.port == b.port; }

void writeSessionAddress(const SessionAddress& address, uint8_t out[kSessionAddressSize]) {
  std::memset(out, 0, kSessionAddressSize);
  // The family goes low byte first, the port and address high byte first: port 0x1234 becomes 12
  // 34.
  out[0] = static_cast<uint8_t>(address.family);
  out[1] = static_cast<uint8_t>(address.family >> 8);
  out[2] = static_cast<uint8_t>(address.port >> 8);
  out[3] = static_cast<uint8_t>(address.port);
  out[4] = static_cast<uint8_t>(address.ip >> 24);
  out[5] = static_cast<uint8_t>(address.ip >> 16);
  out[6] = static_cast<uint8_t>(address.ip >> 8);
  out[7] = static_cast<uint8_t>(address.ip);
}

SessionAddress readSessionAddress(const uint8_t in[kSessionAddressSize]) {
  SessionAddress a;
  a.family = static_cast<uint16_t>(in[0] | (in[1] << 8));
  a.port = static_cast<uint16_t>((in[2] << 8) | in[3]);
  // The first octet is widened before the shift, since 192 shifted by 24 does not fit a signed
  // int.
  a.ip = (static_cast<uint32_t>(in[4]) << 24) | (static_cast<uint32_t>(in[5]) << 16) |
         (static_cast<uint32_t>(in[6]) << 8) | in[7];
  return a;
}
