// The lane variants' lists, fastest first as bench_lanes measured them on
// AMD Zen 5 (see each list). `worth` is the fewest busy lanes at which a
// variant still beats the one-message engine as dispatched, from the same
// rows: its lanes over its measured gain, rounded up.
#include "qavlanes.h"

namespace qav::engine {

#if defined(QAV_X86)
namespace {

constexpr LaneVariant<std::uint32_t> MD5_LANES[] = {
    {"md5_lanes_avx512x2", 32, md5::lanes_avx512x2, cpu::AVX512, 2},
    {"md5_lanes_avx2x2", 16, md5::lanes_avx2x2, cpu::AVX2, 2},
    {"md5_lanes_avx512", 16, md5::lanes_avx512, cpu::AVX512, 2},
    {"md5_lanes_avx2", 8, md5::lanes_avx2, cpu::AVX2, 2},
};

constexpr LaneVariant<std::uint32_t> SHA1_LANES[] = {
    {"sha1_lanes_avx512", 16, sha1::lanes_avx512, cpu::AVX512, 4},
    {"sha1_lanes_avx2", 8, sha1::lanes_avx2, cpu::AVX2, 5},
};

constexpr LaneVariant<std::uint32_t> SHA256_LANES[] = {
    {"sha256_lanes_avx512", 16, sha256::lanes_avx512, cpu::AVX512, 6},
    {"sha256_x2_shani", 2, sha256::x2_shani, cpu::SHA_NI, 2},
    {"sha256_lanes_avx2", 8, sha256::lanes_avx2, cpu::AVX2, 8},
};

}  // namespace

const std::span<const LaneVariant<std::uint32_t>> Md5Lanes::variants = MD5_LANES;
const std::span<const LaneVariant<std::uint32_t>> Sha1Lanes::variants = SHA1_LANES;
const std::span<const LaneVariant<std::uint32_t>> Sha256Lanes::variants = SHA256_LANES;
#else
// Nothing here has lanes: every message goes to the one-message engine.
const std::span<const LaneVariant<std::uint32_t>> Md5Lanes::variants{};
const std::span<const LaneVariant<std::uint32_t>> Sha1Lanes::variants{};
const std::span<const LaneVariant<std::uint32_t>> Sha256Lanes::variants{};
#endif

}  // namespace qav::engine
