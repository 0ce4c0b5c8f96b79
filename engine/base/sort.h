// The engine's one shared sort buffer of (float key, 32-bit value) pairs and the in-place quicksort
// over it. Callers size the buffer (qv_ResizeSortBuffer), write their entries straight into
// gSortEntries, and sort; one sort at a time. The buffers grow only on request and keep nothing
// across a resize; sorting takes no memory.
#pragma once

#include <cstdint>

struct qv_SortEntry {
  float key;
  int32_t value;  // an index or number the caller interprets
};

// The entry buffer (null until the first resize) and the stored entry count.
extern qv_SortEntry* gSortEntries;
extern int32_t gSortCount;

// Creates the three (empty) buffers when they do not exist yet.
void InitSort();
// Frees the buffers (the engine stop does). Nothing when they do not exist.
void qv_ExitSort();
bool qv_IsSortInitialized();
// Makes room for n entries (creating the buffers when needed) and stores n as the entry count.
// Memory-manager codes are left set on failure. False on failure.
bool qv_ResizeSortBuffer(int32_t n);
// Sorts the first n entries by key, ascending (not stable); stores n as the entry count. 1300
// when the buffers do not exist, and 1300 with n when they hold fewer than n entries. Fewer than
// one entry: nothing.
void qv_qsort(int32_t n);
// qv_qsort of the stored entry count.
void qv_SortBuffer();
// A selection sort of the first n entries with a progress display ("Sorting Sub-Objects..."): the
// smallest key below 1.8e38 first (the first of equal keys wins); 1302 when the keys run out
// (a key of 1.8e38 or more). Nothing in the game calls it.
void qv_bubblesort(int32_t n);
