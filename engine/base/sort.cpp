/*
 * Sorts one shared array of key and value pairs in place, using a quicksort that keeps its pending
 * ranges in a preallocated stack instead of recursing. qv_ResizeSortBuffer must come first: it
 * creates the buffers, sizes entries and stack together, and refreshes the raw pointers. Those
 * pointers refer to memory owned by the buffer objects, so they must be fetched again after a
 * resize and are null after qv_ExitSort.
 */
#include "engine/base/sort.h"

#include <utility>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/driver_procs.h"

qv_SortEntry* gSortEntries = nullptr;
int32_t gSortCount = 0;

namespace {

// A range of entries still to sort (first and last, both included).
struct SortRange {
  int32_t lo;
  int32_t hi;
};
// newBuffer uses one element size for both record types, so a change to either must stop the build
// here.
static_assert(sizeof(SortRange) == 8 && sizeof(qv_SortEntry) == 8);

constexpr int32_t kElementSize = 8;
constexpr float kSortBreakKey = 1.8e38f;

bool gSortInitialized = false;
qv_ResizeableMem* gEntryMem = nullptr;
qv_ResizeableMem* gOutputMem = nullptr;
qv_ResizeableMem* gStackMem = nullptr;
SortRange* gSortStack = nullptr;

qv_ResizeableMem* newBuffer() {
  auto* mem = new qv_ResizeableMem;
  mem->init(kElementSize, false);
  return mem;
}

void deleteBuffer(qv_ResizeableMem*& mem) {
  if (mem == nullptr) return;
  mem->release();
  delete mem;
  mem = nullptr;
}

// Needs n of at least 1. Each pass puts one pivot in its final place and leaves two smaller
// ranges, until no range holds two entries.
void sortRanges(qv_SortEntry* e, int32_t n) {
  int32_t top = 0;
  gSortStack[top++] = {0, n - 1};
  while (top > 0) {
    SortRange range = gSortStack[--top];
    int32_t lo = range.lo, hi = range.hi;
    while (lo < hi) {
      // Taking the middle entry as pivot splits already sorted input evenly; the first entry would
      // give the worst case there.
      std::swap(e[lo + (hi - lo) / 2], e[lo]);
      const float x = e[lo].key;
      int32_t i = lo + 1, j = hi;
      // Both scans stop on keys equal to the pivot, so long runs of equal keys are still divided
      // between the two sides. The bound j >= i keeps j from passing below lo.
      for (;;) {
        while (i < j && e[i].key < x) ++i;
        while (j >= i && e[j].key > x) --j;
        if (i >= j) break;
        std::swap(e[i], e[j]);
        ++i;
        --j;
      }
      // j now marks the last entry whose key is not above the pivot, so this swap puts the pivot
      // where it stays. Keys 3, 1, 2 become 1, 3, 2 with pivot 1 settled, leaving only 3, 2 to
      // sort.
      std::swap(e[lo], e[j]);
      // Push the longer part, go on with the shorter one: the stack stays within log2(n) ranges.
      if ((j - 1) - lo > hi - (j + 1)) {
        if (j - 1 > lo) gSortStack[top++] = {lo, j - 1};
        lo = j + 1;
      } else {
        if (hi > j + 1) gSortStack[top++] = {j + 1, hi};
        hi = j - 1;
      }
    }
  }
}

}  // namespace

void InitSort() {
  if (gSortInitialized) return;
  gEntryMem = newBuffer();
  gOutputMem = newBuffer();
  gStackMem = newBuffer();
  gSortEntries = nullptr;
  gSortStack = nullptr;
  gSortInitialized = true;
}

void qv_ExitSort() {
  if (!gSortInitialized) return;
  deleteBuffer(gEntryMem);
  deleteBuffer(gOutputMem);
  deleteBuffer(gStackMem);
  gSortEntries = nullptr;
  gSortStack = nullptr;
  gSortCount = 0;
  gSortInitialized = false;
}

bool qv_IsSortInitialized() { return gSortInitialized; }

bool qv_ResizeSortBuffer(int32_t n) {
  QV_TRACE_INT("qv_ResizeSortBuffer", n);
  InitSort();
  QV_REQUIRE(gSortInitialized, qv_SortWasntInitialized, false);
  gSortCount = n;
  QV_CALL(gEntryMem->resizeCount(n, 1.0), false);
  // Taken again after each resize, as the buffer may have moved.
  gSortEntries = static_cast<qv_SortEntry*>(gEntryMem->buffer);
  QV_CALL(gStackMem->resizeCount(n, 1.0), false);
  gSortStack = static_cast<SortRange*>(gStackMem->buffer);
  return true;
}

void qv_qsort(int32_t n) {
  QV_REQUIRE(gSortInitialized, qv_SortWasntInitialized, );
  gSortCount = n;
  if (n < 1) return;
  // Entries past the buffer are nobody's: refuse rather than sort memory that is not there.
  const bool fits = gSortEntries != nullptr && gEntryMem->elementCount >= n && gStackMem->elementCount >= 1;
  QV_REQUIRE_INT(fits, qv_SortWasntInitialized, n, );
  QV_TRACE("qsort start");
  sortRanges(gSortEntries, n);
  QV_TRACE("qsort done");
}

void qv_SortBuffer() { qv_qsort(gSortCount); }

void qv_bubblesort(int32_t n) {
  QV_TRACE_INT("qv_bubblesort", n);
  InitSort();
  QV_REQUIRE(gSortInitialized, qv_SortWasntInitialized, );
  if (n < 1) return;
  const bool fits = gSortEntries != nullptr && gEntryMem->elementCount >= n;
  QV_REQUIRE_INT(fits, qv_SortWasntInitialized, n, );
  QV_CALL(qv_ProgressBegin("Sorting Sub-Objects..."), );
  QV_CALL(gOutputMem->resizeCount(n, 1.0), );
  auto* output = static_cast<qv_SortEntry*>(gOutputMem->buffer);
  for (int32_t i = 0; i < n; ++i) {
    int32_t smallest = -1;
    for (int32_t k = 0; k < n; ++k) {
      // The bound on the key skips entries taken by earlier passes, which carry the break key.
      if (gSortEntries[k].key < kSortBreakKey && (smallest < 0 || gSortEntries[k].key < gSortEntries[smallest].key)) {
        smallest = k;
      }
    }
    QV_REQUIRE(smallest >= 0, qv_illegalSortBreak, );
    output[i] = gSortEntries[smallest];
    // Takes the entry out of later passes. Its real key is already in output, which is copied back
    // once all n are placed.
    gSortEntries[smallest].key = kSortBreakKey;
    QV_CALL(qv_ProgressStep(static_cast<int32_t>(static_cast<int64_t>(i) * 100 / n)), );
  }
  for (int32_t i = 0; i < n; ++i) gSortEntries[i] = output[i];
  qv_ProgressEnd();
}
