// SPDX-License-Identifier: MIT
// The optional instructions of the processor the program runs on, for the
// kernels that have a faster form for them.
//
// Every such kernel is chosen one way: its body is one template or inline
// function, compiled twice, as a plain function and as a twin marked
// [[gnu::target("...")]] (only where VELTO_CPU_DISPATCH is defined, on x86);
// the kernel's entry calls the twin when CpuHas says the processor has the
// instructions, else the plain one. A twin runs the same IEEE operations in
// the same order, so both give the same bits.
// CpuHas asks the processor once (thread-safe, also before main).
#ifndef VELTO_ENGINE_CPU_FEATURES_H_
#define VELTO_ENGINE_CPU_FEATURES_H_

#if defined(__x86_64__) || defined(__i386__)
#define VELTO_CPU_DISPATCH 1
#endif

namespace velto::engine {

enum class CpuFeature { kAvx, kFma, kAvx512f };

bool CpuHas(CpuFeature feature);

// For tests that check the twins against the plain forms bit for bit:
// while an object of this type lives, CpuHas answers false for every
// feature. Create it only while no other thread runs kernels.
class PlainKernelsOnly {
 public:
  PlainKernelsOnly();
  ~PlainKernelsOnly();
  PlainKernelsOnly(const PlainKernelsOnly&) = delete;
  PlainKernelsOnly& operator=(const PlainKernelsOnly&) = delete;
};

}  // namespace velto::engine

#endif  // VELTO_ENGINE_CPU_FEATURES_H_
