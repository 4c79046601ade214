// SPDX-License-Identifier: MIT
// Views of arrays the caller owns: the engine allocates none of the data it
// is given and works on any number of points.
//
// Column<T>: the values of one variable, point i (0-based) at
//   data[i * stride]. A column of a table stored point after point has the
//   stride of a point's row; a plain array has stride 1.
// Matrix<T>: the values of the terms at the points, term k (0-based) at
//   point i at data[k * term_stride + i * point_stride]: column-major
//   (term_stride = points, point_stride = 1) or point-major (term_stride 1,
//   point_stride = the row length) or any other layout.
// Term: a term of a formula, catalogue function `function` (1..60) of the
//   caller's data column `column`; the constant is column 0, function 1.
#ifndef VELTO_ENGINE_VIEW_H_
#define VELTO_ENGINE_VIEW_H_

#include <cstddef>

namespace velto::engine {

using Index = std::ptrdiff_t;

template <class T>
struct Column {
  const T* data = nullptr;
  Index stride = 1;
  const T& operator[](Index i) const { return data[i * stride]; }
};

template <class T>
struct Matrix {
  T* data = nullptr;
  Index term_stride = 1;
  Index point_stride = 1;
  T& operator()(Index k, Index i) const { return data[k * term_stride + i * point_stride]; }
};

struct Term {
  int column = 0;
  int function = 1;
  friend bool operator==(const Term&, const Term&) = default;
};

}  // namespace velto::engine

#endif  // VELTO_ENGINE_VIEW_H_
