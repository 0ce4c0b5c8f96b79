/*
 * Copies the global preferences record in and out by value, and turns the byte levels of the
 * work-buffer stages into percentages with running maxima.
 */
#include "engine/base/prefs.h"

#include "engine/base/errors.h"

qv_AppPrefsRecord qv_AppPrefs;
qv_PrivateStatistics gPrivateStatistics = {};

bool qv_GetAppPrefs(qv_AppPrefsRecord* out) {
  QV_TRACE("qv_GetAppPrefs");
  QV_REQUIRE_PTRS(false, out);
  *out = qv_AppPrefs;
  return true;
}

bool qv_SetAppPrefs(const qv_AppPrefsRecord* prefs) {
  QV_TRACE("qv_SetAppPrefs");
  QV_REQUIRE_PTRS(false, prefs);
  QV_REQUIRE(!qv_IsInitialized(), qv_QARVAlreadyInitialized, false);
  QV_REQUIRE(prefs->memTagPercentage >= 1 && prefs->memTagPercentage <= 99, qv_illegalMemoryTagPercentage, false);
  qv_AppPrefs = *prefs;
  // Set after the copy, so whatever the caller put in this field is overwritten: 3000 projected
  // primitives give 3016.
  qv_AppPrefs.maxNonFlatPrims = qv_AppPrefs.maxProjPrims + 16;
  return true;
}

void qv_ResetAppPrefs() { qv_AppPrefs = qv_AppPrefsRecord{}; }

void qv_ResetPrivateStatistics() { gPrivateStatistics = qv_PrivateStatistics{}; }

void qv_ProcessPrivateStatistics() {
  const int32_t size = qv_AppPrefs.mainWorkBufferSize;
  for (int i = 0; i < qv_kPrivateStatStages; ++i) {
    // The product is widened first because level * 100 leaves 32 bits above 21474836 bytes. A size
    // of 0 gives 0 instead of a division.
    int32_t percentage = size > 0 ? static_cast<int32_t>(static_cast<int64_t>(gPrivateStatistics.level[i]) * 100 / size) : 0;
    gPrivateStatistics.percentage[i] = percentage;
    if (percentage > gPrivateStatistics.maximum[i]) gPrivateStatistics.maximum[i] = percentage;
  }
}
