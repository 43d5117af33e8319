// MD5, RFC 1321: the engine.
// MD5 is kept for compatibility and integrity checks, not for security.
#include "qavengine.h"
#include "qavmdx.h"

namespace qav::engine {
namespace {

// The auxiliary functions of RFC 1321, 3.4. G's two terms never share a
// bit, so OR is ADD, which folds into the step's sum and keeps the newest
// word (z) off the critical path.
QAV_INLINE std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
QAV_INLINE std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & z) + (y & ~z); }
QAV_INLINE std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
QAV_INLINE std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

// One step: a = b + ((a + f(b,c,d) + x + t) <<< s). Only f's work on b,
// the add of f, the rotate and the add of b wait for the step before; the
// engine runs as fast as that chain alone (bench row chain_md5), and
// andn/rorx forms of the steps are no faster, so there is no BMI variant.
template <std::uint32_t (*FN)(std::uint32_t, std::uint32_t, std::uint32_t)>
QAV_INLINE void step(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x, int s,
                     std::uint32_t t)
{
    a = b + rotl(a + x + t + FN(b, c, d), s);
}
constexpr auto ROUND1 = step<F>;
constexpr auto ROUND2 = step<G>;
constexpr auto ROUND3 = step<H>;
constexpr auto ROUND4 = step<I>;

// The four rounds of one block, RFC 1321, 3.4.
QAV_INLINE void rounds(std::uint32_t& A, std::uint32_t& B, std::uint32_t& C, std::uint32_t& D,
                       const std::uint32_t (&X)[16]) noexcept
{
    // Constants: RFC 1321's T[1..64], T[i] = floor(2^32 * |sin i|).
    constexpr int S11 = 7, S12 = 12, S13 = 17, S14 = 22;
    ROUND1(A, B, C, D, X[0], S11, 0xD76AA478);
    ROUND1(D, A, B, C, X[1], S12, 0xE8C7B756);
    ROUND1(C, D, A, B, X[2], S13, 0x242070DB);
    ROUND1(B, C, D, A, X[3], S14, 0xC1BDCEEE);
    ROUND1(A, B, C, D, X[4], S11, 0xF57C0FAF);
    ROUND1(D, A, B, C, X[5], S12, 0x4787C62A);
    ROUND1(C, D, A, B, X[6], S13, 0xA8304613);
    ROUND1(B, C, D, A, X[7], S14, 0xFD469501);
    ROUND1(A, B, C, D, X[8], S11, 0x698098D8);
    ROUND1(D, A, B, C, X[9], S12, 0x8B44F7AF);
    ROUND1(C, D, A, B, X[10], S13, 0xFFFF5BB1);
    ROUND1(B, C, D, A, X[11], S14, 0x895CD7BE);
    ROUND1(A, B, C, D, X[12], S11, 0x6B901122);
    ROUND1(D, A, B, C, X[13], S12, 0xFD987193);
    ROUND1(C, D, A, B, X[14], S13, 0xA679438E);
    ROUND1(B, C, D, A, X[15], S14, 0x49B40821);

    constexpr int S21 = 5, S22 = 9, S23 = 14, S24 = 20;
    ROUND2(A, B, C, D, X[1], S21, 0xF61E2562);
    ROUND2(D, A, B, C, X[6], S22, 0xC040B340);
    ROUND2(C, D, A, B, X[11], S23, 0x265E5A51);
    ROUND2(B, C, D, A, X[0], S24, 0xE9B6C7AA);
    ROUND2(A, B, C, D, X[5], S21, 0xD62F105D);
    ROUND2(D, A, B, C, X[10], S22, 0x02441453);
    ROUND2(C, D, A, B, X[15], S23, 0xD8A1E681);
    ROUND2(B, C, D, A, X[4], S24, 0xE7D3FBC8);
    ROUND2(A, B, C, D, X[9], S21, 0x21E1CDE6);
    ROUND2(D, A, B, C, X[14], S22, 0xC33707D6);
    ROUND2(C, D, A, B, X[3], S23, 0xF4D50D87);
    ROUND2(B, C, D, A, X[8], S24, 0x455A14ED);
    ROUND2(A, B, C, D, X[13], S21, 0xA9E3E905);
    ROUND2(D, A, B, C, X[2], S22, 0xFCEFA3F8);
    ROUND2(C, D, A, B, X[7], S23, 0x676F02D9);
    ROUND2(B, C, D, A, X[12], S24, 0x8D2A4C8A);

    constexpr int S31 = 4, S32 = 11, S33 = 16, S34 = 23;
    ROUND3(A, B, C, D, X[5], S31, 0xFFFA3942);
    ROUND3(D, A, B, C, X[8], S32, 0x8771F681);
    ROUND3(C, D, A, B, X[11], S33, 0x6D9D6122);
    ROUND3(B, C, D, A, X[14], S34, 0xFDE5380C);
    ROUND3(A, B, C, D, X[1], S31, 0xA4BEEA44);
    ROUND3(D, A, B, C, X[4], S32, 0x4BDECFA9);
    ROUND3(C, D, A, B, X[7], S33, 0xF6BB4B60);
    ROUND3(B, C, D, A, X[10], S34, 0xBEBFBC70);
    ROUND3(A, B, C, D, X[13], S31, 0x289B7EC6);
    ROUND3(D, A, B, C, X[0], S32, 0xEAA127FA);
    ROUND3(C, D, A, B, X[3], S33, 0xD4EF3085);
    ROUND3(B, C, D, A, X[6], S34, 0x04881D05);
    ROUND3(A, B, C, D, X[9], S31, 0xD9D4D039);
    ROUND3(D, A, B, C, X[12], S32, 0xE6DB99E5);
    ROUND3(C, D, A, B, X[15], S33, 0x1FA27CF8);
    ROUND3(B, C, D, A, X[2], S34, 0xC4AC5665);

    constexpr int S41 = 6, S42 = 10, S43 = 15, S44 = 21;
    ROUND4(A, B, C, D, X[0], S41, 0xF4292244);
    ROUND4(D, A, B, C, X[7], S42, 0x432AFF97);
    ROUND4(C, D, A, B, X[14], S43, 0xAB9423A7);
    ROUND4(B, C, D, A, X[5], S44, 0xFC93A039);
    ROUND4(A, B, C, D, X[12], S41, 0x655B59C3);
    ROUND4(D, A, B, C, X[3], S42, 0x8F0CCC92);
    ROUND4(C, D, A, B, X[10], S43, 0xFFEFF47D);
    ROUND4(B, C, D, A, X[1], S44, 0x85845DD1);
    ROUND4(A, B, C, D, X[8], S41, 0x6FA87E4F);
    ROUND4(D, A, B, C, X[15], S42, 0xFE2CE6E0);
    ROUND4(C, D, A, B, X[6], S43, 0xA3014314);
    ROUND4(B, C, D, A, X[13], S44, 0x4E0811A1);
    ROUND4(A, B, C, D, X[4], S41, 0xF7537E82);
    ROUND4(D, A, B, C, X[11], S42, 0xBD3AF235);
    ROUND4(C, D, A, B, X[2], S43, 0x2AD7D2BB);
    ROUND4(B, C, D, A, X[9], S44, 0xEB86D391);
}

}  // namespace

void Md5::compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    md_blocks<rounds>(state, blocks, nblocks);
}

namespace {
constexpr BlockVariant<std::uint32_t> MD5_VARIANTS[] = {{{Md5::compress}, "md5_portable", 0}};
}  // namespace
const std::span<const BlockVariant<std::uint32_t>> Md5::variants = MD5_VARIANTS;

}  // namespace qav::engine
