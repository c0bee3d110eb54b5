// CParticleMgr: the table of the 68 particle types read from "DATA\PARTICLE.CFG". A type is known
// only by its number, the 0-based position of its line among the file's data lines; everything a
// particle does that its emitter does not pass comes from its type's record.
#pragma once

#include <cstdint>

#include "core/RGBA.h"

class CParticle;
namespace kit {
struct Raster;
}

// A particle type: the number of its data line in "PARTICLE.CFG", 0..67.
using ParticleType = int32_t;

// Behaviour bits of a type (column 37); bits not listed have no effect.
enum : uint32_t
{
    PARTICLE_FLAG_GROUND_AT_EMISSION = 0x1,  // the ground below the emission point is its ground level
    PARTICLE_FLAG_COLLIDES = 0x2,            // stops at the ground below its path every frame
    PARTICLE_FLAG_ALPHA_BLEND = 0x4,         // source alpha / inverse source alpha
    PARTICLE_FLAG_STRETCH_BY_MOVE = 0x8,     // stretched along its screen movement since the last draw
    PARTICLE_FLAG_STRETCH_BY_SPEED = 0x10,   // stretched along its velocity on the screen
    PARTICLE_FLAG_SPREAD_IN_HEIGHT = 0x20,   // the position and velocity spreads apply to z too
    PARTICLE_FLAG_LOOP_ANIMATION = 0x40,     // the animation goes back to firstFrame
    PARTICLE_FLAG_ADDITIVE_ALPHA = 0x80,     // source alpha / one (neither 0x4 nor 0x80: one / one)
    PARTICLE_FLAG_STRETCH_VERTICAL = 0x100,  // stretched vertically by its vertical speed
    PARTICLE_FLAG_SCREEN_SPACE = 0x400,      // x and y are pixels; drawn flat on the screen
    PARTICLE_FLAG_DIES_OFF_SCREEN = 0x800,   // dies more than 10 pixels off the screen
    PARTICLE_FLAG_STORED_LEVEL = 0x1000,     // reacts to the stored level (shell casings)
    PARTICLE_FLAG_STORES_LEVEL = 0x2000,     // stores the ground below the emission point as the level
};

// One type record, its fields in the order the game keeps them.
struct CParticleTypeInfo
{
    static constexpr int kNameSize = 20;  // 19 characters and the terminator

    int32_t id;                 // the number of the type's data line
    char name[kNameSize];       // column 0; not used by the game
    float createRangeSquared;   // column 36 squared: created only this near the camera; 0 = anywhere
    float defaultSize;          // column 9
    float sizeChange;           // column 10, added every frame
    int16_t swirlAngleStart;    // column 17, 1024ths of a circle
    int16_t swirlAngleStep;     // column 19; 0 = the angle never changes
    uint16_t swirlAngleDelay;   // column 18, frames between angle steps
    uint16_t swirlRadiusDelay;  // column 21
    float swirlRadiusStart;     // column 20; 0 = no swirl
    float swirlRadiusStep;      // column 22
    uint16_t intensityDelay;    // column 12
    int16_t intensityStep;      // column 13, subtracted at each step
    uint8_t intensityStart;     // column 11
    uint8_t alphaStart;         // column 14
    uint16_t alphaDelay;        // column 15
    int16_t alphaStep;          // column 16
    int16_t firstFrame;         // column 24
    uint16_t lastFrame;         // column 25; 0 = not animated
    uint16_t frameDelay;        // column 23: a frame lasts frameDelay + 2 frames; 0 = never advances
    int16_t spinSpeed;          // column 26, degrees a frame
    float gravity;              // column 27: positive falls, negative rises
    int32_t frictionCode;       // column 28: 50, 80, 90, 95, 96, 99 keep that percentage per 1/50 s
    int32_t lifeSpan;           // column 29, ms
    float positionJitter;       // column 30
    float velocityJitter;       // column 31
    float sizeChangeJitter;     // column 32
    int32_t spinJitter;         // column 33, degrees
    int32_t lifeJitter;         // column 34
    float stretch;              // column 35
    uint32_t flags;             // column 37, PARTICLE_FLAG_...
    CRGBA startColour;          // columns 1-3 (the fourth byte stays 0)
    uint8_t colourVariation;    // column 4, percent 0..100
    CRGBA endColour;            // columns 5-7
    int32_t colourFadeTime;     // column 8, ms; 0 = no fade
    kit::Raster** frames;       // the rasters of its animation frames (null for types without any)
    int32_t frameCount;         // how many rasters frames points to; frames are drawn clamped below it
    CParticle* activeList;      // head of its live particles
};

class CParticleMgr
{
public:
    static constexpr int kNumTypes = 68;
    static constexpr int kNumColumns = 38;         // tokens of a data line
    static constexpr int kFileBufferSize = 55000;  // the file must be smaller
    static constexpr int kLineSize = 500;          // characters of a line that are parsed
    static constexpr uint8_t kMaxColourVariation = 100;

    CParticleTypeInfo types[kNumTypes];

    // Every record cleared to zero (program start).
    CParticleMgr();

    // Reads the file again, then empties the 68 active lists; every level start, re-initialise
    // and saved-game read.
    void Initialise();
    // Reads "DATA\PARTICLE.CFG" into the table. A missing file keeps the table as it is; a data
    // line with fewer than 38 tokens leaves the rest of its record as it was; lines past the 68th
    // data line and after ";the end" are not read.
    void LoadConfig();
    // Parses a whole file image (as LoadConfig does with what it read): `length` bytes.
    void ParseConfig(const char* text, int32_t length);

    // The record of a type; null for a number outside 0..67.
    CParticleTypeInfo* GetInfo(ParticleType type) { return type >= 0 && type < kNumTypes ? &types[type] : nullptr; }
};

extern CParticleMgr gParticleMgr;
