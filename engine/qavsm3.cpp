// SM3, GB/T 32905-2016 (also draft-shen-sm3-hash, whose section numbers
// the comments here use): the portable engine. Kept for interoperability
// with systems that name it.
#include "qavrmdsm3.h"
#include "qavbytes.h"

#include <utility>

namespace qav::engine {
namespace {

// 4.4: P0 and P1, the permutations of the compression and the expansion.
// P0 makes the new E, on the steps' dependency chain, so its rotations run
// side by side; P1's work is off the chain, and nested, x ^ rol(x ^
// rol(x, 8), 15), it is x ^ rol(x, 15) ^ rol(x, 23) with one copy of x
// instead of two.
QAV_INLINE std::uint32_t P0(std::uint32_t x) { return x ^ rotl(x, 9) ^ rotl(x, 17); }
QAV_INLINE std::uint32_t P1(std::uint32_t x) { return x ^ rotl(x ^ rotl(x, 8), 15); }

// 4.2: T_j, rotated left by j mod 32 as the step adds it.
constexpr std::uint32_t rotl_c(std::uint32_t v, int s) { return s == 0 ? v : (v << s) | (v >> (32 - s)); }
struct TTable {
    std::uint32_t t[64];
};
constexpr TTable T_ROTATED = [] {
    TTable out{};
    for (int j = 0; j < 64; ++j)
        out.t[j] = rotl_c(j < 16 ? 0x79CC4519 : 0x7A879D8A, j % 32);
    return out;
}();

// 5.3.2: the message schedule W[0..67], in a ring of 16: step j uses W[j]
// and W[j + 4] (for W'[j] = W[j] ^ W[j + 4]), and W[j + 4] is made at step
// j, from words the ring still holds, so its work overlaps the steps'
// chain (made whole before the steps, a block took a fifth longer here).
template <int J>
QAV_INLINE void schedule(std::uint32_t (&W)[16], const std::uint8_t* block) noexcept
{
    constexpr int n = J + 4;
    if constexpr (n < 16)
        W[n] = load_be32(block + 4 * n);
    else
        W[n % 16] = P1(W[(n - 16) % 16] ^ W[(n - 9) % 16] ^ rotl(W[(n - 3) % 16], 15)) ^
                    rotl(W[(n - 13) % 16], 7) ^ W[(n - 6) % 16];
}

// 5.3.3, step J. The eight words are renamed instead of moved: at step J,
// A is v[-J mod 8], B the next and so on; a step writes B (rol 9), D (the
// new E), F (rol 19) and H (the new A). From step 16 on, FF's two terms
// never share a bit, so its OR is an ADD into the sum, and one AND
// waits for A; GG as G ^ (E & (F ^ G)) is an instruction shorter than its
// terms added. The order below is the order GCC gives out registers in (on
// x86 it schedules only after allocating them): TT2 first, then TT1 but
// for W'[j], the schedule's word just before W'[j] is added, the
// rotations last: faster than the order of the standard's text.
template <int J>
QAV_INLINE void step(std::uint32_t (&v)[8], std::uint32_t (&W)[16], const std::uint8_t* block,
                     std::uint32_t tj) noexcept
{
    constexpr int a = (8 - J % 8) % 8, b = (a + 1) % 8, c = (a + 2) % 8, d = (a + 3) % 8, e = (a + 4) % 8,
                  f = (a + 5) % 8, g = (a + 6) % 8, h = (a + 7) % 8;
    const std::uint32_t a12 = rotl(v[a], 12);
    const std::uint32_t ss1 = rotl(a12 + v[e] + tj, 7);
    const std::uint32_t w = W[J % 16];
    std::uint32_t tt2;
    if constexpr (J < 16)
        tt2 = (v[e] ^ v[f] ^ v[g]) + v[h] + ss1 + w;
    else
        tt2 = (v[g] ^ (v[e] & (v[f] ^ v[g]))) + (v[h] + w) + ss1;
    const std::uint32_t ss2 = ss1 ^ a12;
    std::uint32_t tt1;
    if constexpr (J < 16)
        tt1 = (v[a] ^ v[b] ^ v[c]) + v[d] + ss2;
    else
        tt1 = (v[a] & (v[b] ^ v[c])) + ((v[b] & v[c]) + v[d]) + ss2;
    schedule<J>(W, block);
    tt1 += w ^ W[(J + 4) % 16];
    v[b] = rotl(v[b], 9);
    v[f] = rotl(v[f], 19);
    v[h] = tt1;
    v[d] = P0(tt2);
}

template <int O, int... I>
constexpr std::integer_sequence<int, (O + I)...> shifted(std::integer_sequence<int, I...>) noexcept
{
    return {};
}

// Steps J... of a turn whose T_j start at T: the first turn's 16 steps,
// or, as J = 16 + i, step i of a later turn of 16, whose words and names
// fall where step 16 + i's do.
template <int... J>
QAV_INLINE void steps(std::uint32_t (&v)[8], std::uint32_t (&W)[16], const std::uint8_t* block, const std::uint32_t* T,
                      std::integer_sequence<int, J...>) noexcept
{
    (step<J>(v, W, block, T[J % 16]), ...);
}

}  // namespace

void sm3::compress_portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    for (; nblocks > 0; --nblocks, blocks += 64) {
        std::uint32_t v[8], W[16];
        for (int i = 0; i < 8; ++i)
            v[i] = state[i];
        for (int i = 0; i < 4; ++i)
            W[i] = load_be32(blocks + 4 * i);
        steps(v, W, blocks, T_ROTATED.t, std::make_integer_sequence<int, 16>{});
        // Steps 16 to 63 in turns of 16. Written out in full, the 64 steps
        // ran slower at some addresses than at others with the same
        // instructions; in turns the speed no longer depends on where the
        // code lands, for a little on long messages.
#pragma GCC unroll 1
        for (int turn = 1; turn < 4; ++turn)
            steps(v, W, blocks, T_ROTATED.t + 16 * turn, shifted<16>(std::make_integer_sequence<int, 16>{}));
        // 64 steps, a multiple of 8: the names are back in place. The
        // feed-forward is an XOR.
        for (int i = 0; i < 8; ++i)
            state[i] ^= v[i];
    }
}

namespace {
constexpr BlockVariant<std::uint32_t> SM3_VARIANTS[] = {{{sm3::compress_portable}, "sm3_portable", 0}};
}  // namespace
const std::span<const BlockVariant<std::uint32_t>> Sm3::variants = SM3_VARIANTS;

}  // namespace qav::engine
