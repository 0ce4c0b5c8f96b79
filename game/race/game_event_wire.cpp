// The game events' short and long message forms.
#include "game/race/game_event_wire.h"

#include <cmath>

#include "game/racer/bit_stream.h"

namespace {

constexpr uint8_t kFlagsToHost = 0x40;
constexpr uint8_t kFlagsToAll = 0x43;

// The scale factors are single-precision constants, applied in double precision.
constexpr double kTenth = static_cast<double>(0.1f);
// Both floats lie slightly above their decimal value (0.1f is about 0.1000000015), so dividing by
// them lands just under a whole result. Encoder and decoder must use the same two constants, or
// machines would disagree about the values.
constexpr double kFifth = static_cast<double>(0.2f);

// Truncation toward zero that keeps the low bits of any finite value; NaN and infinities give 0.
uint32_t truncBits(double v) {
  // The bound stays below the int64 maximum of about 9.22e18, because a cast from a double outside
  // that range is undefined. Going through int64 also gives negative values defined low bits: -1.5
  // becomes 0xFFFFFFFF.
  if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(v));
}

int32_t truncInt(double v) { return static_cast<int32_t>(truncBits(v)); }

}  // namespace

bool gameEventUsesLongForm(uint8_t kind) { return kind == 6 || kind == 7 || kind == 8 || kind == 10; }

// The kind alone picks the form; toHost only changes the type and flag bytes. Once wirePayload is
// set, value1 to value4 are ignored here, so later changes to them do not reach the wire.
size_t encodeGameEventMessage(const GameEvent& e, bool toHost, uint8_t senderSlot, uint8_t* out) {
  const bool longForm = gameEventUsesLongForm(e.kind);
  const size_t size = longForm ? kLongEventMessageSize : kShortEventMessageSize;
  if (longForm) {
    out[0] = toHost ? kMsgLongEventToHostType : kMsgLongEventToAllType;
  } else {
    out[0] = toHost ? kMsgShortEventToHostType : kMsgShortEventToAllType;
  }
  out[1] = 0;
  out[2] = static_cast<uint8_t>(size);
  out[3] = 0;
  out[4] = senderSlot;
  out[5] = 0;
  out[6] = toHost ? kFlagsToHost : kFlagsToAll;
  out[7] = 0;
  // Only 16 bits travel, so a sequence of -1 goes out as 0xFFFF and decodes as 65535, not as -1.
  out[8] = static_cast<uint8_t>(e.sequence);
  out[9] = static_cast<uint8_t>(static_cast<uint32_t>(e.sequence) >> 8);
  out[10] = e.kind;
  out[11] = e.source;
  out[12] = e.target;
  out[13] = e.reason;
  // The short form ends here: extra, flag and the four values do not travel with it.
  if (!longForm) return size;
  out[14] = e.extra;
  BitStream bits;
  BitStreamInit(out + 15, 8, &bits);
  // Kind 8 fills only 60 of the 64 payload bits, so clearing the bytes first gives the last four a
  // defined value.
  for (int i = 0; i < 8; ++i) out[15 + i] = e.wirePayload != 0 ? e.scratch[i] : 0;
  if (e.wirePayload != 0) {
    // sent as it arrived
  } else if (e.kind == 8) {
    BitStreamWrite(20, static_cast<uint32_t>(e.value1), &bits);
    BitStreamWrite(20, static_cast<uint32_t>(e.value2), &bits);
    BitStreamWrite(20, truncBits(static_cast<double>(e.value4)), &bits);
  } else {
    // The sum is made in 64 bits so that a value near the int32 limit cannot overflow. value1 and
    // value2 fit their fields from -25000 to 302679, value3 from -40000 to 41919.
    BitStreamWrite(15, truncBits(static_cast<double>(static_cast<int64_t>(e.value1) + 25000) * kTenth), &bits);
    BitStreamWrite(15, truncBits(static_cast<double>(static_cast<int64_t>(e.value2) + 25000) * kTenth), &bits);
    BitStreamWrite(14, truncBits(static_cast<double>(static_cast<int64_t>(e.value3) + 40000) * kFifth), &bits);
    BitStreamWrite(20, truncBits(static_cast<double>(e.value4)), &bits);
  }
  out[23] = e.flag;
  return size;
}

// The type byte decides which length is required; the kind only selects the payload layout. The
// result is built in a local record and copied at the end, which keeps *event unchanged on every
// failure.
bool decodeGameEventMessage(const uint8_t* m, size_t size, GameEvent* event) {
  if (m == nullptr || event == nullptr || size < kShortEventMessageSize) return false;
  const uint8_t type = m[0];
  size_t need = 0;
  if (type == kMsgShortEventToHostType || type == kMsgShortEventToAllType) {
    need = kShortEventMessageSize;
  } else if (type == kMsgLongEventToHostType || type == kMsgLongEventToAllType) {
    need = kLongEventMessageSize;
  } else {
    return false;
  }
  const size_t stated = static_cast<size_t>(m[2]) | (static_cast<size_t>(m[3]) << 8);
  // Bytes beyond the stated length are accepted, missing ones are not: a short message stating 14
  // passes in a buffer of 24, but one stating 20 in a buffer of 18 is refused.
  if (size < need || stated < need || stated > size) return false;
  GameEvent e;
  e.stamp = 0.0f;
  e.sequence = static_cast<int32_t>(static_cast<uint32_t>(m[8]) | (static_cast<uint32_t>(m[9]) << 8));
  e.kind = m[10];
  e.source = m[11];
  e.target = m[12];
  e.reason = m[13];
  if (need == kLongEventMessageSize) {
    e.extra = m[14];
    for (int i = 0; i < 8; ++i) e.scratch[i] = m[15 + i];
    e.flag = m[23];
    BitStream bits;
    BitStreamInit(e.scratch, sizeof e.scratch, &bits);
    uint32_t a = 0, b = 0, c = 0, d = 0;
    if (e.kind == 8) {
      BitStreamRead(20, &a, &bits);
      BitStreamRead(20, &b, &bits);
      BitStreamRead(20, &d, &bits);
      e.value1 = static_cast<int32_t>(a);
      e.value2 = static_cast<int32_t>(b);
    } else {
      BitStreamRead(15, &a, &bits);
      BitStreamRead(15, &b, &bits);
      BitStreamRead(14, &c, &bits);
      BitStreamRead(20, &d, &bits);
      // The final truncation is toward zero, so the sign matters: 3000 is packed as 2800 and comes
      // back as 2999.9996, cut to 2999, while -5000 is packed as 2000 and comes back as -5000.
      e.value1 = truncInt(static_cast<double>(a) / kTenth - 25000.0);
      e.value2 = truncInt(static_cast<double>(b) / kTenth - 25000.0);
      e.value3 = truncInt(static_cast<double>(c) / kFifth - 40000.0);
    }
    e.value4 = static_cast<float>(d);
    e.wirePayload = 1;
  }
  *event = e;
  return true;
}

// Encodes and decodes the event locally and copies back only the values and payload, so the
// direction and slot passed here have no effect. Keeping the bytes matters: 3000 settles to 2999,
// and packing 2999 afresh would give receivers 2989.
void settleGameEventOnWire(GameEvent* event) {
  if (event == nullptr || event->wirePayload != 0 || !gameEventUsesLongForm(event->kind)) return;
  uint8_t m[kLongEventMessageSize];
  encodeGameEventMessage(*event, false, 0, m);
  GameEvent decoded;
  if (!decodeGameEventMessage(m, sizeof m, &decoded)) return;
  event->value1 = decoded.value1;
  event->value2 = decoded.value2;
  event->value3 = decoded.value3;
  event->value4 = decoded.value4;
  for (int i = 0; i < 8; ++i) event->scratch[i] = decoded.scratch[i];
  event->wirePayload = 1;
}
