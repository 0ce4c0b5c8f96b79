// The list operations the racer list and the level-object list share: records linked through `next`
// and `prev`, newest first, the head's `prev` null.
#pragma once

#include <cstdint>

// Puts the record at the head (nothing for null).
template <typename T>
void linkAtHead(T** head, T* record) {
  if (head == nullptr || record == nullptr) return;
  record->prev = nullptr;
  record->next = *head;
  if (*head != nullptr) (*head)->prev = record;
  *head = record;
}

// Unlinks the record, moving the head on when it was the head (nothing for null or an empty list).
template <typename T>
void unlink(T** head, T* record) {
  if (head == nullptr || record == nullptr || *head == nullptr) return;
  if (record->prev != nullptr) {
    record->prev->next = record->next;
  } else if (*head == record) {
    *head = record->next;
  }
  if (record->next != nullptr) record->next->prev = record->prev;
  record->next = nullptr;
  record->prev = nullptr;
}

// Frees every record with `release` and clears the head.
template <typename T, typename Release>
void releaseList(T** head, Release release) {
  if (head == nullptr) return;
  T* record = *head;
  while (record != nullptr) {
    T* next = record->next;
    release(record);
    record = next;
  }
  *head = nullptr;
}

template <typename T>
bool inList(const T* head, const T* record) {
  for (const T* r = head; r != nullptr; r = r->next) {
    if (r == record) return true;
  }
  return false;
}

template <typename T>
int32_t listLength(const T* head) {
  int32_t count = 0;
  for (const T* r = head; r != nullptr; r = r->next) ++count;
  return count;
}

template <typename T>
T* listTail(T* head) {
  if (head == nullptr) return nullptr;
  while (head->next != nullptr) head = head->next;
  return head;
}
