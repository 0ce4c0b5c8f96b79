// The memory-checking mode: guard words around the blocks of groups, the pointer check, the per-block
// queries and the memory report.
#include <cinttypes>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/memory_internal.h"

namespace {

// Blocks ending in either word are counted as unfilled from the end back by usedBytes; the same
// values further inside a block count as used.
constexpr uint32_t kFillTag = 0x6D546167u;   // "mTag"
constexpr uint32_t kFillFree = 0x46726545u;

// Copies the bytes out instead of casting the pointer, since a tail word directly after a block
// whose size is not a multiple of four is not aligned.
uint32_t readWord(const void* at) {
  uint32_t w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

// The first damaged guard of an entry: 157, 158, 159, or 0 when intact or unguarded.
int16_t guardDamage(const qv_MemInfoEntry& e) {
  // An entry registered without guards has nothing to compare and counts as intact, so blocks
  // allocated while checking was off can stay in the same walk.
  if (e.headGuard == nullptr) return 0;
  const auto* head = static_cast<const uint8_t*>(e.headGuard);
  if (readWord(head) != qv_mem_detail::kGuardHead) return qv_PointerHeadFrontOverwritten;
  // Offset 12 is the fourth head word. The two words between are not compared, so damage confined
  // to them goes unnoticed here.
  if (readWord(head + 12) != qv_mem_detail::kGuardHead) return qv_PointerHeadBackOverwritten;
  if (readWord(e.tailGuard) != qv_mem_detail::kGuardTail) return qv_PointerTailOverwritten;
  return 0;
}

// Calls `visit` for every entry of the global registry and of every live group until it answers false.
template <typename Visit>
void forEachEntry(Visit visit) {
  // A false answer ends the whole walk, not just the current registry. The visitor must not remove
  // entries: removal moves the last entry into the gap, and the index would step past it.
  for (int32_t i = 0; i < gMemInfo.count; ++i) {
    if (!visit(gMemInfo.gBuffInfoTab[i])) return;
  }
  for (const qv_MemInfo* info : qv_mem_detail::GroupInfos()) {
    for (int32_t i = 0; i < info->count; ++i) {
      if (!visit(info->gBuffInfoTab[i])) return;
    }
  }
}

const qv_MemInfoEntry* findEntry(const void* block) {
  const qv_MemInfoEntry* found = nullptr;
  forEachEntry([&](const qv_MemInfoEntry& e) {
    // Only the block's first byte matches; a pointer into its middle gives null. The result points
    // into a registry's table, so it must not be kept while blocks are added or removed.
    if (e.block == block) found = &e;
    return found == nullptr;
  });
  return found;
}

// Reports a damaged guard with the block's name; the in-progress byte is cleared first, so that the
// error procedure may check again.
bool reportDamage(const qv_MemInfoEntry& e) {
  // True means intact, which also tells forEachEntry to go on; false after a report stops the
  // walk, so one check reports one block at most.
  const int16_t damage = guardDamage(e);
  if (damage == 0) return true;
  qv_mem_detail::gCheckingPointers = 0;
  qv_ErrorStr(damage, e.name != nullptr ? e.name : "");
  return false;
}

int32_t usedBytes(const qv_MemInfoEntry& e) {
  // Works in whole words, so the last one to three bytes of an uneven size are never counted. With
  // size 10 there are two words: if the second holds a fill word and the first does not, the
  // answer is 4.
  int32_t words = e.size / 4;
  const auto* bytes = static_cast<const uint8_t*>(e.block);
  while (words > 0) {
    const uint32_t w = readWord(bytes + (words - 1) * 4);
    if (w != kFillTag && w != kFillFree) break;
    --words;
  }
  return words * 4;
}

}  // namespace

void qv_SetMemCheck(bool on) {
  QV_TRACE("qv_SetMemCheck");
  QV_REQUIRE(qv_mem_detail::gMemStarted != 0, qv_MemWasntInitialized, );
  // Existing blocks are not touched. Whether a block has guards is read from its entry, not from
  // this switch.
  qv_mem_detail::gMemCheckSwitch = on ? 1 : 0;
}

void qv_CheckAllPointers(bool force) {
  if (!force && qv_HeavyCheck == 0) return;
  // A nested call during a walk returns at once, which prevents endless recursion.
  if (qv_mem_detail::gCheckingPointers != 0) return;
  qv_EnsureMem();
  if (qv_mem_detail::gMemCheckSwitch == 0) {
    if (qv_HeavyCheck != 0) qv_Error(qv_MemCheckNotEnabled);
    return;
  }
  qv_mem_detail::gCheckingPointers = 1;
  forEachEntry([](const qv_MemInfoEntry& e) { return reportDamage(e); });
  qv_mem_detail::gCheckingPointers = 0;
}

bool qv_AllPointersIntact() {
  // Unlike qv_CheckAllPointers, this neither starts the manager nor sets the in-progress byte, so
  // asking has no side effects.
  if (qv_mem_detail::gMemStarted == 0 || qv_mem_detail::gMemCheckSwitch == 0) return true;
  bool intact = true;
  forEachEntry([&](const qv_MemInfoEntry& e) {
    // The walk stops at the first false, so a later intact block cannot overwrite the result.
    intact = guardDamage(e) == 0;
    return intact;
  });
  return intact;
}

int32_t qv_GetMemAllocated() {
  qv_EnsureMem();
  if (qv_mem_detail::gMemCheckSwitch == 0) return 0;
  int64_t total = 0;
  forEachEntry([&](const qv_MemInfoEntry& e) {
    total += e.size;
    return true;
  });
  return static_cast<int32_t>(total);
}

int32_t qv_GetMemPtrSize(const void* block) {
  QV_REQUIRE(qv_mem_detail::gMemStarted != 0, qv_MemWasntInitialized, 0);
  // Null is tested before the switch, so it gives 106 even with checking off. qv_GetMemPtrUsed
  // tests in the other order and gives 160 in that case, and it starts the manager where this one
  // reports 151.
  QV_REQUIRE_PTRS(0, block);
  QV_REQUIRE(qv_mem_detail::gMemCheckSwitch != 0, qv_MemCheckNotEnabled, 0);
  const qv_MemInfoEntry* e = findEntry(block);
  QV_REQUIRE_INT(e != nullptr, qv_illegalNonQARVMemPointer, reinterpret_cast<uintptr_t>(block), 0);
  return e->size;
}

int32_t qv_GetMemPtrUsed(const void* block) {
  qv_EnsureMem();
  QV_REQUIRE(qv_mem_detail::gMemCheckSwitch != 0, qv_MemCheckNotEnabled, 0);
  QV_REQUIRE_PTRS(0, block);
  const qv_MemInfoEntry* e = findEntry(block);
  QV_REQUIRE_INT(e != nullptr, qv_illegalNonQARVMemPointer, reinterpret_cast<uintptr_t>(block), 0);
  return usedBytes(*e);
}

bool qv_CheckPointer(const void* block) {
  QV_REQUIRE(qv_mem_detail::gMemStarted != 0, qv_MemWasntInitialized, false);
  QV_REQUIRE_PTRS(false, block);
  if (qv_mem_detail::gMemCheckSwitch == 0) {
    if (qv_HeavyCheck != 0) qv_Error(qv_MemCheckNotEnabled);
    // False here means that no check was made, not that damage was found.
    return false;
  }
  const qv_MemInfoEntry* e = findEntry(block);
  QV_REQUIRE_INT(e != nullptr, qv_illegalNonQARVMemPointer, reinterpret_cast<uintptr_t>(block), false);
  return reportDamage(*e);
}

void qv_PrintMemInfo(qv_PrintfProc print) {
  if (print == nullptr) return;
  if (qv_mem_detail::gMemStarted == 0) {
    print(" <Memory not initialized>\n");
    return;
  }
  if (qv_mem_detail::gMemCheckSwitch == 0) {
    print(" <Memory check not enabled>\n");
    return;
  }
  print(" ind   name                            allocated      start     end       used     perc\n");
  int64_t allocated = 0;
  int64_t used = 0;
  int32_t index = 0;
  // Prints one line and adds it to the totals, so block rows and borrow rows share the numbering
  // and the sums.
  auto row = [&](const char* name, int32_t size, const void* start, int32_t inUse) {
    const uintptr_t s = reinterpret_cast<uintptr_t>(start);
    // The product is taken in 64 bits because inUse * 100 would overflow 32 bits above about 21
    // million bytes. The result is truncated: 2000 of 3000 gives 66.
    const int32_t percent = size > 0 ? static_cast<int32_t>(int64_t{inUse} * 100 / size) : 0;
    print(" %4d  %-31.31s %10d  %08" PRIxPTR "  %08" PRIxPTR "  %9d  %3d%%\n", index++, name != nullptr ? name : "",
          size, s, s + static_cast<uintptr_t>(size), inUse, percent);
    allocated += size;
    used += inUse;
  };
  forEachEntry([&](const qv_MemInfoEntry& e) {
    row(e.name, e.size, e.block, usedBytes(e));
    return true;
  });
  for (int32_t i = 0; i < gBorrowCount; ++i) {
    const qv_BorrowEntry& b = gBorrowTab[i];
    if (b.locked == 0 || b.mem == nullptr) continue;
    // No fill scan is made for lent buffers; the full capacity counts as used, so they show 100
    // percent unless empty and raise the overall efficiency.
    row(b.name, b.mem->capacity, b.mem->buffer, b.mem->capacity);
  }
  // Weighted by bytes, not a mean of the rows: 100 used of 100 and 0 used of 300 give 25.
  const int32_t efficiency = allocated > 0 ? static_cast<int32_t>(used * 100 / allocated) : 0;
  print(" Total: %d allocated, %d used, %3d%% efficiency\n", static_cast<int32_t>(allocated), static_cast<int32_t>(used),
        efficiency);
}
