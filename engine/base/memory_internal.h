// What the memory manager's files share: its switches and the registries of the live groups.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/memory.h"

namespace qv_mem_detail {

inline constexpr uint32_t kGuardHead = 0x48454144u;  // "HEAD"
inline constexpr uint32_t kGuardTail = 0x5441494Cu;  // "TAIL"
inline constexpr size_t kGuardHeadBytes = 16;        // four words before a guarded block
inline constexpr size_t kGuardTailBytes = 4;         // one word after it

extern uint8_t gMemStarted;
extern uint8_t gMemCheckSwitch;
extern uint8_t gCheckingPointers;

// The registries of the groups alive now, oldest first.
const std::vector<qv_MemInfo*>& GroupInfos();

}  // namespace qv_mem_detail
