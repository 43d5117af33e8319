// One description per digest, and the table the package's functions work
// from. MD4, MD5 and SHA-1 are kept for compatibility and integrity
// checks; none of them is fit for security.
//
// An algorithm is a type that says, once, everything about it:
//
//   struct X : Shape<BLOCK, LENGTH, ORDER> {   // framing (qavframe.h)
//       static constexpr char NAME[] = ...;    // its name in the package
//       static constexpr std::uint8_t ID;      // its tag in a context
//       using Word = ...;                      // state word type
//       static constexpr std::size_t WORDS;    // state words
//       static constexpr Word INIT[WORDS];     // initial state
//       static constexpr std::size_t TEXT;     // length of its digest text
//       static void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks);
//       static void render(const Word* state, char* text);
//   };
//
// DIGEST<X> is the one-shot digest of a string. ROW<X> is the same
// algorithm behind plain function pointers, for the file and incremental
// functions; its update and final are instantiated in the engine's own
// unit, so compress inlines there too.
#pragma once

#include "qavframe.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qav {

// The state of any of the algorithms, large enough for the largest.
union StateWords {
    std::uint32_t w32[16];
    std::uint64_t w64[8];
};

template <class Word>
inline Word* WORDS_OF(StateWords& s) noexcept
{
    if constexpr (sizeof(Word) == 4)
        return s.w32;
    else
        return s.w64;
}

// A digest in progress: the state, the bytes seen so far and those of
// them that do not yet fill a block.
struct Stream {
    StateWords state;
    std::uint64_t count;
    alignas(16) std::uint8_t pending[MAX_BLOCK];
};

struct AlgoRow {
    const char* name;          // the package's name for it
    const char* aliases[2];    // other names accepted, or null
    std::uint8_t id;
    std::size_t block_size;
    std::size_t word_size;
    std::size_t state_words;
    std::size_t text_len;
    void (*init)(Stream& s) noexcept;
    void (*update)(Stream& s, const std::uint8_t* p, std::size_t n) noexcept;
    // Ends the digest and writes its text; the stream is spent.
    void (*final)(Stream& s, char* text) noexcept;
};

inline constexpr std::size_t MAX_TEXT = 128;  // SHA-512's text, the longest

// The one-shot digest over a given compression: A's own, or, for the
// tests and benchmarks, one CPU variant of it.
template <class A, class Compress>
QAV_INLINE void DIGEST_WITH(Compress compress, const std::uint8_t* p, std::size_t n, char* text) noexcept
{
    typename A::Word state[A::WORDS];
    for (std::size_t i = 0; i < A::WORDS; ++i)
        state[i] = A::INIT[i];
    FRAME<A>(p, n, [&](const std::uint8_t* b, std::size_t k) { compress(state, b, k); });
    A::render(state, text);
}

template <class A>
QAV_INLINE void DIGEST(const std::uint8_t* p, std::size_t n, char* text) noexcept
{
    DIGEST_WITH<A>([](typename A::Word* state, const std::uint8_t* b, std::size_t k) { A::compress(state, b, k); },
                   p, n, text);
}

template <class A>
void STREAM_INIT(Stream& s) noexcept
{
    auto* w = WORDS_OF<typename A::Word>(s.state);
    for (std::size_t i = 0; i < A::WORDS; ++i)
        w[i] = A::INIT[i];
    s.count = 0;
    std::memset(s.pending, 0, sizeof s.pending);
}

template <class A>
void STREAM_UPDATE(Stream& s, const std::uint8_t* p, std::size_t n) noexcept
{
    constexpr std::size_t B = A::BLOCK_SIZE;
    if (n == 0)
        return;
    auto* w = WORDS_OF<typename A::Word>(s.state);
    std::size_t have = static_cast<std::size_t>(s.count % B);
    s.count += n;
    if (have > 0) {
        const std::size_t take = n < B - have ? n : B - have;
        std::memcpy(s.pending + have, p, take);
        p += take;
        n -= take;
        if (have + take < B)
            return;
        A::compress(w, s.pending, 1);
    }
    const std::size_t whole = n / B;
    if (whole > 0)
        A::compress(w, p, whole);
    const std::size_t rest = n % B;
    std::memcpy(s.pending, p + whole * B, rest);
    std::memset(s.pending + rest, 0, B - rest);
}

template <class A>
void STREAM_FINAL(Stream& s, char* text) noexcept
{
    constexpr std::size_t B = A::BLOCK_SIZE;
    auto* w = WORDS_OF<typename A::Word>(s.state);
    FINISH<A>(s.pending, static_cast<std::size_t>(s.count % B), s.count,
              [&](const std::uint8_t* b, std::size_t k) { A::compress(w, b, k); });
    A::render(w, text);
}

template <class A>
constexpr AlgoRow ROW(const char* alias1 = nullptr, const char* alias2 = nullptr) noexcept
{
    static_assert(A::TEXT <= MAX_TEXT && sizeof(typename A::Word) * A::WORDS <= sizeof(StateWords));
    return {A::NAME,        {alias1, alias2},    A::ID,         A::BLOCK_SIZE,
            sizeof(typename A::Word), A::WORDS, A::TEXT, STREAM_INIT<A>,
            STREAM_UPDATE<A>, STREAM_FINAL<A>};
}

// The rows of the engines, in their own units.
extern const AlgoRow MD5_ROW;
extern const AlgoRow MD4_ROW;
extern const AlgoRow SHA1_ROW;
extern const AlgoRow SHA256_ROW;
extern const AlgoRow SHA512_ROW;

// The algorithm a REXX program names: MD5, MD4, SHA (SHA1, SHA-1), SHA256
// (SHA-256) or SHA512 (SHA-512), in any case; an absent or empty name is
// MD5. Null for any other name.
const AlgoRow* FIND_ALGORITHM(const char* name, std::size_t length) noexcept;

// The algorithm whose context tag is `id`, or null.
const AlgoRow* ALGORITHM_BY_ID(std::uint8_t id) noexcept;

}  // namespace qav
