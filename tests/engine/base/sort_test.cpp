/*
 * Checks sorting of key and value pairs held in one global buffer. A test sizes the buffer, writes
 * the pairs into it, calls a sort and reads the buffer back. Sorting before the buffer exists, or
 * after it is released, must report an error instead of touching memory. The quick sort is
 * compared with the standard library on several input shapes, and the slower selection sort is
 * also checked for its progress reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/base/driver_procs.h"
#include "engine/base/sort.h"
#include "platform/random.h"
#include "tests/doubles/game_doubles.h"

// Lives outside the unnamed namespace so that argument-dependent lookup finds it when std::vector
// compares its elements. Both fields count, so a key separated from its value is noticed.
bool operator==(const qv_SortEntry& a, const qv_SortEntry& b) { return a.key == b.key && a.value == b.value; }

namespace {

class SortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    // Releases a buffer left by an earlier test, so that each test begins uninitialized.
    qv_ExitSort();
    progress.clear();
  }
  void TearDown() override {
    qv_ExitSort();
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }

  // Fills the sort buffer with the pairs.
  static void fill(const std::vector<qv_SortEntry>& entries) {
    // Resizing comes first because it provides the memory and sets gSortCount. A failed assertion
    // here leaves only this helper, not the calling test.
    ASSERT_TRUE(qv_ResizeSortBuffer(static_cast<int32_t>(entries.size())));
    std::copy(entries.begin(), entries.end(), gSortEntries);
  }
  // Copies n entries straight from the buffer, without regard to gSortCount, so a test can also
  // look behind the sorted part.
  static std::vector<qv_SortEntry> contents(int32_t n) { return {gSortEntries, gSortEntries + n}; }

  // Static because the progress callback is a plain function pointer and has no access to the
  // fixture object.
  static inline std::vector<std::string> progress;
  static int32_t recordProgress(int32_t mode, const char* caption, int32_t value) {
    // A null caption is recorded as empty text, since a std::string must not be built from a null
    // pointer.
    progress.push_back(std::to_string(mode) + ":" + (caption ? caption : "") + ":" + std::to_string(value));
    return 0;
  }
};

TEST_F(SortTest, BeforeAnyResizeReports1300) {
  qv_qsort(3);
  EXPECT_EQ(gErrorCode, qv_SortWasntInitialized);
  qv_ClearError();
  qv_SortBuffer();
  EXPECT_EQ(gErrorCode, qv_SortWasntInitialized);
}

TEST_F(SortTest, SmallCases) {
  fill({{3, 30}, {1, 10}, {2, 20}});
  qv_qsort(3);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(contents(3), (std::vector<qv_SortEntry>{{1, 10}, {2, 20}, {3, 30}}));

  fill({{-1.5f, 1}, {0, 2}, {-7, 3}, {4, 4}, {-0.25f, 5}});  // negative keys first
  qv_qsort(5);
  EXPECT_EQ(contents(5), (std::vector<qv_SortEntry>{{-7, 3}, {-1.5f, 1}, {-0.25f, 5}, {0, 2}, {4, 4}}));

  fill({{9, 99}});
  qv_qsort(1);  // one entry: unchanged
  EXPECT_EQ(contents(1), (std::vector<qv_SortEntry>{{9, 99}}));
  qv_qsort(0);  // none: nothing, no report
  qv_qsort(-4);
  EXPECT_EQ(gErrorCode, 0);
  // The count passed in is stored even when it is not positive, although nothing is sorted.
  EXPECT_EQ(gSortCount, -4);
}

TEST_F(SortTest, SortBufferSortsTheStoredCountOnly) {
  fill({{8, 0}, {7, 1}, {6, 2}, {5, 3}, {4, 4}, {3, 5}, {2, 6}, {1, 7}});
  ASSERT_TRUE(qv_ResizeSortBuffer(5));  // no growth: the entries stay where they are
  EXPECT_EQ(gSortCount, 5);
  qv_SortBuffer();
  // Only the first five, 8 down to 4, are put in order; 3, 2, 1 stay behind them although their
  // keys are smaller.
  EXPECT_EQ(contents(8), (std::vector<qv_SortEntry>{{4, 4}, {5, 3}, {6, 2}, {7, 1}, {8, 0}, {3, 5}, {2, 6}, {1, 7}}));
}

TEST_F(SortTest, MoreEntriesThanTheBufferHoldsAreRefused) {
  fill({{2, 0}, {1, 1}});
  qv_qsort(1000);
  // A count beyond the buffer gives the same code as a missing buffer, and the entries must be
  // left as they were.
  EXPECT_EQ(gErrorCode, qv_SortWasntInitialized);
  EXPECT_EQ(contents(2), (std::vector<qv_SortEntry>{{2, 0}, {1, 1}}));
}

TEST_F(SortTest, AgreesWithTheStandardSort) {
  // A fixed seed, so a failing run can be repeated with the same keys.
  platform::GameRandom random(3);
  struct Shape {
    const char* name;
    int32_t n;
    int keyRange;  // 0: already sorted, -1: reversed, else random keys in 0..keyRange-1
  } shapes[] = {{"random", 5000, 1000000}, {"few_keys", 5000, 4}, {"all_equal", 3000, 1},
                {"sorted", 4000, 0},       {"reversed", 4000, -1}, {"two", 2, 100}};
  for (const Shape& s : shapes) {
    std::vector<qv_SortEntry> entries(s.n);
    for (int32_t i = 0; i < s.n; ++i) {
      // Random keys are shifted down by half the range to include negative ones: a range of 4
      // gives -2 to 1, and a range of 1 gives only 0.
      float key = s.keyRange == 0 ? static_cast<float>(i)
                  : s.keyRange == -1 ? static_cast<float>(s.n - i)
                                     : static_cast<float>(((random.next() << 15) | random.next()) % s.keyRange) - s.keyRange / 2;
      // The index serves as a unique value, so a lost or doubled pair can be told apart even when
      // all keys are equal.
      entries[i] = {key, i};
    }
    fill(entries);
    qv_qsort(s.n);
    std::vector<qv_SortEntry> got = contents(s.n);
    // Has to run before got is sorted again below, which would hide a wrong order. Only keys are
    // compared, since the order among equal keys is not fixed.
    ASSERT_TRUE(std::is_sorted(got.begin(), got.end(),
                               [](const qv_SortEntry& a, const qv_SortEntry& b) { return a.key < b.key; }))
        << s.name;
    // The same pairs, each once.
    auto byKeyValue = [](const qv_SortEntry& a, const qv_SortEntry& b) {
      return a.key < b.key || (a.key == b.key && a.value < b.value);
    };
    // Sorting both lists by key and then value removes the freedom among equal keys, so they can
    // be compared directly.
    std::sort(got.begin(), got.end(), byKeyValue);
    std::sort(entries.begin(), entries.end(), byKeyValue);
    EXPECT_EQ(got, entries) << s.name;
  }
}

TEST_F(SortTest, StopReleasesAndARestartWorks) {
  fill({{2, 0}, {1, 1}});
  qv_ExitSort();
  EXPECT_FALSE(qv_IsSortInitialized());
  // The pointer is cleared on release, so pointers to the entries must not be kept across
  // qv_ExitSort.
  EXPECT_EQ(gSortEntries, nullptr);
  qv_qsort(2);
  EXPECT_EQ(gErrorCode, qv_SortWasntInitialized);
  qv_ClearError();
  qv_ExitSort();  // twice: nothing
  fill({{2, 0}, {1, 1}});
  qv_SortBuffer();
  EXPECT_EQ(contents(2), (std::vector<qv_SortEntry>{{1, 1}, {2, 0}}));
}

TEST_F(SortTest, SelectionSortWithProgress) {
  qv_SetProgressProc(recordProgress);
  fill({{3, 0}, {1, 1}, {3, 2}, {2, 3}});
  qv_bubblesort(4);
  EXPECT_EQ(gErrorCode, 0);
  // Equal keys: the first one wins.
  EXPECT_EQ(contents(4), (std::vector<qv_SortEntry>{{1, 1}, {2, 3}, {3, 0}, {3, 2}}));
  // Mode 0 opens with the caption, mode 1 reports the percentage at the start of each pass (pass 1
  // of 4 gives 25), and mode 2 closes.
  EXPECT_EQ(progress, (std::vector<std::string>{"0:Sorting Sub-Objects...:0", "1::0", "1::25", "1::50", "1::75",
                                                "2::0"}));

  fill({{1, 0}, {1.8e38f, 1}});  // the break key cannot be placed
  qv_bubblesort(2);
  EXPECT_EQ(gErrorCode, qv_illegalSortBreak);
}

}  // namespace
