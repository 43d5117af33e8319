// Digest texts: the digest's bytes as lower-case hex, as md5sum and
// sha256sum print them, or, for SHA-1 (QAV_SHA), as groups of eight
// upper-case hex digits separated by blanks, one group a big-endian word.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qav {

enum class TextForm { hex, sha_groups };

inline constexpr std::size_t text_size(TextForm form, std::size_t digest_size) noexcept
{
    return form == TextForm::hex ? 2 * digest_size : 2 * digest_size + digest_size / 4 - 1;
}

// 2n lower-case hex digits of the n bytes at d; n is 16 or more.
void hex_lower(const std::uint8_t* d, std::size_t n, char* out) noexcept;

// The same from the table alone, which hex_lower uses where there is no SSE2.
void hex_lower_table(const std::uint8_t* d, std::size_t n, char* out) noexcept;

// Groups of 8 upper-case hex digits (4 bytes each), a blank between groups.
void sha_groups(const std::uint8_t* d, std::size_t n, char* out) noexcept;


inline void render(TextForm form, const std::uint8_t* d, std::size_t n, char* out) noexcept
{
    if (form == TextForm::hex)
        hex_lower(d, n, out);
    else
        sha_groups(d, n, out);
}

}  // namespace qav
