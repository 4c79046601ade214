// SPDX-License-Identifier: MIT
// SHSORT(key, carried, n, ascending): a Shell sort with halving gaps of
// key(1..n), carried(i) moving together with key(i), in ascending or
// descending order of key; key and carried point at element 1, and n of 0
// or 1 touches nothing. Equal keys keep no particular order, but the same
// input always gives the same order. The interactive program sorts its
// 16-bit term columns with it, the selection its terms (any integer types).
#ifndef VELTO_ENGINE_SHSORT_H_
#define VELTO_ENGINE_SHSORT_H_

namespace velto::engine {

template <class K, class C>
void SHSORT(K* key, C* carried, int n, bool ascending) {
  for (int gap = n / 2; gap >= 1; gap /= 2) {
    for (int i = gap + 1; i <= n; ++i) {
      const K held_key = key[i - 1];
      const C held = carried[i - 1];
      int l = i - gap;
      while (l >= 1 && (ascending ? key[l - 1] > held_key : key[l - 1] < held_key)) {
        key[l + gap - 1] = key[l - 1];
        carried[l + gap - 1] = carried[l - 1];
        l -= gap;
      }
      key[l + gap - 1] = held_key;
      carried[l + gap - 1] = held;
    }
  }
}

}  // namespace velto::engine

namespace velto {
using engine::SHSORT;
}  // namespace velto

#endif  // VELTO_ENGINE_SHSORT_H_
