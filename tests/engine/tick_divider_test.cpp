// The bar of a column by multiplication: the same as the division for every divisor a
// measure can be and for ticks at both ends of 32 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "engine/arrange/columns.h"

namespace fretloom {
namespace {

TEST(TickDivider, EqualsTheDivision) {
    const uint32_t divisors[] = {1,           2,           3,          4,       7,
                                 384,         1920,        4 * 65535u, 1000003, 0x7FFFFFFF,
                                 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    std::mt19937 engine(11);
    for (const uint32_t d : divisors) {
        const TickDivider bar_of(d);
        const uint32_t ticks[] = {0,           1,           d - 1,       d,
                                  d + 1,       2 * d - 1,   2 * d,       0x7FFFFFFF,
                                  0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFFFFFFu - d};
        for (const uint32_t t : ticks) EXPECT_EQ(bar_of(t), t / d) << t << " / " << d;
        for (int i = 0; i < 10000; ++i) {
            const uint32_t t = static_cast<uint32_t>(engine());
            ASSERT_EQ(bar_of(t), t / d) << t << " / " << d;
        }
    }
    EXPECT_EQ(TickDivider(0)(12345), 0u);  // no measure: every column in bar 0
}

}  // namespace
}  // namespace fretloom
