// The forms of every kernel: each chunk form, with the contract of ScanChunk, and the portable
// kernel's per-number form behind IsPrime. Only for the list of kernels, IsPrime and the files
// that define forms: everything else takes a kernel from the list.
#pragma once

#include "prime/ChunkBuffers.h"

#include <cstdint>
#include <span>

#if defined(__x86_64__) || defined(__i386__)
#define PRIME_HAS_AVX2_KERNEL 1
#else
#define PRIME_HAS_AVX2_KERNEL 0
#endif

// Both widths: even with the eight vector registers of 32-bit code, the AVX-512 batch is faster
// there than the AVX2 one.
#if defined(__x86_64__) || defined(__i386__)
#define PRIME_HAS_AVX512_KERNEL 1
#else
#define PRIME_HAS_AVX512_KERNEL 0
#endif

// NEON is part of every arm64 processor.
#if defined(__aarch64__)
#define PRIME_HAS_NEON_KERNEL 1
#else
#define PRIME_HAS_NEON_KERNEL 0
#endif

namespace prime {

// Scalar multiply-and-compare, a window of divisors between two branches; the chunk form runs
// number by number. FirstDivisorPortable(n) is the first d from 2 to TrialBound(n) that divides
// n, or 0 when there is none (n is accepted); it raises as TrialBound does, before any
// divisibility test.
[[nodiscard]] std::int32_t FirstDivisorPortable(std::int32_t n);
std::span<const std::uint8_t> ScanChunkPortable(std::int32_t first, std::int32_t count,
                                                ChunkBuffers& buffers);

#if PRIME_HAS_AVX2_KERNEL
// A batch of numbers against one divisor at a time, in six registers (four on 32-bit x86, whose
// eight registers would spill more). Only where HasAvx2() is true.
#if defined(__x86_64__)
inline constexpr std::int32_t Avx2BatchLanes = 48;
#else
inline constexpr std::int32_t Avx2BatchLanes = 32;
#endif
std::span<const std::uint8_t> ScanChunkAvx2(std::int32_t first, std::int32_t count,
                                            ChunkBuffers& buffers);
#endif

#if PRIME_HAS_AVX512_KERNEL
// As the AVX2 form, sixteen lanes to a register, the batch in eight registers (four on 32-bit
// x86). Only where HasAvx512() is true.
#if defined(__x86_64__)
inline constexpr std::int32_t Avx512BatchLanes = 128;
#else
inline constexpr std::int32_t Avx512BatchLanes = 64;
#endif
std::span<const std::uint8_t> ScanChunkAvx512(std::int32_t first, std::int32_t count,
                                              ChunkBuffers& buffers);
#endif

#if PRIME_HAS_NEON_KERNEL
// A batch of numbers against one divisor at a time, as the AVX2 form does, in eleven registers.
// Runs on every arm64 processor.
inline constexpr std::int32_t NeonBatchLanes = 44;
std::span<const std::uint8_t> ScanChunkNeon(std::int32_t first, std::int32_t count,
                                            ChunkBuffers& buffers);
#endif

} // namespace prime
