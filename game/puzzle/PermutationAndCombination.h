// PermutationAndCombination<T>: the choices and orderings of a list, in the order the tangle
// check walks them: GetCombination(t, 2) over four ropes gives (2,3), (1,3), (0,3), (1,2),
// (0,2), (0,1). Each result is a fresh copy; "none" (nullopt) where the request cannot be met.
#pragma once

#include <optional>
#include <utility>
#include <vector>

template <typename T>
class PermutationAndCombination {
 public:
  using List = std::vector<std::vector<T>>;

  // Every choice of n elements keeping t's order; none when t has fewer than n (or n < 1).
  static std::optional<List> GetCombination(const std::vector<T>& t, int n) {
    const int count = static_cast<int>(t.size());
    if (n < 1 || count < n) return std::nullopt;
    List out;
    std::vector<int> b(static_cast<std::size_t>(n));
    Combine(t, count, n, b, out);
    return out;
  }

  // Orderings of t[startIndex..endIndex], the rest in place; none for indices outside t.
  static std::optional<List> GetPermutation(const std::vector<T>& t, int startIndex, int endIndex) {
    if (startIndex < 0 || endIndex > static_cast<int>(t.size()) - 1) return std::nullopt;
    List out;
    std::vector<T> work = t;
    Permute(work, startIndex, endIndex, out);
    return out;
  }

  static std::optional<List> GetPermutation(const std::vector<T>& t) {
    return GetPermutation(t, 0, static_cast<int>(t.size()) - 1);
  }

  // All orderings of every n-element combination, combination by combination.
  static std::optional<List> GetPermutation(const std::vector<T>& t, int n) {
    auto combinations = GetCombination(t, n);
    if (!combinations) return std::nullopt;
    List out;
    for (const auto& combination : *combinations) {
      auto orderings = GetPermutation(combination);
      for (auto& ordering : *orderings)
        out.push_back(std::move(ordering));
    }
    return out;
  }

  static void Swap(T& a, T& b) {
    T tmp = std::move(a);
    a = std::move(b);
    b = std::move(tmp);
  }

 private:
  static void Combine(const std::vector<T>& t, int count, int m, std::vector<int>& b, List& out) {
    for (int i = count; i >= m; --i) {
      b[static_cast<std::size_t>(m - 1)] = i - 1;
      if (m > 1) {
        Combine(t, i - 1, m - 1, b, out);
      } else {
        std::vector<T> pick;
        pick.reserve(b.size());
        for (const int index : b)
          pick.push_back(t[static_cast<std::size_t>(index)]);
        out.push_back(std::move(pick));
      }
    }
  }

  static void Permute(std::vector<T>& t, int p, int endIndex, List& out) {
    if (p == endIndex) {
      out.push_back(t);
      return;
    }
    for (int i = p; i <= endIndex; ++i) {
      Swap(t[static_cast<std::size_t>(p)], t[static_cast<std::size_t>(i)]);
      Permute(t, p + 1, endIndex, out);
      Swap(t[static_cast<std::size_t>(p)], t[static_cast<std::size_t>(i)]);
    }
  }
};
