// How a digest in progress is written into a context and read back: one
// field writer and one field reader for every family.
//
// A family states its stream once, as a layout:
//
//   struct Layout {
//       static constexpr std::size_t SIZE;      // bytes of the stream in a context
//       static constexpr std::size_t DIGEST;    // the stream's length where no field holds it
//       template <class C, class S>             // S: Stream or const Stream
//       static void fields(C& c, S& s);         // its fields, in order
//       static bool valid(const Stream& s);     // the states the code can reach
//       static void derive(Stream& s);          // optional: members that follow from fields
//   };
//
// fields() names each field with its bounds: c.number(v, width, lo, hi),
// c.words(w, n), c.tail(buf, cap, fill). The writer, the reader and the
// describer below run the same list. The reader compares each number
// with its bounds before storing it, so no later arithmetic sees a value
// out of range, and checks that a tail's bytes past its fill are zero.
// It runs the list twice: numbers and words first, then the tails alone,
// whose fill may be a field that comes after them. valid() is read last, over the whole
// decoded stream: what holds between fields (counts against fills, a
// tree's depth against its chunk count).
#pragma once

#include "engine/qavbytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace qav::codec {

enum class Kind : std::uint8_t { number, words, tail };

// A field as the tests and the fuzzer see it: where it lies in the
// stream's bytes and what the reader takes there.
struct Field {
    std::size_t offset, size;
    Kind kind;
    std::uint64_t lo, hi;  // a number's bounds
    std::size_t fill;      // a tail's filled bytes, as the described stream has them
};
inline constexpr std::size_t MAX_FIELDS = 16;

inline std::uint64_t load_number(const std::uint8_t* p, unsigned width) noexcept
{
    return width == 1 ? p[0] : width == 4 ? load_le32(p) : load_le64(p);
}

inline void store_number(std::uint8_t* p, std::uint64_t v, unsigned width) noexcept
{
    if (width == 1)
        p[0] = static_cast<std::uint8_t>(v);
    else if (width == 4)
        store_le32(p, static_cast<std::uint32_t>(v));
    else
        store_le64(p, v);
}

template <class W>
void store_word(std::uint8_t* p, W w) noexcept
{
    if constexpr (sizeof(W) == 8)
        store_le64(p, w);
    else
        store_le32(p, w);
}

template <class W>
W load_word(const std::uint8_t* p) noexcept
{
    if constexpr (sizeof(W) == 8)
        return load_le64(p);
    else
        return load_le32(p);
}

class Writer {
public:
    explicit Writer(std::uint8_t* out) noexcept : o_(out) {}

    template <class T>
    void number(const T& v, unsigned width, std::uint64_t, std::uint64_t) noexcept
    {
        store_number(o_, static_cast<std::uint64_t>(v), width);
        o_ += width;
    }
    template <class W>
    void words(const W* w, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; ++i, o_ += sizeof(W))
            store_word(o_, w[i]);
    }
    // The filled bytes, then zeros: a stream may leave old bytes past them.
    void tail(const std::uint8_t* buf, std::size_t cap, std::size_t fill) noexcept
    {
        if (fill > cap)
            fill = cap;
        std::memcpy(o_, buf, fill);
        std::memset(o_ + fill, 0, cap - fill);
        o_ += cap;
    }
    std::size_t written(const std::uint8_t* start) const noexcept { return static_cast<std::size_t>(o_ - start); }

private:
    std::uint8_t* o_;
};

class Reader {
public:
    Reader(const std::uint8_t* in, bool tails) noexcept : in_(in), tails_(tails) {}

    template <class T>
    void number(T& v, unsigned width, std::uint64_t lo, std::uint64_t hi) noexcept
    {
        static_assert(std::is_unsigned_v<T>);
        const std::uint8_t* at = in_;
        in_ += width;
        if (tails_)
            return;  // read, and checked, in the first pass
        const std::uint64_t x = load_number(at, width);
        // Compared with its bounds before it is stored: nothing narrows
        // or computes with a value out of them.
        if (x < lo || x > hi || x > std::numeric_limits<T>::max())
            ok_ = false;
        else
            v = static_cast<T>(x);
    }
    template <class W>
    void words(W* w, std::size_t n) noexcept
    {
        if (!tails_)
            for (std::size_t i = 0; i < n; ++i)
                w[i] = load_word<W>(in_ + i * sizeof(W));
        in_ += n * sizeof(W);
    }
    void tail(std::uint8_t* buf, std::size_t cap, std::size_t fill) noexcept
    {
        if (tails_) {
            if (!ok_ || fill > cap) {
                ok_ = false;
            } else {
                for (std::size_t i = fill; i < cap; ++i)
                    if (in_[i] != 0)
                        ok_ = false;
                std::memcpy(buf, in_, cap);
            }
        }
        in_ += cap;
    }
    bool ok() const noexcept { return ok_; }

private:
    const std::uint8_t* in_;
    bool tails_;
    bool ok_ = true;
};

class Describer {
public:
    Describer(Field* out, std::size_t max) noexcept : out_(out), max_(max) {}

    template <class T>
    void number(const T&, unsigned width, std::uint64_t lo, std::uint64_t hi) noexcept
    {
        add({at_, width, Kind::number, lo, hi, 0});
    }
    template <class W>
    void words(const W*, std::size_t n) noexcept
    {
        add({at_, n * sizeof(W), Kind::words, 0, 0, 0});
    }
    void tail(const std::uint8_t*, std::size_t cap, std::size_t fill) noexcept
    {
        add({at_, cap, Kind::tail, 0, 0, fill});
    }
    std::size_t count() const noexcept { return n_; }

private:
    void add(Field f) noexcept
    {
        if (n_ < max_)
            out_[n_] = f;
        ++n_;
        at_ += f.size;
    }
    Field* out_;
    std::size_t max_, n_ = 0, at_ = 0;
};

// The codec of a layout L over its stream type S (qavtable.h's Stream).
template <class L, class S>
void encode(const S& s, std::uint8_t* out) noexcept
{
    Writer w(out);
    L::fields(w, s);
}

template <class L, class S>
bool decode(const std::uint8_t* in, S& s) noexcept
{
    s.length = L::DIGEST;
    Reader numbers(in, false);
    L::fields(numbers, s);
    if (!numbers.ok())
        return false;
    Reader tails(in, true);
    L::fields(tails, s);
    if (!tails.ok() || !L::valid(s))
        return false;
    if constexpr (requires { L::derive(s); })
        L::derive(s);  // members that follow from the fields
    return true;
}

// The fields of s's layout into out (max of them); returns how many there are.
template <class L, class S>
std::size_t describe(const S& s, Field* out, std::size_t max) noexcept
{
    Describer d(out, max);
    L::fields(d, s);
    return d.count();
}

// The bytes the writer writes for s: the layout's SIZE, as the tests check.
template <class L, class S>
std::size_t written_size(const S& s) noexcept
{
    std::uint8_t buf[2 * L::SIZE + 64];  // room to count a layout that writes too much
    Writer w(buf);
    L::fields(w, s);
    return w.written(buf);
}

}  // namespace qav::codec
