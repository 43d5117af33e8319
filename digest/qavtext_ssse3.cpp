// The digest texts from an engine's state words with SSSE3's byte shuffle
// (the loads and stores are SSE2's):
// one pshufb reverses a vector's words, one looks up 16 digits, three
// place SHA-1's groups and blanks: about a third of the SSE2 form's
// instructions, which a short call feels.
#include "qavtext.h"
#include "qavtext_simd.h"

#if defined(__SSE2__)

#include <tmmintrin.h>

namespace qav::hex {
namespace {

template <class Word>
__attribute__((target("ssse3"))) void text(TextForm form, bool big, const Word* state, std::size_t words,
                                           std::size_t digest, char* out) noexcept
{
    constexpr std::size_t PER = 16 / sizeof(Word);
    if (form == TextForm::sha_groups) {
        big ? groups_of<Word, true>(state, words, out) : groups_of<Word, false>(state, words, out);
        return;
    }
    const __m128i lut = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f');
    for (std::size_t done = 0, i = 0; done < digest; done += 16, i += PER) {
        __m128i first, last;
        digits16_lut(big ? vector_of<Word, true>(state, words, i) : vector_of<Word, false>(state, words, i), lut, first,
                     last);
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
