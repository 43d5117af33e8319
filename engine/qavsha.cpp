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
QAV_INLINE void step(std::uint32_t A, std::uint32_t& B, std::uint32_t C, std::uint32_t D,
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

        step<0>(A, B, C, D, E, W, K_00_19);
        step<1>(E, A, B, C, D, W, K_00_19);
        step<2>(D, E, A, B, C, W, K_00_19);
        step<3>(C, D, E, A, B, W, K_00_19);
        step<4>(B, C, D, E, A, W, K_00_19);
        step<5>(A, B, C, D, E, W, K_00_19);
        step<6>(E, A, B, C, D, W, K_00_19);
        step<7>(D, E, A, B, C, W, K_00_19);
        step<8>(C, D, E, A, B, W, K_00_19);
        step<9>(B, C, D, E, A, W, K_00_19);
        step<10>(A, B, C, D, E, W, K_00_19);
        step<11>(E, A, B, C, D, W, K_00_19);
        step<12>(D, E, A, B, C, W, K_00_19);
        step<13>(C, D, E, A, B, W, K_00_19);
        step<14>(B, C, D, E, A, W, K_00_19);
        step<15>(A, B, C, D, E, W, K_00_19);
        step<16>(E, A, B, C, D, W, K_00_19);
        step<17>(D, E, A, B, C, W, K_00_19);
        step<18>(C, D, E, A, B, W, K_00_19);
        step<19>(B, C, D, E, A, W, K_00_19);

        step<20>(A, B, C, D, E, W, K_20_39);
        step<21>(E, A, B, C, D, W, K_20_39);
        step<22>(D, E, A, B, C, W, K_20_39);
        step<23>(C, D, E, A, B, W, K_20_39);
        step<24>(B, C, D, E, A, W, K_20_39);
        step<25>(A, B, C, D, E, W, K_20_39);
        step<26>(E, A, B, C, D, W, K_20_39);
        step<27>(D, E, A, B, C, W, K_20_39);
        step<28>(C, D, E, A, B, W, K_20_39);
        step<29>(B, C, D, E, A, W, K_20_39);
        step<30>(A, B, C, D, E, W, K_20_39);
        step<31>(E, A, B, C, D, W, K_20_39);
        step<32>(D, E, A, B, C, W, K_20_39);
        step<33>(C, D, E, A, B, W, K_20_39);
        step<34>(B, C, D, E, A, W, K_20_39);
        step<35>(A, B, C, D, E, W, K_20_39);
        step<36>(E, A, B, C, D, W, K_20_39);
        step<37>(D, E, A, B, C, W, K_20_39);
        step<38>(C, D, E, A, B, W, K_20_39);
        step<39>(B, C, D, E, A, W, K_20_39);

        step<40>(A, B, C, D, E, W, K_40_59);
        step<41>(E, A, B, C, D, W, K_40_59);
        step<42>(D, E, A, B, C, W, K_40_59);
        step<43>(C, D, E, A, B, W, K_40_59);
        step<44>(B, C, D, E, A, W, K_40_59);
        step<45>(A, B, C, D, E, W, K_40_59);
        step<46>(E, A, B, C, D, W, K_40_59);
        step<47>(D, E, A, B, C, W, K_40_59);
        step<48>(C, D, E, A, B, W, K_40_59);
        step<49>(B, C, D, E, A, W, K_40_59);
        step<50>(A, B, C, D, E, W, K_40_59);
        step<51>(E, A, B, C, D, W, K_40_59);
        step<52>(D, E, A, B, C, W, K_40_59);
        step<53>(C, D, E, A, B, W, K_40_59);
        step<54>(B, C, D, E, A, W, K_40_59);
        step<55>(A, B, C, D, E, W, K_40_59);
        step<56>(E, A, B, C, D, W, K_40_59);
        step<57>(D, E, A, B, C, W, K_40_59);
        step<58>(C, D, E, A, B, W, K_40_59);
        step<59>(B, C, D, E, A, W, K_40_59);

        step<60>(A, B, C, D, E, W, K_60_79);
        step<61>(E, A, B, C, D, W, K_60_79);
        step<62>(D, E, A, B, C, W, K_60_79);
        step<63>(C, D, E, A, B, W, K_60_79);
        step<64>(B, C, D, E, A, W, K_60_79);
        step<65>(A, B, C, D, E, W, K_60_79);
        step<66>(E, A, B, C, D, W, K_60_79);
        step<67>(D, E, A, B, C, W, K_60_79);
        step<68>(C, D, E, A, B, W, K_60_79);
        step<69>(B, C, D, E, A, W, K_60_79);
        step<70>(A, B, C, D, E, W, K_60_79);
        step<71>(E, A, B, C, D, W, K_60_79);
        step<72>(D, E, A, B, C, W, K_60_79);
        step<73>(C, D, E, A, B, W, K_60_79);
        step<74>(B, C, D, E, A, W, K_60_79);
        step<75>(A, B, C, D, E, W, K_60_79);
        step<76>(E, A, B, C, D, W, K_60_79);
        step<77>(D, E, A, B, C, W, K_60_79);
        step<78>(C, D, E, A, B, W, K_60_79);
        step<79>(B, C, D, E, A, W, K_60_79);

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
constexpr BlockVariant<std::uint32_t> SHA1_VARIANTS[] = {
#if defined(QAV_X86)
    {{sha1::compress_shani}, "sha1_shani", cpu::SHA_NI},
#endif
#if defined(QAV_ARM64)
    {{sha1::compress_armce}, "sha1_armce", cpu::ARM_SHA1},
#endif
#if defined(QAV_X86)
    {{sha1::compress_avx2}, "sha1_avx2", cpu::AVX2},
#endif
    {{sha1::compress_portable}, "sha1_portable", 0},
};
}  // namespace

const std::span<const BlockVariant<std::uint32_t>> Sha1::variants = SHA1_VARIANTS;
constinit BlockDispatch<std::uint32_t> Sha1::chosen{SHA1_VARIANTS, true};

}  // namespace qav::engine
