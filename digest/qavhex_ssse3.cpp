// The digest texts from an engine's state words with SSSE3's byte shuffle
// (the loads and stores are qavhex.h's, SSE2's):
// one pshufb reverses a vector's words, one looks up 16 digits, three
// place SHA-1's groups and blanks. About a third of the SSE2 form's
// instructions, which a short call feels: 13 ns less for SHA-1 of 64
// bytes on Zen 3.
#include "qavhex.h"
#include "qavhex_ssse3.h"
#include "qavtext.h"

#if defined(__SSE2__)

#include <tmmintrin.h>

namespace qav::hex {
namespace {

constexpr char Z = static_cast<char>(0x80);  // a shuffle index that gives 0

// Words i on of the state, each word's bytes reversed where they are big-endian.
template <class Word>
__attribute__((target("ssse3"))) inline __m128i vector_of(const Word* state, std::size_t words, std::size_t i,
                                                          bool big) noexcept
{
    const __m128i v = lanes(state, words, i);
    return big ? reversed<Word>(v) : v;
}

template <class Word>
__attribute__((target("ssse3"))) void text(TextForm form, bool big, const Word* state, std::size_t words,
                                           std::size_t digest, char* out) noexcept
{
    constexpr std::size_t PER = 16 / sizeof(Word);
    if (form == TextForm::sha_groups) {
        const __m128i lut = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
        __m128i d0, d1, d2, unused;
        digits16_lut(vector_of(state, words, 0, big), lut, d0, d1);  // digits 0-31
        digits16_lut(vector_of(state, words, 4, big), lut, d2, unused);  // digits 32-39
        // Digits 0-7, a blank, 8-14 | 15, a blank, 16-23, a blank, 24-28 |
        // 25-31, a blank, 32-39, stored from 32 on.
        const __m128i o0 = _mm_or_si128(_mm_shuffle_epi8(d0, _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, Z, 8, 9, 10, 11, 12, 13, 14)),
                                        _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, ' ', 0, 0, 0, 0, 0, 0, 0));
        const __m128i o1 = _mm_or_si128(
            _mm_or_si128(_mm_shuffle_epi8(d0, _mm_setr_epi8(15, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z)),
                         _mm_shuffle_epi8(d1, _mm_setr_epi8(Z, Z, 0, 1, 2, 3, 4, 5, 6, 7, Z, 8, 9, 10, 11, 12))),
            _mm_setr_epi8(0, ' ', 0, 0, 0, 0, 0, 0, 0, 0, ' ', 0, 0, 0, 0, 0));
        const __m128i o2 = _mm_or_si128(
            _mm_or_si128(_mm_shuffle_epi8(d1, _mm_setr_epi8(9, 10, 11, 12, 13, 14, 15, Z, Z, Z, Z, Z, Z, Z, Z, Z)),
                         _mm_shuffle_epi8(d2, _mm_setr_epi8(Z, Z, Z, Z, Z, Z, Z, Z, 0, 1, 2, 3, 4, 5, 6, 7))),
            _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, ' ', 0, 0, 0, 0, 0, 0, 0, 0));
        store16(out, o0);
        store16(out + 16, o1);
        store_last12(out, o2);
        return;
    }
    const __m128i lut = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f');
    for (std::size_t done = 0, i = 0; done < digest; done += 16, i += PER) {
        __m128i first, last;
        digits16_lut(vector_of(state, words, i, big), lut, first, last);
        store_digits(out + 2 * done, first, last, digest - done < 16 ? digest - done : 16);
    }
}

}  // namespace

void words_text_ssse3(TextForm form, bool big, const std::uint32_t* state, std::size_t words, std::size_t digest,
                      char* out) noexcept
{
    text(form, big, state, words, digest, out);
}

void words_text_ssse3(TextForm form, bool big, const std::uint64_t* state, std::size_t words, std::size_t digest,
                      char* out) noexcept
{
    text(form, big, state, words, digest, out);
}

}  // namespace qav::hex

#endif
