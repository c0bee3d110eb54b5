// The room reverb of the reverb provider as one listener record, blended between a small room and
// a large room by how enclosed the listener is. Pure arithmetic on records.
#pragma once

#include <cstdint>

#include "core/Vector.h"

struct EaxListenerRecord
{
    uint32_t environment = 0;          // 0..26
    float environmentSize = 1.0f;      // 1.0..100.0
    float environmentDiffusion = 0.0f; // 0.0..1.0
    int32_t room = 0;                  // mB, -10000..0
    int32_t roomHF = 0;                // mB, -10000..0
    int32_t roomLF = 0;                // mB, -10000..0
    float decayTime = 1.0f;            // s, 0.1..20.0
    float decayHFRatio = 1.0f;         // 0.1..2.0
    float decayLFRatio = 1.0f;         // 0.1..2.0
    int32_t reflections = 0;           // mB, -10000..1000
    float reflectionsDelay = 0.0f;     // s, 0.0..0.3
    CVector reflectionsPan;
    int32_t reverb = 0;                // mB, -10000..2000
    float reverbDelay = 0.0f;          // s, 0.0..0.1
    CVector reverbPan;
    float echoTime = 0.25f;            // s, 0.075..0.25
    float echoDepth = 0.0f;            // 0.0..1.0
    float modulationTime = 0.25f;      // s, 0.04..4.0
    float modulationDepth = 0.0f;      // 0.0..1.0
    float airAbsorptionHF = 0.0f;      // mB, -100.0..0.0
    float hfReference = 5000.0f;       // Hz, 1000.0..20000.0
    float lfReference = 250.0f;        // Hz, 20.0..1000.0
    float roomRolloffFactor = 0.0f;    // 0.0..10.0
    uint32_t flags = 0;                // only the low 8 bits
};

// The two rooms the listener's surroundings blend between. The large room is also the record the
// reverb provider starts with.
extern const EaxListenerRecord kEaxSmallRoom;
extern const EaxListenerRecord kEaxLargeRoom;

// Blends a (t = 0) towards b (t = 1) into out. With validate set both records must be valid, else
// false and out is untouched; otherwise true.
bool InterpolateEaxListener(const EaxListenerRecord& a, const EaxListenerRecord& b, float t, EaxListenerRecord& out,
                            bool validate);
// Every field inside its range.
bool IsValidEaxListener(const EaxListenerRecord& record);
// A vector longer than 1.0 is scaled to length 1.0; a shorter one is left as it is.
void ClampToUnitLength(CVector& vector);
