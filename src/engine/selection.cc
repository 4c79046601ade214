#include "engine/selection.h"

namespace velto::engine {

namespace {

// Shell sort with halving gaps over positions 1..n: get(i) gives element i,
// put(i, e) stores e there, before(e, f) says e goes before f.
template <class Less, class Get, class Put>
void ShellSort(int n, Less before, Get get, Put put) {
  for (int gap = n / 2; gap >= 1; gap /= 2) {
    for (int i = gap + 1; i <= n; ++i) {
      const auto held = get(i);
      int l = i - gap;
      while (l >= 1 && before(held, get(l))) {
        put(l + gap, get(l));
        l -= gap;
      }
      put(l + gap, held);
    }
  }
}

}  // namespace

Candidates SuitableFunctions(float xmin, float xmax) {
  Candidates c;
  for (int f = 1; f <= kFunctions; ++f) c[static_cast<size_t>(f)] = SUIT(xmin, xmax, f);
  return c;
}

Candidates TrigChoice(Candidates c, bool trig) {
  const int first = trig ? 2 : kSine;
  const int last = trig ? kSine - 1 : kFunctions;
  for (int f = first; f <= last; ++f) c[static_cast<size_t>(f)] = false;
  return c;
}

void SortTerms(Term* terms, int n) {
  ShellSort(
      n, [](const Term& a, const Term& b) { return a.column < b.column; },
      [terms](int i) { return terms[i - 1]; },
      [terms](int i, const Term& t) { terms[i - 1] = t; });
}

void SHSORT(int16_t* key, int16_t* carried, int n, bool ascending) {
  using Pair = std::pair<int16_t, int16_t>;
  ShellSort(
      n,
      [ascending](const Pair& held, const Pair& at) {
        return ascending ? at.first > held.first : at.first < held.first;
      },
      [key, carried](int i) { return Pair{key[i - 1], carried[i - 1]}; },
      [key, carried](int i, const Pair& p) {
        key[i - 1] = p.first;
        carried[i - 1] = p.second;
      });
}

}  // namespace velto::engine
