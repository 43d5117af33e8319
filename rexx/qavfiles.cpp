// QAVDigestFiles(names, sums [, algorithm [, reasons [, form [, threads]]]]):
// the digests of the files names.1 to names.n (n = names.0) into sums.1
// to sums.n, each what QAVFileDigest gives for that file in that form or
// '' where it could not be read, with the error text in reasons.i.
// Returns the number of files that could not be read.
#include "qaventry.h"
#include "digest/qavbatch.h"
#include "digest/qavfile.h"
#include "qavstdin.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qav {
namespace {

// A stem's name as the variable pool takes it, upper case and ending in
// the period, with room for a tail of digits.
struct StemName {
    char text[256];
    std::size_t stem = 0;  // characters up to and with the period
    std::size_t length = 0;

    template <class Arg>
    bool set(const Arg& arg) noexcept
    {
        std::size_t n = arg.strptr != nullptr ? arg.strlength : 0;
        if (n > 0 && arg.strptr[n - 1] == '.')
            --n;
        if (n == 0 || n + 1 + 20 >= sizeof text || !variable_name_ok(arg.strptr, n))
            return false;
        for (std::size_t i = 0; i < n; ++i)
            text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(arg.strptr[i])));
        text[n] = '.';
        stem = length = n + 1;
        return true;
    }
    // The name of element i.
    const char* element(std::size_t i) noexcept
    {
        length = stem + static_cast<std::size_t>(std::snprintf(text + stem, sizeof text - stem, "%zu", i));
        return text;
    }
};

struct Caller final : BatchCaller {
    const Algorithm& algo;
    std::size_t length;
    StemName names, sums, reasons;
    bool with_reasons = false;
    bool refused = false;  // a variable could not be set

    Form form = Form::standard;

    Caller(const Algorithm& a, std::size_t len) : algo(a), length(len) {}

    int name(std::size_t i, char* path, std::size_t size) noexcept override
    {
        std::size_t n = 0;
        const char* var = names.element(i + 1);
        switch (fetch_variable(var, names.length, path, size - 1, n)) {
        case Fetched::value:
            break;
        case Fetched::too_long:
            return ENAMETOOLONG;
        default:
            return ENOENT;
        }
        // A name with a NUL in it names no file, as for QAVFileDigest.
        if (n == 0 || std::memchr(path, '\0', n) != nullptr)
            return ENOENT;
        path[n] = '\0';
        // Standard input closed at the start, as for QAVFileDigest.
        return names_stdin(path) && stdin_taken_by_interpreter() ? EBADF : 0;
    }

    bool result(std::size_t i, int err, const std::uint8_t* digest) noexcept override
    {
        char text[MAX_FORM_TEXT];
        const std::size_t n = err == 0 ? render_form(form, algo.form, digest, length, text) : 0;
        const char* var = sums.element(i + 1);
        if (!set_variable(var, sums.length, text, n)) {
            refused = true;
            return false;
        }
        if (with_reasons) {
            char buf[256];
            const char* why = err != 0 ? error_text(err, buf, sizeof buf) : "";
            var = reasons.element(i + 1);
            if (!set_variable(var, reasons.length, why, std::strlen(why))) {
                refused = true;
                return false;
            }
        }
        return true;
    }
};

}  // namespace
}  // namespace qav

QAV_ENTRY(QAVDigestFiles)
{
    using namespace qav;
    if (argc < 2)
        return RC_NOARGS;
    std::size_t length;
    const Algorithm* algo = algorithm_arg(argc, argv, 2, length);
    if (algo == nullptr)
        return RC_ALGORITHM;
    Caller caller(*algo, length);
    caller.with_reasons = argc > 3 && argv[3].strptr != nullptr && argv[3].strlength > 0;
    if (!caller.sums.set(argv[1]) || (caller.with_reasons && !caller.reasons.set(argv[3])))
        return RC_VARIABLE;
    if (!form_arg(argc, argv, 4, caller.form))
        return RC_FORM;
    unsigned threads = default_threads();
    if (argc > 5 && argv[5].strptr != nullptr && argv[5].strlength > 0) {
        std::size_t t = 0;
        if (!whole_number(argv[5].strptr, argv[5].strlength, t) || t == 0)
            return RC_BADCALL;
        threads = t < MAX_THREADS ? static_cast<unsigned>(t) : MAX_THREADS;
    }

    // names.0, then every names.i there, before any file is read or any
    // result set.
    if (!caller.names.set(argv[0]))
        return RC_STEM;
    char value[64];
    std::size_t n = 0, count = 0;
    const char* var = caller.names.element(0);
    if (fetch_variable(var, caller.names.length, value, sizeof value, n) != Fetched::value ||
        !whole_number(value, n, count))
        return RC_STEM;
    for (std::size_t i = 1; i <= count; ++i) {
        char path[8];
        var = caller.names.element(i);
        const Fetched f = fetch_variable(var, caller.names.length, path, sizeof path, n);
        if (f != Fetched::value && f != Fetched::too_long)
            return RC_STEM;
    }

    char text[24];
    const int k = std::snprintf(text, sizeof text, "%zu", count);
    var = caller.sums.element(0);
    if (!set_variable(var, caller.sums.length, text, static_cast<std::size_t>(k)))
        return RC_VARIABLE;
    std::size_t done = 0;
    std::size_t failed = digest_batch(*algo, length, count, caller, threads, done);
    if (caller.refused)
        return RC_VARIABLE;
    // An interrupt ends the batch early, as it ends QAVFileDigest: sums.0
    // says how many results there are, and the files not read count as
    // failed. The interpreter's halt comes next.
    if (done < count) {
        const int d = std::snprintf(text, sizeof text, "%zu", done);
        var = caller.sums.element(0);
        if (!set_variable(var, caller.sums.length, text, static_cast<std::size_t>(d)))
            return RC_VARIABLE;
        failed += count - done;
    }
    const int m = std::snprintf(text, sizeof text, "%zu", failed);
    return COPYRESULT(text, static_cast<std::size_t>(m), static_cast<std::size_t>(m), *result) == 0 ? RC_OK
                                                                                                  : RC_STORAGE;
}
