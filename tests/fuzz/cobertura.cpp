// Edge coverage for libFuzzer in a g++ build. g++ instruments with
// -fsanitize-coverage=trace-pc (one call per basic block) and trace-cmp; the
// libFuzzer runtime only learns edges from 8-bit counters, so each call bumps
// a counter chosen by its return address. Programs without libFuzzer (the
// unit tests of the same build) leave the counters unregistered.
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t*, std::uint8_t*)
    __attribute__((weak));

namespace {

alignas(64) std::uint8_t contadores[1 << 16];

struct Registro {
  Registro() {
    if (__sanitizer_cov_8bit_counters_init)
      __sanitizer_cov_8bit_counters_init(contadores, contadores + sizeof contadores);
  }
} registro;

}  // namespace

extern "C" __attribute__((no_sanitize_address, no_sanitize_undefined)) void
__sanitizer_cov_trace_pc() {
  auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  ++contadores[(pc ^ (pc >> 16)) & 0xffff];
}

// g++ also traces floating-point comparisons, which the runtime does not
// take; they carry nothing a reader of bytes needs.
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}
