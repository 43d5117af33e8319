// BLAKE3's row functions (the BLAKE2 ones are templates in qavblake.h).
#include "qavblake.h"

#include <bit>
#include <cstring>

namespace qav::blake3_family {
namespace {

namespace eb = engine::blake3;

blake3::State& of(Stream& s) noexcept { return state_of<blake3::State>(s); }

// BLAKE3's threads: as many as the process may use, for inputs long
// enough to share (the tree cuts only subtrees of 2 MiB or more).
constexpr unsigned ALL_THREADS = 0;

}  // namespace

void init(Stream& s, std::size_t length) noexcept
{
    s.length = length;
    blake3::init(of(s));
}

void keyed_init(Stream& s, const std::uint8_t* key, std::size_t n, std::size_t length) noexcept
{
    std::uint8_t k[blake3::KEY_BYTES];
    if (n == blake3::KEY_BYTES)
        std::memcpy(k, key, n);
    else
        blake3::hash(key, n, k, blake3::KEY_BYTES);
    s.length = length;
    blake3::init_keyed(of(s), k);
}

void update(Stream& s, const std::uint8_t* p, std::size_t n) noexcept { blake3::update(of(s), p, n, ALL_THREADS); }

void final(Stream& s, std::uint8_t* out) noexcept { blake3::final(of(s), out, s.length); }

namespace {

void split_part(const Stream& s, const std::uint8_t* p, std::size_t n, std::uint64_t at, std::uint8_t* result) noexcept
{
    blake3::subtree_halves(state_of<blake3::State>(s).key, state_of<blake3::State>(s).flags, p, n / blake3::CHUNK, at / blake3::CHUNK, result);
}

void split_join(Stream& s, const std::uint8_t* result, std::size_t n) noexcept
{
    blake3::append_subtree(of(s), result, n / blake3::CHUNK);
}

}  // namespace

// Two chunks at least: a subtree with halves.
const Split SPLIT{2 * blake3::CHUNK, 2 * blake3::OUT_BYTES, split_part, split_join};

void digest(const std::uint8_t* p, std::size_t n, std::size_t length, std::uint8_t* out) noexcept
{
    blake3::hash(p, n, out, length, ALL_THREADS);
}

void digest_text(const std::uint8_t* p, std::size_t n, char* text) noexcept
{
    std::uint8_t d[Blake3::DIGEST];
    digest(p, n, Blake3::DIGEST, d);
    render(TextForm::hex, d, Blake3::DIGEST, text);
}

// The states the tree reaches. The chunk: blocks are compressed only when
// full with more to come, so once one is done the block holds 1 to 64
// bytes, and until then the chaining value is the key. The mode: hash or
// keyed hash, the plain hash with BLAKE3's IV as its key. The stack: one
// entry per set bit of the chunks done while a chunk is begun. With none
// begun, the input so far ended with a whole subtree of 2^k chunks
// (1 <= 2^k <= the counter's lowest set bit), whose halves are kept apart
// in case their parent is the root: the counter less the subtree has one
// entry per set bit, then come the two halves. So the depth is the counter's
// bits plus 1 to k, k at most the counter's trailing zeros.
bool Layout::valid(const Stream& s) noexcept
{
    const blake3::State& b = state_of<blake3::State>(s);
    if (b.blocks_done > 0 && b.block_len == 0)
        return false;
    if (b.blocks_done == 0 && std::memcmp(b.cv, b.key, sizeof b.cv) != 0)
        return false;
    if (b.flags != 0 && b.flags != eb::KEYED_HASH)
        return false;
    if (b.flags == 0 && std::memcmp(b.key, eb::IV, sizeof b.key) != 0)
        return false;
    const auto bits = static_cast<std::size_t>(std::popcount(b.chunk_counter));
    if (b.block_len > 0 || b.blocks_done > 0)
        return b.stack_len == bits;
    if (b.chunk_counter == 0)
        return b.stack_len == 0;
    const auto zeros = static_cast<std::size_t>(std::countr_zero(b.chunk_counter));
    return b.stack_len >= bits + 1 && b.stack_len <= bits + zeros;
}

}  // namespace qav::blake3_family
