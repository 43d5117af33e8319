// MD4, RFC 1320: the engine.
// MD4 is kept for compatibility and integrity checks, not for security.
#include "qavengine.h"
#include "qavmdx.h"

namespace qav::engine {
namespace {

// The auxiliary functions of RFC 1320, 3.4. G is the majority function,
// written so that only one AND waits on the newest word x.
QAV_INLINE std::uint32_t F_4(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
QAV_INLINE std::uint32_t G_4(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & (y ^ z)) + (y & z); }
QAV_INLINE std::uint32_t H_4(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }

// RFC 1320, 3.4: the additive constants of rounds 2 and 3 (sqrt 2 and
// sqrt 3 in 2.30 fixed point).
constexpr std::uint32_t MD4_K2 = 0x5A827999;
constexpr std::uint32_t MD4_K3 = 0x6ED9EBA1;

QAV_INLINE void ROUND1_4(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                         std::uint32_t x, int s)
{
    a = rotl(a + x + F_4(b, c, d), s);
}
QAV_INLINE void ROUND2_4(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                         std::uint32_t x, int s)
{
    a = rotl(a + x + MD4_K2 + G_4(b, c, d), s);
}
QAV_INLINE void ROUND3_4(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                         std::uint32_t x, int s)
{
    a = rotl(a + x + MD4_K3 + H_4(b, c, d), s);
}

// Only f's work on b, the add of f and the rotate wait for the step before;
// the engine runs as fast as that chain alone (bench row chain_md4), and
// andn forms are no faster, so there is no BMI variant.

// The three rounds of one block, RFC 1320, 3.4.
QAV_INLINE void rounds(std::uint32_t& A, std::uint32_t& B, std::uint32_t& C, std::uint32_t& D,
                       const std::uint32_t (&X)[16]) noexcept
{
    constexpr int S11 = 3, S12 = 7, S13 = 11, S14 = 19;
    ROUND1_4(A, B, C, D, X[0], S11);
    ROUND1_4(D, A, B, C, X[1], S12);
    ROUND1_4(C, D, A, B, X[2], S13);
    ROUND1_4(B, C, D, A, X[3], S14);
    ROUND1_4(A, B, C, D, X[4], S11);
    ROUND1_4(D, A, B, C, X[5], S12);
    ROUND1_4(C, D, A, B, X[6], S13);
    ROUND1_4(B, C, D, A, X[7], S14);
    ROUND1_4(A, B, C, D, X[8], S11);
    ROUND1_4(D, A, B, C, X[9], S12);
    ROUND1_4(C, D, A, B, X[10], S13);
    ROUND1_4(B, C, D, A, X[11], S14);
    ROUND1_4(A, B, C, D, X[12], S11);
    ROUND1_4(D, A, B, C, X[13], S12);
    ROUND1_4(C, D, A, B, X[14], S13);
    ROUND1_4(B, C, D, A, X[15], S14);

    constexpr int S21 = 3, S22 = 5, S23 = 9, S24 = 13;
    ROUND2_4(A, B, C, D, X[0], S21);
    ROUND2_4(D, A, B, C, X[4], S22);
    ROUND2_4(C, D, A, B, X[8], S23);
    ROUND2_4(B, C, D, A, X[12], S24);
    ROUND2_4(A, B, C, D, X[1], S21);
    ROUND2_4(D, A, B, C, X[5], S22);
    ROUND2_4(C, D, A, B, X[9], S23);
    ROUND2_4(B, C, D, A, X[13], S24);
    ROUND2_4(A, B, C, D, X[2], S21);
    ROUND2_4(D, A, B, C, X[6], S22);
    ROUND2_4(C, D, A, B, X[10], S23);
    ROUND2_4(B, C, D, A, X[14], S24);
    ROUND2_4(A, B, C, D, X[3], S21);
    ROUND2_4(D, A, B, C, X[7], S22);
    ROUND2_4(C, D, A, B, X[11], S23);
    ROUND2_4(B, C, D, A, X[15], S24);

    constexpr int S31 = 3, S32 = 9, S33 = 11, S34 = 15;
    ROUND3_4(A, B, C, D, X[0], S31);
    ROUND3_4(D, A, B, C, X[8], S32);
    ROUND3_4(C, D, A, B, X[4], S33);
    ROUND3_4(B, C, D, A, X[12], S34);
    ROUND3_4(A, B, C, D, X[2], S31);
    ROUND3_4(D, A, B, C, X[10], S32);
    ROUND3_4(C, D, A, B, X[6], S33);
    ROUND3_4(B, C, D, A, X[14], S34);
    ROUND3_4(A, B, C, D, X[1], S31);
    ROUND3_4(D, A, B, C, X[9], S32);
    ROUND3_4(C, D, A, B, X[5], S33);
    ROUND3_4(B, C, D, A, X[13], S34);
    ROUND3_4(A, B, C, D, X[3], S31);
    ROUND3_4(D, A, B, C, X[11], S32);
    ROUND3_4(C, D, A, B, X[7], S33);
    ROUND3_4(B, C, D, A, X[15], S34);
}

}  // namespace

void Md4::compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    md_blocks<rounds>(state, blocks, nblocks);
}

namespace {
constexpr BlockVariant<std::uint32_t> MD4_VARIANTS[] = {{{Md4::compress}, "md4_portable", 0}};
}  // namespace
const std::span<const BlockVariant<std::uint32_t>> Md4::variants = MD4_VARIANTS;

}  // namespace qav::engine
