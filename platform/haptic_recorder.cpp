/*
 * Stands in for a force-feedback device by logging the calls that act on its effects and keeping,
 * in a shared record, which effects exist and which play. Once installed as the opener, it is what
 * opening the joystick's haptics yields; a test can read the logged calls even after the device is
 * gone.
 */
#include "platform/haptic_recorder.h"

#include <algorithm>

namespace platform {

int HapticRecord::count(Call call) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Entry& e) { return e.call == call; }));
}

std::vector<HapticRecord::Entry> HapticRecord::callsOf(Call call) const {
  std::vector<Entry> out;
  for (const Entry& e : calls) {
    if (e.call == call) out.push_back(e);
  }
  return out;
}

RecordingHapticDevice::RecordingHapticDevice(std::shared_ptr<HapticRecord> record) : record_(std::move(record)) {
  ++record_->devicesOpened;
}

RecordingHapticDevice::~RecordingHapticDevice() {
  // Closing a device ends its effects.
  record_->effects.clear();
  record_->playing.clear();
  ++record_->devicesClosed;
}

int RecordingHapticDevice::createEffect(const HapticEffect& effect) {
  // Counts refused attempts too. On a fresh record and device with failCreateAt at 2, the first
  // two creates get ids 0 and 1, and later ones get -1 without using up an id.
  int attempt = record_->creates++;
  if (record_->failCreateAt >= 0 && attempt >= record_->failCreateAt) {
    record_->calls.push_back({HapticRecord::Call::Create, -1, effect, 0});
    return -1;
  }
  int id = nextId_++;
  record_->effects[id] = effect;
  record_->calls.push_back({HapticRecord::Call::Create, id, effect, 0});
  return id;
}

bool RecordingHapticDevice::updateEffect(int id, const HapticEffect& effect, uint32_t changes) {
  record_->calls.push_back({HapticRecord::Call::Update, id, effect, changes});
  auto it = record_->effects.find(id);
  if (it == record_->effects.end()) return false;
  it->second = effect;
  return true;
}

bool RecordingHapticDevice::startEffect(int id) {
  // Logged before the id is checked, so a start of an unknown effect shows in the record though it
  // returns false.
  record_->calls.push_back({HapticRecord::Call::Start, id, {}, 0});
  if (!record_->effects.count(id)) return false;
  record_->playing.insert(id);
  return true;
}

bool RecordingHapticDevice::stopEffect(int id) {
  record_->calls.push_back({HapticRecord::Call::Stop, id, {}, 0});
  record_->playing.erase(id);
  // Tells whether the effect exists, not whether it was playing.
  return record_->effects.count(id) != 0;
}

bool RecordingHapticDevice::isEffectPlaying(int id) { return record_->playing.count(id) != 0; }

void RecordingHapticDevice::releaseEffect(int id) {
  record_->calls.push_back({HapticRecord::Call::Release, id, {}, 0});
  record_->effects.erase(id);
  record_->playing.erase(id);
}

void useRecordingHaptics(std::shared_ptr<HapticRecord> record) {
  if (!record) {
    setHapticOpener(nullptr);
    return;
  }
  // The opener holds its own reference, so the record lives at least until another opener replaces
  // it.
  setHapticOpener([record]() -> std::unique_ptr<HapticDevice> {
    return std::make_unique<RecordingHapticDevice>(record);
  });
}

}  // namespace platform
