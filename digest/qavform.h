// The forms a digest can be handed back in: the algorithm's own text, hex
// in either case, base64 and base64url (RFC 4648, sections 4 and 5) and
// the raw bytes.
#pragma once

#include "qavtable.h"

#include <cstddef>
#include <cstdint>

namespace qav {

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

// The length of a digest of `digest` bytes in `form`, for `algo`: for a
// counted text, the longest it may be.
std::size_t form_size(Form form, const Algorithm& algo, std::size_t digest) noexcept;

// The longest a form makes of any digest here: hex of the longest digest
// (base64's is shorter, the default texts no longer).
inline constexpr std::size_t MAX_FORM_TEXT = 2 * MAX_DIGEST;
static_assert(MAX_FORM_TEXT >= MAX_TEXT && MAX_FORM_TEXT >= (MAX_DIGEST + 2) / 3 * 4);

// Writes the n digest bytes at d in `form`; returns the characters
// written. A counted algorithm's digest bytes are followed by the byte
// count, 8 bytes big-endian, which its own text shows.
std::size_t render_form(Form form, const Algorithm& algo, const std::uint8_t* d, std::size_t n, char* out) noexcept;

// RFC 4648 base64 of the n bytes at d, padded with '=', or, with `url`, in
// the URL alphabet without padding; returns the characters written.
std::size_t base64(const std::uint8_t* d, std::size_t n, bool url, char* out) noexcept;

}  // namespace qav
