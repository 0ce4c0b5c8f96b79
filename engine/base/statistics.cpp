/*
 * Clears the render counters while carrying three values over, and works out the fill percentage
 * of the main work buffer.
 */
#include "engine/base/statistics.h"

#include "engine/base/errors.h"
#include "engine/base/prefs.h"

qv_StatisticsRecord qv_Statistics = {};

void qv_ResetStatistics() {
  QV_TRACE("qv_ResetStatistics");
  // Copied first because the next assignment zeroes the whole record.
  const qv_StatisticsRecord kept = qv_Statistics;
  qv_Statistics = qv_StatisticsRecord{};
  qv_Statistics.lastUsedMaterial = kept.lastUsedMaterial;
  qv_Statistics.swMaxMainWorkBuffPercentage = kept.swMaxMainWorkBuffPercentage;
  qv_Statistics.hwNumTMUs = kept.hwNumTMUs;
}

void qv_ProcessStatistics() {
  QV_TRACE("qv_ProcessStatistics");
  const int32_t size = qv_AppPrefs.mainWorkBufferSize;
  // For example, 262144 bytes of 1048576 give 25; fractions are cut off.
  qv_Statistics.swTempMainWorkBuffPercentage =
      size > 0 ? static_cast<int32_t>(static_cast<int64_t>(qv_Statistics.swTempMainWorkBuffSize) * 100 / size) : 0;
}
