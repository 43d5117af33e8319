// SHA-1, FIPS 180-1 (the same function in FIPS 180-2 and later): the
// portable engine and the list of its CPU variants. SHA-1 is kept for
// compatibility and integrity checks, not for security.
#include "qavengine.h"
#include "qavbytes.h"
#include "qavsha.h"

namespace qav::engine {
namespace {

// Step t. The schedule W(t) is kept as a ring of its last 16 words, and the
// five working words rotate by renaming, so a step moves nothing:
// E += ROTL5(A) + f(t; B, C, D) + W(t) + K(t); B = ROTL30(B). ROTL5(A)
// is added last: A is the only word the previous step just made.
template <int T>
QAV_INLINE void STEP(std::uint32_t A, std::uint32_t& B, std::uint32_t C, std::uint32_t D,
                     std::uint32_t& E, std::uint32_t (&W)[16], std::uint32_t K)
{
    if constexpr (T >= 16)
        W[T & 15] = rotl(W[(T - 3) & 15] ^ W[(T - 8) & 15] ^ W[(T - 14) & 15] ^ W[T & 15], 1);
    E = E + W[T & 15] + K + FSHA<T>(B, C, D) + rotl(A, 5);
    B = rotl(B, 30);
}

}  // namespace

void sha1::compress_portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    std::uint32_t H0 = state[0], H1 = state[1], H2 = state[2], H3 = state[3], H4 = state[4];
    for (; nblocks > 0; --nblocks, blocks += SHA1_BLOCK) {
        std::uint32_t W[16];
        for (int t = 0; t < 16; ++t)
            W[t] = DECODE4(load_le32(blocks + 4 * t));
        std::uint32_t A = H0, B = H1, C = H2, D = H3, E = H4;

        STEP<0>(A, B, C, D, E, W, K_00_19);
        STEP<1>(E, A, B, C, D, W, K_00_19);
        STEP<2>(D, E, A, B, C, W, K_00_19);
        STEP<3>(C, D, E, A, B, W, K_00_19);
        STEP<4>(B, C, D, E, A, W, K_00_19);
        STEP<5>(A, B, C, D, E, W, K_00_19);
        STEP<6>(E, A, B, C, D, W, K_00_19);
        STEP<7>(D, E, A, B, C, W, K_00_19);
        STEP<8>(C, D, E, A, B, W, K_00_19);
        STEP<9>(B, C, D, E, A, W, K_00_19);
        STEP<10>(A, B, C, D, E, W, K_00_19);
        STEP<11>(E, A, B, C, D, W, K_00_19);
        STEP<12>(D, E, A, B, C, W, K_00_19);
        STEP<13>(C, D, E, A, B, W, K_00_19);
        STEP<14>(B, C, D, E, A, W, K_00_19);
        STEP<15>(A, B, C, D, E, W, K_00_19);
        STEP<16>(E, A, B, C, D, W, K_00_19);
        STEP<17>(D, E, A, B, C, W, K_00_19);
        STEP<18>(C, D, E, A, B, W, K_00_19);
        STEP<19>(B, C, D, E, A, W, K_00_19);

        STEP<20>(A, B, C, D, E, W, K_20_39);
        STEP<21>(E, A, B, C, D, W, K_20_39);
        STEP<22>(D, E, A, B, C, W, K_20_39);
        STEP<23>(C, D, E, A, B, W, K_20_39);
        STEP<24>(B, C, D, E, A, W, K_20_39);
        STEP<25>(A, B, C, D, E, W, K_20_39);
        STEP<26>(E, A, B, C, D, W, K_20_39);
        STEP<27>(D, E, A, B, C, W, K_20_39);
        STEP<28>(C, D, E, A, B, W, K_20_39);
        STEP<29>(B, C, D, E, A, W, K_20_39);
        STEP<30>(A, B, C, D, E, W, K_20_39);
        STEP<31>(E, A, B, C, D, W, K_20_39);
        STEP<32>(D, E, A, B, C, W, K_20_39);
        STEP<33>(C, D, E, A, B, W, K_20_39);
        STEP<34>(B, C, D, E, A, W, K_20_39);
        STEP<35>(A, B, C, D, E, W, K_20_39);
        STEP<36>(E, A, B, C, D, W, K_20_39);
        STEP<37>(D, E, A, B, C, W, K_20_39);
        STEP<38>(C, D, E, A, B, W, K_20_39);
        STEP<39>(B, C, D, E, A, W, K_20_39);

        STEP<40>(A, B, C, D, E, W, K_40_59);
        STEP<41>(E, A, B, C, D, W, K_40_59);
        STEP<42>(D, E, A, B, C, W, K_40_59);
        STEP<43>(C, D, E, A, B, W, K_40_59);
        STEP<44>(B, C, D, E, A, W, K_40_59);
        STEP<45>(A, B, C, D, E, W, K_40_59);
        STEP<46>(E, A, B, C, D, W, K_40_59);
        STEP<47>(D, E, A, B, C, W, K_40_59);
        STEP<48>(C, D, E, A, B, W, K_40_59);
        STEP<49>(B, C, D, E, A, W, K_40_59);
        STEP<50>(A, B, C, D, E, W, K_40_59);
        STEP<51>(E, A, B, C, D, W, K_40_59);
        STEP<52>(D, E, A, B, C, W, K_40_59);
        STEP<53>(C, D, E, A, B, W, K_40_59);
        STEP<54>(B, C, D, E, A, W, K_40_59);
        STEP<55>(A, B, C, D, E, W, K_40_59);
        STEP<56>(E, A, B, C, D, W, K_40_59);
        STEP<57>(D, E, A, B, C, W, K_40_59);
        STEP<58>(C, D, E, A, B, W, K_40_59);
        STEP<59>(B, C, D, E, A, W, K_40_59);

        STEP<60>(A, B, C, D, E, W, K_60_79);
        STEP<61>(E, A, B, C, D, W, K_60_79);
        STEP<62>(D, E, A, B, C, W, K_60_79);
        STEP<63>(C, D, E, A, B, W, K_60_79);
        STEP<64>(B, C, D, E, A, W, K_60_79);
        STEP<65>(A, B, C, D, E, W, K_60_79);
        STEP<66>(E, A, B, C, D, W, K_60_79);
        STEP<67>(D, E, A, B, C, W, K_60_79);
        STEP<68>(C, D, E, A, B, W, K_60_79);
        STEP<69>(B, C, D, E, A, W, K_60_79);
        STEP<70>(A, B, C, D, E, W, K_60_79);
        STEP<71>(E, A, B, C, D, W, K_60_79);
        STEP<72>(D, E, A, B, C, W, K_60_79);
        STEP<73>(C, D, E, A, B, W, K_60_79);
        STEP<74>(B, C, D, E, A, W, K_60_79);
        STEP<75>(A, B, C, D, E, W, K_60_79);
        STEP<76>(E, A, B, C, D, W, K_60_79);
        STEP<77>(D, E, A, B, C, W, K_60_79);
        STEP<78>(C, D, E, A, B, W, K_60_79);
        STEP<79>(B, C, D, E, A, W, K_60_79);

        H0 += A;
        H1 += B;
        H2 += C;
        H3 += D;
        H4 += E;
    }
    state[0] = H0;
    state[1] = H1;
    state[2] = H2;
    state[3] = H3;
    state[4] = H4;
}

namespace {
constexpr Variant<std::uint32_t> SHA1_VARIANTS[] = {
#if defined(QAV_X86)
    {"sha1_shani", sha1::compress_shani, cpu::SHA_NI},
#endif
#if defined(QAV_ARM64)
    {"sha1_armce", sha1::compress_armce, cpu::ARM_SHA1},
#endif
#if defined(QAV_X86)
    {"sha1_avx2", sha1::compress_avx2, cpu::AVX2},
#endif
    {"sha1_portable", sha1::compress_portable, 0},
};
}  // namespace

const std::span<const Variant<std::uint32_t>> Sha1::variants = SHA1_VARIANTS;
constinit Compress<std::uint32_t> Sha1::chosen = sha1::compress_portable;
namespace {
const Chooser<Sha1> choose_sha1;
}

}  // namespace qav::engine
