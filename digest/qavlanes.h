// Many messages on one core at once: the lane variants of an algorithm's
// engine (engine/qavlanes.h) fed from a source of messages, each message
// read in pieces into a buffer of its lane's own. Digests are those of the
// one-message engine, byte for byte.
#pragma once

#include "qavtable.h"
#include "engine/qavlanes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qav {

// Where the lanes' messages come from. Called from one thread only (the driver's).
struct LaneSource {
    // The next message: true and an identifying tag, or false when none remain.
    virtual bool next(std::size_t& tag) noexcept = 0;
    // Up to `size` bytes of message `tag` into buf: the count, 0 at its end, or -1 with an errno in err.
    virtual long read(std::size_t tag, std::uint8_t* buf, std::size_t size, int& err) noexcept = 0;
    // Message `tag` is done: err 0 and its digest (the algorithm's digest_size bytes), or the errno of a
    // failed read (digest null).
    virtual void done(std::size_t tag, int err, const std::uint8_t* digest) noexcept = 0;

protected:
    ~LaneSource() = default;
};

// The bytes a lane reads of its message at a time: LANE_PIECE, or less
// where the lanes are many, so all the buffers stay within LANE_BUFFERS
// (about the L2 cache of recent cores). A variant has MAX_LANES at most.
inline constexpr std::size_t LANE_PIECE = 64 * 1024;
inline constexpr std::size_t LANE_BUFFERS = 1024 * 1024;
inline constexpr std::size_t MAX_LANES = 32;
inline constexpr std::size_t piece_of(std::size_t lanes) noexcept
{
    return lanes * LANE_PIECE <= LANE_BUFFERS ? LANE_PIECE : LANE_BUFFERS / lanes;
}

// An algorithm's lanes, in its row: its engine's dispatch of lane
// variants, and the driver over one of them.
struct LaneDriver {
    const engine::LaneDispatch* chosen;
    // Every message of src on v; once src has no more and fewer than
    // `worth` lanes are busy, the rest finish on the one-message engine.
    int (*run)(LaneSource& src, const engine::LaneVariant<std::uint32_t>& v, std::size_t worth) noexcept;
};

// The lanes this CPU gives `algo` (0: none; the caller then digests one message at a time).
std::size_t lane_count(const Algorithm& algo) noexcept;

// Digests every message of src through algo's chosen lane variant until src has no more: 0, or ENOMEM
// when its buffers could not be had (nothing taken from src then). Where algo has no lanes on this CPU,
// the messages go one at a time through its stream.
int digest_lanes(const Algorithm& algo, LaneSource& src) noexcept;

// The same on one variant of algo's list (the tests and benchmarks), finishing on the one-message
// engine below `worth` busy lanes (0: the variant's own; 1: never). EINVAL for a variant of more than
// MAX_LANES lanes or for an algorithm with no lanes.
int digest_lanes_with(const Algorithm& algo, LaneSource& src, const engine::LaneVariant<std::uint32_t>& v,
                      std::size_t worth = 0) noexcept;

// One message at a time through algo's stream: what digest_lanes does where there are no lanes.
int digest_serial(const Algorithm& algo, LaneSource& src) noexcept;

}  // namespace qav
