// CHandlingTable: the driving and physical data of the vehicle models, read once at start-up from
// "DATA\HANDLING.CFG". Each of the 57 handling identifiers has one record; a vehicle model names
// its identifier in the object-type file and its vehicles point at the record.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "vehicles/Transmission.h"

// The handling record of one identifier, in the file's units converted to the physics' per-step
// units (see CHandlingTable::ConvertEntry).
struct CHandlingEntry
{
    int32_t m_nIdentifier = 0;         // record index of the identifier
    float m_fMass = 0.0f;              // the vehicles' physical mass
    float m_fInvMass = 0.0f;           // 1 / mass; 0 for a mass that is not above 0
    float m_fTurnMass = 0.0f;          // (width^2 + length^2) x mass / 12, times 5 below 10
    CVector m_vecDimensions;           // width, length, height
    CVector m_vecCentreOfMass;         // in the model's frame
    uint8_t m_nPercentSubmerged = 0;   // how deep the vehicle floats, in percent
    float m_fBuoyancyConstant = 0.0f;  // 0.008 x mass x 100 / percent submerged; 0 for 0 percent
    float m_fTractionMultiplier = 0.0f;
    CTransmission m_transmission;
    float m_fBrakeDeceleration = 0.0f;  // per unit of brake pedal per fiftieth of a second
    float m_fColumn18 = 0.0f;           // kept; nothing reads it
    bool m_bColumn19 = false;           // kept; nothing reads it
    float m_fSteeringLock = 0.0f;       // the largest steering angle
    float m_fTractionLoss = 0.0f;       // grip factor while a wheel skids
    float m_fTractionBias = 0.0f;       // the front wheels' share of the grip
    float m_fSuspensionForceLevel = 0.0f;
    float m_fSuspensionDamping = 0.0f;
    float m_fSuspensionUpperLimit = 0.0f;
    float m_fSuspensionLowerLimit = 0.0f;
    float m_fSuspensionBias = 0.0f;  // front share of the spring force
    float m_fCollisionDamageMultiplier = 0.0f;
    uint32_t m_nModelFlags = 0;          // see the model flag bits below
    float m_fSeatOffsetDistance = 0.0f;  // how far from the door a ped stands to get in
    uint32_t m_nMonetaryValue = 0;
    uint8_t m_nFrontLights = 0;  // kinds of the lights
    uint8_t m_nRearLights = 0;
};

class CHandlingTable
{
public:
    static constexpr int32_t kNumHandlingEntries = 57;  // also the index that names no record
    static constexpr int32_t kIdentifierSlotSize = 14;  // zero-padded text slots
    static constexpr int32_t kFileBufferSize = 55000;   // the file is read whole into this
    static constexpr int32_t kLineBufferSize = 256;     // a longer line is cut at 255 characters
    static constexpr int32_t kNumColumns = 32;          // further fields of a line are ignored
    static constexpr int32_t kRcBandit = 40;            // keeps its file's maximum velocity

    // The identifiers in record order.
    static const char kIdentifiers[kNumHandlingEntries][kIdentifierSlotSize];

    // The five values set after the file is read; only the wheels' adhesion base is used (the
    // rolling resistance of an unbraked wheel, CVehicle::ProcessWheel).
    static float m_fFirstValue;
    static float m_fWheelAdhesionBase;
    static float m_fThirdValue;
    static float m_fFourthValue;
    static float m_fFifthValue;

    // ---- life -----------------------------------------------------------------------------------
    // Clears the table, reads the file (LoadHandlingData), then sets the five values; core set-up.
    static void Init();
    // Clears every record and value, as before Init.
    static void Shutdown();

    // ---- the file ---------------------------------------------------------------------------------
    // Reads "HANDLING.CFG" from "DATA" into the records it names; each line's record is
    // converted right after it. A missing file reads nothing (traced). The reading never passes
    // the loaded text: it stops at ";the end" (also with a carriage return after it) or at the
    // text's end. Empty lines are skipped, CR LF line ends are read, a line is cut at 255
    // characters, a field that is not a number reads 0, and a line whose identifier matches
    // none is skipped (traced).
    static void LoadHandlingData();
    // The conversions and derived values of one record (units, turn and inverse mass, buoyancy,
    // the drag-limited top speed, the gear table). A mass that is not above 0 derives nothing and
    // a percent submerged of 0 gives buoyancy 0 (both traced); a maximum velocity that is not
    // finite is taken as 0 (traced), and the top-speed search ends after at most
    // maximum velocity / 0.01 + 1 passes.
    static void ConvertEntry(CHandlingEntry& entry);

    // ---- identifiers ------------------------------------------------------------------------------
    // The index of the identifier that equals `name` (14 characters compared), or
    // kNumHandlingEntries when none does (or `name` is null).
    static int32_t FindHandlingIndex(const char* name);
    // The reader's own look-up: the first identifier of the `count` slots of `slotSize` bytes at
    // `table` that `token` begins with, or `count` when none.
    static int32_t FindIdentifierInLine(const char* token, const char* table, int32_t slotSize, int32_t count);

    // ---- records ------------------------------------------------------------------------------------
    // The record of a handling index; null outside 0..56.
    static CHandlingEntry* GetEntry(int32_t index);
    // The record the vehicles of the model take. A model whose identifier matched none (index
    // 57), or that is no vehicle model, gets the default record, a copy of the first record the
    // file filled, traced once per model.
    static CHandlingEntry* GetEntryForModel(int32_t modelIndex);
    // The default record (zeros when the file filled none).
    static CHandlingEntry* GetDefaultEntry() { return &sDefaultEntry; }

private:
    // Reads one line of the file into its record and converts it; the record's index, or
    // kNumHandlingEntries for a line that names none.
    static int32_t ReadLine(char* line, int32_t lineNumber);

    static CHandlingEntry sEntries[kNumHandlingEntries];
    static CHandlingEntry sDefaultEntry;
};
