// The lane variants' lists, fastest first as bench_lanes measures them
// against the one-message engine as dispatched (lanes_ratios.py; the
// figures are in doc/performance.md). Where vector adds take two cycles,
// one vector of lanes runs at its chain's speed; MD5's operations issue
// faster than its chain, and a second vector of lanes (x2) runs in the
// first's shadow. SHA-1's and SHA-256's rounds are bound by issue already,
// and a second vector is no faster.
// SHA-256's AVX2 lanes lose to the SHA extensions, so they come after the
// form that needs them: only a CPU without them takes the AVX2 lanes.
// `worth` is the fewest busy lanes at which a variant still beats the
// one-message engine, from the same rows: lanes over gain, rounded up.
#include "qavlanes.h"

namespace qav::engine {

#if defined(QAV_X86)
namespace {

constexpr LaneVariant<std::uint32_t> MD5_LANES[] = {
    {{32, md5::lanes_avx512x2, 3}, "md5_lanes_avx512x2", cpu::AVX512},
    {{16, md5::lanes_avx2x2, 4}, "md5_lanes_avx2x2", cpu::AVX2},
    {{16, md5::lanes_avx512, 2}, "md5_lanes_avx512", cpu::AVX512},
    {{8, md5::lanes_avx2, 3}, "md5_lanes_avx2", cpu::AVX2},
};

constexpr LaneVariant<std::uint32_t> SHA1_LANES[] = {
    {{16, sha1::lanes_avx512, 3}, "sha1_lanes_avx512", cpu::AVX512},
    {{8, sha1::lanes_avx2, 5}, "sha1_lanes_avx2", cpu::AVX2},
};

constexpr LaneVariant<std::uint32_t> SHA256_LANES[] = {
    {{16, sha256::lanes_avx512, 6}, "sha256_lanes_avx512", cpu::AVX512},
    {{2, sha256::x2_shani, 2}, "sha256_x2_shani", cpu::SHA_NI},
    {{8, sha256::lanes_avx2, 3}, "sha256_lanes_avx2", cpu::AVX2},
};

}  // namespace

const std::span<const LaneVariant<std::uint32_t>> Md5Lanes::variants = MD5_LANES;
const std::span<const LaneVariant<std::uint32_t>> Sha1Lanes::variants = SHA1_LANES;
const std::span<const LaneVariant<std::uint32_t>> Sha256Lanes::variants = SHA256_LANES;
constinit LaneDispatch Md5Lanes::chosen{MD5_LANES, false};
constinit LaneDispatch Sha1Lanes::chosen{SHA1_LANES, false};
constinit LaneDispatch Sha256Lanes::chosen{SHA256_LANES, false};
#else
// Nothing here has lanes: every message goes to the one-message engine.
const std::span<const LaneVariant<std::uint32_t>> Md5Lanes::variants{};
const std::span<const LaneVariant<std::uint32_t>> Sha1Lanes::variants{};
const std::span<const LaneVariant<std::uint32_t>> Sha256Lanes::variants{};
constinit LaneDispatch Md5Lanes::chosen{{}, false};
constinit LaneDispatch Sha1Lanes::chosen{{}, false};
constinit LaneDispatch Sha256Lanes::chosen{{}, false};
#endif

}  // namespace qav::engine
