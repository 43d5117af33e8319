// BLAKE3: the portable compression function, hash_many over it, and the
// list of hash_many's CPU variants.
#include "qavblake3.h"
#include "qavbytes.h"
#include "qavengine.h"

#include <utility>

namespace qav::engine::blake3 {
namespace {

inline constexpr std::uint32_t rotr(std::uint32_t v, int s) noexcept { return (v >> s) | (v << (32 - s)); }

template <int A, int B, int C, int D>
QAV_INLINE void g(std::uint32_t (&v)[16], std::uint32_t x, std::uint32_t y) noexcept
{
    v[A] += v[B] + x;
    v[D] = rotr(v[D] ^ v[A], 16);
    v[C] += v[D];
    v[B] = rotr(v[B] ^ v[C], 12);
    v[A] += v[B] + y;
    v[D] = rotr(v[D] ^ v[A], 8);
    v[C] += v[D];
    v[B] = rotr(v[B] ^ v[C], 7);
}

// Round R: the columns, then the diagonals, with the words in round R's order.
template <int R>
QAV_INLINE void round(std::uint32_t (&v)[16], const std::uint32_t (&m)[16]) noexcept
{
    constexpr const std::uint8_t* s = SCHEDULE.s[R];
    g<0, 4, 8, 12>(v, m[s[0]], m[s[1]]);
    g<1, 5, 9, 13>(v, m[s[2]], m[s[3]]);
    g<2, 6, 10, 14>(v, m[s[4]], m[s[5]]);
    g<3, 7, 11, 15>(v, m[s[6]], m[s[7]]);
    g<0, 5, 10, 15>(v, m[s[8]], m[s[9]]);
    g<1, 6, 11, 12>(v, m[s[10]], m[s[11]]);
    g<2, 7, 8, 13>(v, m[s[12]], m[s[13]]);
    g<3, 4, 9, 14>(v, m[s[14]], m[s[15]]);
}

template <int... R>
QAV_INLINE void rounds(std::uint32_t (&v)[16], const std::uint32_t (&m)[16], std::integer_sequence<int, R...>) noexcept
{
    (round<R>(v, m), ...);
}

// The state after the seven rounds, before the output's xors.
QAV_INLINE void permute(std::uint32_t (&v)[16], const std::uint32_t cv[8], const std::uint8_t* block,
                        std::uint32_t block_len, std::uint64_t counter, std::uint32_t flags) noexcept
{
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = load_le32(block + 4 * i);
    for (int i = 0; i < 8; ++i)
        v[i] = cv[i];
    for (int i = 0; i < 4; ++i)
        v[8 + i] = IV[i];
    v[12] = static_cast<std::uint32_t>(counter);
    v[13] = static_cast<std::uint32_t>(counter >> 32);
    v[14] = block_len;
    v[15] = flags;
    rounds(v, m, std::make_integer_sequence<int, ROUNDS>{});
}

}  // namespace

void compress(const std::uint32_t cv[8], const std::uint8_t block[BLOCK], std::uint32_t block_len,
              std::uint64_t counter, std::uint32_t flags, std::uint32_t out[16]) noexcept
{
    std::uint32_t v[16];
    permute(v, cv, block, block_len, counter, flags);
    for (int i = 0; i < 8; ++i) {
        out[8 + i] = v[8 + i] ^ cv[i];
        out[i] = v[i] ^ v[8 + i];
    }
}

void hash_many_portable(const std::uint8_t* input, std::size_t n, std::size_t blocks, const std::uint32_t key[8],
                        std::uint64_t counter, bool increment, std::uint8_t flags, std::uint8_t flags_start,
                        std::uint8_t flags_end, std::uint8_t* out) noexcept
{
    for (std::size_t i = 0; i < n; ++i, out += OUT_BYTES) {
        std::uint32_t cv[8];
        for (int j = 0; j < 8; ++j)
            cv[j] = key[j];
        for (std::size_t b = 0; b < blocks; ++b, input += BLOCK) {
            std::uint32_t f = flags;
            if (b == 0)
                f |= flags_start;
            if (b + 1 == blocks)
                f |= flags_end;
            std::uint32_t v[16];
            permute(v, cv, input, static_cast<std::uint32_t>(BLOCK), counter, f);
            for (int j = 0; j < 8; ++j)
                cv[j] = v[j] ^ v[8 + j];
        }
        for (int j = 0; j < 8; ++j)
            store_le32(out + 4 * j, cv[j]);
        if (increment)
            ++counter;
    }
}

}  // namespace qav::engine::blake3

namespace qav::engine {
namespace {

constexpr blake3::Variant BLAKE3_VARIANTS[] = {
#if defined(QAV_X86)
    {{blake3::hash_many_avx512, 16}, "blake3_avx512", cpu::AVX512 | cpu::SSE41},
    {{blake3::hash_many_avx2, 8}, "blake3_avx2", cpu::AVX2 | cpu::SSE41},
    {{blake3::hash_many_sse41, 4}, "blake3_sse41", cpu::SSE41},
#endif
#if defined(QAV_ARM64) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    {{blake3::hash_many_neon, 4}, "blake3_neon", 0},
#endif
    {{blake3::hash_many_portable, 1}, "blake3_portable", 0},
};

}  // namespace

const std::span<const blake3::Variant> Blake3::variants = BLAKE3_VARIANTS;
constinit Dispatch<blake3::Many> Blake3::chosen{BLAKE3_VARIANTS, true};

}  // namespace qav::engine
