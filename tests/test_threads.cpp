// The entry functions from many threads at once: every call keeps its
// storage to itself, so every result is right and no race is reported.
#include "fakehost.h"
#include "reference.h"

#include "digest/qaventry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using fakehost::EntryFn;

TEST(Threads, EightThreadsOfAllThreeFunctions)
{
    constexpr int kThreads = 8, kCalls = 3000, kInputs = 64;
    // Inputs of many lengths (framing paths of one and two tail blocks),
    // and their digests, made before any thread starts.
    std::vector<std::string> inputs;
    std::vector<std::string> md5s, md4s, shas;
    for (int i = 0; i < kInputs; ++i) {
        auto b = ref::pattern(static_cast<std::size_t>(i * 37 % 300 + 1), static_cast<std::uint32_t>(i));
        inputs.emplace_back(b.begin(), b.end());
        md5s.push_back(ref::md5(b.data(), b.size()));
        md4s.push_back(ref::md4(b.data(), b.size()));
        shas.push_back(ref::sha1(b.data(), b.size()));
    }
    const EntryFn fns[3] = {QAV_MD5, QAV_MD4, QAV_SHA};
    const std::vector<std::string>* expect[3] = {&md5s, &md4s, &shas};

    std::atomic<int> wrong{0}, calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            char buf[256];
            for (int c = 0; c < kCalls; ++c) {
                const int which = (t + c) % 3;
                const int in = (t * 7 + c * 13) % kInputs;
                fakehost::Arg arg = fakehost::arg(inputs[in]);
                RXSTRING result;
                result.strptr = buf;
                result.strlength = sizeof buf;
                qav::HostRet rc = fns[which]("F", 1, &arg, "Q", &result);
                if (rc != 0 || std::string(result.strptr, result.strlength) != (*expect[which])[in])
                    ++wrong;
                ++calls;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(calls.load(), kThreads * kCalls);
    std::cout << "[   INFO   ] " << calls.load() << " calls from " << kThreads << " threads\n";
}

}  // namespace
