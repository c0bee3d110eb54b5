// CObjectData: the physical constants of the dynamic map objects, one record per line of the text
// file "DATA\OBJECT.DAT"; a model's record is named by its objectDataIndex.
#pragma once

#include <cstdint>

class CObject;

class CObjectData
{
public:
    static constexpr int32_t kNumRecords = 168;
    static constexpr int32_t kFileBufferSize = 55000;  // the whole file is read at once
    static constexpr float kFixedMass = 99998.0f;      // from this mass up an object never moves

    float mass = 0.0f;              // column 2
    float turnMass = 0.0f;          // column 3
    float airResistance = 0.0f;     // column 4
    float elasticity = 0.0f;        // column 5
    float buoyancy = 0.0f;          // 0.008 x mass x 100 / column 6 (the share under water afloat, in %)
    float uprootLimit = 0.0f;       // column 7: impulse a resting object stands before it is knocked loose
    float damageMultiplier = 0.0f;  // column 8: scales collision impulses into damage
    uint8_t damageEffect = 0;       // column 9
    uint8_t collisionKind = 0;      // column 10: the collision step's sub-step rule
    uint8_t queryFlag = 0;          // column 11: 1 makes the object an obstacle for the camera's lines
    uint8_t spare = 0;

    static CObjectData records[kNumRecords];

    // Reads the table from the game folder and gives each named model the index of its record.
    // Up to a "*" (or the end of the file); ";" starts a comment to the end of its line and
    // commas count as blanks. Each line is a model name and ten values; missing values are 0 and
    // traced. A line whose model is not known takes no record ("CObjectData: Cannot find object
    // %s\n"); lines beyond the table's 168 records are traced and dropped. A missing file leaves
    // every model without object data (traced).
    static void Load(const char* path);
    // Copies the model's record into the object; nothing for a model without one. From a mass of
    // 99998.0 up the object is fixed, weightless and explosion-proof.
    static void ApplyTo(int32_t model, CObject* object);
};
