# SPDX-License-Identifier: MIT
# 1,000,000 vapour pressures of two production lines taken in turn: line B
# reads 0.08 higher in ln p; the noise a sum of three uniform numbers.
function u(k,  v) { v = sin(k * 12.9898) * 43758.5453; v -= int(v); return v < 0 ? v + 1 : v }
BEGIN {
  print "T,ln_p"
  for (i = 0; i < 1000000; i++) {
    T = 280 + 115 * u(i)
    noise = 0.02 * (u(i + 0.25) + u(i + 0.5) + u(i + 0.75) - 1.5)
    printf "%.4f,%.6f\n", T, 58.26 - 6911.9 / T - 5.3387 * log(T) + (i % 2 ? 0.08 : 0) + noise
  }
}
