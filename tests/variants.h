// The fixture of the tests that run over every engine and CPU variant: a
// variant this CPU lacks is skipped, unless QAV_REQUIRE_VARIANTS names it.
#pragma once

#include "reference.h"

#include <gtest/gtest.h>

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

}  // namespace ref
