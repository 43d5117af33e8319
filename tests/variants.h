// The fixture of the tests that run over every engine and CPU variant: a
// variant this CPU lacks is skipped, unless QAV_REQUIRE_VARIANTS names it.
#pragma once

#include "reference.h"
#include "digest/qavvariants.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace ref {

class VariantTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        if (!GetParam().available && required(variant_of(GetParam())))
            FAIL() << GetParam().name << ": required by QAV_REQUIRE_VARIANTS, and this CPU lacks it";
        if (!GetParam().available)
            GTEST_SKIP() << GetParam().name << ": this CPU lacks it";
    }
};

// Runs check() under every variant of every list that this CPU runs, each
// selected in turn and the load's choice put back after it; a variant that
// QAV_REQUIRE_VARIANTS names and the CPU lacks fails. Stops after the
// first variant with a failure: one variant's report is enough to read.
template <class Check>
void for_every_variant(Check check)
{
    for (const auto& l : qav::variants::lists()) {
        for (std::size_t i = 0; i < l.size(); ++i) {
            const std::string name = l.name(i);
            if (!qav::cpu::has(l.needs(i))) {
                EXPECT_FALSE(required(name)) << name << ": required by QAV_REQUIRE_VARIANTS, and this CPU lacks it";
                std::cout << "[   SKIP   ] " << name << ": this CPU lacks it\n";
                continue;
            }
            SCOPED_TRACE(name);
            ASSERT_TRUE(qav::variants::select(name));
            check();
            qav::variants::choose_all();
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

}  // namespace ref
