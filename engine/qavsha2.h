// SHA-256 and SHA-512, FIPS 180-4: what the engines and their CPU
// variants share: the round constants and the portable rounds.
#pragma once

#include "qavbytes.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace qav {

// FIPS 180-4, 4.2.2: the first 32 bits of the fractional parts of the
// cube roots of the first 64 primes.
alignas(16) inline constexpr std::uint32_t SHA256_K[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2,
};

// FIPS 180-4, 4.2.3: the first 64 bits of the fractional parts of the
// cube roots of the first 80 primes.
alignas(16) inline constexpr std::uint64_t SHA512_K[80] = {
    0x428A2F98D728AE22, 0x7137449123EF65CD, 0xB5C0FBCFEC4D3B2F, 0xE9B5DBA58189DBBC,
    0x3956C25BF348B538, 0x59F111F1B605D019, 0x923F82A4AF194F9B, 0xAB1C5ED5DA6D8118,
    0xD807AA98A3030242, 0x12835B0145706FBE, 0x243185BE4EE4B28C, 0x550C7DC3D5FFB4E2,
    0x72BE5D74F27B896F, 0x80DEB1FE3B1696B1, 0x9BDC06A725C71235, 0xC19BF174CF692694,
    0xE49B69C19EF14AD2, 0xEFBE4786384F25E3, 0x0FC19DC68B8CD5B5, 0x240CA1CC77AC9C65,
    0x2DE92C6F592B0275, 0x4A7484AA6EA6E483, 0x5CB0A9DCBD41FBD4, 0x76F988DA831153B5,
    0x983E5152EE66DFAB, 0xA831C66D2DB43210, 0xB00327C898FB213F, 0xBF597FC7BEEF0EE4,
    0xC6E00BF33DA88FC2, 0xD5A79147930AA725, 0x06CA6351E003826F, 0x142929670A0E6E70,
    0x27B70A8546D22FFC, 0x2E1B21385C26C926, 0x4D2C6DFC5AC42AED, 0x53380D139D95B3DF,
    0x650A73548BAF63DE, 0x766A0ABB3C77B2A8, 0x81C2C92E47EDAEE6, 0x92722C851482353B,
    0xA2BFE8A14CF10364, 0xA81A664BBC423001, 0xC24B8B70D0F89791, 0xC76C51A30654BE30,
    0xD192E819D6EF5218, 0xD69906245565A910, 0xF40E35855771202A, 0x106AA07032BBD1B8,
    0x19A4C116B8D2D0C8, 0x1E376C085141AB53, 0x2748774CDF8EEB99, 0x34B0BCB5E19B48A8,
    0x391C0CB3C5C95A63, 0x4ED8AA4AE3418ACB, 0x5B9CCA4F7763E373, 0x682E6FF3D6B2B8A3,
    0x748F82EE5DEFB2FC, 0x78A5636F43172F60, 0x84C87814A1F0AB72, 0x8CC702081A6439EC,
    0x90BEFFFA23631E28, 0xA4506CEBDE82BDE9, 0xBEF9A3F7B2C67915, 0xC67178F2E372532B,
    0xCA273ECEEA26619C, 0xD186B8C721C0C207, 0xEADA7DD6CDE0EB1E, 0xF57D4F7FEE6ED178,
    0x06F067AA72176FBA, 0x0A637DC5A2C898A6, 0x113F9804BEF90DAE, 0x1B710B35131C471B,
    0x28DB77F523047D84, 0x32CAAB7B40C72493, 0x3C9EBE0A15C9BEBC, 0x431D67C49C100D4C,
    0x4CC5D4BECB3E42B6, 0x597F299CFC657E2A, 0x5FCB6FAB3AD6FAEC, 0x6C44198C4A475817,
};

inline constexpr std::size_t SHA256_BLOCK = 64;   // FIPS 180-4, 5.2.1: 512-bit blocks
inline constexpr std::size_t SHA512_BLOCK = 128;  // FIPS 180-4, 5.2.2: 1024-bit blocks

template <class Word>
QAV_INLINE constexpr Word rotr(Word v, int s) noexcept
{
    return (v >> s) | (v << (8 * sizeof(Word) - s));
}

// FIPS 180-4, 4.1.2 and 4.1.3: the functions of SHA-256 and SHA-512,
// which differ only in word size and shift amounts. The sigmas are
// written as nested rotations, ROTR^n(x ^ ROTR^m(x ^ ROTR^k(x))), the same
// function with one copy of x instead of three.
struct Sha256Fns {
    using Word = std::uint32_t;
    static constexpr int ROUNDS = 64;
    static constexpr const Word (&K)[ROUNDS] = SHA256_K;
    static QAV_INLINE Word S0(Word a) { return rotr(rotr(rotr(a, 9) ^ a, 11) ^ a, 2); }
    static QAV_INLINE Word S1(Word e) { return rotr(rotr(rotr(e, 14) ^ e, 5) ^ e, 6); }
    static QAV_INLINE Word s0(Word x) { return rotr(rotr(x, 11) ^ x, 7) ^ (x >> 3); }
    static QAV_INLINE Word s1(Word x) { return rotr(rotr(x, 2) ^ x, 17) ^ (x >> 10); }
    static QAV_INLINE Word load(const std::uint8_t* p) { return load_be32(p); }
};

struct Sha512Fns {
    using Word = std::uint64_t;
    static constexpr int ROUNDS = 80;
    static constexpr const Word (&K)[ROUNDS] = SHA512_K;
    static QAV_INLINE Word S0(Word a) { return rotr(rotr(rotr(a, 5) ^ a, 6) ^ a, 28); }
    static QAV_INLINE Word S1(Word e) { return rotr(rotr(rotr(e, 23) ^ e, 4) ^ e, 14); }
    static QAV_INLINE Word s0(Word x) { return rotr(rotr(x, 7) ^ x, 1) ^ (x >> 7); }
    static QAV_INLINE Word s1(Word x) { return rotr(rotr(x, 42) ^ x, 19) ^ (x >> 6); }
    static QAV_INLINE Word load(const std::uint8_t* p) { return load_be64(p); }
};

// FIPS 180-4, 6.2.2 (SHA-256) and 6.4.2 (SHA-512) for whole blocks. The
// schedule is a ring of 16 words, each made in the round that uses it, so
// its work overlaps the rounds' dependency chain instead of preceding it.
// The working words rotate by renaming: in round T, a is v[-T mod 8], b is
// v[1-T mod 8] and so on, so a round writes only d and h. Ch is
// g ^ (e & (f ^ g)); Maj is b ^ ((a ^ b) & (b ^ c)), whose a ^ b is the
// next round's b ^ c, carried in bc.
template <class F, int T>
QAV_INLINE void sha2_round(typename F::Word (&v)[8], typename F::Word (&W)[16], typename F::Word& bc,
                           const std::uint8_t* block, const typename F::Word* K) noexcept
{
    using Word = typename F::Word;
    constexpr int a = (8 - T % 8) % 8, b = (a + 1) % 8, d = (a + 3) % 8, e = (a + 4) % 8,
                  f = (a + 5) % 8, g = (a + 6) % 8, h = (a + 7) % 8;
    if constexpr (T < 16)
        W[T] = F::load(block + sizeof(Word) * T);
    else
        W[T % 16] += F::s1(W[(T - 2) % 16]) + W[(T - 7) % 16] + F::s0(W[(T - 15) % 16]);
    const Word T1 = v[h] + F::S1(v[e]) + (v[g] ^ (v[e] & (v[f] ^ v[g]))) + K[T] + W[T % 16];
    v[d] += T1;
    const Word ab = v[a] ^ v[b];
    v[h] = T1 + F::S0(v[a]) + (v[b] ^ (ab & bc));
    bc = ab;
}

template <class F, int... T>
QAV_INLINE void sha2_rounds(typename F::Word (&v)[8], typename F::Word (&W)[16], typename F::Word& bc,
                            const std::uint8_t* block, const typename F::Word* K,
                            std::integer_sequence<int, T...>) noexcept
{
    (sha2_round<F, T>(v, W, bc, block, K), ...);
}

template <class F>
QAV_INLINE void sha2_blocks(typename F::Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    using Word = typename F::Word;
    constexpr std::size_t BLOCK = 16 * sizeof(Word);
    // K read from memory, as an operand of the round's add: a constant the
    // compiler can see costs a 64-bit immediate load in every round.
    const Word* K = F::K;
    __asm__("" : "+r"(K));
    for (; nblocks > 0; --nblocks, blocks += BLOCK) {
        Word W[16], v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = state[i];
        Word bc = v[1] ^ v[2];
        sha2_rounds<F>(v, W, bc, blocks, K, std::make_integer_sequence<int, F::ROUNDS>{});
        for (int i = 0; i < 8; ++i)
            state[i] += v[i];
    }
}

}  // namespace qav
