// The table the package's functions work from: the row every algorithm
// is reached through (plain function pointers over a Stream), and the
// look-up of a row by name or by context tag. Each family says its
// algorithms in a header of its own (qavmd.h: the Merkle-Damgard digests;
// qavsha3.h: the sponges; qavblake.h: BLAKE2 and BLAKE3; qavsums.h: the
// checksums; qavxxh.h: xxHash); qavalgorithms.cpp joins their lists into
// the table.
#pragma once

#include "qavcodec.h"
#include "qavtext.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace qav {

// The lane drivers of the digests whose engines have lane variants
// (qavlanes.h): many messages on one core at once.
struct LaneDriver;

struct Names {
    const char* name;                  // the package's own name for it
    const char* aliases[2] = {nullptr, nullptr};
};

template <class... A>
struct DescriptionList {};

// The longest digest a name may ask for (8192 bits, of SHAKE), and the
// longest default text (SHA-512's).
inline constexpr std::size_t MAX_DIGEST = 1024;
inline constexpr std::size_t MAX_TEXT = 128;
// What a row's final and digest write at most: the digest, then, for an
// algorithm whose text shows the byte count (cksum's CRC, the sums), that
// count in 8 big-endian bytes.
inline constexpr std::size_t MAX_OUT = MAX_DIGEST + 8;
// The longest a form makes of any digest here: hex of the longest digest
// (base64's is shorter, the default texts no longer).
inline constexpr std::size_t MAX_FORM_TEXT = 2 * MAX_DIGEST;
static_assert(MAX_FORM_TEXT >= MAX_TEXT && MAX_FORM_TEXT >= (MAX_DIGEST + 2) / 3 * 4);

// A digest in progress of any algorithm: the length of the digest it ends
// in, and its family's state, an object of the family's own type in
// `state` (state_of). Those types are trivially copyable, so a stream
// copies as its bytes; each family checks that its state fits.
inline constexpr std::size_t STREAM_STATE = 1936;
struct Stream {
    std::size_t length;
    alignas(16) unsigned char state[STREAM_STATE];
};

template <class T>
inline constexpr bool FITS_STREAM = sizeof(T) <= STREAM_STATE && alignof(T) <= 16 &&
                                    std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;

// The family's state in s. The storage is an array of bytes, in which
// objects of such types come to be with it.
template <class T>
inline T& state_of(Stream& s) noexcept
{
    static_assert(FITS_STREAM<T>);
    return *std::launder(reinterpret_cast<T*>(s.state));
}
template <class T>
inline const T& state_of(const Stream& s) noexcept
{
    static_assert(FITS_STREAM<T>);
    return *std::launder(reinterpret_cast<const T*>(s.state));
}

// The largest block an HMAC pads its key to: SHAKE128's rate, the widest.
inline constexpr std::size_t MAX_HMAC_BLOCK = 168;

// The state of a description that names its type as State.
template <class A>
auto& member_of(Stream& s) noexcept
{
    return state_of<typename A::State>(s);
}
template <class A>
const auto& member_of(const Stream& s) noexcept
{
    return state_of<typename A::State>(s);
}

// Room for any row's stream in a context; each row's is checked against it.
inline constexpr std::size_t MAX_STREAM = sizeof(Stream) + 64;

// How a long input's digest can be cut into segments digested apart, on
// threads of their own, and joined in order (the file reader's, qavfile.cpp).
// A segment is a power of two times `unit` bytes long and starts at a
// multiple of its length: BLAKE3's are whole subtrees of its tree.
inline constexpr std::size_t MAX_SPLIT_RESULT = 64;
struct Split {
    std::size_t unit;         // a power of two
    std::size_t result_size;  // bytes of a segment's result, at most MAX_SPLIT_RESULT
    // The result of the n bytes at p, bytes [at, at + n) of the input of
    // s, a stream as init (or keyed_init) left it. Reads only s.
    void (*part)(const Stream& s, const std::uint8_t* p, std::size_t n, std::uint64_t at,
                 std::uint8_t* result) noexcept;
    // s, which has taken segments alone so far, takes the next one, of n
    // bytes, by its result: the same state as update over its bytes.
    void (*join)(Stream& s, const std::uint8_t* result, std::size_t n) noexcept;
};

// A stream as bytes of a context, and back (qavcodec.h): written from its
// family's layout, so every family's fields are read with the same checks.
struct StreamCodec {
    std::size_t size;  // bytes of the stream in a context
    void (*encode)(const Stream& s, std::uint8_t* out) noexcept;
    // False when the bytes are no stream this code could have written.
    bool (*decode)(const std::uint8_t* in, Stream& s) noexcept;
    // Its fields, for the tests and the fuzzer: how many, the first max in out.
    std::size_t (*fields)(const Stream& s, codec::Field* out, std::size_t max) noexcept;
    std::size_t (*written)(const Stream& s) noexcept;  // what encode writes: size
};

template <class L>
inline constexpr StreamCodec CODEC_OF{L::SIZE, codec::encode<L, Stream>, codec::decode<L, Stream>,
                                      codec::describe<L, Stream>, codec::written_size<L, Stream>};

// An algorithm behind plain function pointers, for the functions that take
// the algorithm by name.
struct Algorithm {
    Names names;
    std::uint8_t id;
    std::size_t block_size;   // the block an HMAC pads its key to
    std::size_t digest_size;  // bytes of its digest, or of its default one where a name may ask for others
    std::size_t text_size;    // its default text's
    TextForm form;
    // The digest lengths a name may ask for after a dash, in bits
    // ("SHAKE128-512"): multiples of `step` from min to max; none where max is 0.
    std::size_t min_bits, max_bits, step_bits;
    const StreamCodec* codec;  // its stream in a context
    // Starts a digest of `length` bytes, one of those it allows.
    void (*init)(Stream& s, std::size_t length) noexcept;
    void (*update)(Stream& s, const std::uint8_t* p, std::size_t n) noexcept;
    // Ends the digest and writes its s.length bytes; the stream is spent.
    void (*final)(Stream& s, std::uint8_t* digest) noexcept;
    // The default text of the n bytes at p.
    void (*digest_text)(const std::uint8_t* p, std::size_t n, char* text) noexcept;
    // The digest's bytes, `length` of them, of the n bytes at p.
    void (*digest)(const std::uint8_t* p, std::size_t n, std::size_t length, std::uint8_t* out) noexcept;
    bool hmac;  // whether it has an HMAC (RFC 2104), or a keyed mode in its place
    // Its own keyed mode, which QAVHmac uses in place of RFC 2104's
    // construction where the algorithm defines one; null where it has none.
    void (*keyed_init)(Stream& s, const std::uint8_t* key, std::size_t n, std::size_t length) noexcept = nullptr;
    // Its lane driver, where its engine has lane variants (qavlanes.h).
    const LaneDriver* lanes = nullptr;
    // How its digest of a long file is shared among threads; null where it cannot be.
    const Split* split = nullptr;
    // Whether its digest outruns a read() from the page cache: a file is then
    // read on the caller's thread alone, its pieces still in that core's
    // cache when they are digested, with no read-ahead thread to hand over to.
    bool outruns_reads = false;
};

// Every algorithm, Descriptions' order: the default (MD5) first.
const Algorithm* algorithms_begin() noexcept;
const Algorithm* algorithms_end() noexcept;

// The algorithm a program names: one of a row's names, in any case; an
// absent or empty name is MD5. Null for any other name.
const Algorithm* find_algorithm(const char* name, std::size_t length) noexcept;

// The same, where the name may also ask for a digest length in bits after
// a dash ("BLAKE2b-256") of an algorithm that allows it: `bytes` is that
// length, or the algorithm's own digest size. Null for a length the
// algorithm does not allow.
const Algorithm* find_algorithm(const char* name, std::size_t length, std::size_t& bytes) noexcept;

// The algorithm whose context tag is `id`, or null.
const Algorithm* algorithm_by_id(std::uint8_t id) noexcept;

}  // namespace qav
