// TEMPORARY STAND-IN for the view-port record, which the scene issue (view ports, render entry and
// statistics) replaces with the whole record and its operations. It holds the leading fields the
// renderer dispatch reads, in their place.
#pragma once

#include <cstdint>

struct qv_ViewPort {
  uint8_t state;   // 0, 17 initialised, 34 created
  uint8_t active;  // an inactive view port is not rendered
};

inline constexpr uint8_t kViewPortCreated = 34;
