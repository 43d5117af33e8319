// SHA-1 (FIPS 180-1) compression with the message schedule in AVX2
// vectors, for CPUs without the SHA extensions. SHA-1 is kept for
// compatibility and integrity checks, not for security.
//
// The scalar steps are bound by how many instructions the CPU can issue,
// not by their dependency chain. So the schedule, with K added, is built
// in vectors for two blocks at once (one per 128-bit lane), during the
// steps of the two blocks before, and the steps take W + K from memory.
#include "qavengine.h"
#include "qavbytes.h"
#include "qavsha.h"

#if defined(QAV_X86)

#include <immintrin.h>

namespace qav::engine {
namespace {

// Step t of the block in lane L, with W(t) + K(t) from the schedule.
template <int T, int L>
QAV_INLINE void ROUND(std::uint32_t A, std::uint32_t& B, std::uint32_t C, std::uint32_t D,
                      std::uint32_t& E, const std::uint32_t* WK)
{
    E = E + WK[8 * (T / 4) + 4 * L + T % 4] + FSHA<T>(B, C, D) + rotl(A, 5);
    B = rotl(B, 30);
}

}  // namespace

namespace sha1 {

// Words 4g to 4g+3 of the schedules of the blocks at P0 and P1, plus K,
// into OUT. For t < 32 the fourth word needs the first (W(t+3) uses W(t)),
// so it is fixed up after; from t = 32 on, the equivalent recurrence
// W(t) = ROTL2(W(t-6) ^ W(t-16) ^ W(t-28) ^ W(t-32)) has no such link.
// Every operation stays within its 128-bit lane.
#define QAV_ROTL_EPI32(x, n) _mm256_or_si256(_mm256_slli_epi32((x), (n)), _mm256_srli_epi32((x), 32 - (n)))
#define QAV_SCHEDULE(g, P0, P1, OUT)                                                       \
    do {                                                                                   \
        if ((g) < 4) {                                                                     \
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>((P0) + 16 * ((g) & 3))); \
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>((P1) + 16 * ((g) & 3))); \
            W[(g)] = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), \
                                         BE_SHUFFLE);                                      \
        } else if ((g) < 8) {                                                              \
            const __m256i x = _mm256_xor_si256(                                            \
                _mm256_xor_si256(W[(g) - 4], _mm256_alignr_epi8(W[(g) - 3], W[(g) - 4], 8)), \
                _mm256_xor_si256(W[(g) - 2], _mm256_srli_si256(W[(g) - 1], 4)));           \
            W[(g)] = _mm256_xor_si256(QAV_ROTL_EPI32(x, 1),                                \
                                      QAV_ROTL_EPI32(_mm256_slli_si256(x, 12), 2));        \
        } else {                                                                           \
            const __m256i x = _mm256_xor_si256(                                            \
                _mm256_xor_si256(W[(g) - 8], W[(g) - 7]),                                  \
                _mm256_xor_si256(W[(g) - 4], _mm256_alignr_epi8(W[(g) - 1], W[(g) - 2], 8))); \
            W[(g)] = QAV_ROTL_EPI32(x, 2);                                                 \
        }                                                                                  \
        _mm256_store_si256(reinterpret_cast<__m256i*>((OUT) + 8 * (g)),                    \
                           _mm256_add_epi32(W[(g)], _mm256_set1_epi32(static_cast<int>(K_OF<4 * (g)>)))); \
    } while (0)

__attribute__((target("avx2,bmi,bmi2"))) void compress_avx2(std::uint32_t* state, const std::uint8_t* blocks,
                                                            std::size_t nblocks) noexcept
{
    if (nblocks == 0)
        return;
    // Big-endian words from the block's bytes.
    const __m256i BE_SHUFFLE = _mm256_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3,
                                               12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    // W + K of two blocks: group g of lane L at words 8g + 4L to 8g + 4L + 3.
    alignas(32) std::uint32_t WKS[2][160];
    __m256i W[20];

    // A block past the end is never read: an odd last block is scheduled
    // in both lanes, and the pair after the last is the last again.
    auto at = [&](std::size_t i) { return blocks + (i < nblocks ? i : nblocks - 1) * SHA1_BLOCK; };

    const std::uint8_t* const FIRST0 = at(0);
    const std::uint8_t* const FIRST1 = at(1);
    QAV_SCHEDULE(0, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(1, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(2, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(3, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(4, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(5, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(6, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(7, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(8, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(9, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(10, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(11, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(12, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(13, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(14, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(15, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(16, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(17, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(18, FIRST0, FIRST1, WKS[0]);
    QAV_SCHEDULE(19, FIRST0, FIRST1, WKS[0]);

    std::uint32_t H0 = state[0], H1 = state[1], H2 = state[2], H3 = state[3], H4 = state[4];
    std::size_t i = 0, pair = 0;
    for (; i + 2 <= nblocks; i += 2, ++pair) {
        const std::uint32_t* WK = WKS[pair & 1];
        std::uint32_t* NEXTWK = WKS[(pair + 1) & 1];
        const std::uint8_t* const NEXT0 = at(i + 2);
        const std::uint8_t* const NEXT1 = at(i + 3);
        std::uint32_t A = H0, B = H1, C = H2, D = H3, E = H4;
        ROUND<0, 0>(A, B, C, D, E, WK);
        ROUND<1, 0>(E, A, B, C, D, WK);
        ROUND<2, 0>(D, E, A, B, C, WK);
        ROUND<3, 0>(C, D, E, A, B, WK);
        ROUND<4, 0>(B, C, D, E, A, WK);
        ROUND<5, 0>(A, B, C, D, E, WK);
        ROUND<6, 0>(E, A, B, C, D, WK);
        ROUND<7, 0>(D, E, A, B, C, WK);
        QAV_SCHEDULE(0, NEXT0, NEXT1, NEXTWK);
        ROUND<8, 0>(C, D, E, A, B, WK);
        ROUND<9, 0>(B, C, D, E, A, WK);
        ROUND<10, 0>(A, B, C, D, E, WK);
        ROUND<11, 0>(E, A, B, C, D, WK);
        ROUND<12, 0>(D, E, A, B, C, WK);
        ROUND<13, 0>(C, D, E, A, B, WK);
        ROUND<14, 0>(B, C, D, E, A, WK);
        ROUND<15, 0>(A, B, C, D, E, WK);
        QAV_SCHEDULE(1, NEXT0, NEXT1, NEXTWK);
        ROUND<16, 0>(E, A, B, C, D, WK);
        ROUND<17, 0>(D, E, A, B, C, WK);
        ROUND<18, 0>(C, D, E, A, B, WK);
        ROUND<19, 0>(B, C, D, E, A, WK);
        ROUND<20, 0>(A, B, C, D, E, WK);
        ROUND<21, 0>(E, A, B, C, D, WK);
        ROUND<22, 0>(D, E, A, B, C, WK);
        ROUND<23, 0>(C, D, E, A, B, WK);
        QAV_SCHEDULE(2, NEXT0, NEXT1, NEXTWK);
        ROUND<24, 0>(B, C, D, E, A, WK);
        ROUND<25, 0>(A, B, C, D, E, WK);
        ROUND<26, 0>(E, A, B, C, D, WK);
        ROUND<27, 0>(D, E, A, B, C, WK);
        ROUND<28, 0>(C, D, E, A, B, WK);
        ROUND<29, 0>(B, C, D, E, A, WK);
        ROUND<30, 0>(A, B, C, D, E, WK);
        ROUND<31, 0>(E, A, B, C, D, WK);
        QAV_SCHEDULE(3, NEXT0, NEXT1, NEXTWK);
        ROUND<32, 0>(D, E, A, B, C, WK);
        ROUND<33, 0>(C, D, E, A, B, WK);
        ROUND<34, 0>(B, C, D, E, A, WK);
        ROUND<35, 0>(A, B, C, D, E, WK);
        ROUND<36, 0>(E, A, B, C, D, WK);
        ROUND<37, 0>(D, E, A, B, C, WK);
        ROUND<38, 0>(C, D, E, A, B, WK);
        ROUND<39, 0>(B, C, D, E, A, WK);
        QAV_SCHEDULE(4, NEXT0, NEXT1, NEXTWK);
        ROUND<40, 0>(A, B, C, D, E, WK);
        ROUND<41, 0>(E, A, B, C, D, WK);
        ROUND<42, 0>(D, E, A, B, C, WK);
        ROUND<43, 0>(C, D, E, A, B, WK);
        ROUND<44, 0>(B, C, D, E, A, WK);
        ROUND<45, 0>(A, B, C, D, E, WK);
        ROUND<46, 0>(E, A, B, C, D, WK);
        ROUND<47, 0>(D, E, A, B, C, WK);
        QAV_SCHEDULE(5, NEXT0, NEXT1, NEXTWK);
        ROUND<48, 0>(C, D, E, A, B, WK);
        ROUND<49, 0>(B, C, D, E, A, WK);
        ROUND<50, 0>(A, B, C, D, E, WK);
        ROUND<51, 0>(E, A, B, C, D, WK);
        ROUND<52, 0>(D, E, A, B, C, WK);
        ROUND<53, 0>(C, D, E, A, B, WK);
        ROUND<54, 0>(B, C, D, E, A, WK);
        ROUND<55, 0>(A, B, C, D, E, WK);
        QAV_SCHEDULE(6, NEXT0, NEXT1, NEXTWK);
        ROUND<56, 0>(E, A, B, C, D, WK);
        ROUND<57, 0>(D, E, A, B, C, WK);
        ROUND<58, 0>(C, D, E, A, B, WK);
        ROUND<59, 0>(B, C, D, E, A, WK);
        ROUND<60, 0>(A, B, C, D, E, WK);
        ROUND<61, 0>(E, A, B, C, D, WK);
        ROUND<62, 0>(D, E, A, B, C, WK);
        ROUND<63, 0>(C, D, E, A, B, WK);
        QAV_SCHEDULE(7, NEXT0, NEXT1, NEXTWK);
        ROUND<64, 0>(B, C, D, E, A, WK);
        ROUND<65, 0>(A, B, C, D, E, WK);
        ROUND<66, 0>(E, A, B, C, D, WK);
        ROUND<67, 0>(D, E, A, B, C, WK);
        ROUND<68, 0>(C, D, E, A, B, WK);
        ROUND<69, 0>(B, C, D, E, A, WK);
        ROUND<70, 0>(A, B, C, D, E, WK);
        ROUND<71, 0>(E, A, B, C, D, WK);
        QAV_SCHEDULE(8, NEXT0, NEXT1, NEXTWK);
        ROUND<72, 0>(D, E, A, B, C, WK);
        ROUND<73, 0>(C, D, E, A, B, WK);
        ROUND<74, 0>(B, C, D, E, A, WK);
        ROUND<75, 0>(A, B, C, D, E, WK);
        ROUND<76, 0>(E, A, B, C, D, WK);
        ROUND<77, 0>(D, E, A, B, C, WK);
        ROUND<78, 0>(C, D, E, A, B, WK);
        ROUND<79, 0>(B, C, D, E, A, WK);
        QAV_SCHEDULE(9, NEXT0, NEXT1, NEXTWK);
        H0 += A;
        H1 += B;
        H2 += C;
        H3 += D;
        H4 += E;
        A = H0, B = H1, C = H2, D = H3, E = H4;
        ROUND<0, 1>(A, B, C, D, E, WK);
        ROUND<1, 1>(E, A, B, C, D, WK);
        ROUND<2, 1>(D, E, A, B, C, WK);
        ROUND<3, 1>(C, D, E, A, B, WK);
        ROUND<4, 1>(B, C, D, E, A, WK);
        ROUND<5, 1>(A, B, C, D, E, WK);
        ROUND<6, 1>(E, A, B, C, D, WK);
        ROUND<7, 1>(D, E, A, B, C, WK);
        QAV_SCHEDULE(10, NEXT0, NEXT1, NEXTWK);
        ROUND<8, 1>(C, D, E, A, B, WK);
        ROUND<9, 1>(B, C, D, E, A, WK);
        ROUND<10, 1>(A, B, C, D, E, WK);
        ROUND<11, 1>(E, A, B, C, D, WK);
        ROUND<12, 1>(D, E, A, B, C, WK);
        ROUND<13, 1>(C, D, E, A, B, WK);
        ROUND<14, 1>(B, C, D, E, A, WK);
        ROUND<15, 1>(A, B, C, D, E, WK);
        QAV_SCHEDULE(11, NEXT0, NEXT1, NEXTWK);
        ROUND<16, 1>(E, A, B, C, D, WK);
        ROUND<17, 1>(D, E, A, B, C, WK);
        ROUND<18, 1>(C, D, E, A, B, WK);
        ROUND<19, 1>(B, C, D, E, A, WK);
        ROUND<20, 1>(A, B, C, D, E, WK);
        ROUND<21, 1>(E, A, B, C, D, WK);
        ROUND<22, 1>(D, E, A, B, C, WK);
        ROUND<23, 1>(C, D, E, A, B, WK);
        QAV_SCHEDULE(12, NEXT0, NEXT1, NEXTWK);
        ROUND<24, 1>(B, C, D, E, A, WK);
        ROUND<25, 1>(A, B, C, D, E, WK);
        ROUND<26, 1>(E, A, B, C, D, WK);
        ROUND<27, 1>(D, E, A, B, C, WK);
        ROUND<28, 1>(C, D, E, A, B, WK);
        ROUND<29, 1>(B, C, D, E, A, WK);
        ROUND<30, 1>(A, B, C, D, E, WK);
        ROUND<31, 1>(E, A, B, C, D, WK);
        QAV_SCHEDULE(13, NEXT0, NEXT1, NEXTWK);
        ROUND<32, 1>(D, E, A, B, C, WK);
        ROUND<33, 1>(C, D, E, A, B, WK);
        ROUND<34, 1>(B, C, D, E, A, WK);
        ROUND<35, 1>(A, B, C, D, E, WK);
        ROUND<36, 1>(E, A, B, C, D, WK);
        ROUND<37, 1>(D, E, A, B, C, WK);
        ROUND<38, 1>(C, D, E, A, B, WK);
        ROUND<39, 1>(B, C, D, E, A, WK);
        QAV_SCHEDULE(14, NEXT0, NEXT1, NEXTWK);
        ROUND<40, 1>(A, B, C, D, E, WK);
        ROUND<41, 1>(E, A, B, C, D, WK);
        ROUND<42, 1>(D, E, A, B, C, WK);
        ROUND<43, 1>(C, D, E, A, B, WK);
        ROUND<44, 1>(B, C, D, E, A, WK);
        ROUND<45, 1>(A, B, C, D, E, WK);
        ROUND<46, 1>(E, A, B, C, D, WK);
        ROUND<47, 1>(D, E, A, B, C, WK);
        QAV_SCHEDULE(15, NEXT0, NEXT1, NEXTWK);
        ROUND<48, 1>(C, D, E, A, B, WK);
        ROUND<49, 1>(B, C, D, E, A, WK);
        ROUND<50, 1>(A, B, C, D, E, WK);
        ROUND<51, 1>(E, A, B, C, D, WK);
        ROUND<52, 1>(D, E, A, B, C, WK);
        ROUND<53, 1>(C, D, E, A, B, WK);
        ROUND<54, 1>(B, C, D, E, A, WK);
        ROUND<55, 1>(A, B, C, D, E, WK);
        QAV_SCHEDULE(16, NEXT0, NEXT1, NEXTWK);
        ROUND<56, 1>(E, A, B, C, D, WK);
        ROUND<57, 1>(D, E, A, B, C, WK);
        ROUND<58, 1>(C, D, E, A, B, WK);
        ROUND<59, 1>(B, C, D, E, A, WK);
        ROUND<60, 1>(A, B, C, D, E, WK);
        ROUND<61, 1>(E, A, B, C, D, WK);
        ROUND<62, 1>(D, E, A, B, C, WK);
        ROUND<63, 1>(C, D, E, A, B, WK);
        QAV_SCHEDULE(17, NEXT0, NEXT1, NEXTWK);
        ROUND<64, 1>(B, C, D, E, A, WK);
        ROUND<65, 1>(A, B, C, D, E, WK);
        ROUND<66, 1>(E, A, B, C, D, WK);
        ROUND<67, 1>(D, E, A, B, C, WK);
        ROUND<68, 1>(C, D, E, A, B, WK);
        ROUND<69, 1>(B, C, D, E, A, WK);
        ROUND<70, 1>(A, B, C, D, E, WK);
        ROUND<71, 1>(E, A, B, C, D, WK);
        QAV_SCHEDULE(18, NEXT0, NEXT1, NEXTWK);
        ROUND<72, 1>(D, E, A, B, C, WK);
        ROUND<73, 1>(C, D, E, A, B, WK);
        ROUND<74, 1>(B, C, D, E, A, WK);
        ROUND<75, 1>(A, B, C, D, E, WK);
        ROUND<76, 1>(E, A, B, C, D, WK);
        ROUND<77, 1>(D, E, A, B, C, WK);
        ROUND<78, 1>(C, D, E, A, B, WK);
        ROUND<79, 1>(B, C, D, E, A, WK);
        QAV_SCHEDULE(19, NEXT0, NEXT1, NEXTWK);
        H0 += A;
        H1 += B;
        H2 += C;
        H3 += D;
        H4 += E;
    }
    if (i < nblocks) {
        // An odd last block: lane 0 of the schedule made for it.
        const std::uint32_t* WK = WKS[pair & 1];
        std::uint32_t A = H0, B = H1, C = H2, D = H3, E = H4;
        ROUND<0, 0>(A, B, C, D, E, WK);
        ROUND<1, 0>(E, A, B, C, D, WK);
        ROUND<2, 0>(D, E, A, B, C, WK);
        ROUND<3, 0>(C, D, E, A, B, WK);
        ROUND<4, 0>(B, C, D, E, A, WK);
        ROUND<5, 0>(A, B, C, D, E, WK);
        ROUND<6, 0>(E, A, B, C, D, WK);
        ROUND<7, 0>(D, E, A, B, C, WK);
        ROUND<8, 0>(C, D, E, A, B, WK);
        ROUND<9, 0>(B, C, D, E, A, WK);
        ROUND<10, 0>(A, B, C, D, E, WK);
        ROUND<11, 0>(E, A, B, C, D, WK);
        ROUND<12, 0>(D, E, A, B, C, WK);
        ROUND<13, 0>(C, D, E, A, B, WK);
        ROUND<14, 0>(B, C, D, E, A, WK);
        ROUND<15, 0>(A, B, C, D, E, WK);
        ROUND<16, 0>(E, A, B, C, D, WK);
        ROUND<17, 0>(D, E, A, B, C, WK);
        ROUND<18, 0>(C, D, E, A, B, WK);
        ROUND<19, 0>(B, C, D, E, A, WK);
        ROUND<20, 0>(A, B, C, D, E, WK);
        ROUND<21, 0>(E, A, B, C, D, WK);
        ROUND<22, 0>(D, E, A, B, C, WK);
        ROUND<23, 0>(C, D, E, A, B, WK);
        ROUND<24, 0>(B, C, D, E, A, WK);
        ROUND<25, 0>(A, B, C, D, E, WK);
        ROUND<26, 0>(E, A, B, C, D, WK);
        ROUND<27, 0>(D, E, A, B, C, WK);
        ROUND<28, 0>(C, D, E, A, B, WK);
        ROUND<29, 0>(B, C, D, E, A, WK);
        ROUND<30, 0>(A, B, C, D, E, WK);
        ROUND<31, 0>(E, A, B, C, D, WK);
        ROUND<32, 0>(D, E, A, B, C, WK);
        ROUND<33, 0>(C, D, E, A, B, WK);
        ROUND<34, 0>(B, C, D, E, A, WK);
        ROUND<35, 0>(A, B, C, D, E, WK);
        ROUND<36, 0>(E, A, B, C, D, WK);
        ROUND<37, 0>(D, E, A, B, C, WK);
        ROUND<38, 0>(C, D, E, A, B, WK);
        ROUND<39, 0>(B, C, D, E, A, WK);
        ROUND<40, 0>(A, B, C, D, E, WK);
        ROUND<41, 0>(E, A, B, C, D, WK);
        ROUND<42, 0>(D, E, A, B, C, WK);
        ROUND<43, 0>(C, D, E, A, B, WK);
        ROUND<44, 0>(B, C, D, E, A, WK);
        ROUND<45, 0>(A, B, C, D, E, WK);
        ROUND<46, 0>(E, A, B, C, D, WK);
        ROUND<47, 0>(D, E, A, B, C, WK);
        ROUND<48, 0>(C, D, E, A, B, WK);
        ROUND<49, 0>(B, C, D, E, A, WK);
        ROUND<50, 0>(A, B, C, D, E, WK);
        ROUND<51, 0>(E, A, B, C, D, WK);
        ROUND<52, 0>(D, E, A, B, C, WK);
        ROUND<53, 0>(C, D, E, A, B, WK);
        ROUND<54, 0>(B, C, D, E, A, WK);
        ROUND<55, 0>(A, B, C, D, E, WK);
        ROUND<56, 0>(E, A, B, C, D, WK);
        ROUND<57, 0>(D, E, A, B, C, WK);
        ROUND<58, 0>(C, D, E, A, B, WK);
        ROUND<59, 0>(B, C, D, E, A, WK);
        ROUND<60, 0>(A, B, C, D, E, WK);
        ROUND<61, 0>(E, A, B, C, D, WK);
        ROUND<62, 0>(D, E, A, B, C, WK);
        ROUND<63, 0>(C, D, E, A, B, WK);
        ROUND<64, 0>(B, C, D, E, A, WK);
        ROUND<65, 0>(A, B, C, D, E, WK);
        ROUND<66, 0>(E, A, B, C, D, WK);
        ROUND<67, 0>(D, E, A, B, C, WK);
        ROUND<68, 0>(C, D, E, A, B, WK);
        ROUND<69, 0>(B, C, D, E, A, WK);
        ROUND<70, 0>(A, B, C, D, E, WK);
        ROUND<71, 0>(E, A, B, C, D, WK);
        ROUND<72, 0>(D, E, A, B, C, WK);
        ROUND<73, 0>(C, D, E, A, B, WK);
        ROUND<74, 0>(B, C, D, E, A, WK);
        ROUND<75, 0>(A, B, C, D, E, WK);
        ROUND<76, 0>(E, A, B, C, D, WK);
        ROUND<77, 0>(D, E, A, B, C, WK);
        ROUND<78, 0>(C, D, E, A, B, WK);
        ROUND<79, 0>(B, C, D, E, A, WK);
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

#undef QAV_SCHEDULE
#undef QAV_ROTL_EPI32

}  // namespace sha1
}  // namespace qav::engine


#endif  // the architecture
