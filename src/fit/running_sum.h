// The single-precision running sum of the fitting: s + a * b with the product
// and the addition formed in double and the result rounded to float once.
#ifndef VELTO_FIT_RUNNING_SUM_H_
#define VELTO_FIT_RUNNING_SUM_H_

namespace velto {

inline float AddProduct(float s, float a, float b) {
  return static_cast<float>(static_cast<double>(s) +
                            static_cast<double>(a) * static_cast<double>(b));
}

}  // namespace velto

#endif  // VELTO_FIT_RUNNING_SUM_H_
