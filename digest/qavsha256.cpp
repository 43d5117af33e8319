// SHA-256, FIPS 180-4: the portable engine, the choice of compression
// variant, and the QAV_SHA256 entry function.
#include "qavdigest.h"
#include "qavalgo.h"
#include "qaventry.h"
#include "qavsha.h"
#include "qavsha2.h"

namespace qav {
namespace sha256 {

void compress_portable(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t nblocks) noexcept
{
    SHA2_BLOCKS<Sha256Fns>(state, blocks, nblocks);
}

namespace {

CompressFn choose() noexcept
{
    if (sha::shani_available())
        return compress_shani;
    if (armce_available())
        return compress_armce;
    return compress_portable;
}

// Chosen once, when the library is loaded.
const CompressFn SHA256_COMPRESS = choose();

}  // namespace

CompressFn chosen() noexcept { return SHA256_COMPRESS; }

}  // namespace sha256

namespace {

struct SHA256_ALGO : Shape<SHA256_BLOCK, 8, LengthOrder::big> {
    static constexpr char NAME[] = "SHA256";
    static constexpr std::uint8_t ID = 4;
    using Word = std::uint32_t;
    static constexpr std::size_t WORDS = 8;
    static constexpr const Word (&INIT)[WORDS] = SHA256_INIT;
    static constexpr std::size_t TEXT = SHA256TEXT_LEN;
    static void compress(Word* state, const std::uint8_t* blocks, std::size_t nblocks) noexcept
    {
        sha256::SHA256_COMPRESS(state, blocks, nblocks);
    }
    static void render(const Word* state, char* text) noexcept { RENDER_HEX_BE(state, WORDS, text); }
};

}  // namespace

void AQAV_SHA256_WITH(sha256::CompressFn fn, const std::uint8_t* p, std::size_t n,
                      char out[SHA256TEXT_LEN]) noexcept
{
    DIGEST_WITH<SHA256_ALGO>(fn, p, n, out);
}

void AQAV_SHA256(const std::uint8_t* p, std::size_t n, char out[SHA256TEXT_LEN]) noexcept
{
    DIGEST<SHA256_ALGO>(p, n, out);
}

constinit const AlgoRow SHA256_ROW = ROW<SHA256_ALGO>("SHA-256");

// FIPS 180-4's digest of the empty message, answered without the engine.
constexpr char SHA256_EMPTY[SHA256TEXT_LEN + 1] =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

}  // namespace qav

QAV_ENTRY(QAV_SHA256)
{
    return qav::DIGEST_ENTRY<qav::SHA256TEXT_LEN, qav::AQAV_SHA256>(qav::SHA256_EMPTY, argc, argv, result);
}
