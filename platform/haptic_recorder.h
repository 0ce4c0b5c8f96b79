// A force-feedback device that plays nothing and records every call, for tests. Several devices may
// write into one shared record, so a test keeps the record while the game owns the device.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/haptic.h"

namespace platform {

struct HapticRecord {
  enum class Call { Create, Update, Start, Stop, Release };
  struct Entry {
    Call call;
    int id;
    HapticEffect effect;  // as handed over (Create, Update)
    uint32_t changes;     // Update
  };
  std::vector<Entry> calls;
  std::map<int, HapticEffect> effects;  // the live effects by id
  std::set<int> playing;
  int devicesOpened = 0;
  int devicesClosed = 0;
  int failCreateAt = -1;  // this create (0 the first) and every later one fail
  int creates = 0;

  int count(Call call) const;
  // The calls of one kind, in order.
  std::vector<Entry> callsOf(Call call) const;
};

class RecordingHapticDevice : public HapticDevice {
 public:
  explicit RecordingHapticDevice(std::shared_ptr<HapticRecord> record);
  ~RecordingHapticDevice() override;

  int createEffect(const HapticEffect& effect) override;
  bool updateEffect(int id, const HapticEffect& effect, uint32_t changes) override;
  bool startEffect(int id) override;
  bool stopEffect(int id) override;
  bool isEffectPlaying(int id) override;
  void releaseEffect(int id) override;

 private:
  std::shared_ptr<HapticRecord> record_;
  int nextId_ = 0;
};

// Installs an opener that gives a recording device writing into `record` (null: the real device).
void useRecordingHaptics(std::shared_ptr<HapticRecord> record);

}  // namespace platform
