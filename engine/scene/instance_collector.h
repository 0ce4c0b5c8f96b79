// Instance collectors: lists of copied instance records, filled by the visibility pass, the
// generators and the collision queries, and read by the pipeline (or the collision module) through
// the cursor. The engine owns two: gVisibleInstances (visibility.h) and the collision collector.
#pragma once

#include <cstdint>

struct qv_Instance;

struct qv_InstanceCollector {
  qv_Instance* items;     // copies, capacity records
  int32_t capacity;
  int32_t count;
  int32_t cursor;         // the next record to hand out
  int16_t overflowError;  // reported when a copy fills the last slot
};

// count and cursor 0, the overflow code as given.
void qv_ResetCollector(qv_InstanceCollector* collector, int16_t overflowError);
// Appends a copy of the record. Returns false (nothing stored) when the collector is already full or
// has no items; reports the collector's overflow error once the copy fills the last slot (the copy is
// kept) and returns true then. Nothing happens while an engine error is pending.
bool qv_CollectInstance(qv_InstanceCollector* collector, const qv_Instance* instance);
// The record at the cursor, advancing it; reports the overflow error and gives null when the cursor
// has reached the count.
qv_Instance* qv_NextCollected(qv_InstanceCollector* collector);
// Removes record i by moving the last record into its place.
void qv_RemoveCollected(qv_InstanceCollector* collector, int32_t i);
