// Result strings: handing a text back to the host as a function's value.
#pragma once

#include "qavhost.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qav {

// Makes `result` the empty string. `strptr` is never changed.
void SETNULLRXSTRING(HostString& result) noexcept;

// COPYRESULT when the host's buffer is too small: a new block.
std::uint32_t copy_to_new_block(const char* text, std::size_t count, std::size_t length,
                                HostString& result) noexcept;

// Copies n bytes in the pieces the digest texts are written in: 16 at a
// time, then 8, 4, 2 and 1. Each load then takes its bytes from one store
// still in flight; a copy whose pieces overlap (as memcpy's of 44 bytes,
// SHA-1's text) waits for the stores to retire instead.
inline void copy_pieces(char* dst, const char* src, std::size_t n) noexcept
{
    for (; n >= 16; n -= 16, dst += 16, src += 16)
        std::memcpy(dst, src, 16);
    for (std::size_t piece = 8; piece > 0; piece /= 2)
        if (n & piece) {
            std::memcpy(dst, src, piece);
            dst += piece;
            src += piece;
        }
}

// Copies `length` characters of `text`, blank-filled past `count`, and a NUL.
inline void fill(char* dst, const char* text, std::size_t count, std::size_t length) noexcept
{
    const std::size_t n = count < length ? count : length;
    copy_pieces(dst, text, n);
    if (n < length)
        std::memset(dst + n, ' ', length - n);
    dst[length] = '\0';
}

// Hands back the first `length` characters of `text` (blank-filled past
// `count`) followed by a NUL, in the host's buffer when it has room for the
// NUL, else in a new block. Returns 0, or the allocator's code when a new
// block was refused; the result is then empty. Inline, so that a caller's
// fixed length makes the copy a few vector moves.
inline std::uint32_t COPYRESULT(const char* text, std::size_t count, std::size_t length,
                                HostString& result) noexcept
{
    if (length == 0) {
        SETNULLRXSTRING(result);
        return 0;
    }
    if (result.strptr != nullptr && length < result.strlength) {
        result.strlength = static_cast<HostLength>(length);
        fill(result.strptr, text, count, length);
        return 0;
    }
    return copy_to_new_block(text, count, length, result);
}

// Sets the caller's variable `name`, a REXX symbol as a program writes it
// (any case; a stem's tail is substituted), to `value`. False when the
// host refuses the name or offers no variable pool.
bool set_variable(const char* name, std::size_t namelen, const char* value, std::size_t valuelen) noexcept;

// What fetching a caller's variable found.
enum class Fetched { value, unset, too_long, refused };

// The value of the caller's variable `name` (as set_variable takes it)
// into buf, at most `size` bytes, its length in `length`: `unset` for a
// variable that has no value, `too_long` when it does not fit, `refused`
// when the host refuses the name or offers no variable pool.
Fetched fetch_variable(const char* name, std::size_t namelen, char* buf, std::size_t size,
                       std::size_t& length) noexcept;

// Whether a program could assign to the name: not one that starts with a
// digit or a period, which is a constant symbol. Regina's variable pool
// takes such a name without a word and sets what no program can read;
// ooRexx refuses it, and the pool refuses what is no symbol under both.
inline bool variable_name_ok(const char* name, std::size_t n) noexcept
{
    return name != nullptr && n > 0 && name[0] != '.' && (name[0] < '0' || name[0] > '9');
}

// A whole number from 0 on, written as REXX writes numbers and as
// datatype(s, 'W') takes them: blanks around it and after its sign, a
// fraction of zeros, an exponent ('2', ' 2 ', '+2', '2.0', '1E1',
// '20E-1'). False for anything else (a fraction that only rounds away is
// none, as Regina's datatype says), and for one past 10^15.
bool whole_number(const char* s, std::size_t n, std::size_t& value) noexcept;
// The same as 64 bits, for an offset in a file where size_t has 32.
bool whole_offset(const char* s, std::size_t n, std::uint64_t& value) noexcept;

}  // namespace qav
