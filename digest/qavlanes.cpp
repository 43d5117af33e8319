// The lane driver. Each lane holds one message: its chaining state and a
// buffer of piece_of(lanes) bytes read from it. A round takes, from every busy
// lane, the whole blocks they all have (the fewest any has); a lane that
// runs out reads its next piece, and one whose message ends takes the next
// message at once, so short messages among long ones keep the lanes full.
// A message's last piece is framed in its buffer (pad and length, one or
// two blocks), so its final blocks run in the lanes too.
#include "qavmd.h"
#include "qavlanes.h"

#include "qavframe.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <type_traits>

namespace qav {
namespace {

using engine::LaneVariant;

template <class A>
struct Lane {
    using E = typename A::Engine;
    std::uint32_t state[E::STATE_WORDS];
    std::uint8_t* buf;        // a piece and two blocks for the framing
    const std::uint8_t* at;   // the next block
    std::size_t have;         // bytes from `at` on
    std::uint64_t total;      // bytes of the message read so far
    std::size_t tag;
    bool busy, ended;
};

template <class A>
class Driver {
    using E = typename A::Engine;
    static constexpr std::size_t B = E::BLOCK;
    static_assert(std::is_same_v<typename E::Word, std::uint32_t>);

public:
    Driver(LaneSource& src, std::uint8_t* mem, std::size_t lanes) noexcept
        : src_(src), n_(lanes), piece_(piece_of(lanes))
    {
        for (std::size_t i = 0; i < n_; ++i) {
            lane_[i].buf = mem + i * (piece_ + 2 * B);
            lane_[i].busy = false;
        }
    }

    void run(const LaneVariant<std::uint32_t>& v, std::size_t worth) noexcept
    {
        for (std::size_t i = 0; i < n_; ++i)
            start(lane_[i]);
        std::uint32_t spare[E::STATE_WORDS] = {};
        for (;;) {
            std::size_t busy = 0, blocks = piece_ / B + 2;
            const std::uint8_t* any = nullptr;
            for (std::size_t i = 0; i < n_; ++i)
                if (lane_[i].busy) {
                    ++busy;
                    blocks = lane_[i].have / B < blocks ? lane_[i].have / B : blocks;
                    any = lane_[i].at;
                }
            if (busy == 0)
                return;
            if (!more_ && busy < worth) {
                for (std::size_t i = 0; i < n_; ++i)
                    if (lane_[i].busy)
                        finish_alone(lane_[i]);
                return;
            }
            // Idle lanes run on a spare state over a busy lane's bytes.
            std::uint32_t* states[MAX_LANES];
            const std::uint8_t* at[MAX_LANES];
            for (std::size_t i = 0; i < n_; ++i) {
                states[i] = lane_[i].busy ? lane_[i].state : spare;
                at[i] = lane_[i].busy ? lane_[i].at : any;
            }
            v.compress(states, at, blocks);
            for (std::size_t i = 0; i < n_; ++i) {
                Lane<A>& l = lane_[i];
                if (!l.busy)
                    continue;
                l.at += blocks * B;
                l.have -= blocks * B;
                if (l.have >= B)
                    continue;
                if (l.ended) {
                    end(l);
                    start(l);
                } else if (!refill(l)) {
                    start(l);
                }
            }
        }
    }

private:
    // The lane takes the next message that reads; false when none remain.
    void start(Lane<A>& l) noexcept
    {
        l.busy = false;
        while (more_) {
            std::size_t tag;
            if (!src_.next(tag)) {
                more_ = false;
                return;
            }
            l.tag = tag;
            for (std::size_t k = 0; k < E::STATE_WORDS; ++k)
                l.state[k] = A::INIT[k];
            l.at = l.buf;
            l.have = 0;
            l.total = 0;
            l.ended = false;
            if (refill(l)) {
                l.busy = true;
                return;
            }
        }
    }

    // Moves the bytes short of a block to the buffer's start and reads up to
    // a full piece; at the message's end frames its last bytes. False after
    // a read error, which ends the message.
    bool refill(Lane<A>& l) noexcept
    {
        std::memmove(l.buf, l.at, l.have);
        l.at = l.buf;
        while (l.have < piece_) {
            int err = 0;
            const long got = src_.read(l.tag, l.buf + l.have, piece_ - l.have, err);
            if (got < 0) {
                src_.done(l.tag, err != 0 ? err : EIO, nullptr);
                return false;
            }
            if (got == 0) {
                l.ended = true;
                const std::size_t rest = l.have % B;
                std::uint8_t* tail = l.buf + l.have - rest;
                alignas(16) std::uint8_t last[2 * B];
                const std::size_t k = pad_tail<E>(tail, rest, l.total, last);
                std::memcpy(tail, last, k * B);
                l.have += k * B - rest;
                return true;
            }
            l.have += static_cast<std::size_t>(got);
            l.total += static_cast<std::uint64_t>(got);
        }
        return true;
    }

    void end(Lane<A>& l) noexcept
    {
        std::uint8_t digest[A::DIGEST];
        store_digest<A>(l.state, digest);
        l.busy = false;
        src_.done(l.tag, 0, digest);
    }

    // The rest of the lane's message on the one-message engine.
    void finish_alone(Lane<A>& l) noexcept
    {
        for (;;) {
            const std::size_t whole = l.have / B;
            if (whole > 0)
                E::compress(l.state, l.at, whole);
            l.at += whole * B;
            l.have -= whole * B;
            if (l.ended) {
                end(l);
                return;
            }
            if (!refill(l)) {
                l.busy = false;
                return;
            }
        }
    }

    LaneSource& src_;
    std::size_t n_, piece_;
    bool more_ = true;
    Lane<A> lane_[MAX_LANES];
};

template <class A>
int run_lanes(LaneSource& src, const LaneVariant<std::uint32_t>& v, std::size_t worth) noexcept
{
    if (v.lanes == 0 || v.lanes > MAX_LANES)
        return EINVAL;
    std::uint8_t* mem = new (std::nothrow) std::uint8_t[v.lanes * (piece_of(v.lanes) + 2 * A::Engine::BLOCK)];
    if (mem == nullptr)
        return ENOMEM;
    Driver<A>* d = new (std::nothrow) Driver<A>(src, mem, v.lanes);
    if (d == nullptr) {
        delete[] mem;
        return ENOMEM;
    }
    d->run(v, worth);
    delete d;
    delete[] mem;
    return 0;
}

const LaneVariant<std::uint32_t>* chosen(const Algorithm& algo) noexcept
{
    return algo.lanes != nullptr ? algo.lanes->chosen->get() : nullptr;
}

}  // namespace

const LaneDriver LANES_MD5{&engine::Md5Lanes::chosen, run_lanes<Md5>};
const LaneDriver LANES_SHA1{&engine::Sha1Lanes::chosen, run_lanes<Sha1>};
const LaneDriver LANES_SHA256{&engine::Sha256Lanes::chosen, run_lanes<Sha256>};
const LaneDriver LANES_SHA224{&engine::Sha256Lanes::chosen, run_lanes<Sha224>};

std::size_t lane_count(const Algorithm& algo) noexcept
{
    const LaneVariant<std::uint32_t>* v = chosen(algo);
    return v != nullptr ? v->lanes : 0;
}

int digest_lanes(const Algorithm& algo, LaneSource& src) noexcept
{
    if (const LaneVariant<std::uint32_t>* v = chosen(algo))
        return algo.lanes->run(src, *v, v->worth);
    return digest_serial(algo, src);
}

int digest_lanes_with(const Algorithm& algo, LaneSource& src, const LaneVariant<std::uint32_t>& v,
                      std::size_t worth) noexcept
{
    if (algo.lanes == nullptr)
        return EINVAL;
    return algo.lanes->run(src, v, worth == 0 ? v.worth : worth);
}

int digest_serial(const Algorithm& algo, LaneSource& src) noexcept
{
    std::uint8_t* buf = new (std::nothrow) std::uint8_t[LANE_PIECE];
    Stream* s = new (std::nothrow) Stream;
    if (buf == nullptr || s == nullptr) {
        delete[] buf;
        delete s;
        return ENOMEM;
    }
    std::size_t tag;
    while (src.next(tag)) {
        algo.init(*s, algo.digest_size);
        int err = 0;
        for (;;) {
            const long got = src.read(tag, buf, LANE_PIECE, err);
            if (got < 0) {
                err = err != 0 ? err : EIO;
                break;
            }
            if (got == 0)
                break;
            algo.update(*s, buf, static_cast<std::size_t>(got));
        }
        if (err != 0) {
            src.done(tag, err, nullptr);
        } else {
            std::uint8_t digest[MAX_OUT];
            algo.final(*s, digest);
            src.done(tag, 0, digest);
        }
    }
    delete s;
    delete[] buf;
    return 0;
}

}  // namespace qav
