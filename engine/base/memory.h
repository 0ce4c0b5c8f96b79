// The engine's memory manager: named buffers held in pointer variables, groups of blocks freed
// together (qv_MemBlock), a block registry (qv_MemInfo), growable buffers (qv_ResizeableMem) and a
// pool of growable buffers that can be lent and given back (gBorrowTab).
//
// All memory comes from the standard allocator (zero-filled). Failures are engine error codes
// (engine/base/errors.h): 153 qv_OutOfMemory with the buffer's name as text, and the codes 150..169
// named below. The memory-checking mode is for tests and diagnostics; the program never switches it on,
// so there the checks are silent and the report says that checking is off. With it on
// (qv_SetMemCheck), every block a group allocates sits between four head words ("HEAD" in the first
// and the fourth) and a tail word ("TAIL"); qv_CheckAllPointers reports a damaged guard with the
// block's name (157 the first head word, 158 the fourth, 159 the tail), the per-block queries answer
// for the blocks of the live groups, and the report lists them. Named buffers outside groups are not
// registered and carry no guards.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Start and stop ---------------------------------------------------------------------------

// Starts the manager. `flags` is not read (the game passes 6); a borrow count below 8 counts as 8.
// 150 when already started; 153 "gBorrowTab" when the borrow table cannot be allocated.
void qvu_InitMem(int32_t flags, int32_t borrowCount);
// Stops the manager: frees the borrow pool and the global registry's table. Nothing when stopped.
// Runs to the end whatever code is pending (and leaves that code as it found it).
void qv_ExitMem();
// Starts the manager with flags 6 and 16 borrow buffers when it is not started.
void qv_EnsureMem();
bool qv_IsMemStarted();

// ---- Named buffers -----------------------------------------------------------------------------

// Allocates `size` bytes (zero-filled) for the buffer called `name`; 153 with the name and null when
// there is no memory. The name is only used for reports. Frees with the standard free.
void* qv_AllocNamedBuffer(size_t size, const char* name);

// Allocates into a pointer variable and returns it; on failure the variable is null (153 reported).
template <typename T>
T* qv_NewBuffer(T*& variable, size_t size, const char* name) {
  variable = static_cast<T*>(qv_AllocNamedBuffer(size, name));
  return variable;
}
// Frees what the variable holds (nothing for null) and sets it to null.
void qv_FreeNamedBuffer(void* block, const char* name);
template <typename T>
void qv_ReleaseBuffer(T*& variable, const char* name) {
  qv_FreeNamedBuffer(const_cast<void*>(static_cast<const void*>(variable)), name);
  variable = nullptr;
}
// The same two for a pointer field of a record.
template <typename T>
T* qv_NewBufferField(T*& field, size_t size, const char* name) {
  return qv_NewBuffer(field, size, name);
}
template <typename T>
void qv_ReleaseBufferField(T*& field, const char* name) {
  qv_ReleaseBuffer(field, name);
}

// Copies `size` bytes front to back (the regions must not overlap). 106 for a null pointer, 169 for
// a size of 0 or less; nothing is copied then.
void qv_CopyMem(void* destination, const void* source, int32_t size);

// ---- The block registry --------------------------------------------------------------------------

struct qv_MemInfoEntry {
  void* block;        // the block's first byte
  void* headGuard;    // with memory checking only
  void* tailGuard;    // with memory checking only
  int32_t size;       // bytes
  int32_t serial;     // the registry's serial number when the block was added
  const char* name;   // a constant text the registry does not own
  uint8_t inGroup;    // 1 once a qv_MemBlock owns the block
};

struct qv_MemInfo {
  int32_t count = 0;                        // entries in use
  int32_t total = 0;                        // sum of their sizes
  qv_MemInfoEntry* gBuffInfoTab = nullptr;  // the entry table
  uint8_t tablePresent = 0;
  int32_t capacity = 0;
  int32_t nextSerial = 0;

  // Zeroes the fields only (the table is released by exit()).
  qv_MemInfo() = default;
  ~qv_MemInfo() { zero(); }
  qv_MemInfo(const qv_MemInfo&) = delete;
  qv_MemInfo& operator=(const qv_MemInfo&) = delete;
  void zero() {
    count = total = capacity = nextSerial = 0;
    gBuffInfoTab = nullptr;
    tablePresent = 0;
  }

  // Starts the registry with room for `capacity` entries; without `allocate` it has no table.
  // 153 "qv_MemInfo::gBuffInfoTab" when the table cannot be allocated.
  void init(bool allocate, int32_t capacity);
  // Frees the table and zeroes count, capacity and the table flag.
  void exit();
  // Registers a block; grows the table by 30 % when full. Null on failure (161 without a table,
  // 153 "qv_Mem::NewBuffInfoTab" when growing fails).
  qv_MemInfoEntry* add(void* block, int32_t size, const char* name);
  // The index of the newest registration of `block`, or -1.
  int32_t find(const void* block) const;
  int32_t entryCount() const { return count; }
  // The entry of a block; 106 for null, 161 without a table, 168 when empty, 156 when not registered.
  qv_MemInfoEntry* lookup(const void* block);
  // Removes a block's entry (the last entry takes its place); same errors as lookup. False on error.
  bool remove(const void* block);
};

namespace qv_Mem {
// Grows a registry's table to capacity × 130 / 100 entries (32, 41, 53, 68, 88 ...).
bool NewBuffInfoTab(qv_MemInfo& info);
}  // namespace qv_Mem

// The global registry; it has no table in this program, so it stays empty.
extern qv_MemInfo gMemInfo;

// ---- Block groups --------------------------------------------------------------------------------

// A group of blocks freed together: the engine start keeps all its global buffers in one.
class qv_MemBlock {
 public:
  // Creates the group's registry with 32 entries (153 "qv_MemInfo::gBuffInfoTab" on failure).
  qv_MemBlock();
  // Frees every block of the group, then the registry (whatever code is pending).
  ~qv_MemBlock();
  qv_MemBlock(const qv_MemBlock&) = delete;
  qv_MemBlock& operator=(const qv_MemBlock&) = delete;

  // Allocates like qv_NewBuffer and registers the block in the group. The registry entry, or null
  // on failure (the variable is then null, or the block freed again when it could not be registered).
  qv_MemInfoEntry* newBlock(void** variable, size_t size, const char* name);
  template <typename T>
  qv_MemInfoEntry* newBuffer(T*& variable, size_t size, const char* name) {
    void* block = nullptr;
    qv_MemInfoEntry* entry = newBlock(&block, size, name);
    variable = static_cast<T*>(block);
    return entry;
  }

  qv_MemInfo* info() const { return info_; }

 private:
  qv_MemInfo* info_ = nullptr;
};

// ---- Growable buffers ----------------------------------------------------------------------------

struct qv_ResizeableMem {
  void* buffer = nullptr;    // owned; null while empty
  int32_t capacity = 0;      // bytes allocated
  int32_t elementCount = 0;  // capacity / elementSize, 0 without an element size
  uint8_t keepContents = 0;  // growing copies the old bytes
  int32_t elementSize = -1;  // bytes, -1 for none

  // An empty buffer with these settings (no memory is freed: call release first).
  void init(int32_t elementSize, bool keepContents);
  // An empty buffer with no element size and keep-contents off (the buffer is forgotten, not freed).
  void clear();
  // Frees the buffer and resets to empty with no element size and keep-contents off.
  void release();
  // Makes the buffer hold at least `size` bytes: when it must grow, the new capacity is size × factor
  // (truncated). Returns the buffer; null (old buffer kept) with 153 when there is no memory.
  void* resizeSize(int32_t size, double factor);
  // resizeSize of count × elementSize; 166 without an element size.
  void* resizeCount(int32_t count, double factor);
  void* resizeExact(int32_t size);
  // count × elementSize with factor 1; 151 when the manager is not started, 166 without element size.
  void* resizeElems(int32_t count);
};

// ---- Borrowing ---------------------------------------------------------------------------------

struct qv_BorrowEntry {
  qv_ResizeableMem* mem;  // owned by the table
  uint32_t word;          // 0 when lent
  const char* name;       // the borrower's name
  uint8_t locked;         // 1 while lent
};

extern qv_BorrowEntry* gBorrowTab;
extern int32_t gBorrowCount;

// Lends a buffer of at least `size` bytes: the smallest unlocked one larger than `size`, else the
// largest unlocked one, grown to `size`. 155 for size 0, 163 when every buffer is lent.
qv_ResizeableMem* qv_BorrowResizeable(int32_t size, bool keepContents);
// Gives the buffer the variable holds back and sets the variable to null. 151 when not started,
// 106 for a null variable or buffer, 165 for a buffer not in the table, 164 when it is not lent.
void qv_UnborrowResizeable(qv_ResizeableMem** variable);

// ---- Queries and reports -----------------------------------------------------------------------

// Switches the memory-checking mode on or off (151 when the manager is not started). Blocks keep
// the form they were allocated in; the manager's stop switches the mode off.
void qv_SetMemCheck(bool on);
// Without force and without qv_HeavyCheck, nothing. Otherwise, with memory checking off, 160 under
// qv_HeavyCheck only; with it on, the guards of every block of the live groups are checked and the
// first damage is reported with the block's name (157, 158, 159).
void qv_CheckAllPointers(bool force);
// True unless memory checking is on and a guard is damaged (nothing is reported).
bool qv_AllPointersIntact();
int32_t qv_GetMemBlockCount();
// With memory checking on, the bytes of the live groups' blocks; else 0.
int32_t qv_GetMemAllocated();
bool qv_IsMemCheckEnabled();
bool qv_GetMemSwitch3();
// Per-block answers that need memory checking: without it, 160 and 0 (size, used) or false (check,
// reporting 160 only under qv_HeavyCheck). With it: the block's size; its used bytes (the size cut to
// whole words, less the words at its end that hold a fill word, 0x6D546167 or 0x46726545); whether its
// guards are intact (a damaged one reported as qv_CheckAllPointers does). 156 for a block no live group
// holds. qv_GetMemPtrSize and qv_CheckPointer: 151 before the start, 106 for null.
int32_t qv_GetMemPtrSize(const void* block);
int32_t qv_GetMemPtrUsed(const void* block);
bool qv_CheckPointer(const void* block);

// A formatted-print procedure (the log's).
using qv_PrintfProc = void (*)(const char* format, ...);
// The memory report: " <Memory not initialized>\n" before the start, " <Memory check not enabled>\n"
// with checking off; nothing for a null procedure. With checking on, the table
// " ind   name                            allocated      start     end       used     perc\n", a row
// per block of the live groups and per lent borrow buffer, and the line
// " Total: <allocated> allocated, <used> used, <percent>% efficiency\n".
void qv_PrintMemInfo(qv_PrintfProc print);

// ---- Test seam ----------------------------------------------------------------------------------

// Makes the allocation `countdown` allocations from now (1 = the next) fail as if the system had no
// memory; 0 switches the failure off. Only tests use it.
void qv_FailAllocationAfter(int32_t countdown);
