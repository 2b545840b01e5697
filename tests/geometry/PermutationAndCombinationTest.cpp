/*
 * Fixes the exact output order of the combination and permutation helpers, not just their
 * contents, along with the requests they refuse. A refusal is an empty optional, so the tests
 * dereference only where a result is expected.
 */
#include "game/puzzle/PermutationAndCombination.h"

#include <gtest/gtest.h>

#include <string>

using PC = PermutationAndCombination<int>;
using List = PC::List;

// The later element is chosen from the end backwards, then the earlier one likewise; inside each
// result the input order remains.
TEST(PermutationAndCombination, CombinationOrderIsTheTangleCheckOrder) {
  EXPECT_EQ(*PC::GetCombination({0, 1, 2, 3}, 2),
            (List{{2, 3}, {1, 3}, {0, 3}, {1, 2}, {0, 2}, {0, 1}}));
  EXPECT_EQ(*PC::GetCombination({0, 1, 2}, 2), (List{{1, 2}, {0, 2}, {0, 1}}));
  EXPECT_EQ(*PC::GetCombination({0, 1}, 2), (List{{0, 1}}));
  EXPECT_EQ(*PC::GetCombination({7, 8, 9}, 3), (List{{7, 8, 9}}));
  EXPECT_EQ(*PC::GetCombination({7, 8, 9}, 1), (List{{9}, {8}, {7}}));
}

TEST(PermutationAndCombination, CombinationKeepsTheElementsNotTheirIndices) {
  const auto pairs = PermutationAndCombination<std::string>::GetCombination({"a", "b", "c"}, 2);
  ASSERT_TRUE(pairs);
  EXPECT_EQ((*pairs)[0], (std::vector<std::string>{"b", "c"}));
}

TEST(PermutationAndCombination, ImpossibleRequestsAnswerNone) {
  EXPECT_FALSE(PC::GetCombination({5}, 2).has_value());
  EXPECT_FALSE(PC::GetCombination({}, 1).has_value());
  EXPECT_FALSE(PC::GetCombination({1, 2}, 0).has_value());
  EXPECT_FALSE(PC::GetPermutation({1, 2, 3}, -1, 2).has_value());
  // The bounds are inclusive indices, so for three elements the last valid end is 2.
  EXPECT_FALSE(PC::GetPermutation({1, 2, 3}, 0, 3).has_value());
  EXPECT_FALSE(PC::GetPermutation({1, 2}, 3).has_value());
}

TEST(PermutationAndCombination, PermutationsBySwapping) {
  // Swapping 1 with 3 gives {3, 2, 1} first, which is why it precedes {3, 1, 2}, unlike in sorted
  // order.
  EXPECT_EQ(*PC::GetPermutation({1, 2, 3}),
            (List{{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 2, 1}, {3, 1, 2}}));
  EXPECT_EQ(*PC::GetPermutation({1}), (List{{1}}));
  // Empty input is answered with an empty list, not with a refusal.
  EXPECT_TRUE(PC::GetPermutation({})->empty());
  // Only positions 1..2 move.
  EXPECT_EQ(*PC::GetPermutation({1, 2, 3, 4}, 1, 2), (List{{1, 2, 3, 4}, {1, 3, 2, 4}}));
}

TEST(PermutationAndCombination, PermutationLeavesTheInputAlone) {
  const std::vector<int> t = {4, 5, 6};
  const auto all = PC::GetPermutation(t);
  EXPECT_EQ(t, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(all->size(), 6u);
}

TEST(PermutationAndCombination, PermutationsOfCombinations) {
  // Each combination, in GetCombination order, is followed by its own permutations.
  EXPECT_EQ(*PC::GetPermutation({1, 2, 3}, 2),
            (List{{2, 3}, {3, 2}, {1, 3}, {3, 1}, {1, 2}, {2, 1}}));
  // Four combinations of three, with six orders each, make 24.
  EXPECT_EQ(PC::GetPermutation({1, 2, 3, 4}, 3)->size(), 24u);
}

TEST(PermutationAndCombination, SwapExchanges) {
  int a = 1, b = 2;
  PC::Swap(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}
