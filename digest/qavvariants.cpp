// Every list of CPU variants, and the one place their choices are made.
#include "qavvariants.h"

#include "engine/qavblake2.h"
#include "engine/qavblake3.h"
#include "engine/qavcpu.h"
#include "engine/qavcrc.h"
#include "engine/qavengine.h"
#include "engine/qavkeccak.h"
#include "engine/qavlanes.h"
#include "engine/qavxxh.h"
#include "qavtext.h"

namespace qav::variants {
namespace {

// The registry's view of one dispatch object D.
template <auto& D>
struct Of {
    static std::size_t size() noexcept { return D.list().size(); }
    static const char* name(std::size_t i) noexcept { return D.list()[i].name; }
    static std::uint32_t needs(std::size_t i) noexcept { return D.list()[i].needs; }
    // The index comes from pointer subtraction, so get() must point into the array list() returns:
    // a choice at the third entry gives 2. A null choice gives size(), one past the last index.
    static std::size_t current() noexcept
    {
        const auto* v = D.get();
        return v == nullptr ? D.list().size() : static_cast<std::size_t>(v - D.list().data());
    }
    // An index at or past the end clears the choice, the inverse of current(): use(current()) puts
    // back what was there, even no variant.
    static void use(std::size_t i) noexcept { D.set(i < D.list().size() ? &D.list()[i] : nullptr); }
    static void choose(std::uint32_t features) noexcept { D.choose(features); }
    static constexpr List list(const char* engine) noexcept { return {engine, size, name, needs, current, use, choose}; }
};

// Built at compile time, so the table is complete before the load-time choose_all() below walks
// it.
constexpr List LISTS[] = {
    Of<engine::Sha1::chosen>::list("sha1"),
    Of<engine::Sha256::chosen>::list("sha256"),
    Of<engine::Sha512::chosen>::list("sha512"),
    Of<engine::Blake2b::chosen>::list("blake2b"),
    Of<engine::Blake2s::chosen>::list("blake2s"),
    Of<engine::Blake3::chosen>::list("blake3"),
    Of<engine::keccak::chosen>::list("keccak"),
    Of<engine::Crc32b::chosen>::list("crc32b"),
    Of<engine::Cksum::chosen>::list("cksum"),
    Of<engine::Crc32c::chosen>::list("crc32c"),
    Of<engine::Crc64Nvme::chosen>::list("crc64nvme"),
    Of<engine::Xxh3::chosen>::list("xxh3"),
    Of<engine::Md5Lanes::chosen>::list("md5_lanes"),
    Of<engine::Sha1Lanes::chosen>::list("sha1_lanes"),
    Of<engine::Sha256Lanes::chosen>::list("sha256_lanes"),
#if defined(__SSE2__)
    Of<words_text_chosen>::list("text"),
#endif
};

// Once, when the library is loaded.
const bool chosen_at_load = (choose_all(), true);

}  // namespace

std::span<const List> lists() noexcept { return LISTS; }

void choose_all(std::uint32_t off) noexcept
{
    // Clears the unwanted bits only: features 0111 with off 0010 leave 0101, and each list chooses
    // from that same mask.
    const std::uint32_t f = cpu::features() & ~off;
    for (const List& l : LISTS)
        l.choose(f);
}

bool select(std::string_view variant) noexcept
{
    // The first list with the name decides, and later ones are not searched, so a name shared by
    // two lists reaches only the earlier.
    for (const List& l : LISTS) {
        for (std::size_t i = 0; i < l.size(); ++i)
            if (variant == l.name(i)) {
                // Tested before use(), so a refusal leaves the list's choice as it was. The off
                // mask of an earlier choose_all() plays no part here.
                if (!cpu::has(l.needs(i)))
                    return false;
                l.use(i);
                return true;
            }
    }
    return false;
}

}  // namespace qav::variants
