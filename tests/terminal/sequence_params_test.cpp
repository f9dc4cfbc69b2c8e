/*
 * Checks CSequenceParams, which builds numbered parameters from digits and ';' and keeps the other
 * bytes used here as intermediates. Collected gives the bytewise reference. It resets a fresh
 * instance and feeds it one byte at a time. Each test compares the accessors against that
 * reference, including the bulk CollectParameters path.
 */
#include "terminal/sequence_params.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

CSequenceParams Collected(std::string_view bytes) {
    CSequenceParams p;
    // Reset runs before the first byte, so every result starts from the state Reset defines.
    p.Reset();
    for (char b : bytes) {
        p.Collect(static_cast<uint8_t>(b));
    }
    return p;
}

TEST(SequenceParams, OmittedParametersTakeTheDefaultAndZeroStaysZero) {
    struct Row {
        std::string_view bytes;
        int count;
        int p0, p1, p2;  // with defaults 7, 8, 9
    };
    // "1;;3" counts 3 and its empty middle parameter falls back to the default 8. "12;" counts 1,
    // so a trailing empty parameter is not counted, yet ";;" counts 2. "05;010" shows that leading
    // zeros still parse as decimal 5 and 10.
    const Row rows[] = {
        {"", 0, 7, 8, 9},     {"0", 1, 0, 8, 9},  {"1;;3", 3, 1, 8, 3},    {";5", 2, 7, 5, 9},
        {"12;", 1, 12, 8, 9}, {";;", 2, 7, 8, 9}, {"05;010", 2, 5, 10, 9},
    };
    for (const Row& r : rows) {
        const CSequenceParams p = Collected(r.bytes);
        EXPECT_EQ(p.ParamCount(), r.count) << r.bytes;
        EXPECT_EQ(p.Param(0, 7), r.p0) << r.bytes;
        EXPECT_EQ(p.Param(1, 8), r.p1) << r.bytes;
        EXPECT_EQ(p.Param(2, 9), r.p2) << r.bytes;
    }
}

TEST(SequenceParams, IntermediatesAreKeptOnceInOrder) {
    // The second '?' is not stored again. '$' after the digits is still an intermediate, and the
    // digits between them still form parameter 0.
    const CSequenceParams p = Collected("??25$");
    EXPECT_EQ(p.IntermediateCount(), 2);
    EXPECT_EQ(p.Intermediate(0), '?');
    EXPECT_EQ(p.Intermediate(1), '$');
    EXPECT_TRUE(p.HasIntermediate('?'));
    EXPECT_FALSE(p.HasIntermediate('>'));
    EXPECT_EQ(p.Param(0, 0), 25);
}

TEST(SequenceParams, ValuesSaturateInsteadOfOverflowing) {
    EXPECT_EQ(Collected("2147483647").Param(0, 0), 2147483647);
    // 2147483647 is the largest int. One more clamps to it, and so does a 20-digit run that would
    // overflow any integer type.
    EXPECT_EQ(Collected("2147483648").Param(0, 0), 2147483647);
    EXPECT_EQ(Collected("99999999999999999999").Param(0, 0), 2147483647);
}

TEST(SequenceParams, ParametersAndIntermediatesBeyondTheCapsAreIgnored) {
    std::string many;
    // Forty parameters are given. Param(31) holding 32 and Param(32) returning its default show
    // that exactly the first kMaxParams (32) are kept.
    for (int i = 1; i <= 40; ++i) {
        many += std::to_string(i) + ";";
    }
    CSequenceParams p = Collected(many);
    EXPECT_EQ(p.ParamCount(), CSequenceParams::kMaxParams);
    EXPECT_EQ(p.Param(31, 0), 32);
    EXPECT_EQ(p.Param(32, -1), -1);

    // Twenty candidate bytes are offered. The count stops at kMaxIntermediates, and the trailing
    // '?' is dropped instead of replacing an earlier one.
    const CSequenceParams q = Collected(" !\"#$%&'()*+,-./<=>?");
    EXPECT_EQ(q.IntermediateCount(), CSequenceParams::kMaxIntermediates);
    EXPECT_FALSE(q.HasIntermediate('?'));

    p.Reset();
    EXPECT_EQ(p.ParamCount(), 0);
    EXPECT_FALSE(p.HasIntermediates());
}

// Taking digits and separators as a run must leave exactly the state that
// taking them one at a time leaves, and stop at the first other byte.
TEST(SequenceParams, ParameterRunsMatchBytewiseCollection) {
    std::string many;
    for (int i = 1; i <= 40; ++i) {
        many += std::to_string(i * 7) + ";";
    }
    struct Row {
        std::string prefix;  // collected byte by byte first
        std::string run;
        size_t taken;
    };
    const Row rows[] = {
        {"", "12;;3$", 5},
        {"?", "25h", 2},
        {"", ";", 1},
        {"", "x", 0},
        {"1", "99999999999999;4m", 16},
        {"", many + "9", many.size() + 1},
        {"", "", 0},
        {"4;", ":5", 0},
    };
    for (const Row& r : rows) {
        // CollectParameters returns how many bytes it consumed, stopping at the first byte that is
        // neither a digit nor ';'. "12;;3$" takes 5 and stops at '$'. ":5" after "4;" takes 0. The
        // loop below runs one index past ParamCount, where both instances must return the default
        // -5.
        CSequenceParams run = Collected(r.prefix);
        const auto* data = reinterpret_cast<const uint8_t*>(r.run.data());
        EXPECT_EQ(run.CollectParameters(data, r.run.size()), r.taken) << r.run;
        const CSequenceParams bytewise = Collected(r.prefix + r.run.substr(0, r.taken));
        ASSERT_EQ(run.ParamCount(), bytewise.ParamCount()) << r.run;
        EXPECT_EQ(run.IntermediateCount(), bytewise.IntermediateCount()) << r.run;
        for (int i = 0; i <= run.ParamCount(); ++i) {
            EXPECT_EQ(run.Param(i, -5), bytewise.Param(i, -5)) << r.run << " parameter " << i;
        }
    }
}

}  // namespace
