/*
 * Checks the preferred value tables and the functions built on them: listing candidates, testing
 * membership, finding neighbours, snapping and stepping. Values are compared by ratio, and one
 * within 0.1 % of a series value counts as being on it. The range decides which neighbours may be
 * offered, so the same value can be on a series and yet lie outside its range. The free series has
 * an empty table, accepts every value tried here and leaves values unchanged.
 */
#include "engine/model/series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vntl {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Compares with exact equality, so a table entry must be the same double as the literal in the
// test. An empty table gives false.
bool holds(PreferredSeries series, double mantissa) {
    const auto& t = seriesTable(series);
    return std::find(t.begin(), t.end(), mantissa) != t.end();
}

TEST(SeriesTable, StandardMantissas) {
    struct Case {
        PreferredSeries series;
        size_t size;
        std::vector<double> members;
        std::vector<double> nonMembers;
    };
    const Case cases[] = {
        {PreferredSeries::E6, 6, {1.0, 1.5, 2.2, 3.3, 4.7, 6.8}, {1.2, 5.6}},
        {PreferredSeries::E12, 12, {1.2, 1.8, 2.7, 3.9, 5.6, 8.2}, {1.1, 9.1}},
        {PreferredSeries::E24, 24, {1.1, 1.3, 1.6, 2.0, 2.4, 3.0, 3.6, 4.3, 5.1, 6.2, 7.5, 9.1}, {1.05, 4.99}},
        {PreferredSeries::E48, 48, {1.0, 1.05, 1.21, 2.26, 4.64, 4.87, 6.81, 9.09, 9.53}, {1.02, 4.99, 9.76}},
        {PreferredSeries::E96, 96, {1.0, 1.02, 1.07, 2.49, 3.01, 4.99, 7.87, 9.76}, {1.11, 4.7}},
        {PreferredSeries::Usual, 6, {1.0, 2.0, 2.2, 2.5, 4.7, 5.0}, {1.5}},
    };
    for (const auto& c : cases) {
        const auto& t = seriesTable(c.series);
        EXPECT_EQ(t.size(), c.size) << seriesName(c.series);
        EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
        // Mantissas cover one decade, from 1.0 up to but not including 10. A 10 would duplicate
        // the 1.0 of the next decade.
        EXPECT_EQ(t.front(), 1.0);
        EXPECT_LT(t.back(), 10.0);
        for (double m : c.members) EXPECT_TRUE(holds(c.series, m)) << seriesName(c.series) << " " << m;
        for (double m : c.nonMembers) EXPECT_FALSE(holds(c.series, m)) << seriesName(c.series) << " " << m;
    }
    EXPECT_TRUE(seriesTable(PreferredSeries::Free).empty());
    // A number that matches no enumerator is treated like the free series.
    EXPECT_TRUE(seriesTable(static_cast<PreferredSeries>(9)).empty());
    // E48 is every other E96 value.
    const auto& e96 = seriesTable(PreferredSeries::E96);
    const auto& e48 = seriesTable(PreferredSeries::E48);
    // For example e48[1] is 1.05 and equals e96[2], while 1.02 at e96[1] is skipped.
    for (size_t i = 0; i < e48.size(); ++i) EXPECT_EQ(e48[i], e96[2 * i]);
}

TEST(SeriesName, FixedTexts) {
    EXPECT_STREQ(seriesName(PreferredSeries::E6), "E6");
    EXPECT_STREQ(seriesName(PreferredSeries::E96), "E96");
    EXPECT_STREQ(seriesName(PreferredSeries::Usual), "usuelles");
    EXPECT_STREQ(seriesName(PreferredSeries::Free), "libre");
    EXPECT_STREQ(seriesName(static_cast<PreferredSeries>(-1)), "libre");
}

TEST(SeriesCandidates, ThreeDecadesAroundTheValue) {
    const auto c = seriesCandidates(4700, PreferredSeries::E12);
    // Twelve mantissas in three decades give 36 values. 4700 lies in the decade of 1000, so the
    // list runs from 1.0 x 100 to 8.2 x 10000.
    ASSERT_EQ(c.size(), 36u);
    EXPECT_DOUBLE_EQ(c.front(), 100);
    EXPECT_DOUBLE_EQ(c.back(), 82000);
    EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
    for (double v : {0.0, -1.0, inf, nan}) EXPECT_TRUE(seriesCandidates(v, PreferredSeries::E24).empty()) << v;
    EXPECT_TRUE(seriesCandidates(4700, PreferredSeries::Free).empty());
    // The decade above 1e300 still fits in a double, so none of the 3 x 96 candidates is lost.
    EXPECT_EQ(seriesCandidates(1e300, PreferredSeries::E96).size(), 288u);
}

TEST(IsOnSeries, FreeHoldsEverythingOthersOnlyPositiveFinite) {
    // With the free series even zero, negative, infinite and NaN values pass, so a true result
    // does not show that a value is usable.
    for (double v : {0.0, -5.0, inf, nan, 1234.5}) EXPECT_TRUE(isOnSeries(v, PreferredSeries::Free)) << v;
    for (double v : {0.0, -4700.0, inf, -inf, nan}) EXPECT_FALSE(isOnSeries(v, PreferredSeries::E24)) << v;
    EXPECT_TRUE(isOnSeries(8.2e6, PreferredSeries::E12));
    EXPECT_TRUE(isOnSeries(4.99e3, PreferredSeries::E96));
    EXPECT_FALSE(isOnSeries(4.99e3, PreferredSeries::E48));
    EXPECT_TRUE(isOnSeries(2.5e5, PreferredSeries::Usual));
}

TEST(NearestSeriesValues, NeighboursAroundAValue) {
    const auto resistor = valueRange(ComponentKind::Resistor);
    struct Case {
        double value;
        bool onSeries;
        double lower, nearest, higher;
        bool hasLower, nearestInRange;
    };
    // 4704 is 0.085 % from 4700 and counts as on the series, so its neighbours skip 4700 and are
    // 4300 and 5100. 4705 is 0.106 % away, so 4700 itself becomes the lower neighbour. 9900 finds
    // its upper neighbour in the next decade. For 0.95 the nearest value 0.91 is still reported,
    // but flagged as out of range and not offered as the lower one.
    const Case cases[] = {
        {4700, true, 4300, 4700, 5100, true, true},
        {4704, true, 4300, 4700, 5100, true, true},   // within 0.1 %
        {4705, false, 4700, 4700, 5100, true, true},  // just over 0.1 %
        {9900, false, 9100, 10000, 10000, true, true},
        {0.95, false, 0, 0.91, 1.0, false, false},  // 0.91 lies below the resistor range
    };
    for (const auto& c : cases) {
        const auto n = nearestSeriesValues(c.value, PreferredSeries::E24, resistor);
        EXPECT_EQ(isOnSeries(c.value, PreferredSeries::E24), c.onSeries) << c.value;
        EXPECT_EQ(n.hasLower, c.hasLower) << c.value;
        // The lower value is compared only when the flag says there is one.
        if (c.hasLower) {
            EXPECT_DOUBLE_EQ(n.lower, c.lower) << c.value;
        }
        EXPECT_DOUBLE_EQ(n.nearest, c.nearest) << c.value;
        EXPECT_TRUE(n.hasHigher) << c.value;
        EXPECT_DOUBLE_EQ(n.higher, c.higher) << c.value;
        EXPECT_EQ(n.nearestInRange, c.nearestInRange) << c.value;
    }
    const auto none = nearestSeriesValues(4700, PreferredSeries::Free, resistor);
    EXPECT_FALSE(none.nearestInRange || none.hasLower || none.hasHigher);
    EXPECT_EQ(none.nearest, 0.0);
    EXPECT_FALSE(nearestSeriesValues(nan, PreferredSeries::E24, resistor).hasHigher);
}

TEST(NearestSeriesValues, NearestByRatioNotByDifference) {
    // 2.1 lies as far from 2.0 as from 2.2, but nearer 2.2 as a ratio.
    EXPECT_DOUBLE_EQ(nearestSeriesValues(2.1, PreferredSeries::Usual, {0, 10}).nearest, 2.2);
    // The turning point is the geometric mean of 2.0 and 2.2, about 2.098. 2.09 lies below it and
    // goes down, 2.1 lies above it and goes up.
    EXPECT_DOUBLE_EQ(nearestSeriesValues(2.09, PreferredSeries::Usual, {0, 10}).nearest, 2.0);
}

TEST(SnapToSeries, Examples) {
    const auto resistor = valueRange(ComponentKind::Resistor);
    const auto pot = valueRange(ComponentKind::Pot);
    struct Case {
        double value;
        PreferredSeries series;
        ValueRange range;
        double expected;
    };
    // A value already on the series is returned as typed, so 4704 does not become 4700. The choice
    // goes by ratio: 3500 is closer to 2500 by difference, but 4700 / 3500 = 1.34 is less than
    // 3500 / 2500 = 1.4, so 4700 wins. When the nearest value is outside the range there is no
    // second choice, and 0.95 stays as it is.
    const Case cases[] = {
        {4704, PreferredSeries::E24, resistor, 4704},  // on the series: unchanged
        {4705, PreferredSeries::E24, resistor, 4700},
        {4800, PreferredSeries::E24, resistor, 4700},
        {3.5, PreferredSeries::E24, resistor, 3.6},
        {3500, PreferredSeries::Usual, pot, 4700},
        {7000, PreferredSeries::Usual, pot, 5000},
        {0.95, PreferredSeries::E24, resistor, 0.95},  // nearest outside the range
        {12e6, PreferredSeries::E24, resistor, 12e6},  // on the series although above the range
        {4321, PreferredSeries::Free, resistor, 4321},
        {5.2e3, PreferredSeries::E96, resistor, 5.23e3},
        {5.2e3, PreferredSeries::E48, resistor, 5.11e3},
        {5.2e3, PreferredSeries::E6, resistor, 4.7e3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(snapToSeries(c.value, c.series, c.range), c.expected)
            << c.value << " in " << seriesName(c.series);
}

TEST(StepSeriesValue, NeverLeavesTheRange) {
    const auto resistor = valueRange(ComponentKind::Resistor);
    struct Case {
        double value;
        int direction;
        double expected;
    };
    // Only the sign of the direction counts: +3 from 4704 moves one step, to 5100. From 4705 a
    // step down lands on 4700, since that value is not yet on the series. With no series value
    // left inside the range the input comes back unchanged, as for 1e7 upwards and 0.95 downwards.
    // Direction 0 does not snap either.
    const Case cases[] = {
        {4700, -1, 4300}, {4700, +1, 5100}, {4704, +3, 5100}, {4705, -1, 4700}, {1e7, +1, 1e7},
        {1, -1, 1},       {1, +1, 1.1},     {4705, 0, 4705},  {0.95, -1, 0.95}, {0.95, +1, 1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(stepSeriesValue(c.value, PreferredSeries::E24, c.direction, resistor), c.expected)
            << c.value << " step " << c.direction;
    EXPECT_EQ(stepSeriesValue(4705, PreferredSeries::Free, 1, resistor), 4705);
}

TEST(ValueRange, KindsAndRoundingTolerance) {
    const auto resistor = valueRange(ComponentKind::Resistor);
    // The limits allow a tiny relative error, so a value spoilt by rounding still passes: 1e-9
    // above the maximum is accepted, 1e-6 above it is not.
    EXPECT_TRUE(resistor.contains(1e7 * 1.000000001));
    EXPECT_FALSE(resistor.contains(10000010));
    EXPECT_TRUE(resistor.contains(0.9999999995));
    EXPECT_FALSE(resistor.contains(0.999));
    EXPECT_FALSE(resistor.contains(nan));
    EXPECT_EQ(valueRange(ComponentKind::Capacitor).min, 1e-12);
    EXPECT_EQ(valueRange(ComponentKind::Inductor).max, 10.0);
    EXPECT_EQ(valueRange(ComponentKind::Pot).min, 100.0);
    EXPECT_EQ(valueRange(ComponentKind::Switch).max, 0.0);
    EXPECT_EQ(windingResistanceRange().max, 10000.0);
}

TEST(SeriesChoice, DefaultsAndKinds) {
    const SeriesChoice choice;
    EXPECT_EQ(choice.forKind(ComponentKind::Resistor), PreferredSeries::E24);
    EXPECT_EQ(choice.forKind(ComponentKind::Capacitor), PreferredSeries::E12);
    EXPECT_EQ(choice.forKind(ComponentKind::Inductor), PreferredSeries::Free);
    EXPECT_EQ(choice.forKind(ComponentKind::Pot), PreferredSeries::Usual);
    EXPECT_EQ(choice.forKind(ComponentKind::Switch), PreferredSeries::Free);
    SeriesChoice other;
    other.inductors = PreferredSeries::E12;
    EXPECT_NE(choice, other);
}

TEST(DeviationPercent, RelativeToTheReference) {
    // The first argument is the reference: going from 4800 to 4700 gives about -2.08 %.
    EXPECT_DOUBLE_EQ(deviationPercent(4800, 4700), (4700.0 / 4800.0 - 1.0) * 100.0);
    // 1100 / 1000 - 1 is not exact in binary, hence a tolerance instead of equality.
    EXPECT_NEAR(deviationPercent(1000, 1100), 10.0, 1e-12);
}

}  // namespace
}  // namespace vntl
