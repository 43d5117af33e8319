// SHA-512, FIPS 180-4: the portable engine on 64-bit words, the choice of
// compression variant, and the QAV_SHA512 entry function.
#include "qavdigest.h"
#include "qavalgo.h"
#include "qaventry.h"
#include "qavsha2.h"

namespace qav {
namespace sha512 {

void compress_portable(std::uint64_t state[8], const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    SHA2_BLOCKS<Sha512Fns>(state, blocks, nblocks);
}

namespace {

CompressFn choose() noexcept
{
    if (sha::avx2_available())
        return compress_avx2;
    return compress_portable;
}

// Chosen once, when the library is loaded.
const CompressFn SHA512_COMPRESS = choose();

}  // namespace

CompressFn chosen() noexcept { return SHA512_COMPRESS; }

}  // namespace sha512

namespace {

// SHA-512's blocks are 128 bytes and its length field 16.
struct SHA512_ALGO : Shape<SHA512_BLOCK, 16, LengthOrder::big> {
    static constexpr char NAME[] = "SHA512";
    static constexpr std::uint8_t ID = 5;
    using Word = std::uint64_t;
    static constexpr std::size_t WORDS = 8;
    static constexpr const Word (&INIT)[WORDS] = SHA512_INIT;
    static constexpr std::size_t TEXT = SHA512TEXT_LEN;
    static void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    {
        sha512::SHA512_COMPRESS(state, blocks, nblocks);
    }
    static void render(const Word* state, char* text) noexcept { RENDER_HEX_BE(state, WORDS, text); }
};

}  // namespace

void AQAV_SHA512_WITH(sha512::CompressFn fn, const std::uint8_t* p, std::size_t n,
                      char out[SHA512TEXT_LEN]) noexcept
{
    DIGEST_WITH<SHA512_ALGO>(fn, p, n, out);
}

void AQAV_SHA512(const std::uint8_t* p, std::size_t n, char out[SHA512TEXT_LEN]) noexcept
{
    DIGEST<SHA512_ALGO>(p, n, out);
}

constinit const AlgoRow SHA512_ROW = ROW<SHA512_ALGO>("SHA-512");

// FIPS 180-4's digest of the empty message, answered without the engine.
constexpr char SHA512_EMPTY[SHA512TEXT_LEN + 1] =
    "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
    "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e";

}  // namespace qav

QAV_ENTRY(QAV_SHA512)
{
    return qav::DIGEST_ENTRY<qav::SHA512TEXT_LEN, qav::AQAV_SHA512>(qav::SHA512_EMPTY, argc, argv, result);
}
