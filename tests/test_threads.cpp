// The entry functions from many threads at once: every call keeps its
// storage to itself, so every result is right and no race is reported.
#include "fakehost.h"
#include "reference.h"

#include "rexx/funcload.h"
#include "rexx/qaventry.h"

#include <cstring>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using fakehost::EntryFn;

TEST(Threads, EightThreadsOfEveryStringFunction)
{
    constexpr int kThreads = 8, kCalls = 3000, kInputs = 64;
    // Every string digest function of the table, QAVDigest and QAVHmac
    // with each algorithm among them.
    struct Function {
        EntryFn fn;
        std::string algorithm;  // QAVDigest's second argument, or empty
        std::string reference;
        bool hmac = false;      // QAVHmac(input, input, algorithm, 'hex')
    };
    std::vector<Function> fns;
    for (const auto& row : qav::RXFNCTABLE) {
        if (row.role == qav::Role::string_digest)
            fns.push_back({row.entry, "", qav::find_algorithm(row.algorithm, std::strlen(row.algorithm))->names.name});
        else if (row.role == qav::Role::digest)
            for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a)
                fns.push_back({row.entry, a->names.name, a->names.name});
        else if (row.role == qav::Role::hmac)
            for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a)
                if (a->hmac)
                    fns.push_back({row.entry, a->names.name, a->names.name, true});
    }
    // Inputs of many lengths (framing paths of one and two tail blocks),
    // and their digests, made before any thread starts.
    std::vector<std::string> inputs;
    std::vector<std::vector<std::string>> expect(fns.size());
    for (int i = 0; i < kInputs; ++i) {
        auto b = ref::pattern(static_cast<std::size_t>(i * 37 % 300 + 1), static_cast<std::uint32_t>(i));
        inputs.emplace_back(b.begin(), b.end());
        for (std::size_t f = 0; f < fns.size(); ++f) {
            if (fns[f].hmac) {
                const auto mac = ref::hmac(fns[f].reference, b.data(), b.size(), b.data(), b.size());
                expect[f].push_back(ref::hex_text(mac.data(), mac.size()));
            } else {
                expect[f].push_back(ref::by_name(fns[f].reference, b.data(), b.size()));
            }
        }
    }

    std::atomic<int> wrong{0}, calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            char buf[256];
            for (int c = 0; c < kCalls; ++c) {
                const std::size_t which = static_cast<std::size_t>(t + c) % fns.size();
                const int in = (t * 7 + c * 13) % kInputs;
                static const std::string hex = "hex";
                const Function& f = fns[which];
                fakehost::Arg plain[2] = {fakehost::arg(inputs[in]), fakehost::arg(f.algorithm)};
                fakehost::Arg keyed[4] = {fakehost::arg(inputs[in]), fakehost::arg(inputs[in]), fakehost::arg(f.algorithm),
                                          fakehost::arg(hex)};
                RXSTRING result;
                result.strptr = buf;
                result.strlength = sizeof buf;
                const qav::HostCount argc = f.hmac ? 4 : f.algorithm.empty() ? 1 : 2;
                qav::HostRet rc = f.fn("F", argc, f.hmac ? keyed : plain, "Q", &result);
                if (rc != 0 || std::string(result.strptr, result.strlength) != expect[which][in])
                    ++wrong;
                ++calls;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(calls.load(), kThreads * kCalls);
    std::cout << "[   INFO   ] " << calls.load() << " calls of " << fns.size() << " functions from " << kThreads
              << " threads\n";
}

}  // namespace
