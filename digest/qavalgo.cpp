#include "qavalgo.h"
#include "qavblake.h"
#include "qavsha3.h"
#include "qavsums.h"

#include <array>
#include <cstring>

namespace qav {
namespace {

template <class... A, class... B>
constexpr auto joined(DescriptionList<A...>, DescriptionList<B...>) noexcept
{
    return DescriptionList<A..., B...>{};
}

// Every algorithm the package offers: the Merkle-Damgard digests (MD5, the
// default, first), then the sponges, BLAKE2 and BLAKE3, and the checksums.
constexpr auto ALGORITHMS =
    table_of(joined(joined(joined(Descriptions{}, SpongeDescriptions{}), BlakeDescriptions{}), SumDescriptions{}));
static_assert([] {
    for (const Algorithm& a : ALGORITHMS)
        if (a.stream_size > MAX_STREAM || a.digest_size > MAX_DIGEST || a.text_size > MAX_TEXT ||
            a.block_size > MAX_HMAC_BLOCK)
            return false;
    return true;
}());

// Every name a row answers to, zero-filled to KEY bytes, with its length:
// a look-up compares a length and two words a name.
constexpr std::size_t KEY = 16;
struct NameEntry {
    char key[KEY];
    std::size_t length;
    const Algorithm* algorithm;
};

constexpr std::size_t constexpr_length(const char* s)
{
    std::size_t n = 0;
    while (s[n] != '\0')
        ++n;
    return n;
}

constexpr std::size_t NAME_COUNT = [] {
    std::size_t n = 0;
    for (const Algorithm& a : ALGORITHMS)
        n += 1 + (a.names.aliases[0] != nullptr) + (a.names.aliases[1] != nullptr);
    return n;
}();

constexpr std::array<NameEntry, NAME_COUNT> make_names()
{
    std::array<NameEntry, NAME_COUNT> out{};
    std::size_t k = 0;
    for (const Algorithm& a : ALGORITHMS)
        for (const char* n : {a.names.name, a.names.aliases[0], a.names.aliases[1]})
            if (n != nullptr) {
                NameEntry& e = out[k++];
                e.length = constexpr_length(n);
                // Keys in upper case, as look-ups make the names they are given.
                for (std::size_t i = 0; i < e.length; ++i)
                    e.key[i] = n[i] >= 'a' && n[i] <= 'z' ? static_cast<char>(n[i] - 'a' + 'A') : n[i];
                e.algorithm = &a;
            }
    return out;
}


constexpr std::size_t LONGEST_NAME = [] {
    std::size_t n = 0;
    for (const NameEntry& e : make_names())
        n = e.length > n ? e.length : n;
    return n;
}();
static_assert(LONGEST_NAME <= KEY);

// A key's two words, little-endian whatever the machine.
constexpr std::uint64_t key_word(const char* key) noexcept
{
    std::uint64_t w = 0;
    for (int i = 7; i >= 0; --i)
        w = w << 8 | static_cast<unsigned char>(key[i]);
    return w;
}

constexpr std::size_t slot_of(std::uint64_t w0, std::uint64_t w1) noexcept
{
    return static_cast<std::size_t>(((w0 * 0x9E3779B97F4A7C15u) ^ (w1 * 0xC2B2AE3D27D4EB4Fu)) >> 57);
}

// The names by the hash of their key, open addressing: a look-up hashes
// the name it is given once and compares a slot or two, not every name.
constexpr std::size_t SLOTS = 128;
static_assert(SLOTS >= 2 * NAME_COUNT && std::uint64_t{SLOTS} == std::uint64_t{1} << (64 - 57));
struct Slot {
    std::uint64_t w0, w1;
    const Algorithm* algorithm;
};
constexpr std::array<Slot, SLOTS> make_slots()
{
    std::array<Slot, SLOTS> out{};
    for (const NameEntry& e : make_names()) {
        const std::uint64_t w0 = key_word(e.key), w1 = key_word(e.key + 8);
        std::size_t s = slot_of(w0, w1);
        while (out[s].algorithm != nullptr)
            s = (s + 1) % SLOTS;
        out[s] = {w0, w1, e.algorithm};
    }
    return out;
}
constinit const auto SLOTTED = make_slots();

}  // namespace

const Algorithm* algorithms_begin() noexcept { return ALGORITHMS.data(); }
const Algorithm* algorithms_end() noexcept { return ALGORITHMS.data() + ALGORITHMS.size(); }

const Algorithm* find_algorithm(const char* name, std::size_t length) noexcept
{
    if (name == nullptr || length == 0)
        return &ALGORITHMS[0];
    if (length > LONGEST_NAME)
        return nullptr;
    // The key's words straight from the name's bytes, in upper case: a NUL
    // in a name makes it no key's (the keys' zeros come only after them).
    std::uint64_t w[2] = {0, 0};
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == 0)
            return nullptr;
        const unsigned u = static_cast<unsigned>(c - 'a') < 26u ? c - ('a' - 'A') : c;
        w[i / 8] |= std::uint64_t{u} << (8 * (i % 8));
    }
    const std::uint64_t w0 = w[0], w1 = w[1];
    for (std::size_t s = slot_of(w0, w1); SLOTTED[s].algorithm != nullptr; s = (s + 1) % SLOTS)
        if (SLOTTED[s].w0 == w0 && SLOTTED[s].w1 == w1)
            return SLOTTED[s].algorithm;
    return nullptr;
}

const Algorithm* find_algorithm(const char* name, std::size_t length, std::size_t& bytes) noexcept
{
    if (const Algorithm* a = find_algorithm(name, length)) {
        bytes = a->digest_size;
        return a;
    }
    // NAME-BITS, where NAME allows lengths: BITS in decimal, no sign, no
    // leading zero, a multiple of the step within the bounds.
    std::size_t dash = length;
    while (dash > 0 && name[dash - 1] != '-')
        --dash;
    if (dash < 2 || dash == length || name[dash] == '0' || length - dash > 5)
        return nullptr;
    std::size_t bits = 0;
    for (std::size_t i = dash; i < length; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return nullptr;
        bits = bits * 10 + static_cast<std::size_t>(name[i] - '0');
    }
    const Algorithm* a = find_algorithm(name, dash - 1);
    if (a == nullptr || a->max_bits == 0 || bits < a->min_bits || bits > a->max_bits || bits % a->step_bits != 0)
        return nullptr;
    bytes = bits / 8;
    return a;
}

const Algorithm* algorithm_by_id(std::uint8_t id) noexcept
{
    for (const Algorithm& a : ALGORITHMS)
        if (a.id == id)
            return &a;
    return nullptr;
}

}  // namespace qav
