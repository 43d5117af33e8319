// libFuzzer target: the three entry functions as a host would call them,
// with the call shaped by the input. Every answer is checked against
// OpenSSL and against the rules for return codes and results.
//
// Input: byte 0 picks the function (unless QAV_FUZZ_FUNC is 0, 1 or 2) and
// the argument count 0 to 3; byte 1 shapes the first argument (absent,
// empty or given) and the others; bytes 2-3 give the host's result buffer
// (absent, or 0 to 300 bytes); the rest is the first argument's bytes.
#include "../fakehost.h"
#include "../reference.h"
#include "digest/qaventry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using fakehost::EntryFn;

std::string reference(int fn, const std::uint8_t* p, std::size_t n)
{
    return fn == 0 ? ref::md5(p, n) : fn == 1 ? ref::md4(p, n) : ref::sha1(p, n);
}

[[noreturn]] void fail(const char* what, int fn, const std::string& got, const std::string& want)
{
    std::fprintf(stderr, "MISMATCH in %s: %s\n  got  \"%s\"\n  want \"%s\"\n",
                 fn == 0 ? "QAV_MD5" : fn == 1 ? "QAV_MD4" : "QAV_SHA", what, got.c_str(), want.c_str());
    std::abort();
}

int forced_function()
{
    const char* e = std::getenv("QAV_FUZZ_FUNC");
    return e != nullptr && e[0] >= '0' && e[0] <= '2' ? e[0] - '0' : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int forced = forced_function();
    if (size < 4)
        return 0;
    const int fn = forced >= 0 ? forced : data[0] % 3;
    const qav::HostCount argc = (data[0] >> 2) & 3;
    const int argshape = data[1];
    const bool result_null = (data[2] & 0x80) != 0;
    const std::size_t result_size = result_null ? 0 : (((data[2] & 0x7F) << 8) | data[3]) % 301;
    const std::uint8_t* msg = data + 4;
    const std::size_t len = size - 4;

    static const EntryFn fns[3] = {QAV_MD5, QAV_MD4, QAV_SHA};
    static const std::size_t textlen[3] = {32, 32, 44};

    // The first argument: absent, empty (a pointer, no bytes) or the message,
    // in a block of its own so that any read past it is caught.
    std::uint8_t* copy = static_cast<std::uint8_t*>(std::malloc(len ? len : 1));
    if (len)
        std::memcpy(copy, msg, len);
    fakehost::Arg args[3];
    for (auto& a : args) {
        a.strptr = nullptr;
        a.strlength = 0;
    }
    const int first = argshape % 3;
    if (first == 1)
        args[0].strptr = reinterpret_cast<char*>(copy);
    else if (first == 2) {
        args[0].strptr = reinterpret_cast<char*>(copy);
        args[0].strlength = static_cast<qav::HostLength>(len);
    }
    for (qav::HostCount i = 1; i < 3; ++i) {
        if ((argshape >> (2 + i)) & 1) {
            args[i].strptr = reinterpret_cast<char*>(copy);
            args[i].strlength = static_cast<qav::HostLength>(len);
        }
    }
    const bool absent = first != 2 || len == 0;

    // The host's buffer, exactly as large as it says.
    char* hostbuf = result_null ? nullptr : static_cast<char*>(std::malloc(result_size ? result_size : 1));
    if (hostbuf)
        std::memset(hostbuf, '#', result_size ? result_size : 1);
    RXSTRING result;
    result.strptr = hostbuf;
    result.strlength = static_cast<qav::HostLength>(result_size);

    const qav::HostRet rc = fns[fn]("QAV", argc, args, "SESSION", &result);
    const std::string got = result.strptr ? std::string(result.strptr, result.strlength) : std::string();
    const bool untouched = result.strptr == hostbuf && result.strlength == result_size &&
                           (hostbuf == nullptr || result_size == 0 || hostbuf[0] == '#');

    if (argc == 0) {
        if (rc != 443 || !untouched)
            fail("no arguments must give 443 with the result untouched", fn, got, "");
    } else if (absent && fn == 2) {
        if (rc != 444 || !untouched)
            fail("an absent or empty argument must give 444 with the result untouched", fn, got, "");
    } else {
        const std::string want = absent ? reference(fn, nullptr, 0) : reference(fn, copy, len);
        if (rc != 0)
            fail("a digest call failed", fn, std::to_string(rc), "0");
        if (got != want || result.strlength != textlen[fn])
            fail("wrong digest text", fn, got, want);
        if (result.strptr[result.strlength] != '\0')
            fail("result not NUL-terminated", fn, got, want);
        const bool fits = hostbuf != nullptr && result_size > textlen[fn];
        if (fits != (result.strptr == hostbuf))
            fail("result in the wrong buffer", fn, got, want);
    }
    if (result.strptr != nullptr && result.strptr != hostbuf)
        fakehost::release(result.strptr);
    std::free(hostbuf);
    std::free(copy);
    return 0;
}
