// A digest's text and its other forms: the one place they are written.
// The default texts are the digest's bytes as lower-case hex, as md5sum
// and sha256sum print them, or, for SHA-1 (QAV_SHA), groups of eight
// upper-case hex digits separated by blanks, one group a big-endian word;
// the checksums' as cksum and sum print them. The other forms are hex in
// either case, base64 and base64url (RFC 4648, sections 4 and 5) and the
// raw bytes. The entry points hand a digest back through render_form;
// the Merkle-Damgard digests write their default text straight from the
// state words (state_text, qavmd.h, over qavtext_simd.h).
#pragma once

#include "engine/qavvariant.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qav {

// hex and sha_groups render the digest alone. The checksums' texts, as
// cksum and sum print them, carry the byte count too: cksum's CRC and the
// count in decimal; sum -r's checksum (%05u) and 1024-byte blocks (%5u);
// sum -s's checksum and 512-byte blocks.
enum class TextForm { hex, sha_groups, cksum, bsd_sum, sysv_sum };

inline constexpr bool counted(TextForm form) noexcept
{
    return form == TextForm::cksum || form == TextForm::bsd_sum || form == TextForm::sysv_sum;
}

// The text's length; for a counted form the longest it may be (a 32-bit
// checksum, a blank and a 64-bit count in decimal).
inline constexpr std::size_t text_size(TextForm form, std::size_t digest_size) noexcept
{
    return counted(form)              ? 10 + 1 + 20
           : form == TextForm::hex    ? 2 * digest_size
                                      : 2 * digest_size + digest_size / 4 - 1;
}

// A counted form's text of the checksum in the n big-endian bytes at d and
// the byte count; returns its length.
std::size_t render_counted(TextForm form, const std::uint8_t* d, std::size_t n, std::uint64_t count,
                           char* out) noexcept;

// 2n lower-case hex digits of the n bytes at d; n is 16 or more (render
// takes any n).
void hex_lower(const std::uint8_t* d, std::size_t n, char* out) noexcept;

// The same from the table alone, which hex_lower uses where there is no SSE2.
void hex_lower_table(const std::uint8_t* d, std::size_t n, char* out) noexcept;

// 2n upper-case hex digits of the n bytes at d.
void hex_upper(const std::uint8_t* d, std::size_t n, char* out) noexcept;

// Groups of 8 upper-case hex digits (4 bytes each), a blank between groups.
void sha_groups(const std::uint8_t* d, std::size_t n, char* out) noexcept;


#if defined(__SSE2__)
// The text straight from an engine's state words: their first `digest`
// bytes, the words in the byte order `big` says. No store of the digest's
// bytes stands between, which the vector loads of them would wait for.
// Its variants, fastest first, the SSE2 form last (every x86-64 CPU has
// SSE2); the first this CPU runs is chosen when the library is loaded.
struct WordsTextFns {
    void (*w32)(TextForm form, bool big, const std::uint32_t* state, std::size_t words, std::size_t digest,
                char* out) noexcept;
    void (*w64)(TextForm form, bool big, const std::uint64_t* state, std::size_t words, std::size_t digest,
                char* out) noexcept;
};
using WordsText = engine::Variant<WordsTextFns>;
extern engine::Dispatch<WordsTextFns> words_text_chosen;

inline void words_text(TextForm form, bool big, const std::uint32_t* state, std::size_t words, std::size_t digest,
                       char* out) noexcept
{
    words_text_chosen->w32(form, big, state, words, digest, out);
}

inline void words_text(TextForm form, bool big, const std::uint64_t* state, std::size_t words, std::size_t digest,
                       char* out) noexcept
{
    words_text_chosen->w64(form, big, state, words, digest, out);
}

namespace hex {
void words_text_ssse3(TextForm form, bool big, const std::uint32_t* state, std::size_t words, std::size_t digest,
                      char* out) noexcept;
void words_text_ssse3(TextForm form, bool big, const std::uint64_t* state, std::size_t words, std::size_t digest,
                      char* out) noexcept;
}  // namespace hex
#endif

// The text of the n digest bytes at d in a form of the digest alone.
inline void render(TextForm form, const std::uint8_t* d, std::size_t n, char* out) noexcept
{
    if (form == TextForm::sha_groups)
        sha_groups(d, n, out);
    else
        n >= 16 ? hex_lower(d, n, out) : hex_lower_table(d, n, out);
}

enum class Form : std::uint8_t {
    standard,   // the algorithm's default text
    hex,        // lower-case hex
    HEX,        // upper-case hex
    base64,     // padded base64
    base64url,  // base64url, unpadded, as JWT and the web use it
    binary,     // the digest's bytes
};

// The form a program names: "hex" and "HEX" as written, the others in any
// case; an absent or empty name is the standard form. False for any other.
bool find_form(const char* name, std::size_t length, Form& form) noexcept;

// The length of a digest of `digest` bytes in `form`, for an algorithm
// whose own text is `own`: for a counted text, the longest it may be.
std::size_t form_size(Form form, TextForm own, std::size_t digest) noexcept;

// Writes the n digest bytes at d in `form`, `own` being the algorithm's
// own text; returns the characters written. A counted algorithm's digest bytes are followed by the byte
// count, 8 bytes big-endian, which its own text shows.
std::size_t render_form(Form form, TextForm own, const std::uint8_t* d, std::size_t n, char* out) noexcept;

// RFC 4648 base64 of the n bytes at d, padded with '=', or, with `url`, in
// the URL alphabet without padding; returns the characters written.
std::size_t base64(const std::uint8_t* d, std::size_t n, bool url, char* out) noexcept;

}  // namespace qav
