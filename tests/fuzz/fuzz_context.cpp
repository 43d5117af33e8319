// libFuzzer target: any bytes as the context of the incremental functions.
// A string is refused or accepted without a fault; an accepted one
// encodes back to the same bytes, and continuing it through the entry
// functions gives what continuing the decoded stream gives.
#include "../fakehost.h"
#include "digest/qavcontext.h"
#include "digest/qavform.h"
#include "digest/qavhmac.h"
#include "rexx/qaventry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "MISMATCH: %s\n", what);
    std::abort();
}

// The entry's value, or empty with rc set.
std::string call(fakehost::EntryFn fn, fakehost::Arg* args, qav::HostCount argc, qav::HostRet& rc)
{
    fakehost::Result r(256);
    rc = fn("F", argc, args, "Q", &r.rx);
    return rc == 0 ? r.value() : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fakehost::reset();
    const char* p = reinterpret_cast<const char*>(data);
    qav::Progress s;
    const qav::Algorithm* algo = qav::decode_context(p, size, s);

    fakehost::Arg args[2] = {{static_cast<qav::HostLength>(size), const_cast<char*>(p)}, {3, const_cast<char*>("abc")}};
    qav::HostRet urc = 0, frc = 0;
    const std::string updated = call(QAVDigestUpdate, args, 2, urc);
    const std::string text = call(QAVDigestFinal, args, 1, frc);
    if (algo == nullptr) {
        if (urc != qav::RC_CONTEXT || frc != qav::RC_CONTEXT)
            fail("a refused context was not refused by the entry functions");
        return 0;
    }
    if (urc != 0 || frc != 0)
        fail("an accepted context was refused by the entry functions");
    char again[qav::CONTEXT_MAX];
    if (qav::encode_context(*algo, s, again) != size || std::memcmp(again, p, size) != 0)
        fail("an accepted context does not encode back to itself");
    std::uint8_t digest[qav::MAX_OUT];
    char want[qav::MAX_FORM_TEXT];
    qav::Progress copy = s;
    if (s.hmac)
        qav::hmac_final(*algo, copy.stream, copy.outer, digest);
    else
        algo->final(copy.stream, digest);
    const std::size_t k = qav::render_form(qav::Form::standard, *algo, digest, copy.stream.length, want);
    if (text != std::string(want, k))
        fail("QAVDigestFinal differs from the decoded stream's digest");
    algo->update(s.stream, reinterpret_cast<const std::uint8_t*>("abc"), 3);
    if (qav::encode_context(*algo, s, again) != updated.size() || std::memcmp(again, updated.data(), updated.size()) != 0)
        fail("QAVDigestUpdate differs from updating the decoded stream");
    return 0;
}
