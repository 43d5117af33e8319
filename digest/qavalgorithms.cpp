// Every family's rows in one array, and the look-up of a row (qavtable.h).
#include "qavtable.h"

#include "qavblake.h"
#include "qavmd.h"
#include "qavsha3.h"
#include "qavsums.h"
#include "qavxxh.h"
#include "engine/qavbytes.h"

#include <array>
#include <concepts>
#include <cstring>

namespace qav {
namespace {

// A description of another family gives its own row.
template <class A>
concept FamilyDescription = requires {
    { A::row() } -> std::same_as<Algorithm>;
};

template <class A>
    requires MdDescription<A> || FamilyDescription<A>
constexpr Algorithm row_of() noexcept
{
    if constexpr (FamilyDescription<A>)
        return A::row();
    else
        return md_row_of<A>();
}

template <class... A>
constexpr auto table_of(DescriptionList<A...>) noexcept
{
    return std::array<Algorithm, sizeof...(A)>{row_of<A>()...};
}

template <class... A, class... B>
constexpr auto joined(DescriptionList<A...>, DescriptionList<B...>) noexcept
{
    return DescriptionList<A..., B...>{};
}

// Every algorithm the package offers: the Merkle-Damgard digests (MD5, the
// default, first), then the sponges, BLAKE2 and BLAKE3, the checksums and
// xxHash.
constexpr auto ALGORITHMS = table_of(joined(
    joined(joined(joined(Descriptions{}, SpongeDescriptions{}), BlakeDescriptions{}), SumDescriptions{}),
    XxhDescriptions{}));
static_assert([] {
    for (const Algorithm& a : ALGORITHMS)
        if (a.codec->size > MAX_STREAM || a.digest_size > MAX_DIGEST || a.text_size > MAX_TEXT ||
            a.block_size > MAX_HMAC_BLOCK)
            return false;
    return true;
}());

// Every name a row answers to, in upper case and zero-filled to KEY bytes.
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
// A name's last key byte is free for its length.
static_assert(LONGEST_NAME < KEY);

// A name as two little-endian words, whatever the machine: bytes 0 to 7,
// then bytes 8 to 14 with the length in the top byte, so a name with a NUL
// in it is no key's (a key of the same words is shorter).
struct Words {
    std::uint64_t w0, w1;
};

constexpr std::uint64_t key_word(const char* key) noexcept
{
    std::uint64_t w = 0;
    for (int i = 7; i >= 0; --i)
        w = w << 8 | static_cast<unsigned char>(key[i]);
    return w;
}

// The bit that tells an ASCII letter's cases apart, in every byte.
constexpr std::uint64_t CASE_BITS = 0x2020202020202020u;

constexpr auto NAMES = make_names();

constexpr Words key_of(const NameEntry& e) noexcept
{
    return {key_word(e.key), key_word(e.key + 8) | std::uint64_t{e.length} << 56};
}

// Where a name's words go under the multiplier m: by their bytes with the
// case bit cleared, so both cases of a letter land alike.
constexpr std::size_t SLOT_BITS = 8, SLOTS = std::size_t{1} << SLOT_BITS;
static_assert(SLOTS >= 4 * NAME_COUNT, "few enough names that a multiplier without clashes is soon found");
constexpr std::size_t slot_with(Words w, std::uint64_t m) noexcept
{
    const std::uint64_t x = (w.w0 & ~CASE_BITS) ^ (w.w1 & ~CASE_BITS) * 0xC2B2AE3D27D4EB4Fu;
    return static_cast<std::size_t>((x * m) >> (64 - SLOT_BITS));
}

// The first multiplier that gives every name a slot of its own: a look-up
// then reads one slot and has no probe loop, which a short QAVDigest call
// feels. Two names equal but for case could never part: the search would
// not end, and the build stops at the compiler's limit.
constexpr std::uint64_t MULTIPLIER = [] {
    for (std::uint64_t m = 0x9E3779B97F4A7C15u;; m += 2) {
        bool used[SLOTS] = {};
        bool clash = false;
        for (const NameEntry& e : NAMES) {
            const std::size_t s = slot_with(key_of(e), m);
            clash = clash || used[s];
            used[s] = true;
        }
        if (!clash)
            return m;
    }
}();

constexpr std::size_t slot_of(Words w) noexcept { return slot_with(w, MULTIPLIER); }

// Each key keeps the case bits of its letters, the only bits in which a
// name may differ from it. An empty slot's key has no length, so no name
// matches it.
struct Slot {
    Words key, letters;
    const Algorithm* algorithm;
};
constexpr std::array<Slot, SLOTS> make_slots()
{
    std::array<Slot, SLOTS> out{};
    for (const NameEntry& e : NAMES) {
        char letters[KEY] = {};
        for (std::size_t i = 0; i < e.length; ++i)
            letters[i] = e.key[i] >= 'A' && e.key[i] <= 'Z' ? 0x20 : 0;
        out[slot_of(key_of(e))] = {key_of(e), {key_word(letters), key_word(letters + 8)}, e.algorithm};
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
    const auto* p = reinterpret_cast<const unsigned char*>(name);
    Words w{0, std::uint64_t{length} << 56};
    if (length <= 8) {
        w.w0 = load_le_short(p, length);
    } else {
        w.w0 = load_le64(p);
        w.w1 |= load_le_short(p + 8, length - 8);
    }
    const Slot& k = SLOTTED[slot_of(w)];
    return (((w.w0 ^ k.key.w0) & ~k.letters.w0) | ((w.w1 ^ k.key.w1) & ~k.letters.w1)) == 0 ? k.algorithm : nullptr;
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
