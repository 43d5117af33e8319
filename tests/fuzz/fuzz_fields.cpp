// libFuzzer target: contexts the package made, changed field by field, the
// check made anew, so that the field checks behind it are what is fuzzed.
//
// The input chooses an algorithm and form (plain or keyed), two pieces of
// input that bring its stream to some state, and then changes: each sets a
// number field to a value at, past or far past its bounds, or flips bits
// of a word or a buffer. The changed context must be refused when a number
// is out of its bounds; whatever the decoder says, the entry functions say
// the same, never fault, and an accepted context continues as its decoded
// stream does. Unchanged, every context the package made is accepted.
#include "continue.h"
#include "digest/qavcodec.h"
#include "digest/qavhmac.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, const std::string& ctx)
{
    std::fprintf(stderr, "MISMATCH: %s\ncontext:", what);
    for (unsigned char c : ctx)
        std::fprintf(stderr, "%02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

// The input, read from the front; zeros once it runs out.
struct Input {
    const std::uint8_t* p;
    std::size_t n;
    std::uint64_t take(unsigned bytes) noexcept
    {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < bytes; ++i, ++p, n = n > 0 ? n - 1 : 0)
            v |= std::uint64_t{n > 0 ? *p : std::uint8_t{0}} << (8 * i);
        return v;
    }
    bool empty() const noexcept { return n == 0; }
};

const std::uint8_t KEY[] = "the fuzzer's key";
constexpr std::size_t MAX_PIECE = 9 * 1024;
const std::vector<std::uint8_t> MESSAGE = [] {
    std::vector<std::uint8_t> m(2 * MAX_PIECE);
    std::uint32_t x = 1;
    for (auto& b : m)
        b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    return m;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fakehost::reset();
    Input in{data, size};
    const auto count = static_cast<std::size_t>(qav::algorithms_end() - qav::algorithms_begin());
    const std::uint64_t choice = in.take(1);
    const qav::Algorithm& algo = qav::algorithms_begin()[choice % count];
    const bool keyed = (choice / count) % 2 == 1 && algo.hmac;
    // A length the name may ask for, where it may ask for one.
    std::size_t length = algo.digest_size;
    const std::uint64_t asked = in.take(1);
    if (algo.max_bits != 0 && asked % 4 == 3 && (!keyed || algo.keyed_init != nullptr))
        length = 1 + asked % (algo.max_bits / 8);

    qav::Progress p{};
    if (keyed) {
        qav::hmac_init(algo, KEY, sizeof KEY - 1, p.stream, p.outer, length);
        p.hmac = true;
    } else {
        algo.init(p.stream, length);
    }
    const std::size_t a = in.take(2) % MAX_PIECE, b = in.take(2) % MAX_PIECE;
    algo.update(p.stream, MESSAGE.data(), a);
    algo.update(p.stream, MESSAGE.data() + a, b);

    std::string ctx(qav::CONTEXT_MAX, '\0');
    ctx.resize(qav::encode_context(algo, p, ctx.data()));
    const std::size_t streams = keyed && algo.keyed_init == nullptr ? 2 : 1;
    qav::codec::Field fields[2][qav::codec::MAX_FIELDS];
    std::size_t nfields[2] = {};
    for (std::size_t s = 0; s < streams; ++s)
        nfields[s] = algo.codec->fields(s == 0 ? p.stream : p.outer, fields[s], qav::codec::MAX_FIELDS);

    auto* bytes = reinterpret_cast<std::uint8_t*>(ctx.data());
    auto field_at = [&](std::size_t s, const qav::codec::Field& f) {
        return bytes + qav::CONTEXT_HEAD + s * algo.codec->size + f.offset;
    };
    bool numbers_changed = false;
    int change = 0;
    for (; change < 4 && !in.empty(); ++change) {
        const std::uint64_t which = in.take(1), how = in.take(1), value = in.take(8);
        const std::size_t s = which % streams;
        const qav::codec::Field& f = fields[s][(which / streams) % nfields[s]];
        std::uint8_t* at = field_at(s, f);
        if (f.kind == qav::codec::Kind::number) {
            const unsigned width = static_cast<unsigned>(f.size);
            const std::uint64_t top = width == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1;
            std::uint64_t v;
            switch (how % 6) {
                case 0: v = f.lo; break;
                case 1: v = f.hi; break;
                case 2: v = f.lo > 0 ? f.lo - 1 : value; break;
                case 3: v = f.hi < top ? f.hi + 1 : value; break;
                case 4: v = f.hi + value % 64; break;  // past it by a little, maybe wrapping
                default: v = value; break;
            }
            qav::codec::store_number(at, v & top, width);
            numbers_changed = true;
        } else if (f.size > 0) {
            at[value % f.size] ^= static_cast<std::uint8_t>(how | 1);
        }
    }
    // What the decoder must refuse: a number out of its bounds, or, while
    // every fill is as it was, a byte past a buffer's fill.
    bool must_refuse = false;
    for (std::size_t s = 0; s < streams; ++s)
        for (std::size_t i = 0; i < nfields[s]; ++i) {
            const qav::codec::Field& f = fields[s][i];
            const std::uint8_t* at = field_at(s, f);
            if (f.kind == qav::codec::Kind::number) {
                const std::uint64_t v = qav::codec::load_number(at, static_cast<unsigned>(f.size));
                must_refuse = must_refuse || v < f.lo || v > f.hi;
            } else if (f.kind == qav::codec::Kind::tail && !numbers_changed) {
                for (std::size_t j = f.fill; j < f.size; ++j)
                    must_refuse = must_refuse || at[j] != 0;
            }
        }
    qav::seal_context(ctx.data(), ctx.size());

    qav::Progress q{};
    const qav::Algorithm* got = qav::decode_context(ctx.data(), ctx.size(), q);
    if (must_refuse && got != nullptr)
        fail("a field out of its bounds was accepted", ctx);
    // Unchanged, it is a state the stream reached: it comes back.
    if (change == 0 && got != &algo)
        fail("a context the package made was refused", ctx);
    if (const char* what = fuzz::continues_as_decoded(ctx.data(), ctx.size()))
        fail(what, ctx);
    return 0;
}
