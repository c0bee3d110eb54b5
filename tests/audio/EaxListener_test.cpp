/*
 * Checks how two EAX listener records are blended, using the small and large room presets as the
 * two ends. Each blend goes through InterpolateEaxListener, which takes the first record, the
 * second, the weight of the second and the record to fill; the results are compared with formulas
 * worked out in double precision. The last argument decides whether bad input is refused, so the
 * blend tests pass false and the validation test passes both values. Tests that need other field
 * values change local copies and leave the shared presets alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/EaxListener.h"

namespace {

TEST(EaxListener, BlendAtThreeTenthsFollowsEachFieldsRule)
{
    // At 0.3 the small room weighs 0.7 and the large room 0.3: roomLF gives -70 - 660 = -730. The
    // delays are blended geometrically after 0.0001 is added to each, so 0.014 and 0.069 enter as
    // 0.0141 and 0.0691, and the shift stays in the result.
    EaxListenerRecord out;
    ASSERT_TRUE(InterpolateEaxListener(kEaxSmallRoom, kEaxLargeRoom, 0.3f, out, false));
    EXPECT_EQ(out.environment, 26u);
    EXPECT_EQ(out.room, -700);                                      // linear, rounded
    EXPECT_EQ(out.roomHF, -1000);                                   // equal in both: kept
    EXPECT_EQ(out.roomLF, int32_t(std::lround(-100 * 0.7 - 2200 * 0.3)));
    EXPECT_NEAR(out.decayTime, std::pow(4.42, 0.7) * std::pow(20.0, 0.3), 1e-3);  // geometric
    EXPECT_NEAR(out.environmentSize, std::pow(1.7, 0.7) * std::pow(100.0, 0.3), 1e-3);
    EXPECT_FLOAT_EQ(out.decayLFRatio, 1.0f);
    EXPECT_NEAR(out.environmentDiffusion, 0.8 * 0.7 + 1.0 * 0.3, 1e-6);            // linear
    EXPECT_NEAR(out.airAbsorptionHF, -5.0 * 0.7 - 18.0 * 0.3, 1e-5);
    EXPECT_NEAR(out.reflectionsDelay, std::pow(0.0141, 0.7) * std::pow(0.0691, 0.3), 1e-5);  // shifted
    EXPECT_NEAR(out.reverbDelay, std::pow(0.0211, 0.7) * std::pow(0.1001, 0.3), 1e-5);
    EXPECT_EQ(out.flags, 63u);
}

TEST(EaxListener, JustAboveZeroKeepsTheSmallRoomsDelaysShifted)
{
    EaxListenerRecord out;
    // The weight is tiny but not zero, so the blend runs instead of the copy made at 0. The added
    // 0.0001 therefore shows in the delays, while room rounds back to -1000.
    ASSERT_TRUE(InterpolateEaxListener(kEaxSmallRoom, kEaxLargeRoom, 1e-6f, out, false));
    EXPECT_NEAR(out.reflectionsDelay, 0.014 + 0.0001, 1e-6);
    EXPECT_NEAR(out.reverbDelay, 0.021 + 0.0001, 1e-6);
    EXPECT_EQ(out.room, -1000);
}

TEST(EaxListener, EndsCopyTheirRecordAndDelaysAreCapped)
{
    EaxListenerRecord out;
    ASSERT_TRUE(InterpolateEaxListener(kEaxSmallRoom, kEaxLargeRoom, 0.0f, out, false));
    EXPECT_FLOAT_EQ(out.reflectionsDelay, 0.014f);  // no shift at the end itself
    // A weight above 1 counts as the far end: the result is the large room, not an extrapolation
    // past it.
    ASSERT_TRUE(InterpolateEaxListener(kEaxSmallRoom, kEaxLargeRoom, 1.5f, out, false));
    EXPECT_EQ(out.room, 0);
    EXPECT_FLOAT_EQ(out.decayTime, 20.0f);

    // Shifted delays near the top of their ranges would run past them: they stop at the ends.
    EaxListenerRecord a = kEaxLargeRoom, b = kEaxLargeRoom;
    a.reflectionsDelay = 0.3f;
    b.reflectionsDelay = 0.29f;
    a.reverbDelay = 0.1f;
    b.reverbDelay = 0.099f;
    // The weight must lie above 0, since a plain copy would not shift the delays. Near the first
    // record the shifted blend is about 0.30009 and 0.100099, just over the limits of 0.3 and 0.1.
    ASSERT_TRUE(InterpolateEaxListener(a, b, 0.001f, out, false));
    EXPECT_FLOAT_EQ(out.reflectionsDelay, 0.3f);
    EXPECT_FLOAT_EQ(out.reverbDelay, 0.1f);
}

TEST(EaxListener, FlagsKeepOnlyTheBitsSetInBoth)
{
    EaxListenerRecord a = kEaxSmallRoom, b = kEaxLargeRoom;
    a.flags = 0x3C;
    b.flags = 0x0F;
    EaxListenerRecord out;
    ASSERT_TRUE(InterpolateEaxListener(a, b, 0.5f, out, false));
    EXPECT_EQ(out.flags, 0x0Cu);
}

TEST(EaxListener, PansAreClampedToUnitLengthBeforeTheBlend)
{
    EaxListenerRecord a = kEaxSmallRoom, b = kEaxLargeRoom;
    a.reflectionsPan = CVector(3.0f, 0.0f, 4.0f);  // length 5: becomes (0.6, 0, 0.8)
    b.reflectionsPan = CVector(0.0f, 0.5f, 0.0f);  // short: kept
    EaxListenerRecord out;
    ASSERT_TRUE(InterpolateEaxListener(a, b, 0.25f, out, false));
    // With weights 0.75 and 0.25 the result is (0.45, 0.125, 0.6). Clamping after the blend
    // instead would shorten (2.25, 0.125, 3) and give about (0.6, 0.033, 0.8).
    EXPECT_NEAR(out.reflectionsPan.x, 0.6 * 0.75, 1e-6);
    EXPECT_NEAR(out.reflectionsPan.y, -0.5 * 0.75 + 0.5, 1e-6);
    EXPECT_NEAR(out.reflectionsPan.z, 0.8 * 0.75, 1e-6);
    EXPECT_EQ(out.reverbPan, CVector());

    CVector shortOne(0.1f, 0.2f, 0.3f);
    ClampToUnitLength(shortOne);
    EXPECT_EQ(shortOne, CVector(0.1f, 0.2f, 0.3f));
}

TEST(EaxListener, ValidationRefusesARecordOutOfRange)
{
    EXPECT_TRUE(IsValidEaxListener(kEaxSmallRoom));
    EXPECT_TRUE(IsValidEaxListener(kEaxLargeRoom));
    struct Case
    {
        const char* what;
        void (*spoil)(EaxListenerRecord&);
    };
    const Case cases[] = {
        {"environment", [](EaxListenerRecord& r) { r.environment = 27; }},
        {"size", [](EaxListenerRecord& r) { r.environmentSize = 0.5f; }},
        {"room", [](EaxListenerRecord& r) { r.room = 1; }},
        {"decay", [](EaxListenerRecord& r) { r.decayTime = 20.5f; }},
        {"reflections", [](EaxListenerRecord& r) { r.reflections = 1001; }},
        {"reverb delay", [](EaxListenerRecord& r) { r.reverbDelay = 0.2f; }},
        {"echo time", [](EaxListenerRecord& r) { r.echoTime = 0.05f; }},
        {"air", [](EaxListenerRecord& r) { r.airAbsorptionHF = 1.0f; }},
        {"lf reference", [](EaxListenerRecord& r) { r.lfReference = 1500.0f; }},
        {"flags", [](EaxListenerRecord& r) { r.flags = 0x100; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one field wrong at a time, so a refusal can only come
        // from that field.
        EaxListenerRecord bad = kEaxLargeRoom;
        c.spoil(bad);
        EXPECT_FALSE(IsValidEaxListener(bad)) << c.what;
        // Starting from the small room makes a stray write visible: room is -1000 here, and a half
        // blend would leave it near -500.
        EaxListenerRecord out = kEaxSmallRoom;
        EXPECT_FALSE(InterpolateEaxListener(kEaxSmallRoom, bad, 0.5f, out, true)) << c.what;
        EXPECT_EQ(out.room, kEaxSmallRoom.room) << c.what;  // untouched
        EXPECT_TRUE(InterpolateEaxListener(kEaxSmallRoom, bad, 0.5f, out, false)) << c.what;
    }
}

}  // namespace
