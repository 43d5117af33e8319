// libFuzzer target: every function of the function table as a host would
// call it, with the call shaped by the input. Every answer is checked
// against OpenSSL and against the rules for return codes and results.
//
// Input: byte 0 picks the function (unless QAV_FUZZ_FUNC names one by its
// REXX name) and the argument count 0 to 3; byte 1 shapes the first
// argument (absent, empty or given) and the others; bytes 2-3 give the
// host's result buffer (absent, or 0 to 300 bytes); byte 4 picks an
// algorithm for the functions that take one, or, from 0xF0 on, makes the
// name of the algorithm the message's bytes; the rest is the message.
// QAVDigestFiles gets stems of one name, a file of the message.
#include "../fakehost.h"
#include "../reference.h"
#include "rexx/funcload.h"
#include "rexx/qaventry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what, const char* fn, const std::string& got, const std::string& want)
{
    std::fprintf(stderr, "MISMATCH in %s: %s\n  got  \"%s\"\n  want \"%s\"\n", fn, what, got.c_str(), want.c_str());
    std::abort();
}

int forced_function()
{
    const char* e = std::getenv("QAV_FUZZ_FUNC");
    for (std::size_t i = 0; e != nullptr && i < qav::FNCROWS; ++i)
        if (std::strcmp(qav::RXFNCTABLE[i].rexxname.text, e) == 0)
            return static_cast<int>(i);
    return -1;
}

std::size_t algorithm_count() { return static_cast<std::size_t>(qav::algorithms_end() - qav::algorithms_begin()); }

// A file of the message's bytes, for QAVFileDigest.
std::string message_file(const std::uint8_t* p, std::size_t n)
{
    static const std::string path = "/tmp/qav_fuzz_file." + std::to_string(getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || (n > 0 && std::fwrite(p, 1, n, f) != n) || std::fclose(f) != 0)
        std::abort();
    return path;
}

const qav::FNCROW& row_of(qav::Role role)
{
    for (const auto& row : qav::RXFNCTABLE)
        if (row.role == role)
            return row;
    std::abort();
}

// The value of a call, or empty with rc set.
std::string call(const qav::FNCROW& row, std::vector<fakehost::Arg> args, qav::HostRet& rc)
{
    fakehost::Result r(256);
    rc = row.entry("F", static_cast<qav::HostCount>(args.size()), args.data(), "Q", &r.rx);
    return rc == 0 ? r.value() : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int forced = forced_function();
    if (size < 5)
        return 0;
    fakehost::reset();
    const auto& row = qav::RXFNCTABLE[forced >= 0 ? static_cast<std::size_t>(forced) : data[0] % qav::FNCROWS];
    // QAVWrite would write the fuzzer's input to its own output and log:
    // the unit tests take it through its cases.
    if (row.role == qav::Role::output)
        return 0;
    const char* fn = row.rexxname.text;
    const qav::HostCount argc = (data[0] >> 4) & 3;
    const int argshape = data[1];
    const bool result_null = (data[2] & 0x80) != 0;
    const std::size_t result_size = result_null ? 0 : (((data[2] & 0x7F) << 8) | data[3]) % 301;
    const std::uint8_t* msg = data + 5;
    const std::size_t len = size - 5;
    const bool name_from_message = data[4] >= 0xF0;
    const qav::Algorithm& picked = qav::algorithms_begin()[data[4] % algorithm_count()];
    const std::string algname = name_from_message ? std::string(reinterpret_cast<const char*>(msg), len)
                                                  : std::string(picked.names.name);

    // The message in a block of its own, so that any read past it is caught.
    std::uint8_t* copy = static_cast<std::uint8_t*>(std::malloc(len ? len : 1));
    if (len)
        std::memcpy(copy, msg, len);
    const int first = argshape % 3;  // absent, empty, the message
    const bool absent = first != 2 || len == 0;

    // What the function's first and second arguments are.
    std::string first_text;
    if (row.role == qav::Role::file || row.role == qav::Role::batch || row.role == qav::Role::bytes)
        first_text = message_file(copy, first == 2 ? len : 0);
    // QAVDigestFiles: a stem of that one file.
    const std::string names_stem = "NAMES", sums_stem = "SUMS";
    if (row.role == qav::Role::batch) {
        fakehost::state().variables["NAMES.0"] = "1";
        fakehost::state().variables["NAMES.1"] = first_text;
    }
    fakehost::Arg args[3];
    for (auto& a : args) {
        a.strptr = nullptr;
        a.strlength = 0;
    }
    if (row.role == qav::Role::batch) {
        args[0] = fakehost::arg(names_stem);
        args[1] = fakehost::arg(sums_stem);
        if ((argshape >> 3) & 1)
            args[2] = fakehost::arg(algname);
    } else if (row.role == qav::Role::file || row.role == qav::Role::bytes) {
        args[0] = fakehost::arg(first_text);
    } else if (row.role == qav::Role::init) {
        if (first > 0)
            args[0] = fakehost::arg(algname);
    } else if (first == 1) {
        args[0].strptr = reinterpret_cast<char*>(copy);
    } else if (first == 2) {
        args[0].strptr = reinterpret_cast<char*>(copy);
        args[0].strlength = static_cast<qav::HostLength>(len);
    }
    const bool second = (argshape >> 3) & 1;
    if (row.role == qav::Role::batch) {
    } else if (second && (row.role == qav::Role::digest || row.role == qav::Role::file || row.role == qav::Role::hmac_init))
        args[1] = fakehost::arg(algname);
    else if (second) {
        args[1].strptr = reinterpret_cast<char*>(copy);
        args[1].strlength = static_cast<qav::HostLength>(len);
    }
    if (row.role == qav::Role::hmac)
        args[2] = fakehost::arg(algname);

    // The host's buffer, exactly as large as it says.
    char* hostbuf = result_null ? nullptr : static_cast<char*>(std::malloc(result_size ? result_size : 1));
    if (hostbuf)
        std::memset(hostbuf, '#', result_size ? result_size : 1);
    RXSTRING result;
    result.strptr = hostbuf;
    result.strlength = static_cast<qav::HostLength>(result_size);

    const qav::HostRet rc = row.entry("QAV", argc, args, "SESSION", &result);
    const std::string got = result.strptr ? std::string(result.strptr, result.strlength) : std::string();
    const bool untouched = result.strptr == hostbuf && result.strlength == result_size &&
                           (hostbuf == nullptr || result_size == 0 || hostbuf[0] == '#');

    // The algorithm the call names, if the second argument or the first
    // (QAVDigestInit) is one; MD5 when omitted.
    const bool names_algorithm = (row.role == qav::Role::init && argc > 0 && first > 0) ||
                                 ((row.role == qav::Role::digest || row.role == qav::Role::file ||
                                   row.role == qav::Role::hmac_init) &&
                                  argc > 1 && second) ||
                                 ((row.role == qav::Role::hmac || row.role == qav::Role::batch) && argc > 2 &&
                                  (row.role != qav::Role::batch || second));
    std::size_t length = qav::algorithms_begin()->digest_size;
    const qav::Algorithm* algo = names_algorithm ? qav::find_algorithm(algname.data(), algname.size(), length)
                                                 : qav::algorithms_begin();
    // The reference text of a digest of the length the name asked for;
    // empty where this build has none (BLAKE2-N without libb2).
    auto reference = [&](const std::uint8_t* p, std::size_t n) {
        if (length == algo->digest_size)
            return ref::by_name(algo->names.name, p, n);
        std::string text;
        return ref::sized_ref(algo->names.name, p, n, length, text) ? text : std::string();
    };
    if (row.role == qav::Role::loader) {
        if (rc != (argc > 0 ? 40u : 0u))
            fail("a loader's return code", fn, std::to_string(rc), "");
    } else if (argc == 0 && row.role != qav::Role::init) {
        if (rc != 443 || !untouched)
            fail("no arguments must give 443 with the result untouched", fn, got, "");
    } else if (row.role == qav::Role::string_digest) {
        if (absent && row.refuses_empty) {
            if (rc != 444 || !untouched)
                fail("an absent or empty argument must give 444 with the result untouched", fn, got, "");
        } else {
            const std::string want = ref::by_name(qav::find_algorithm(row.algorithm, std::strlen(row.algorithm))->names.name,
                                                  absent ? nullptr : copy, absent ? 0 : len);
            if (rc != 0)
                fail("a digest call failed", fn, std::to_string(rc), "0");
            if (got != want)
                fail("wrong digest text", fn, got, want);
            if (result.strptr[result.strlength] != '\0')
                fail("result not NUL-terminated", fn, got, want);
            const bool fits = hostbuf != nullptr && result_size > want.size();
            if (fits != (result.strptr == hostbuf))
                fail("result in the wrong buffer", fn, got, want);
        }
    } else if (row.role == qav::Role::digest || row.role == qav::Role::file || row.role == qav::Role::init) {
        if (algo == nullptr) {
            if (rc != 446 || !untouched)
                fail("an unknown algorithm must give 446 with the result untouched", fn, got, algname);
        } else if (rc != 0) {
            fail("a call with a known algorithm failed", fn, std::to_string(rc), algo->names.name);
        } else if (row.role != qav::Role::init) {
            const bool none = row.role == qav::Role::digest ? absent : first != 2;
            const std::string want = reference(none ? nullptr : copy, none ? 0 : len);
            if (!want.empty() && got != want)
                fail("wrong digest text", fn, got, want);
        } else {
            // The context it gave, continued with the message, gives its digest.
            qav::HostRet urc = 0, frc = 0;
            const auto& update = row_of(qav::Role::update);
            const auto& final = row_of(qav::Role::final);
            const std::string ctx = call(update, {fakehost::arg(got), args[1]}, urc);
            const std::string text = call(final, {fakehost::arg(ctx)}, frc);
            const std::string want = reference(second ? copy : nullptr, second ? len : 0);
            if (urc != 0 || frc != 0 || (!want.empty() && text != want))
                fail("a context from QAVDigestInit did not give the digest", fn, text, want);
        }
    } else if (row.role == qav::Role::bytes) {
        // The file's bytes from the offset the message gives, if it is one.
        const std::string content = first == 2 ? std::string(reinterpret_cast<const char*>(copy), len) : "";
        std::uint64_t offset = 0;
        const bool offset_given = argc > 1 && second && len > 0;
        const bool offset_ok = !offset_given || qav::whole_offset(reinterpret_cast<const char*>(copy), len, offset);
        if (!offset_ok) {
            if (rc != 40 || !untouched)
                fail("an offset that is no whole number must give 40 with the result untouched", fn, got, "");
        } else {
            const std::string want = offset < content.size() ? content.substr(offset) : "";
            if (rc != 0 || got != want)
                fail("wrong bytes from QAVFileBytes", fn, ref::hex_text(reinterpret_cast<const std::uint8_t*>(got.data()), got.size()),
                     ref::hex_text(reinterpret_cast<const std::uint8_t*>(want.data()), want.size()));
        }
    } else if (row.role == qav::Role::batch) {
        if (argc < 2) {
            if (rc != 443 || !untouched)
                fail("QAVDigestFiles without its stems must give 443 with the result untouched", fn, got, "");
        } else if (algo == nullptr) {
            if (rc != 446 || !untouched)
                fail("an unknown algorithm must give 446 with the result untouched", fn, got, algname);
        } else {
            const std::string want = reference(first == 2 ? copy : nullptr, first == 2 ? len : 0);
            const std::string sum = fakehost::state().variables["SUMS.1"];
            if (rc != 0 || got != "0" || fakehost::state().variables["SUMS.0"] != "1")
                fail("QAVDigestFiles of one readable file failed", fn, got, "0");
            if (!want.empty() && sum != want)
                fail("wrong digest text from QAVDigestFiles", fn, sum, want);
        }
    } else if (row.role == qav::Role::hmac || row.role == qav::Role::hmac_init) {
        const bool one_shot = row.role == qav::Role::hmac;
        const bool missing = args[0].strptr == nullptr || (one_shot && (argc < 2 || args[1].strptr == nullptr));
        if (missing) {
            if (rc != 443 || !untouched)
                fail("a missing key or data must give 443 with the result untouched", fn, got, "");
        } else if (algo == nullptr || !algo->hmac || (length != algo->digest_size && algo->keyed_init == nullptr)) {
            if (rc != 446 || !untouched)
                fail("an algorithm without an HMAC must give 446 with the result untouched", fn, got, algname);
        } else if (rc != 0) {
            fail("an HMAC call with a known algorithm failed", fn, std::to_string(rc), algo->names.name);
        } else {
            const auto* key = reinterpret_cast<const std::uint8_t*>(args[0].strptr);
            std::string mac = got;
            const std::uint8_t* d = one_shot ? reinterpret_cast<const std::uint8_t*>(args[1].strptr) : copy;
            const std::size_t dn = one_shot ? args[1].strlength : len;
            if (!one_shot) {
                qav::HostRet urc = 0, frc = 0;
                fakehost::Arg piece;
                piece.strptr = reinterpret_cast<char*>(copy);
                piece.strlength = static_cast<qav::HostLength>(len);
                const std::string ctx = call(row_of(qav::Role::update), {fakehost::arg(got), piece}, urc);
                mac = call(row_of(qav::Role::final), {fakehost::arg(ctx)}, frc);
                if (urc != 0 || frc != 0)
                    fail("a context from QAVHmacInit was refused", fn, mac, "");
            }
            std::string want;
            if (length == algo->digest_size) {
                const auto bytes = ref::hmac(algo->names.name, key, args[0].strlength, d, dn);
                want = ref::hex_text(bytes.data(), bytes.size());
            } else if (!ref::keyed_sized_ref(algo->names.name, key, args[0].strlength, d, dn, length, want)) {
                want.clear();
            }
            const std::size_t size = length == algo->digest_size ? algo->text_size : 2 * length;
            if (mac.size() != size || (!want.empty() && ref::unhex(mac) != ref::unhex(want)))
                fail("wrong HMAC", fn, mac, want);
        }
    } else {
        // QAVDigestUpdate and QAVDigestFinal given any bytes: a context, or 449.
        if (rc != 0 && (rc != 449 || !untouched))
            fail("a string that is not a context must give 449 with the result untouched", fn, got, "");
    }
    if (result.strptr != nullptr && result.strptr != hostbuf)
        fakehost::release(result.strptr);
    std::free(hostbuf);
    std::free(copy);
    return 0;
}
