// The string digest functions: one algorithm each, and QAVDigest, which
// takes any algorithm of the table by name.
#include "qaventry.h"
#include "digest/qavmd.h"

#include <algorithm>
#include <array>

namespace qav {

// Hands back A's default text of the n bytes at p: the text's size fixed,
// the engine called directly. The rounds run before the work text is
// obtained, which a short call feels.
template <class A>
QAV_INLINE HostRet hand_back_text_of(const std::uint8_t* p, std::size_t n, HostString* result) noexcept
{
    typename A::Engine::Word state[A::Engine::STATE_WORDS];
    digest_state<A>(p, n, state);
    return hand_back_text(
        TEXT_SIZE<A>, [&](char* text) { state_text<A>(state, text); }, result);
}

// A string digest function of algorithm A. Everything lives on this call's
// stack but the work text, so calls from several threads never meet. An
// absent or empty first argument is the empty message, or refused with 444
// where REFUSE_EMPTY.
template <class A, bool REFUSE_EMPTY>
QAV_INLINE HostRet string_digest(HostCount argc, HostArgs argv, HostString* result) noexcept
{
    if (argc < 1)
        return RC_NOARGS;
    const auto& first = argv[0];
    const std::size_t n = first.strptr != nullptr ? first.strlength : 0;
    if (REFUSE_EMPTY && n == 0)
        return RC_EMPTYARG;
    return hand_back_text_of<A>(bytes_of(first), n, result);
}

}  // namespace qav

QAV_ENTRY(QAV_MD5) { return qav::string_digest<qav::Md5, false>(argc, argv, result); }
QAV_ENTRY(QAV_MD4) { return qav::string_digest<qav::Md4, false>(argc, argv, result); }
// SHA-1 refuses an absent or empty argument with 444.
QAV_ENTRY(QAV_SHA) { return qav::string_digest<qav::Sha1, true>(argc, argv, result); }
QAV_ENTRY(QAV_SHA256) { return qav::string_digest<qav::Sha256, false>(argc, argv, result); }
QAV_ENTRY(QAV_SHA512) { return qav::string_digest<qav::Sha512, false>(argc, argv, result); }

namespace {

using TextCall = qav::HostRet (*)(const std::uint8_t* p, std::size_t n, qav::HostString* result) noexcept;

// QAVDigest's standard text of a Merkle-Damgard digest, made as its own
// string function makes it.
template <class... A>
constexpr auto text_calls(qav::DescriptionList<A...>) noexcept
{
    std::array<TextCall, 1 + std::max({A::ID...})> calls{};
    ((calls[A::ID] = qav::hand_back_text_of<A>), ...);
    return calls;
}

// By algorithm ID; null for the other families, which take the row's.
constexpr auto TEXT_CALLS = text_calls(qav::Descriptions{});

}  // namespace

// QAVDigest's other texts: another form or length, or another family's
// default text. Out of line, so that the common path keeps a small frame
// and ends in a tail call.
[[gnu::noinline]] static qav::HostRet digest_in_form(const qav::Algorithm& algo, qav::Form form, std::size_t length,
                                                     const std::uint8_t* p, std::size_t n,
                                                     qav::HostString* result) noexcept
{
    using namespace qav;
    if (form == Form::standard && length == algo.digest_size && !counted(algo.form))
        return hand_back_text(
            algo.text_size, [&](char* text) { algo.digest_text(p, n, text); }, result);
    std::uint8_t digest[MAX_OUT];
    algo.digest(p, n, length, digest);
    return hand_back_digest(algo, form, digest, length, result);
}

// QAVDigest(string [, algorithm [, form]]): the empty string has its
// standard digest under every algorithm, SHA-1's included. Flattened, so
// the name's look-up runs inline: on a short string its call and the
// checks around it weigh as much as the digest's own overhead.
[[gnu::flatten]] static qav::HostRet digest_by_name(qav::HostCount argc, qav::HostArgs argv,
                                                    qav::HostString* result) noexcept;
QAV_ENTRY(QAVDigest) { return digest_by_name(argc, argv, result); }

qav::HostRet digest_by_name(qav::HostCount argc, qav::HostArgs argv, qav::HostString* result) noexcept
{
    using namespace qav;
    if (argc < 1)
        return RC_NOARGS;
    std::size_t length;
    const Algorithm* algo = algorithm_arg(argc, argv, 1, length);
    if (algo == nullptr)
        return RC_ALGORITHM;
    Form form;
    if (!form_arg(argc, argv, 2, form))
        return RC_FORM;
    const auto& first = argv[0];
    const std::size_t n = first.strptr != nullptr ? first.strlength : 0;
    if (form == Form::standard && length == algo->digest_size && algo->id < TEXT_CALLS.size() &&
        TEXT_CALLS[algo->id] != nullptr)
        return TEXT_CALLS[algo->id](bytes_of(first), n, result);
    return digest_in_form(*algo, form, length, bytes_of(first), n, result);
}
