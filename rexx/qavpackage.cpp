// The package as Open Object Rexx 5 loads a library of its own kind:
// ::requires 'qavfunc' LIBRARY, or .Package~loadLibrary, finds
// RexxGetPackage, and every function of the function table becomes a
// routine of the program, resolved once, with no RxFuncAdd and nothing in
// the rxapi daemon's registry. ooRexx calls a classic-style routine as the
// SAA API calls a function: the same entry points, arguments and results.
//
// The class .QAVDigest (rexx/qavdigest.cls) is a digest in progress as an
// object: its methods here keep the stream in the object, in a buffer of
// ooRexx's own, so an update digests the piece and encodes nothing.
//
// This unit sees ooRexx's header alone (oorexxapi.h), the digest services,
// and the table only through qavtable.h: it is built into the library whichever interpreter's
// header the rest is built with. The classic handler's strings, counts
// and return code are the size of a pointer under both interpreters on
// Linux, so one library serves both.
#include "qavtable.h"
#include "digest/qavcontext.h"
#include "digest/qavtext.h"
#include "digest/qavhmac.h"

#include <oorexxapi.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// A digest in progress, as the object's CSELF buffer holds it.
struct Digest {
    const qav::Algorithm* algo;
    std::size_t length;  // digest bytes, where the name asked for a length
    qav::Progress progress;
};

// The state lies at the first address of ooRexx's buffer aligned as the
// state needs: the buffer's own alignment is ooRexx's to choose.
constexpr std::size_t STATE_BUFFER = sizeof(Digest) + alignof(Digest);

Digest* state_in(void* data) noexcept
{
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    return reinterpret_cast<Digest*>((at + alignof(Digest) - 1) / alignof(Digest) * alignof(Digest));
}

// ooRexx's error 93.900, with the package's message.
void refuse(RexxMethodContext* context, const char* message, RexxStringObject what) noexcept
{
    char text[300];
    std::size_t n = std::strlen(message);
    std::memcpy(text, message, n);
    if (what != NULLOBJECT) {
        std::size_t k = context->StringLength(what);
        if (k > sizeof text - n - 1)
            k = sizeof text - n - 1;
        std::memcpy(text + n, context->StringData(what), k);
        n += k;
    }
    text[n] = '\0';
    context->RaiseException1(Rexx_Error_Incorrect_method_user_defined, context->String(text));
}

}  // namespace

// init(algorithm [, key]): a digest of nothing yet, or with a key the
// algorithm's HMAC (or its keyed mode); .QAVDigest~hmac passes the key.
RexxMethod2(RexxObjectPtr, qav_digest_init, OPTIONAL_RexxStringObject, name, OPTIONAL_RexxStringObject, key)
{
    const char* n = name != NULLOBJECT ? context->StringData(name) : nullptr;
    std::size_t length = 0;
    const qav::Algorithm* algo = qav::find_algorithm(n, name != NULLOBJECT ? context->StringLength(name) : 0, length);
    if (algo == nullptr) {
        refuse(context, "QAVDigest: no such algorithm: ", name);
        return NULLOBJECT;
    }
    if (key != NULLOBJECT && !qav::hmac_allows(algo, length)) {
        refuse(context, "QAVDigest: no HMAC of ", name);
        return NULLOBJECT;
    }
    RexxBufferObject buf = context->NewBuffer(STATE_BUFFER);
    Digest* d = state_in(context->BufferData(buf));
    d->algo = algo;
    d->length = length;
    d->progress.hmac = key != NULLOBJECT;
    if (key != NULLOBJECT)
        qav::hmac_init(*algo, reinterpret_cast<const std::uint8_t*>(context->StringData(key)), context->StringLength(key),
                       d->progress.stream, d->progress.outer, length);
    else
        algo->init(d->progress.stream, length);
    context->SetObjectVariable("CSELF", buf);
    return NULLOBJECT;
}

// update(piece): the piece digested, in the object's own state.
RexxMethod2(RexxObjectPtr, qav_digest_update, RexxStringObject, piece, CSELF, self)
{
    Digest* d = state_in(self);
    d->algo->update(d->progress.stream, reinterpret_cast<const std::uint8_t*>(context->StringData(piece)),
                    context->StringLength(piece));
    return NULLOBJECT;
}

// digest([form]): the digest of what was added so far, in the form
// QAVDigest takes; the object may take more after it.
RexxMethod2(RexxObjectPtr, qav_digest_digest, OPTIONAL_RexxStringObject, formname, CSELF, self)
{
    const Digest* d = state_in(self);
    qav::Form form = qav::Form::standard;
    if (formname != NULLOBJECT && !qav::find_form(context->StringData(formname), context->StringLength(formname), form)) {
        refuse(context, "QAVDigest: no such form: ", formname);
        return NULLOBJECT;
    }
    qav::Progress p = d->progress;
    std::uint8_t digest[qav::MAX_OUT];
    qav::progress_final(*d->algo, p, digest);
    char text[qav::MAX_FORM_TEXT];
    const std::size_t n = qav::render_form(form, d->algo->form, digest, p.stream.length, text);
    return context->NewString(text, n);
}

// The name of the algorithm, the package's own, with the digest's length
// in bits where the name asked for another than its own.
RexxMethod1(RexxObjectPtr, qav_digest_algorithm, CSELF, self)
{
    const Digest* d = state_in(self);
    char text[64];
    std::size_t n = std::strlen(d->algo->names.name);
    std::memcpy(text, d->algo->names.name, n);
    if (d->length != d->algo->digest_size) {
        char bits[24];
        int k = 0;
        for (std::size_t v = 8 * d->length; v > 0; v /= 10)
            bits[k++] = static_cast<char>('0' + v % 10);
        text[n++] = '-';
        while (k > 0)
            text[n++] = bits[--k];
    }
    return context->NewString(text, n);
}

// The state of a copy (Object~copy shares the buffer): a buffer of its own.
RexxMethod1(RexxObjectPtr, qav_digest_own_state, CSELF, self)
{
    RexxBufferObject buf = context->NewBuffer(STATE_BUFFER);
    std::memcpy(state_in(context->BufferData(buf)), state_in(self), sizeof(Digest));
    context->SetObjectVariable("CSELF", buf);
    return NULLOBJECT;
}

namespace {

RexxMethodEntry methods[] = {
    REXX_METHOD(qav_digest_init, qav_digest_init),
    REXX_METHOD(qav_digest_update, qav_digest_update),
    REXX_METHOD(qav_digest_digest, qav_digest_digest),
    REXX_METHOD(qav_digest_algorithm, qav_digest_algorithm),
    REXX_METHOD(qav_digest_own_state, qav_digest_own_state),
    REXX_LAST_METHOD(),
};


// Room for the table and the closing empty entry.
constexpr std::size_t MAX_ROUTINES = 64;
RexxRoutineEntry routines[MAX_ROUTINES + 1];

RexxPackageEntry package = {
    STANDARD_PACKAGE_HEADER REXX_INTERPRETER_5_0_0,  // the classic routines as ooRexx 5 calls them
    "QAVFUNC", "1.0.0", nullptr, nullptr, routines, methods};

RexxPackageEntry* filled() noexcept
{
    const std::size_t n = qav::function_count() < MAX_ROUTINES ? qav::function_count() : MAX_ROUTINES;
    for (std::size_t i = 0; i < n; ++i)
        routines[i] = {ROUTINE_CLASSIC_STYLE, 0, qav::function_name(i), qav::function_entry(i), 0, 0};
    routines[n] = {0, 0, nullptr, nullptr, 0, 0};
    return &package;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) RexxPackageEntry* RexxEntry RexxGetPackage(void)
{
    // Filled once, under the guard of a static's initialization, whatever
    // thread loads the library first.
    static RexxPackageEntry* const entry = filled();
    return entry;
}
