#include "engine/base/math_tables.h"

#include <cmath>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"

float* tSinTab = nullptr;
float* tCosTab = nullptr;
int16_t* tACosTab = nullptr;
int16_t* tACos2Tab = nullptr;
int32_t* SqrtfTab = nullptr;
int16_t gAngleTabShift = 2;

namespace {

bool gMathInitialized = false;
qv_MemBlock* gMathTables = nullptr;

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// entry i = sin(i / 2^P of a turn) in extended precision, stored as float; then the six multiples
// of a quarter turn exactly.
void buildSineTable(float* table, int precisionBits, int shift) {
  const int32_t turn = int32_t{1} << precisionBits;
  const int32_t entries = turn + turn / 2;
  const long double half = static_cast<long double>(turn / 2);
  for (int32_t i = 0; i < entries; ++i) {
    table[i] = static_cast<float>(sinl(static_cast<long double>(i) * kPi / half));
  }
  const int32_t quarterTurns[6] = {0x0000, 0x4000, 0x8000, 0xC000, 0x10000, 0x14000};
  const float exact[6] = {0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 1.0f};
  for (int k = 0; k < 6; ++k) table[quarterTurns[k] >> shift] = exact[k];
}

void buildACosTable(int16_t* table) {
  for (int32_t i = 0; i < kACosTabEntries - 1; ++i) {
    long double a = acosl(static_cast<long double>(i) / 8192.0L) * 32769.0L / kPi;
    table[i] = static_cast<int16_t>(a);  // truncated toward zero
  }
  table[kACosTabEntries - 1] = 0;
}

void buildACos2Table(int16_t* table) {
  for (int32_t k = 0; k < kACos2TabEntries - 1; ++k) {
    long double a = acosl(static_cast<long double>(k) / 16384.0L - 1.0L) * 32769.0L / kPi * 0.5L;
    table[k] = static_cast<int16_t>(a);
  }
  table[kACos2TabEntries - 1] = 0;
}

void buildSqrtTable(int32_t* table) {
  for (uint32_t i = 0; i < static_cast<uint32_t>(kSqrtTabEntries); ++i) {
    uint32_t bits = 0x3F000000u | (i << 12);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    float root = std::sqrt(v);
    uint32_t rootBits;
    std::memcpy(&rootBits, &root, sizeof rootBits);
    table[i] = static_cast<int32_t>(rootBits & 0x007FF000u);
  }
}

// Frees the group with every table built so far (the group's release runs whatever code is
// pending and leaves that code as it was).
void releaseTables() {
  delete gMathTables;
  gMathTables = nullptr;
  tSinTab = nullptr;
  tCosTab = nullptr;
  tACosTab = nullptr;
  tACos2Tab = nullptr;
  SqrtfTab = nullptr;
}

bool failInit() {
  releaseTables();
  return false;
}

template <typename T>
bool allocTable(T** table, size_t entries, const char* name) {
  gMathTables->newBuffer(*table, entries * sizeof(T), name);
  return gErrorCode == 0 && *table != nullptr;
}

}  // namespace

bool qv_InitMath() {
  QV_TRACE("qv_InitMath");
  QV_REQUIRE(!gMathInitialized, qv_MathAlreadyInitialized, false);
  const int16_t precision = qv_AppPrefs.anglePrecisionBits;
  QV_REQUIRE(precision >= 4 && precision <= 16, qv_illegalAnglePrecisionBits, false);
  const int16_t shift = static_cast<int16_t>(16 - precision);
  qv_AppPrefs.angleShift = shift;
  gAngleTabShift = shift;

  // Every allocation failure undoes the tables built so far, so that a failed start leaves
  // nothing behind that only a successful one could release.
  gMathTables = new qv_MemBlock();
  if (gErrorCode != 0) return failInit();
  const int32_t turn = int32_t{1} << precision;
  const size_t sineEntries = static_cast<size_t>(turn + turn / 2);
  if (!allocTable(&tSinTab, sineEntries, "tSinTab")) return failInit();
  buildSineTable(tSinTab, precision, shift);
  if (!allocTable(&tACosTab, kACosTabEntries, "tACosTab")) return failInit();
  buildACosTable(tACosTab);
  if (!allocTable(&tACos2Tab, kACos2TabEntries, "tACos2Tab")) return failInit();
  buildACos2Table(tACos2Tab);
  if (!allocTable(&SqrtfTab, kSqrtTabEntries, "SqrtfTab")) return failInit();
  buildSqrtTable(SqrtfTab);
  tCosTab = tSinTab + turn / 4;
  gMathInitialized = true;
  return true;
}

void qv_ExitMath() {
  QV_TRACE("qv_ExitMath");
  QV_REQUIRE(gMathInitialized, qv_MathWasntInitialized, );
  releaseTables();
  // Cleared even when the release left a code: the tables are gone either way.
  gMathInitialized = false;
}

bool qv_IsMathInitialized() { return gMathInitialized; }
