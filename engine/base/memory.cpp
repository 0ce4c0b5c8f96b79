/*
 * Provides the engine's memory in three forms: groups that own their buffers and free them
 * together, growable buffers, and a fixed table of growable buffers that are lent out under a lock
 * flag. Buffer storage comes zero-filled from allocate and goes back through free. qv_EnsureMem
 * starts the manager on demand from registry set-up, resizing and borrowing. Failures are reported
 * through the engine's error code, and the release of a group or of the whole manager sets a
 * pending code aside first.
 */
#include "engine/base/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/memory_internal.h"

qv_MemInfo gMemInfo;
qv_BorrowEntry* gBorrowTab = nullptr;
int32_t gBorrowCount = 0;

namespace {

constexpr int32_t kBuiltInFlags = 6;
constexpr int32_t kBuiltInBorrowCount = 16;
constexpr int32_t kMinBorrowCount = 8;
constexpr int32_t kGroupTableEntries = 32;
constexpr int32_t kGlobalRegistryCapacity = 512;

// Use measuring and the two switches nothing reads; the checking switch is qv_mem_detail's.
uint8_t gMemMeasureSwitch = 0;
uint8_t gMemSwitch3 = 0;
uint8_t gMemSwitch4 = 0;

// The registries of the live groups, for the checking mode.
std::vector<qv_MemInfo*> gGroupInfos;

int32_t gFailCountdown = 0;

// Every allocation of the manager comes through here (zero-filled), so that tests can make one fail.
void* allocate(size_t size) {
  // With a countdown of 2 the next call lowers it to 1 and succeeds, the one after reaches 0 and
  // fails, and later calls succeed again.
  if (gFailCountdown > 0 && --gFailCountdown == 0) return nullptr;
  // calloc may answer a size of 0 with null, which callers would take for exhausted memory.
  return std::calloc(size == 0 ? 1 : size, 1);
}

// Keeps a pending code aside while a release path runs, so that it runs to its end.
class PendingCodeAside {
 public:
  PendingCodeAside() : saved_(gErrorCode) { gErrorCode = 0; }
  ~PendingCodeAside() {
    // The earlier code wins over one raised during the release; with none saved, a new one stays.
    if (saved_ != 0) gErrorCode = saved_;
  }
  PendingCodeAside(const PendingCodeAside&) = delete;
  PendingCodeAside& operator=(const PendingCodeAside&) = delete;

 private:
  int16_t saved_;
};

}  // namespace

namespace qv_mem_detail {
uint8_t gMemStarted = 0;
uint8_t gMemCheckSwitch = 0;
uint8_t gCheckingPointers = 0;
const std::vector<qv_MemInfo*>& GroupInfos() { return gGroupInfos; }
}  // namespace qv_mem_detail

// 1 fails the very next allocation; 0 or less cancels a planned failure.
void qv_FailAllocationAfter(int32_t countdown) { gFailCountdown = countdown < 0 ? 0 : countdown; }

// ---- start and stop ----

void qvu_InitMem(int32_t flags, int32_t borrowCount) {
  QV_TRACE("qvu_InitMem");
  (void)flags;
  QV_REQUIRE(qv_mem_detail::gMemStarted == 0, qv_MemAlreadyInitialized, );
  qv_mem_detail::gMemCheckSwitch = gMemMeasureSwitch = gMemSwitch3 = gMemSwitch4 = 0;
  // Set before gMemInfo.init, whose qv_EnsureMem call would otherwise re-enter this function
  // without end.
  qv_mem_detail::gMemStarted = 1;
  // No table is made, so add and remove on this registry raise qv_MemInfoWasntInitialized.
  gMemInfo.init(false, kGlobalRegistryCapacity);

  int32_t count = borrowCount < kMinBorrowCount ? kMinBorrowCount : borrowCount;
  gBorrowTab = static_cast<qv_BorrowEntry*>(allocate(sizeof(qv_BorrowEntry) * static_cast<size_t>(count)));
  QV_REQUIRE_STR(gBorrowTab != nullptr, qv_OutOfMemory, "gBorrowTab", );
  // Set only once the table exists, so the borrowing loops never index a null table.
  gBorrowCount = count;
  for (int32_t i = 0; i < count; ++i) {
    qv_BorrowEntry& entry = gBorrowTab[i];
    entry.locked = 0;
    entry.mem = new qv_ResizeableMem;
    // No storage yet; the first borrow allocates it.
    entry.mem->init(1, false);
    entry.word = 0;
    entry.name = nullptr;
  }
}

void qv_ExitMem() {
  QV_TRACE("qv_ExitMem");
  if (qv_mem_detail::gMemStarted == 0) return;
  PendingCodeAside aside;
  if (gBorrowTab != nullptr) {
    for (int32_t i = 0; i < gBorrowCount; ++i) {
      qv_BorrowEntry& entry = gBorrowTab[i];
      entry.locked = 0;
      if (entry.mem != nullptr) {
        // Buffers still on loan are freed too, so borrowed pointers end with the manager.
        entry.mem->release();
        delete entry.mem;
        entry.mem = nullptr;
      }
    }
    std::free(gBorrowTab);
    gBorrowTab = nullptr;
  }
  gBorrowCount = 0;
  gMemInfo.exit();
  qv_mem_detail::gMemCheckSwitch = gMemMeasureSwitch = 0;
  qv_mem_detail::gMemStarted = 0;
}

// After this built-in start an explicit qvu_InitMem raises qv_MemAlreadyInitialized, so a caller
// who wants another borrow count must start the manager before anything uses it.
void qv_EnsureMem() {
  if (qv_mem_detail::gMemStarted != 0) return;
  QV_REQUIRE(kBuiltInFlags != 0, qv_illegalAppPrefsMemoryFlags, );
  qvu_InitMem(kBuiltInFlags, kBuiltInBorrowCount);
}

bool qv_IsMemStarted() { return qv_mem_detail::gMemStarted != 0; }

// ---- named buffers ----

void* qv_AllocNamedBuffer(size_t size, const char* name) {
  void* block = allocate(size);
  if (block == nullptr) qv_ErrorStr(qv_OutOfMemory, name);
  return block;
}

// Not for blocks owned by a group: its destructor would free them again.
void qv_FreeNamedBuffer(void* block, const char* name) {
  (void)name;
  std::free(block);
}

void qv_CopyMem(void* destination, const void* source, int32_t size) {
  QV_TRACE("qv_CopyMem");
  QV_REQUIRE_PTRS(, destination, source);
  QV_REQUIRE_INT(size > 0, qv_illegalMemCopySize, size, );
  // A code raised by this check prevents the copy. The two ranges must not overlap, as memcpy
  // requires.
  QV_CALL(qv_CheckAllPointers(false), );
  std::memcpy(destination, source, static_cast<size_t>(size));
  qv_CheckAllPointers(false);
}

// ---- registry ----

void qv_MemInfo::init(bool allocateTable, int32_t wantedCapacity) {
  qv_EnsureMem();
  count = 0;
  total = 0;
  nextSerial = 0;
  capacity = wantedCapacity;
  // An old table is forgotten, not freed, so a registry in use needs exit before another init.
  gBuffInfoTab = nullptr;
  tablePresent = 0;
  if (!allocateTable) return;
  gBuffInfoTab = static_cast<qv_MemInfoEntry*>(allocate(sizeof(qv_MemInfoEntry) * static_cast<size_t>(wantedCapacity)));
  QV_REQUIRE_STR(gBuffInfoTab != nullptr, qv_OutOfMemory, "qv_MemInfo::gBuffInfoTab", );
  tablePresent = 1;
}

void qv_MemInfo::exit() {
  std::free(gBuffInfoTab);
  gBuffInfoTab = nullptr;
  count = 0;
  capacity = 0;
  tablePresent = 0;
}

bool qv_Mem::NewBuffInfoTab(qv_MemInfo& info) {
  // 32 entries grow to 41, then to 53; the 64-bit product keeps the multiplication from
  // overflowing.
  info.capacity = static_cast<int32_t>(static_cast<int64_t>(info.capacity) * 130 / 100);
  auto* table = static_cast<qv_MemInfoEntry*>(allocate(sizeof(qv_MemInfoEntry) * static_cast<size_t>(info.capacity)));
  QV_REQUIRE_STR(table != nullptr, qv_OutOfMemory, "qv_Mem::NewBuffInfoTab", false);
  if (info.count > 0) std::memcpy(table, info.gBuffInfoTab, sizeof(qv_MemInfoEntry) * static_cast<size_t>(info.count));
  std::free(info.gBuffInfoTab);
  // The entries have moved: pointers from add or lookup are good only until the table next grows.
  info.gBuffInfoTab = table;
  return true;
}

qv_MemInfoEntry* qv_MemInfo::add(void* block, int32_t size, const char* name) {
  QV_REQUIRE(tablePresent != 0, qv_MemInfoWasntInitialized, nullptr);
  if (count >= capacity && !qv_Mem::NewBuffInfoTab(*this)) return nullptr;
  qv_MemInfoEntry& entry = gBuffInfoTab[count];
  entry.block = block;
  entry.headGuard = nullptr;
  entry.tailGuard = nullptr;
  entry.size = size;
  entry.serial = nextSerial;
  entry.name = name;
  entry.inGroup = 0;
  ++count;
  // remove lowers count but not the serial, so serials keep the order of registration.
  ++nextSerial;
  total += size;
  return &entry;
}

int32_t qv_MemInfo::find(const void* block) const {
  // Newest first, so a block registered recently is found quickly.
  for (int32_t i = count - 1; i >= 0; --i) {
    if (gBuffInfoTab[i].block == block) return i;
  }
  return -1;
}

qv_MemInfoEntry* qv_MemInfo::lookup(const void* block) {
  QV_REQUIRE_PTRS(nullptr, block);
  QV_REQUIRE(tablePresent != 0, qv_MemInfoWasntInitialized, nullptr);
  QV_REQUIRE(count != 0, qv_NoAllocatedQARVMemBuffers, nullptr);
  int32_t index = find(block);
  QV_REQUIRE_INT(index >= 0, qv_illegalNonQARVMemPointer, reinterpret_cast<uintptr_t>(block), nullptr);
  return &gBuffInfoTab[index];
}

bool qv_MemInfo::remove(const void* block) {
  QV_REQUIRE(tablePresent != 0, qv_MemInfoWasntInitialized, false);
  QV_REQUIRE(count != 0, qv_NoAllocatedQARVMemBuffers, false);
  int32_t index = find(block);
  QV_REQUIRE_INT(index >= 0, qv_illegalNonQARVMemPointer, reinterpret_cast<uintptr_t>(block), false);
  total -= gBuffInfoTab[index].size;
  // The last entry fills the gap, so removing A from A, B, C leaves C, B, and an index or entry
  // pointer kept from before may now describe another block. The block itself is not freed.
  gBuffInfoTab[index] = gBuffInfoTab[count - 1];
  --count;
  return true;
}

// ---- groups ----

qv_MemBlock::qv_MemBlock() : info_(new qv_MemInfo) {
  info_->init(true, kGroupTableEntries);
  gGroupInfos.push_back(info_);
}

qv_MemBlock::~qv_MemBlock() {
  PendingCodeAside aside;
  // Runs before the first free, while the guard words can still be read.
  qv_CheckAllPointers(false);
  for (int32_t i = 0; i < info_->count; ++i) {
    qv_MemInfoEntry& entry = info_->gBuffInfoTab[i];
    entry.inGroup = 0;
    // A guarded block starts at its head guard.
    std::free(entry.headGuard != nullptr ? entry.headGuard : entry.block);
    entry.block = nullptr;
  }
  // Unlisted before the delete, so the list never holds a dead registry.
  gGroupInfos.erase(std::remove(gGroupInfos.begin(), gGroupInfos.end(), info_), gGroupInfos.end());
  info_->exit();
  delete info_;
}

// The variable is nulled first and set only at the end, so a failure leaves null in it. The
// returned entry lies in the group's table and goes stale when that grows.
qv_MemInfoEntry* qv_MemBlock::newBlock(void** variable, size_t size, const char* name) {
  *variable = nullptr;
  // Leaves room for the guards, so neither the sum below nor the 32-bit size in the registry can
  // overflow.
  if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - qv_mem_detail::kGuardHeadBytes -
                 qv_mem_detail::kGuardTailBytes) {
    qv_ErrorStr(qv_OutOfMemory, name);
    return nullptr;
  }
  // With memory checking on, the block sits between four head words ("HEAD" in the first and the
  // fourth) and a tail word ("TAIL").
  const bool guarded = qv_mem_detail::gMemCheckSwitch != 0;
  const size_t extra = guarded ? qv_mem_detail::kGuardHeadBytes + qv_mem_detail::kGuardTailBytes : 0;
  auto* base = static_cast<uint8_t*>(qv_AllocNamedBuffer(size + extra, name));
  if (base == nullptr) return nullptr;
  uint8_t* block = guarded ? base + qv_mem_detail::kGuardHeadBytes : base;
  qv_MemInfoEntry* entry = info_->add(block, static_cast<int32_t>(size), name);
  if (entry == nullptr) {
    // Not registered, so the group could never free it.
    std::free(base);
    return nullptr;
  }
  if (guarded) {
    const uint32_t head = qv_mem_detail::kGuardHead;
    const uint32_t tail = qv_mem_detail::kGuardTail;
    std::memcpy(base, &head, sizeof head);
    std::memcpy(base + 12, &head, sizeof head);
    // memcpy because the tail word may be unaligned: size need not be a multiple of 4.
    std::memcpy(block + size, &tail, sizeof tail);
    // Kept per entry, so a block is freed from its true start even if the checking switch has
    // changed since.
    entry->headGuard = base;
    entry->tailGuard = block + size;
  }
  entry->inGroup = 1;
  *variable = block;
  return entry;
}

// ---- growable buffers ----

void qv_ResizeableMem::init(int32_t size, bool keep) {
  buffer = nullptr;
  capacity = 0;
  elementCount = 0;
  keepContents = keep ? 1 : 0;
  elementSize = size;
}

// Forgets the buffer without freeing it; release is the call that frees.
void qv_ResizeableMem::clear() { init(-1, false); }

void qv_ResizeableMem::release() {
  std::free(buffer);
  // The element size is now -1, so resizeCount refuses until init supplies one, while resizing by
  // bytes still works.
  init(-1, false);
}

// Never shrinks. A request within the capacity returns the same buffer untouched; growth moves to
// a new block, and older pointers into the buffer die. Capacity 100, size 120 and factor 1.5 give
// 180 bytes.
void* qv_ResizeableMem::resizeSize(int32_t size, double factor) {
  qv_EnsureMem();
  if (size <= capacity) return buffer;
  double wanted = static_cast<double>(size) * factor;
  // Compared as doubles first, since converting an out-of-range double to an integer is undefined.
  int32_t newCapacity = wanted >= static_cast<double>(std::numeric_limits<int32_t>::max())
                            ? std::numeric_limits<int32_t>::max()
                            : static_cast<int32_t>(wanted);
  if (newCapacity < size) newCapacity = size;  // a factor below 1 still gives the size asked for
  void* grown = allocate(static_cast<size_t>(newCapacity));
  // The old buffer is still in place here, so a failure loses neither contents nor capacity.
  QV_REQUIRE_INT(grown != nullptr, qv_OutOfMemory, newCapacity, nullptr);
  if (buffer != nullptr) {
    // Bytes beyond the old capacity stay zero from allocate; without keepContents the whole new
    // buffer is zero.
    if (keepContents != 0) std::memcpy(grown, buffer, static_cast<size_t>(capacity));
    std::free(buffer);
  }
  buffer = grown;
  capacity = newCapacity;
  // Whole elements that fit, not the number asked for: 10 bytes of 4-byte elements count as 2.
  elementCount = elementSize > 0 ? capacity / elementSize : 0;
  return buffer;
}

void* qv_ResizeableMem::resizeCount(int32_t count, double factor) {
  QV_REQUIRE(elementSize != -1, qv_MissingResizeableElmSize, nullptr);
  // 70000 elements of 40000 bytes exceed 32 bits; the wide product lets that be reported instead
  // of wrapping.
  int64_t bytes = static_cast<int64_t>(count) * elementSize;
  QV_REQUIRE_INT(bytes <= std::numeric_limits<int32_t>::max(), qv_OutOfMemory, count, nullptr);
  return resizeSize(static_cast<int32_t>(bytes), factor);
}

void* qv_ResizeableMem::resizeExact(int32_t size) { return resizeSize(size, 1.0); }

void* qv_ResizeableMem::resizeElems(int32_t count) {
  // Unlike resizeSize, this does not start the manager on demand.
  QV_REQUIRE(qv_mem_detail::gMemStarted != 0, qv_MemWasntInitialized, nullptr);
  return resizeCount(count, 1.0);
}

// ---- borrowing ----

namespace {

// Takes the smallest free buffer larger than the size, else the largest free one, which the caller
// then grows. With free capacities 100 and 400, a size of 100 picks 400, because the comparison is
// strict, and 500 also picks 400. Null when all are locked.
qv_BorrowEntry* qv_PickBorrowBuffer(int32_t size) {
  qv_BorrowEntry* bestFit = nullptr;
  qv_BorrowEntry* largest = nullptr;
  for (int32_t i = 0; i < gBorrowCount; ++i) {
    qv_BorrowEntry& entry = gBorrowTab[i];
    if (entry.locked != 0) continue;
    int32_t capacity = entry.mem->capacity;
    if (capacity > size && (bestFit == nullptr || capacity < bestFit->mem->capacity)) bestFit = &entry;
    if (largest == nullptr || capacity > largest->mem->capacity) largest = &entry;
  }
  return bestFit != nullptr ? bestFit : largest;
}

}  // namespace

// The buffer may still hold an earlier borrower's bytes, since one that is large enough is not
// cleared.
qv_ResizeableMem* qv_BorrowResizeable(int32_t size, bool keepContents) {
  QV_TRACE("qv_BorrowResizeable");
  QV_REQUIRE(size != 0, qv_AllocatingZeroLengthMem, nullptr);
  QV_CALL(qv_EnsureMem(), nullptr);
  QV_REQUIRE(qv_mem_detail::gMemStarted != 0, qv_MemWasntInitialized, nullptr);
  qv_BorrowEntry* entry = qv_PickBorrowBuffer(size);
  QV_REQUIRE(entry != nullptr, qv_OutOfResizeableBuffers, nullptr);
  entry->locked = 1;
  QV_CALL(entry->mem->resizeSize(size, 1.0), nullptr);
  // Set after the resize, so it governs growth during this loan.
  entry->mem->keepContents = keepContents ? 1 : 0;
  entry->name = "[generic resizeable class]";
  entry->word = 0;
  return entry->mem;
}

void qv_UnborrowResizeable(qv_ResizeableMem** variable) {
  QV_TRACE("qv_UnborrowResizeable");
  QV_REQUIRE(qv_mem_detail::gMemStarted != 0, qv_MemWasntInitialized, );
  QV_REQUIRE_PTRS(, variable);
  QV_REQUIRE_PTRS(, *variable);
  qv_BorrowEntry* found = nullptr;
  for (int32_t i = 0; i < gBorrowCount && found == nullptr; ++i) {
    if (gBorrowTab[i].mem == *variable) found = &gBorrowTab[i];
  }
  QV_REQUIRE(found != nullptr, qv_BorrowBufferNotFound, );
  // Catches a second return through another copy of the pointer.
  QV_REQUIRE(found->locked != 0, qv_illegalBorrowBufferLockState, );
  // Only the lock goes; the storage stays for the next borrower.
  found->locked = 0;
  *variable = nullptr;
}

// ---- queries and reports (the checking mode's are in memory_check.cpp) ----

int32_t qv_GetMemBlockCount() {
  // Even this query starts the manager, whereas the switch queries below just answer false before
  // a start.
  qv_EnsureMem();
  return gMemInfo.count;
}

bool qv_IsMemCheckEnabled() { return qv_mem_detail::gMemStarted != 0 && qv_mem_detail::gMemCheckSwitch != 0; }

bool qv_GetMemSwitch3() { return qv_mem_detail::gMemStarted != 0 && gMemSwitch3 != 0; }
