/*
 * Blends two reverb records into one, field by field, and checks records against their ranges.
 * Levels, depths and factors are averaged in a straight line, while sizes, times, ratios and
 * frequencies are blended by proportion, so that going from 2 to 4 weighs as much as from 4 to 8.
 * The blend turns t into a pair of weights, s = 1 - t for a and t for b, and its helpers return
 * equal inputs unchanged. No state is kept between calls.
 */
#include "audio/EaxListener.h"

#include <cmath>

namespace {

constexpr float kLog2E = 1.442695f;
constexpr float kDelayShift = 0.0001f;  // keeps a delay of 0 out of the logarithm

// Arguments follow the order of the record's fields, leaving out environment, the two pans and
// flags. Many neighbours share a type, so two swapped values still compile. The pans keep what
// CVector's default construction gives them.
constexpr EaxListenerRecord MakeRecord(float size, float diffusion, int32_t room, int32_t roomHF, int32_t roomLF, float decay,
                             float decayHF, float decayLF, int32_t reflections, float reflectionsDelay, int32_t reverb,
                             float reverbDelay, float echoTime, float echoDepth, float modulationTime,
                             float modulationDepth, float airAbsorption, float hfReference, float lfReference,
                             float rolloff)
{
    EaxListenerRecord r;
    r.environment = 26;
    r.environmentSize = size;
    r.environmentDiffusion = diffusion;
    r.room = room;
    r.roomHF = roomHF;
    r.roomLF = roomLF;
    r.decayTime = decay;
    r.decayHFRatio = decayHF;
    r.decayLFRatio = decayLF;
    r.reflections = reflections;
    r.reflectionsDelay = reflectionsDelay;
    r.reverb = reverb;
    r.reverbDelay = reverbDelay;
    r.echoTime = echoTime;
    r.echoDepth = echoDepth;
    r.modulationTime = modulationTime;
    r.modulationDepth = modulationDepth;
    r.airAbsorptionHF = airAbsorption;
    r.hfReference = hfReference;
    r.lfReference = lfReference;
    r.roomRolloffFactor = rolloff;
    r.flags = 63;
    return r;
}

float Linear(float a, float b, float s, float t)
{
    return a == b ? a : a * s + b * t;
}

int32_t LinearRounded(int32_t a, int32_t b, float s, float t)
{
    if (a == b)
        return a;
    // lround takes halves away from zero: 429 and 1000 at s = t = 0.5 make 714.5, stored as 715.
    return int32_t(std::lround(float(a) * s + float(b) * t));
}

// a^s x b^t, worked out as 2 to the power of log2 e x (t ln b + s ln a).
float Geometric(float a, float b, float s, float t)
{
    // Unequal inputs must both be above 0 for the logarithm; equal ones leave before it. Sizes 1.7
    // and 100 at the midpoint give the square root of 170, about 13.04, where a straight line
    // would give 50.85.
    if (a == b)
        return a;
    return std::exp2(kLog2E * (t * std::log(b) + s * std::log(a)));
}

float GeometricShifted(float a, float b, float s, float t)
{
    if (a == b)
        return a;
    // The shift stays in the result: 0 and 0.1 at the midpoint give the square root of 0.0001 x
    // 0.1001, about 0.0032.
    return Geometric(a + kDelayShift, b + kDelayShift, s, t);
}

CVector Pan(CVector a, CVector b, float s)
{
    if (a == b)
        return a;
    // Both are copies, so the caller's records keep their vectors. With each end at most 1 long, a
    // point between them is too.
    ClampToUnitLength(a);
    ClampToUnitLength(b);
    return CVector((a.x - b.x) * s + b.x, (a.y - b.y) * s + b.y, (a.z - b.z) * s + b.z);
}

bool Within(float value, float low, float high)
{
    return value >= low && value <= high;
}

}  // namespace

const EaxListenerRecord kEaxSmallRoom = MakeRecord(1.7f, 0.8f, -1000, -1000, -100, 4.42f, 0.14f, 1.0f, 429, 0.014f,
                                                   1023, 0.021f, 0.25f, 0.0f, 0.25f, 0.0f, -5.0f, 2727.1f, 250.0f,
                                                   0.0f);
const EaxListenerRecord kEaxLargeRoom = MakeRecord(100.0f, 1.0f, 0, -1000, -2200, 20.0f, 1.39f, 1.0f, 1000, 0.069f, 400,
                                                   0.1f, 0.25f, 1.0f, 3.982f, 0.0f, -18.0f, 3530.8f, 417.9f, 6.7f);

bool InterpolateEaxListener(const EaxListenerRecord& a, const EaxListenerRecord& b, float t, EaxListenerRecord& out,
                            bool validate)
{
    // Comes before the shortcuts for t, so an invalid record is refused even when only the other
    // one would be copied.
    if (validate && (!IsValidEaxListener(a) || !IsValidEaxListener(b)))
        return false;
    if (t >= 1.0f) {
        out = b;
        return true;
    }
    if (t <= 0.0f) {
        out = a;
        return true;
    }
    const float s = 1.0f - t;
    EaxListenerRecord r;
    r.environment = a.environment == b.environment ? a.environment : 26;
    r.environmentSize = Geometric(a.environmentSize, b.environmentSize, s, t);
    r.environmentDiffusion = Linear(a.environmentDiffusion, b.environmentDiffusion, s, t);
    r.room = LinearRounded(a.room, b.room, s, t);
    r.roomHF = LinearRounded(a.roomHF, b.roomHF, s, t);
    r.roomLF = LinearRounded(a.roomLF, b.roomLF, s, t);
    r.decayTime = Geometric(a.decayTime, b.decayTime, s, t);
    r.decayHFRatio = Geometric(a.decayHFRatio, b.decayHFRatio, s, t);
    r.decayLFRatio = Geometric(a.decayLFRatio, b.decayLFRatio, s, t);
    r.reflections = LinearRounded(a.reflections, b.reflections, s, t);
    r.reflectionsDelay = GeometricShifted(a.reflectionsDelay, b.reflectionsDelay, s, t);
    r.reflectionsPan = Pan(a.reflectionsPan, b.reflectionsPan, s);
    r.reverb = LinearRounded(a.reverb, b.reverb, s, t);
    r.reverbDelay = GeometricShifted(a.reverbDelay, b.reverbDelay, s, t);
    r.reverbPan = Pan(a.reverbPan, b.reverbPan, s);
    r.echoTime = Geometric(a.echoTime, b.echoTime, s, t);
    r.echoDepth = Linear(a.echoDepth, b.echoDepth, s, t);
    r.modulationTime = Geometric(a.modulationTime, b.modulationTime, s, t);
    r.modulationDepth = Linear(a.modulationDepth, b.modulationDepth, s, t);
    r.airAbsorptionHF = Linear(a.airAbsorptionHF, b.airAbsorptionHF, s, t);
    r.hfReference = Geometric(a.hfReference, b.hfReference, s, t);
    r.lfReference = Geometric(a.lfReference, b.lfReference, s, t);
    r.roomRolloffFactor = Linear(a.roomRolloffFactor, b.roomRolloffFactor, s, t);
    r.flags = a.flags & b.flags;
    // The shift in GeometricShifted can carry a delay just past its limit: towards the large
    // room's reverb delay of 0.1 the blend nears 0.1001. The caps bring both delays back into
    // range.
    if (r.reflectionsDelay > 0.3f)
        r.reflectionsDelay = 0.3f;
    if (r.reverbDelay > 0.1f)
        r.reverbDelay = 0.1f;
    out = r;
    return true;
}

bool IsValidEaxListener(const EaxListenerRecord& r)
{
    // environment is unsigned, so only its upper end is tested. flags may use the low eight bits:
    // 63 passes, 256 fails. The two pans take no part in the test.
    return r.environment <= 26 && Within(r.environmentSize, 1.0f, 100.0f) &&
           Within(r.environmentDiffusion, 0.0f, 1.0f) && r.room >= -10000 && r.room <= 0 && r.roomHF >= -10000 &&
           r.roomHF <= 0 && r.roomLF >= -10000 && r.roomLF <= 0 && Within(r.decayTime, 0.1f, 20.0f) &&
           Within(r.decayHFRatio, 0.1f, 2.0f) && Within(r.decayLFRatio, 0.1f, 2.0f) && r.reflections >= -10000 &&
           r.reflections <= 1000 && Within(r.reflectionsDelay, 0.0f, 0.3f) && r.reverb >= -10000 &&
           r.reverb <= 2000 && Within(r.reverbDelay, 0.0f, 0.1f) && Within(r.echoTime, 0.075f, 0.25f) &&
           Within(r.echoDepth, 0.0f, 1.0f) && Within(r.modulationTime, 0.04f, 4.0f) &&
           Within(r.modulationDepth, 0.0f, 1.0f) && Within(r.airAbsorptionHF, -100.0f, 0.0f) &&
           Within(r.hfReference, 1000.0f, 20000.0f) && Within(r.lfReference, 20.0f, 1000.0f) &&
           Within(r.roomRolloffFactor, 0.0f, 10.0f) && (r.flags & ~0xFFu) == 0;
}

void ClampToUnitLength(CVector& vector)
{
    const float length = vector.Magnitude();
    // A zero vector fails this test, so the division is reached only with a length above 1.
    if (length > 1.0f)
        vector *= 1.0f / length;
}
