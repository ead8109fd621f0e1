/*
 * Checks the sorted index over directory entries: entries stay in the order they were added, and
 * sorting moves only the slots that refer to them. Since the sort is not stable, a plain reference
 * sort supplies the exact order expected among equal keys. The index and its chosen comparison are
 * global, so each test starts and ends with InitDirectoryIndex.
 */
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "store/directory_index.h"
#include "store/directory_test_support.h"

namespace {

using namespace directory_test;

class IndexTest : public ::testing::Test {
 protected:
  void SetUp() override { InitDirectoryIndex(); }
  void TearDown() override { InitDirectoryIndex(); }

  std::vector<int32_t> SortedNumbers() {
    std::vector<int32_t> numbers;
    for (uint32_t slot = 0; slot < DirectoryIndexCount(); ++slot) {
      numbers.push_back(IndexedEntry(slot).fileNumber);
    }
    return numbers;
  }
};

// The partition sort written out as plainly as possible, recursion and all, over a
// copy of the slots: the index must leave entries with equal keys in the same order.
void ReferenceSort(std::vector<uint32_t>& slots, const std::vector<DirectoryEntry>& entries,
                   EntryBefore before, int lo, int hi) {
  int i = lo;
  int j = hi;
  // The pivot refers to an entry, not to a slot, so swapping slots leaves it unchanged.
  const DirectoryEntry& pivot = entries[slots[static_cast<size_t>((lo + hi) / 2)]];
  do {
    while (before(entries[slots[static_cast<size_t>(i)]], pivot)) ++i;
    while (before(pivot, entries[slots[static_cast<size_t>(j)]])) --j;
    // Both scans stop on keys equal to the pivot, so equal entries do change places: slots 0 1 2
    // with one key end as 2 1 0, which a stable sort would not give.
    if (i <= j) {
      std::swap(slots[static_cast<size_t>(i)], slots[static_cast<size_t>(j)]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) ReferenceSort(slots, entries, before, lo, j);
  if (i < hi) ReferenceSort(slots, entries, before, i, hi);
}

TEST_F(IndexTest, SortsByUploadTimeOrSizeAscending) {
  // The times -100 and INT32_MAX need a true signed comparison: their difference does not fit an
  // int32_t.
  AddToDirectoryIndex(Entry(1, 300, 5));
  AddToDirectoryIndex(Entry(2, -100, 50));
  AddToDirectoryIndex(Entry(3, 200, 1));
  AddToDirectoryIndex(Entry(4, INT32_MAX, 20));
  ChooseIndexComparison(false);
  SortDirectoryIndex();
  EXPECT_EQ(SortedNumbers(), (std::vector<int32_t>{2, 3, 1, 4}));
  ChooseIndexComparison(true);
  SortDirectoryIndex();
  EXPECT_EQ(SortedNumbers(), (std::vector<int32_t>{3, 1, 4, 2}));
  // References moved, entries not.
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(gDirectoryIndex.entries[i].fileNumber, static_cast<int32_t>(i + 1));
  }
}

TEST_F(IndexTest, NothingToSortWithoutEntriesOrComparison) {
  SortDirectoryIndex();
  EXPECT_EQ(DirectoryIndexCount(), 0u);
  AddToDirectoryIndex(Entry(1, 300));
  AddToDirectoryIndex(Entry(2, 100));
  SortDirectoryIndex();  // no comparison chosen since start-up
  EXPECT_EQ(SortedNumbers(), (std::vector<int32_t>{1, 2}));
}

TEST_F(IndexTest, GrowsPastSixHundredAndLeavesEqualKeysAsThePartitionSortDoes) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    EmptyDirectoryIndex();
    int count = 1 + static_cast<int>(random() % 5000);
    int keys = 1 + static_cast<int>(random() % 50);  // many equal keys
    for (int n = 0; n < count; ++n) {
      AddToDirectoryIndex(Entry(n, static_cast<int32_t>(random() % keys), 1));
    }
    // Copied before sorting, so both sorts start from the same order; from another start equal
    // keys could end up differently.
    std::vector<uint32_t> expected = gDirectoryIndex.slots;
    ReferenceSort(expected, gDirectoryIndex.entries, UploadTimeBefore, 0, count - 1);
    ChooseIndexComparison(false);
    SortDirectoryIndex();
    EXPECT_EQ(gDirectoryIndex.slots, expected);
    // Checks the ascending order without relying on the reference sort.
    for (uint32_t slot = 1; slot < DirectoryIndexCount(); ++slot) {
      EXPECT_LE(IndexedEntry(slot - 1).uploadTime, IndexedEntry(slot).uploadTime);
    }
  }
}

TEST_F(IndexTest, SortedAndReversedInputsOfFiftyThousand) {
  for (bool reversed : {false, true}) {
    EmptyDirectoryIndex();
    // Keys run from 0 to 49999, or from 50000 down to 1, without repeats, hence the strict
    // comparison below.
    for (int n = 0; n < 50000; ++n) AddToDirectoryIndex(Entry(n, reversed ? 50000 - n : n));
    ChooseIndexComparison(false);
    SortDirectoryIndex();
    for (uint32_t slot = 1; slot < DirectoryIndexCount(); ++slot) {
      ASSERT_LT(IndexedEntry(slot - 1).uploadTime, IndexedEntry(slot).uploadTime);
    }
  }
}

}  // namespace
