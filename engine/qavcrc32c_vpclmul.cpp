// CRC-32C (RFC 3720, B.4) with carry-less multiply folding on 512-bit
// registers (VPCLMULQDQ, AVX-512), qavcrc_x86.h's folding with
// Castagnoli's constants, and beside it, on the scalar units the folding
// leaves idle, three streams of the crc32 instruction: long inputs go in
// chunks of a stretch for the vector registers and a stretch after it for
// the three streams, whose joined register enters the next chunk's first
// lane. Short inputs and the last bytes go on the crc32 instruction alone
// (qavcrc32c_sse42.cpp).
#include "qavcrc.h"
#include "qavcrc_x86.h"

#if defined(QAV_X86)

namespace qav::engine::crc32c {
namespace {

using K = crcmath::Crc32cKind;

#if defined(__x86_64__)
// A chunk: I steps, each folding 512 bytes on the vector registers and
// taking S bytes of each of the three streams; S is what the crc32
// instruction does in the time the folding takes.
constexpr std::size_t I = 8, S = 96, VECTOR = 512 * I, SCALAR = 3 * S * I, CHUNK = VECTOR + SCALAR;

QAV_VPCLMUL_TARGET QAV_INLINE std::uint64_t step8(std::uint64_t c, const std::uint8_t* p) noexcept
{
    return _mm_crc32_u64(c, load_le64(p));
}

// The register r moved past m more bytes: r * x^(8m) mod P, as the
// product with x^(8m - 33) (its 64 bits read as a reflected polynomial,
// x^1 more) through crc32 from zero (x^32 more).
template <std::size_t M>
QAV_VPCLMUL_TARGET QAV_INLINE std::uint32_t shifted(std::uint32_t r) noexcept
{
    static_assert(8 * M >= 33);
    static constexpr std::uint64_t KM = crcmath::rev32(crcmath::xpow(8 * M - 33, K::POLY));
    const __m128i prod = _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(r)),
                                              _mm_cvtsi64_si128(static_cast<long long>(KM)), 0x00);
    return static_cast<std::uint32_t>(_mm_crc32_u64(0, static_cast<std::uint64_t>(_mm_cvtsi128_si64(prod))));
}

// Whole chunks from p; returns the register after them.
QAV_VPCLMUL_TARGET QAV_INLINE std::uint32_t chunks(std::uint32_t reg, const std::uint8_t*& p, std::size_t& n) noexcept
{
    // The lanes start from zero: the first chunk's fold across carries nothing.
    __m512i z[8];
    for (auto& v : z)
        v = _mm512_setzero_si512();
    // Across the three streams' stretch, into the next chunk's vector one.
    const __m512i across = crcx86::k512<K, 8 * (512 + SCALAR)>(), within = crcx86::k512<K, 4096>();
    std::uint32_t joined = reg;
    for (; n >= CHUNK; n -= CHUNK, p += CHUNK) {
        std::uint64_t a = 0, b = 0, c = 0;
        const std::uint8_t* s = p + VECTOR;
        for (std::size_t it = 0; it < I; ++it) {
            const __m512i k = it == 0 ? across : within;
            for (int i = 0; i < 8; ++i) {
                __m512i d = crcx86::load512<K>(p + 512 * it + 64 * i);
                // The register so far joins the chunk at its first bytes.
                if (it == 0 && i == 0)
                    d = _mm512_xor_si512(d, _mm512_zextsi128_si512(crcx86::seed<K>(joined)));
                z[i] = crcx86::fold512(z[i], k, d);
            }
            for (std::size_t j = 0; j < S; j += 8) {
                a = step8(a, s + S * it + j);
                b = step8(b, s + S * I + S * it + j);
                c = step8(c, s + 2 * S * I + S * it + j);
            }
        }
        joined = shifted<2 * S * I>(static_cast<std::uint32_t>(a)) ^ shifted<S * I>(static_cast<std::uint32_t>(b)) ^
                 static_cast<std::uint32_t>(c);
    }
    // The vector lanes sit at the end of the last vector stretch; their
    // register, moved past the streams' stretch, joins the streams'.
    const std::uint32_t v = crcx86::reduce<K>(crcx86::lane_of_wide<K>(crcx86::join512<K, 8>(z)));
    return shifted<SCALAR>(v) ^ joined;
}
#endif

}  // namespace

QAV_VPCLMUL_TARGET void compress_vpclmul(std::uint32_t* state, const std::uint8_t* bytes, std::size_t n) noexcept
{
    if (n < 256) {
        compress_sse42(state, bytes, n);
        return;
    }
#if defined(__x86_64__)
    if (n >= CHUNK)
        *state = chunks(*state, bytes, n);
#endif
    crcx86::update512<K>(state, bytes, n, compress_sse42);
}

}  // namespace qav::engine::crc32c

#endif
