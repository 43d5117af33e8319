// BLAKE3's row functions (the BLAKE2 ones are templates in qavblake.h).
#include "qavblake.h"

namespace qav::blake3_family {
namespace {

namespace eb = engine::blake3;

blake3::State& of(Stream& s) noexcept { return s.blake3; }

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
    blake3::subtree_halves(s.blake3.key, s.blake3.flags, p, n / blake3::CHUNK, at / blake3::CHUNK, result);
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

void encode(const Stream& s, std::uint8_t* o) noexcept
{
    const blake3::State& b = s.blake3;
    store_le64(o, s.length);
    o += 8;
    for (int i = 0; i < 8; ++i, o += 4)
        store_le32(o, b.key[i]);
    for (int i = 0; i < 8; ++i, o += 4)
        store_le32(o, b.cv[i]);
    store_le64(o, b.chunk_counter);
    o += 8;
    std::memcpy(o, b.block, b.block_len);
    std::memset(o + b.block_len, 0, blake3::BLOCK - b.block_len);
    o += blake3::BLOCK;
    *o++ = b.block_len;
    *o++ = b.blocks_done;
    *o++ = b.flags;
    *o++ = b.stack_len;
    const std::size_t used = b.stack_len * blake3::OUT_BYTES;
    std::memcpy(o, b.stack, used);
    std::memset(o + used, 0, sizeof b.stack - used);
}

bool decode(const std::uint8_t* in, Stream& s) noexcept
{
    blake3::State& b = s.blake3;
    const std::uint64_t length = load_le64(in);
    if (length == 0 || length > MAX_DIGEST)
        return false;
    s.length = static_cast<std::size_t>(length);
    in += 8;
    for (int i = 0; i < 8; ++i, in += 4)
        b.key[i] = load_le32(in);
    for (int i = 0; i < 8; ++i, in += 4)
        b.cv[i] = load_le32(in);
    b.chunk_counter = load_le64(in);
    in += 8;
    const std::uint8_t* block = in;
    in += blake3::BLOCK;
    b.block_len = in[0];
    b.blocks_done = in[1];
    b.flags = in[2];
    b.stack_len = in[3];
    in += 4;
    // Only states the tree can reach: a chunk of at most 1024 bytes, a
    // known mode, and a stack of one entry per set bit of the chunks done,
    // or, with no chunk begun, one more: the halves of a whole subtree that
    // may yet be the root. Inputs stop short of 2^64 bytes, 2^54 chunks.
    const unsigned bits = static_cast<unsigned>(std::popcount(b.chunk_counter));
    const bool empty_chunk = b.block_len == 0 && b.blocks_done == 0;
    const bool stack_ok = empty_chunk ? (b.chunk_counter == 0 ? b.stack_len == 0 : b.stack_len == bits + 1)
                                      : b.stack_len == bits;
    if (b.block_len > blake3::BLOCK || b.blocks_done >= eb::CHUNK_BLOCKS || (b.blocks_done > 0 && b.block_len == 0) ||
        (b.flags != 0 && b.flags != eb::KEYED_HASH) || b.chunk_counter >= (std::uint64_t{1} << 54) ||
        b.stack_len > blake3::MAX_DEPTH || !stack_ok)
        return false;
    for (std::size_t i = b.block_len; i < blake3::BLOCK; ++i)
        if (block[i] != 0)
            return false;
    std::memcpy(b.block, block, blake3::BLOCK);
    const std::size_t used = b.stack_len * blake3::OUT_BYTES;
    for (std::size_t i = used; i < sizeof b.stack; ++i)
        if (in[i] != 0)
            return false;
    std::memcpy(b.stack, in, used);
    return true;
}

}  // namespace qav::blake3_family
