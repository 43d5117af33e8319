// Keccak-f[1600], FIPS 202, 3.2 and 3.3: the step mappings, written once
// over a lane type and its operations, so the portable form and each CPU
// form are the same rounds on other instructions.
//
// Ops gives: L (a lane), load(p) (8 state bytes), get(state, i),
// put(state, i, v), x2(a, b) = a ^ b, x3(a, b, c) = a ^ b ^ c,
// chi(a, b, c) = a ^ (~b & c), D (theta's D[x], as the form keeps it),
// rax(a, b), the D of a ^ rotl(b, 1), xrol<N>(a, d) = rotl(a ^ d, N),
// N in 0..63 (theta's D applied, then rho), iota(a, rc). rax and xrol are
// one instruction each on ARM's SHA-3 extension (rax1, xar).
// A variant's unit includes this header under its CPU target, with an Ops
// of its own or WordOps, in an unnamed namespace either way, so each unit's
// instances are its own. The target is a pragma after the unit's other
// includes, not a flag for the whole unit: the copies of qavbytes.h's and
// <bit>'s inline functions that a unit emits must run on any CPU.
//
// Nothing here but the rounds and WordOps: every unit includes qavbytes.h, <array>,
// <cstddef>, <cstdint> and <utility> before this.

namespace qav::engine::keccak {

struct Constants {
    int rho[LANES];
    std::uint64_t rc[ROUNDS];
};

// rc(t) of FIPS 202, Algorithm 5: the output bit of an LFSR over
// x^8 + x^6 + x^5 + x^4 + 1.
constexpr bool rc_bit(int t) noexcept
{
    if (t % 255 == 0)
        return true;
    unsigned r = 0x80;  // R = 10000000, R[0] the top bit here
    for (int i = 1; i <= t % 255; ++i) {
        const unsigned r8 = r & 1;  // R[8] after the 0 prepended
        r >>= 1;
        if (r8) {
            r ^= 0x80;      // R[0]
            r ^= 0x80 >> 4;  // R[4]
            r ^= 0x80 >> 5;  // R[5]
            r ^= 0x80 >> 6;  // R[6]
        }
    }
    return r & 0x80;
}

// The rotation of each lane (rho, Algorithm 2) and each round's constant
// (iota, Algorithm 6), as the standard defines them rather than as tables.
constexpr Constants make_constants() noexcept
{
    Constants k{};
    int x = 1, y = 0;
    for (int t = 0; t < 24; ++t) {
        k.rho[x + 5 * y] = ((t + 1) * (t + 2) / 2) % 64;
        const int nx = y, ny = (2 * x + 3 * y) % 5;
        x = nx, y = ny;
    }
    for (int ir = 0; ir < ROUNDS; ++ir) {
        std::uint64_t rc = 0;
        for (int j = 0; j <= 6; ++j)
            if (rc_bit(j + 7 * ir))
                rc |= std::uint64_t{1} << ((1 << j) - 1);
        k.rc[ir] = rc;
    }
    return k;
}

inline constexpr Constants K = make_constants();

namespace {

// Plain 64-bit words, lanes little-endian in the byte string: the portable
// form's, and the BMI2 form's, which is the same code compiled for BMI2.
struct WordOps {
    using L = std::uint64_t;
    static QAV_INLINE L load(const std::uint8_t* p) noexcept
    {
        L v;
        std::memcpy(&v, p, 8);
        if constexpr (std::endian::native == std::endian::big)
            v = __builtin_bswap64(v);
        return v;
    }
    static QAV_INLINE L get(const std::uint64_t* s, std::size_t i) noexcept { return s[i]; }
    static QAV_INLINE void put(std::uint64_t* s, std::size_t i, L v) noexcept { s[i] = v; }
    using D = L;
    static QAV_INLINE L x2(L a, L b) noexcept { return a ^ b; }
    static QAV_INLINE L x3(L a, L b, L c) noexcept { return a ^ b ^ c; }
    static QAV_INLINE L chi(L a, L b, L c) noexcept { return a ^ (~b & c); }
    static QAV_INLINE L rax(L a, L b) noexcept { return a ^ std::rotl(b, 1); }
    template <int N>
    static QAV_INLINE L xrol(L a, L d) noexcept
    {
        return std::rotl(a ^ d, N);
    }
    static QAV_INLINE L iota(L a, std::uint64_t rc) noexcept { return a ^ rc; }
};

}  // namespace

// Row Y of the output: pi puts lane (x, y) at (y, 2x + 3y), so output
// lane (X, Y) comes from (X + 3Y, X); theta's D is folded in before rho's
// rotation, and chi works within the row.
template <class Ops, int Y, int... X>
QAV_INLINE void row(const typename Ops::L (&a)[LANES], const typename Ops::D (&d)[5], typename Ops::L (&e)[LANES],
                    std::integer_sequence<int, X...>) noexcept
{
    using L = typename Ops::L;
    const L b[5] = {Ops::template xrol<K.rho[(X + 3 * Y) % 5 + 5 * X]>(a[(X + 3 * Y) % 5 + 5 * X],
                                                                        d[(X + 3 * Y) % 5])...};
    ((e[X + 5 * Y] = Ops::chi(b[X], b[(X + 1) % 5], b[(X + 2) % 5])), ...);
}

template <class Ops, int... Y>
QAV_INLINE void rows(const typename Ops::L (&a)[LANES], const typename Ops::D (&d)[5], typename Ops::L (&e)[LANES],
                     std::integer_sequence<int, Y...>) noexcept
{
    (row<Ops, Y>(a, d, e, std::make_integer_sequence<int, 5>{}), ...);
}

// One round from a into e.
template <class Ops, int... X>
QAV_INLINE void round(const typename Ops::L (&a)[LANES], typename Ops::L (&e)[LANES], std::uint64_t rc,
                      std::integer_sequence<int, X...> xs) noexcept
{
    using L = typename Ops::L;
    const L c[5] = {Ops::x3(Ops::x3(a[X], a[X + 5], a[X + 10]), a[X + 15], a[X + 20])...};
    const typename Ops::D d[5] = {Ops::rax(c[(X + 4) % 5], c[(X + 1) % 5])...};
    rows<Ops>(a, d, e, xs);
    e[0] = Ops::iota(e[0], rc);
}

// The 24 rounds, two a turn so the lanes come back to the same names.
template <class Ops>
QAV_INLINE void rounds(typename Ops::L (&a)[LANES]) noexcept
{
    typename Ops::L e[LANES];
    for (int i = 0; i < ROUNDS; i += 2) {
        round<Ops>(a, e, K.rc[i], std::make_integer_sequence<int, 5>{});
        round<Ops>(e, a, K.rc[i + 1], std::make_integer_sequence<int, 5>{});
    }
}

template <class Ops, int... I>
QAV_INLINE void xor_block(typename Ops::L (&a)[LANES], const std::uint8_t* block,
                          std::integer_sequence<int, I...>) noexcept
{
    ((a[I] = Ops::x2(a[I], Ops::load(block + 8 * I))), ...);
}

// Whole blocks of 8 N bytes, the state in the lane type throughout.
template <class Ops, int N>
QAV_INLINE void absorb_lanes(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    typename Ops::L a[LANES];
    for (std::size_t i = 0; i < LANES; ++i)
        a[i] = Ops::get(state, i);
    for (; nblocks > 0; --nblocks, blocks += 8 * N) {
        xor_block<Ops>(a, blocks, std::make_integer_sequence<int, N>{});
        rounds<Ops>(a);
    }
    for (std::size_t i = 0; i < LANES; ++i)
        Ops::put(state, i, a[i]);
}

template <class Ops>
QAV_INLINE void permute_state(std::uint64_t* state) noexcept
{
    typename Ops::L a[LANES];
    for (std::size_t i = 0; i < LANES; ++i)
        a[i] = Ops::get(state, i);
    rounds<Ops>(a);
    for (std::size_t i = 0; i < LANES; ++i)
        Ops::put(state, i, a[i]);
}

// The rates of FIPS 202 each have a loop of their own; any other rate
// XORs its blocks into the state in memory.
template <class Ops>
QAV_INLINE void absorb_rate(std::uint64_t* state, const std::uint8_t* blocks, std::size_t nblocks,
                            std::size_t rate) noexcept
{
    switch (rate) {
    case 168: return absorb_lanes<Ops, 21>(state, blocks, nblocks);
    case 144: return absorb_lanes<Ops, 18>(state, blocks, nblocks);
    case 136: return absorb_lanes<Ops, 17>(state, blocks, nblocks);
    case 104: return absorb_lanes<Ops, 13>(state, blocks, nblocks);
    case 72: return absorb_lanes<Ops, 9>(state, blocks, nblocks);
    default:
        for (; nblocks > 0; --nblocks, blocks += rate) {
            for (std::size_t i = 0; i < rate / 8; ++i)
                state[i] ^= load_le64(blocks + 8 * i);
            permute_state<Ops>(state);
        }
    }
}

}  // namespace qav::engine::keccak
