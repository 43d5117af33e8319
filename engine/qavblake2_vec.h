// BLAKE2b and BLAKE2s (RFC 7693) with each row of the working state in one
// vector of four words, for the x86 variants. Written in GCC's generic
// vectors: each variant's unit inlines it into a function of its own
// target, where the compiler picks that target's instructions.
//
// One message is one chain of dependent operations, 12 per G (two adds,
// two xors, two rotations, twice), so a round takes at least 24 of them
// whatever the width. What a vector form can add to that is the lane
// rotation between the column and the diagonal steps. Row b, the last one
// a G finishes, is never moved: a, c and d rotate instead, and each is
// done four or five operations before the next step needs it, so the
// rotations hide in the chain's shadow. The lanes of the diagonal step are
// then diagonals 3, 0, 1, 2, and its message words are taken in that order.
//
// Where simple vector operations take two cycles the chain takes twice as
// long as on the general registers, and the scalar forms lead the variant
// lists.
#pragma once

#include "qavblake2.h"

#include <cstring>
#include <utility>

namespace qav::engine {

// ROTATE: the target rotates lanes in one instruction (AVX-512VL's vprorq,
// vprord), so every rotation is written as one; else rotations by whole
// bytes are byte shuffles and BLAKE2b's by 63 is x + x and a shift.
// WIDE: the message words come from one 512-bit register (two for
// BLAKE2b) by a permute each, rather than from scalar loads.
template <class F, bool ROTATE, bool WIDE>
struct Blake2Vec {
    using Word = typename F::Word;
    static constexpr int S = sizeof(Word), BITS = 8 * S;
    typedef Word V __attribute__((vector_size(4 * S)));
    typedef std::uint8_t Bytes __attribute__((vector_size(4 * S)));
    typedef Word Wide __attribute__((vector_size(64)));

    template <int K, std::size_t... I>
    static QAV_INLINE void rotr_bytes(V& x, std::index_sequence<I...>) noexcept
    {
        const Bytes b = reinterpret_cast<Bytes>(x);
        x = reinterpret_cast<V>(__builtin_shufflevector(b, b, ((I / S) * S + (I % S + K) % S)...));
    }

    template <int N>
    static QAV_INLINE void rotr(V& x) noexcept
    {
        if constexpr (!ROTATE && N % 8 == 0)
            rotr_bytes<N / 8>(x, std::make_index_sequence<4 * S>{});
        else if constexpr (!ROTATE && N == BITS - 1)
            x = (x >> (BITS - 1)) | (x + x);
        else
            x = (x >> N) | (x << (BITS - N));
    }

    // Half a G on all four lanes: a += b + m, d = (d ^ a) >>> R, c += d,
    // b = (b ^ c) >>> R'.
    template <int RD, int RB>
    static QAV_INLINE void half(V (&r)[4], const V& m) noexcept
    {
        r[0] = (r[0] + m) + r[1];
        r[3] ^= r[0];
        rotr<RD>(r[3]);
        r[2] += r[3];
        r[1] ^= r[2];
        rotr<RB>(r[1]);
    }

    // The message of one block: sixteen words, as scalars or in wide registers.
    struct Message {
        Word w[16];
        Wide lo, hi;
    };

    static QAV_INLINE void load(Message& msg, const std::uint8_t* block) noexcept
    {
        if constexpr (WIDE) {
            std::memcpy(&msg.lo, block, 64);
            if constexpr (S == 8)
                std::memcpy(&msg.hi, block + 64, 64);
        } else {
            for (int i = 0; i < 16; ++i)
                msg.w[i] = F::load(block + S * i);
        }
    }

    // Lanes i0..i3 of the message.
    template <int I0, int I1, int I2, int I3>
    static QAV_INLINE void pick(V& out, const Message& msg) noexcept
    {
        if constexpr (WIDE && S == 8)
            out = __builtin_shufflevector(msg.lo, msg.hi, I0, I1, I2, I3);
        else if constexpr (WIDE)
            out = __builtin_shufflevector(msg.lo, msg.lo, I0, I1, I2, I3);
        else
            out = V{msg.w[I0], msg.w[I1], msg.w[I2], msg.w[I3]};
    }

    template <int R>
    static QAV_INLINE void round(V (&r)[4], const Message& msg) noexcept
    {
        constexpr const std::uint8_t(&s)[16] = BLAKE2_SIGMA[R % 10];
        V x;
        pick<s[0], s[2], s[4], s[6]>(x, msg);
        half<F::R1, F::R2>(r, x);
        pick<s[1], s[3], s[5], s[7]>(x, msg);
        half<F::R3, F::R4>(r, x);
        // Lane i: a of column i - 1, b of i, c of i + 1, d of i + 2, the
        // diagonal that starts in column i - 1.
        r[0] = __builtin_shufflevector(r[0], r[0], 3, 0, 1, 2);
        r[2] = __builtin_shufflevector(r[2], r[2], 1, 2, 3, 0);
        r[3] = __builtin_shufflevector(r[3], r[3], 2, 3, 0, 1);
        pick<s[14], s[8], s[10], s[12]>(x, msg);
        half<F::R1, F::R2>(r, x);
        pick<s[15], s[9], s[11], s[13]>(x, msg);
        half<F::R3, F::R4>(r, x);
        r[0] = __builtin_shufflevector(r[0], r[0], 1, 2, 3, 0);
        r[2] = __builtin_shufflevector(r[2], r[2], 3, 0, 1, 2);
        r[3] = __builtin_shufflevector(r[3], r[3], 2, 3, 0, 1);
    }

    template <int... R>
    static QAV_INLINE void rounds(V (&r)[4], const Message& msg, std::integer_sequence<int, R...>) noexcept
    {
        (round<R>(r, msg), ...);
    }

    // The seam of qavblake2.h: whole blocks, t += BLOCK each. State words
    // are little-endian on x86, so h loads as it stands.
    static QAV_INLINE void blocks(Word* state, const std::uint8_t* p, std::size_t nblocks) noexcept
    {
        constexpr std::size_t BLOCK = 16 * S;
        V h0, h1;
        std::memcpy(&h0, state, sizeof h0);
        std::memcpy(&h1, state + 4, sizeof h1);
        const V iv0 = {F::IV[0], F::IV[1], F::IV[2], F::IV[3]};
        const V iv1 = {F::IV[4], F::IV[5], F::IV[6], F::IV[7]};
        Word t0 = state[8], t1 = state[9];
        const Word f0 = state[10], f1 = state[11];
        for (; nblocks > 0; --nblocks, p += BLOCK) {
            t0 += BLOCK;
            t1 += t0 < BLOCK;
            Message msg;
            load(msg, p);
            V r[4] = {h0, h1, iv0, iv1 ^ V{t0, t1, f0, f1}};
            rounds(r, msg, std::make_integer_sequence<int, F::ROUNDS>{});
            h0 ^= r[0] ^ r[2];
            h1 ^= r[1] ^ r[3];
        }
        std::memcpy(state, &h0, sizeof h0);
        std::memcpy(state + 4, &h1, sizeof h1);
        state[8] = t0;
        state[9] = t1;
    }
};

}  // namespace qav::engine
