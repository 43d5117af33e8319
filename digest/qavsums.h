// The checksums of POSIX cksum (CRC), of zlib, gzip and zip (CRC32B), and
// of sum -r and sum -s (BSD, SYSV) in the table. They are no digests: any
// change can be made to keep them, so they serve only to match the tools'
// lists. Their digest bytes are the checksum, big-endian, as cksum --raw
// writes it (4 bytes, 2 for the sums); their texts show
// the byte count too, as cksum and sum print them, so their final writes
// the count after the checksum. CRC32B's text is CRC's, as later
// coreutils' cksum -a crc32b prints it; its hex form is zlib's 8 digits.
// CRC32C's and CRC64NVME's texts are their values in lower-case hex, 8 and
// 16 digits, and their bytes the value big-endian, as Cloud Storage and
// S3 give them in base64; no count follows.
// None has an HMAC.
#pragma once

#include "qavtable.h"
#include "engine/qavcrc.h"
#include "engine/qavcrc_shift.h"

#include <cstddef>
#include <cstdint>

namespace qav {

// A checksum in progress: its state and the bytes seen so far.
template <class Word>
struct SumStreamOf {
    Word state;
    std::uint64_t count;
};

namespace sum_family {
template <class A>
using StreamOf = SumStreamOf<typename A::Engine::Word>;
template <class A>
using Word = typename A::Engine::Word;
}  // namespace sum_family


namespace sum_family {

template <class A>
void init(Stream& s, std::size_t length) noexcept
{
    s.length = length;
    state_of<StreamOf<A>>(s).state = A::Engine::INIT;
    state_of<StreamOf<A>>(s).count = 0;
}

template <class A>
void update(Stream& s, const std::uint8_t* p, std::size_t n) noexcept
{
    if (n == 0)
        return;
    A::Engine::compress(&state_of<StreamOf<A>>(s).state, p, n);
    state_of<StreamOf<A>>(s).count += n;
}

template <class A>
void put(Word<A> state, std::uint64_t count, std::uint8_t* out) noexcept
{
    Word<A> v;
    if constexpr (requires { A::Engine::final(state, count); })
        v = A::Engine::final(state, count);
    else
        v = A::Engine::final(state);
    if constexpr (A::DIGEST == 8)
        store_be64(out, v);
    else if constexpr (A::DIGEST == 4)
        store_be32(out, static_cast<std::uint32_t>(v));
    else
        out[0] = static_cast<std::uint8_t>(v >> 8), out[1] = static_cast<std::uint8_t>(v);
    if constexpr (counted(A::FORM))
        store_be64(out + A::DIGEST, count);
}

template <class A>
void final(Stream& s, std::uint8_t* out) noexcept
{
    put<A>(state_of<StreamOf<A>>(s).state, state_of<StreamOf<A>>(s).count, out);
}

template <class A>
void digest(const std::uint8_t* p, std::size_t n, std::size_t, std::uint8_t* out) noexcept
{
    Word<A> state = A::Engine::INIT;
    if (n > 0)
        A::Engine::compress(&state, p, n);
    put<A>(state, n, out);
}

template <class A>
void digest_text(const std::uint8_t* p, std::size_t n, char* text) noexcept
{
    std::uint8_t d[A::DIGEST + 8];
    digest<A>(p, n, A::DIGEST, d);
    if constexpr (counted(A::FORM)) {
        // The fixed-size text of the table: the counted text, blank-filled.
        const std::size_t k = render_counted(A::FORM, d, A::DIGEST, n, text);
        std::memset(text + k, ' ', text_size(A::FORM, A::DIGEST) - k);
    } else {
        render(A::FORM, d, A::DIGEST, text);
    }
}

// In a context: the checksum's state and the byte count (8 bytes each),
// little-endian. The sums' states stay below their moduli: BSD's 16 bits;
// the 32-bit CRCs' below 2^32.
template <class A>
struct Layout {
    static constexpr std::size_t SIZE = 16;
    static constexpr std::size_t DIGEST = A::DIGEST;
    template <class C, class S>
    static void fields(C& c, S& s) noexcept
    {
        c.number(state_of<StreamOf<A>>(s).state, 8, 0, A::BITS16 ? 0xFFFFu : static_cast<Word<A>>(~Word<A>{0}));
        c.number(state_of<StreamOf<A>>(s).count, 8, 0, ~std::uint64_t{0});
    }
    static bool valid(const Stream&) noexcept { return true; }
};

// The CRCs split: a segment's CRC register from zero, joined by moving
// the register so far past the segment's bytes (qavcrc_shift.h).
template <class A>
void split_part(const Stream&, const std::uint8_t* p, std::size_t n, std::uint64_t, std::uint8_t* result) noexcept
{
    Word<A> reg = 0;
    A::Engine::compress(&reg, p, n);
    std::memcpy(result, &reg, sizeof reg);
}

template <class A>
void split_join(Stream& s, const std::uint8_t* result, std::size_t n) noexcept
{
    Word<A> reg;
    std::memcpy(&reg, result, sizeof reg);
    state_of<StreamOf<A>>(s).state = A::SHIFT(state_of<StreamOf<A>>(s).state, n) ^ reg;
    state_of<StreamOf<A>>(s).count += n;
}

template <class A>
inline constexpr Split SPLIT{1, sizeof(Word<A>), split_part<A>, split_join<A>};

template <class A>
constexpr const Split* split_of() noexcept
{
    if constexpr (requires { A::SHIFT; })
        return &SPLIT<A>;
    else
        return nullptr;
}

template <class A>
constexpr Algorithm row() noexcept
{
    static_assert(FITS_STREAM<StreamOf<A>>);
    return {.names = A::NAMES,
            .id = A::ID,
            .block_size = 0,
            .digest_size = A::DIGEST,
            .text_size = text_size(A::FORM, A::DIGEST),
            .form = A::FORM,
            .min_bits = 0,
            .max_bits = 0,
            .step_bits = 0,
            .codec = &CODEC_OF<Layout<A>>,
            .init = init<A>,
            .update = update<A>,
            .final = final<A>,
            .digest_text = digest_text<A>,
            .digest = digest<A>,
            .hmac = false,
            .keyed_init = nullptr,
            .lanes = nullptr,
            .split = split_of<A>()};
}

}  // namespace sum_family

struct Crc {
    using Engine = engine::Cksum;
    static constexpr Names NAMES{"CRC", {"CKSUM"}};
    static constexpr std::uint8_t ID = 21;
    static constexpr std::size_t DIGEST = 4;
    static constexpr TextForm FORM = TextForm::cksum;
    static constexpr bool BITS16 = false;
    static constexpr auto SHIFT = engine::crc_shift::cksum;
    static constexpr Algorithm row() noexcept { return sum_family::row<Crc>(); }
};

struct Crc32b {
    using Engine = engine::Crc32b;
    static constexpr Names NAMES{"CRC32B", {"CRC32"}};
    static constexpr std::uint8_t ID = 22;
    static constexpr std::size_t DIGEST = 4;
    static constexpr TextForm FORM = TextForm::cksum;
    static constexpr bool BITS16 = false;
    static constexpr auto SHIFT = engine::crc_shift::crc32b;
    static constexpr Algorithm row() noexcept { return sum_family::row<Crc32b>(); }
};

struct BsdSum {
    using Engine = engine::BsdSum;
    static constexpr Names NAMES{"BSD"};
    static constexpr std::uint8_t ID = 23;
    static constexpr std::size_t DIGEST = 2;
    static constexpr TextForm FORM = TextForm::bsd_sum;
    static constexpr bool BITS16 = true;
    static constexpr Algorithm row() noexcept { return sum_family::row<BsdSum>(); }
};

struct SysvSum {
    using Engine = engine::SysvSum;
    static constexpr Names NAMES{"SYSV"};
    static constexpr std::uint8_t ID = 24;
    static constexpr std::size_t DIGEST = 2;
    static constexpr TextForm FORM = TextForm::sysv_sum;
    static constexpr bool BITS16 = false;
    static constexpr Algorithm row() noexcept { return sum_family::row<SysvSum>(); }
};

struct Crc32c {
    using Engine = engine::Crc32c;
    static constexpr Names NAMES{"CRC32C"};
    static constexpr std::uint8_t ID = 25;
    static constexpr std::size_t DIGEST = 4;
    static constexpr TextForm FORM = TextForm::hex;
    static constexpr bool BITS16 = false;
    static constexpr auto SHIFT = engine::crc_shift::crc32c;
    static constexpr Algorithm row() noexcept { return sum_family::row<Crc32c>(); }
};

struct Crc64Nvme {
    using Engine = engine::Crc64Nvme;
    static constexpr Names NAMES{"CRC64NVME", {"CRC64-NVME"}};
    static constexpr std::uint8_t ID = 26;
    static constexpr std::size_t DIGEST = 8;
    static constexpr TextForm FORM = TextForm::hex;
    static constexpr bool BITS16 = false;
    static constexpr auto SHIFT = engine::crc_shift::crc64nvme;
    static constexpr Algorithm row() noexcept { return sum_family::row<Crc64Nvme>(); }
};

using SumDescriptions = DescriptionList<Crc, Crc32b, BsdSum, SysvSum, Crc32c, Crc64Nvme>;

}  // namespace qav
