// What both context fuzzers ask of a string handed to the incremental
// functions: QAVDigestUpdate and QAVDigestFinal refuse it (449) exactly
// when the decoder does, and an accepted one encodes back to itself and
// continues as its decoded stream does. The answer is null, or what failed.
#pragma once

#include "../fakehost.h"
#include "digest/qavcontext.h"
#include "digest/qavtext.h"
#include "rexx/qaventry.h"

#include <cstring>
#include <string>

namespace fuzz {

inline std::string call(fakehost::EntryFn fn, fakehost::Arg* args, qav::HostCount argc, qav::HostRet& rc)
{
    fakehost::Result r(256);
    rc = fn("F", argc, args, "Q", &r.rx);
    return rc == 0 ? r.value() : std::string();
}

inline const char* continues_as_decoded(const char* p, std::size_t size)
{
    qav::Progress s{};
    const qav::Algorithm* algo = qav::decode_context(p, size, s);
    static const std::string more = "abc";
    fakehost::Arg args[2] = {{static_cast<qav::HostLength>(size), const_cast<char*>(p)}, fakehost::arg(more)};
    qav::HostRet urc = 0, frc = 0;
    const std::string updated = call(QAVDigestUpdate, args, 2, urc);
    const std::string text = call(QAVDigestFinal, args, 1, frc);
    if (algo == nullptr)
        return urc != qav::RC_CONTEXT || frc != qav::RC_CONTEXT
                   ? "a refused context was not refused by the entry functions"
                   : nullptr;
    if (urc != 0 || frc != 0)
        return "an accepted context was refused by the entry functions";
    char again[qav::CONTEXT_MAX];
    if (qav::encode_context(*algo, s, again) != size || std::memcmp(again, p, size) != 0)
        return "an accepted context does not encode back to itself";
    std::uint8_t digest[qav::MAX_OUT];
    char want[qav::MAX_FORM_TEXT];
    qav::Progress copy = s;
    qav::progress_final(*algo, copy, digest);
    const std::size_t k = qav::render_form(qav::Form::standard, algo->form, digest, copy.stream.length, want);
    if (text != std::string(want, k))
        return "QAVDigestFinal differs from the decoded stream's digest";
    algo->update(s.stream, reinterpret_cast<const std::uint8_t*>(more.data()), more.size());
    if (qav::encode_context(*algo, s, again) != updated.size() || std::memcmp(again, updated.data(), updated.size()) != 0)
        return "QAVDigestUpdate differs from updating the decoded stream";
    return nullptr;
}

}  // namespace fuzz
