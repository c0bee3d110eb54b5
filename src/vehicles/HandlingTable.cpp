/*
 * Turns the text of the handling file into one record per identifier and hands the records out by
 * index or by model. Init clears the table, LoadHandlingData cuts the text into lines, ReadLine
 * splits a line and stores its fields, and ConvertEntry then rescales the record in place. Because
 * the conversion overwrites the values as read, a record must pass through it once per reading.
 * The default record is copied when the lines are done, and GetEntryForModel falls back on it.
 */
#include "vehicles/HandlingTable.h"

#include <algorithm>
#include <bitset>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "core/Debug.h"
#include "core/FileAccess.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"

// The position in this list is the record index, so an insertion moves the later records, and
// kRcBandit (40) must go on pointing at RCBANDIT. No identifier here is the beginning of another,
// which FindIdentifierInLine relies on: a new name starting with BUS, placed after it, would be
// taken for BUS.
const char CHandlingTable::kIdentifiers[kNumHandlingEntries][kIdentifierSlotSize] = {
    "LANDSTAL", "IDAHO",    "STINGER",  "LINERUN", "PEREN",    "SENTINEL", "PATRIOT",  "FIRETRUK", "TRASH",
    "STRETCH",  "MANANA",   "INFERNUS", "BLISTA",  "PONY",     "MULE",     "CHEETAH",  "AMBULAN",  "FBICAR",
    "MOONBEAM", "ESPERANT", "TAXI",     "KURUMA",  "BOBCAT",   "SNOWVAN",  "BFINJECT", "POLICE",   "ENFORCER",
    "SECURICA", "BANSHEE",  "PREDATOR", "BUS",     "RHINO",    "BARRACKS", "TRAIN",    "HELI",     "DODO",
    "COACH",    "CABBIE",   "STALLION", "RUMPO",   "RCBANDIT", "BELLYUP",  "WASHVAN",  "MAFIA",    "YARDIE",
    "YAKUZA",   "DIABLOS",  "COLUMB",   "HOODS",   "AIRTRAIN", "DEADDODO", "SPEEDER",  "REEFER",   "PANLANT",
    "FLATBED",  "YANKEE",   "ZEBRACAB",
};

float CHandlingTable::m_fFirstValue = 0.0f;
float CHandlingTable::m_fWheelAdhesionBase = 0.0f;
float CHandlingTable::m_fThirdValue = 0.0f;
float CHandlingTable::m_fFourthValue = 0.0f;
float CHandlingTable::m_fFifthValue = 0.0f;
CHandlingEntry CHandlingTable::sEntries[kNumHandlingEntries];
CHandlingEntry CHandlingTable::sDefaultEntry;

namespace {

constexpr const char* kFileName = "HANDLING.CFG";
constexpr const char* kEndMarker = ";the end";

// The top-speed search steps down 0.01 a pass; no sound vehicle needs more passes than this
// (a maximum velocity of 1000 units a fiftieth of a second), so a value from a broken file
// cannot hold the start-up for long.
constexpr int64_t kMaxTopSpeedPasses = 100000;

// Models already told that they take the default record.
std::bitset<CModelInfoStore::kNumModels> gModelsGivenDefault;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A decimal field, read as the run-time's text-to-double reads it (not a number: 0) and kept as
// a float; a value beyond the float's range becomes an infinity of its sign.
float ReadDecimal(const char* field)
{
    // The range is tested while the value is still a double, since converting one that a float
    // cannot hold is undefined. A NaN fails both comparisons and comes through as a NaN;
    // ConvertEntry catches it for the mass and the maximum velocity.
    const double value = std::strtod(field, nullptr);
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// A whole-number field, read as the text-to-int conversion reads it (not a number: 0); a value
// beyond the 32-bit range is held at its end.
int32_t ReadInteger(const char* field)
{
    // Where long has 64 bits the clamp does the limiting; where it has 32, strtol itself already
    // stops at the ends.
    const long value = std::strtol(field, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// A hexadecimal field ("%x", with or without "0x"; not a number: 0), in 32 bits.
uint32_t ReadHexadecimal(const char* field)
{
    return static_cast<uint32_t>(std::strtoul(field, nullptr, 16));
}

// Stores column `column` (1..31) of a line into the record, as the file's table gives it.
void StoreColumn(CHandlingEntry& entry, int32_t column, const char* field)
{
    CTransmission& gearbox = entry.m_transmission;
    // clang-format off
    switch (column) {
    case 1: entry.m_fMass = ReadDecimal(field); break;
    case 2: entry.m_vecDimensions.x = ReadDecimal(field); break;
    case 3: entry.m_vecDimensions.y = ReadDecimal(field); break;
    case 4: entry.m_vecDimensions.z = ReadDecimal(field); break;
    case 5: entry.m_vecCentreOfMass.x = ReadDecimal(field); break;
    case 6: entry.m_vecCentreOfMass.y = ReadDecimal(field); break;
    case 7: entry.m_vecCentreOfMass.z = ReadDecimal(field); break;
    // Held in a byte, so just the low eight bits of the number survive: 300 would be stored as 44.
    // The gear count and the two light columns are narrowed in the same way.
    case 8: entry.m_nPercentSubmerged = static_cast<uint8_t>(ReadInteger(field)); break;
    case 9: entry.m_fTractionMultiplier = ReadDecimal(field); break;
    case 10: entry.m_fTractionLoss = ReadDecimal(field); break;
    case 11: entry.m_fTractionBias = ReadDecimal(field); break;
    case 12: gearbox.m_nNumberOfGears = static_cast<uint8_t>(ReadInteger(field)); break;
    case 13: gearbox.m_fMaxVelocity = ReadDecimal(field); break;
    // The first of three factors on this column. A 20 in the file becomes 8 here, 0.0032 at the
    // start of ConvertEntry, and 0.0016 at its end, or 0.0008 with drive type '4'.
    case 14: gearbox.m_fEngineAcceleration = ReadDecimal(field) * 0.4f; break;
    // Just the first character of the field is kept; ConvertEntry compares it with the character
    // '4', not the number.
    case 15: gearbox.m_nDriveType = field[0]; break;
    case 16: gearbox.m_nSecondType = field[0]; break;
    case 17: entry.m_fBrakeDeceleration = ReadDecimal(field); break;
    case 18: entry.m_fColumn18 = ReadDecimal(field); break;
    case 19: entry.m_bColumn19 = ReadInteger(field) != 0; break;
    case 20: entry.m_fSteeringLock = ReadDecimal(field); break;
    case 21: entry.m_fSuspensionForceLevel = ReadDecimal(field); break;
    case 22: entry.m_fSuspensionDamping = ReadDecimal(field); break;
    case 23: entry.m_fSeatOffsetDistance = ReadDecimal(field); break;
    case 24: entry.m_fCollisionDamageMultiplier = ReadDecimal(field); break;
    case 25: entry.m_nMonetaryValue = static_cast<uint32_t>(ReadInteger(field)); break;
    case 26: entry.m_fSuspensionUpperLimit = ReadDecimal(field); break;
    case 27: entry.m_fSuspensionLowerLimit = ReadDecimal(field); break;
    case 28: entry.m_fSuspensionBias = ReadDecimal(field); break;
    case 29:
        entry.m_nModelFlags = ReadHexadecimal(field);
        // The gearbox gets the lowest eight of the flag bits, so a field of 1A05 gives it 05.
        gearbox.m_nGearboxFlags = static_cast<uint8_t>(entry.m_nModelFlags);
        break;
    case 30: entry.m_nFrontLights = static_cast<uint8_t>(ReadInteger(field)); break;
    case 31: entry.m_nRearLights = static_cast<uint8_t>(ReadInteger(field)); break;
    default: break;
    }
    // clang-format on
}

}  // namespace

// ---- life -------------------------------------------------------------------------------------------

void CHandlingTable::Init()
{
    // Clearing first means that a repeated Init does not convert values left from an earlier
    // reading. It also zeroes the five values, which is why they are set after it.
    Shutdown();
    LoadHandlingData();
    m_fFirstValue = 0.1f;
    m_fWheelAdhesionBase = 0.9f;
    m_fThirdValue = 1.0f;
    m_fFourthValue = 0.8f;
    m_fFifthValue = 0.98f;
}

void CHandlingTable::Shutdown()
{
    for (CHandlingEntry& entry : sEntries)
        entry = CHandlingEntry();
    sDefaultEntry = CHandlingEntry();
    m_fFirstValue = m_fWheelAdhesionBase = m_fThirdValue = m_fFourthValue = m_fFifthValue = 0.0f;
    // The messages about the default record can appear again after the next reading.
    gModelsGivenDefault.reset();
}

// ---- the file -----------------------------------------------------------------------------------------

void CHandlingTable::LoadHandlingData()
{
    std::vector<char> text(kFileBufferSize);
    CFileAccess::SetDir("DATA");
    const int32_t length = CFileAccess::LoadFile(kFileName, text.data(), kFileBufferSize, "rb");
    CFileAccess::SetDir("");
    // The table was cleared before, so after a failed load the records and the default stay at
    // their initial values and look-ups still return a record.
    if (length < 0) {
        TraceMessage("Failed to load %s; no vehicle has handling data\n", kFileName);
        return;
    }

    // The count of records stands for "no line has filled a record yet".
    int32_t firstRecord = kNumHandlingEntries;
    const size_t end = static_cast<size_t>(length);
    size_t at = 0;
    for (int32_t lineNumber = 1; at < end; lineNumber++) {
        const char* start = text.data() + at;
        // The search is bounded by the loaded length, so the text needs no closing zero, and a
        // last line without a line feed runs to the end.
        const char* feed = static_cast<const char*>(std::memchr(start, '\n', end - at));
        size_t lineLength = feed ? static_cast<size_t>(feed - start) : end - at;
        // The position moves on by the full length before the line is trimmed or cut. For "AB"
        // with CR LF it advances by 4 while the line shrinks to 2, and the tail of an overlong
        // line is not mistaken for a new line.
        at += lineLength + (feed ? 1 : 0);
        // A line ended by CR LF is read without its CR.
        if (lineLength > 0 && start[lineLength - 1] == '\r')
            lineLength--;
        if (lineLength >= static_cast<size_t>(kLineBufferSize)) {
            TraceMessage("%s: line %d is longer than %d characters; the rest is not read\n", kFileName, lineNumber,
                         kLineBufferSize - 1);
            // Leaves the last byte of the buffer for the closing zero.
            lineLength = kLineBufferSize - 1;
        }
        char line[kLineBufferSize];
        std::memcpy(line, start, lineLength);
        line[lineLength] = '\0';

        // Must come before the test for ';': the end marker starts with one too and would
        // otherwise be passed over as a comment.
        if (std::strcmp(line, kEndMarker) == 0)
            break;
        if (line[0] == ';')
            continue;
        const int32_t record = ReadLine(line, lineNumber);
        // A skipped line returns the count again, so this goes on trying until a line has filled a
        // record.
        if (firstRecord == kNumHandlingEntries)
            firstRecord = record;
    }
    // Copied after the loop, so if a later line names the same identifier again, the default has
    // that line's values.
    if (firstRecord < kNumHandlingEntries)
        sDefaultEntry = sEntries[firstRecord];
}

// Works in place: each separator after a field is overwritten with a zero and the fields point
// into the caller's buffer, so they last no longer than that line.
int32_t CHandlingTable::ReadLine(char* line, int32_t lineNumber)
{
    // Split at blanks and tabs; fields after the 32nd are ignored.
    const char* fields[kNumColumns];
    int32_t count = 0;
    for (char* at = line; count < kNumColumns;) {
        while (IsBlank(*at))
            at++;
        if (*at == '\0')
            break;
        fields[count++] = at;
        while (*at != '\0' && !IsBlank(*at))
            at++;
        // At the end of the text the position stays on the zero, and the next pass stops there
        // instead of running past it.
        if (*at != '\0')
            *at++ = '\0';
    }
    // An empty line (or one of blanks) holds no vehicle.
    if (count == 0)
        return kNumHandlingEntries;

    const int32_t index =
        FindIdentifierInLine(fields[0], &kIdentifiers[0][0], kIdentifierSlotSize, kNumHandlingEntries);
    if (index == kNumHandlingEntries) {
        TraceMessage("%s: line %d names the handling identifier %s, which is none of the table's; it is skipped\n",
                     kFileName, lineNumber, fields[0]);
        return kNumHandlingEntries;
    }
    CHandlingEntry& entry = sEntries[index];
    // Set before the conversion, which uses it for its messages and to recognise kRcBandit.
    entry.m_nIdentifier = index;
    // A short line leaves the columns it lacks as they are, which is zero for a record that Init
    // has cleared and no earlier line has filled.
    for (int32_t column = 1; column < count; column++)
        StoreColumn(entry, column, fields[column]);
    ConvertEntry(entry);
    return index;
}

// Rescales in place, so running it twice on the same values would scale them twice. The order of
// the steps matters: the top-speed search needs the converted units and the derived drag, and the
// gear table comes last.
void CHandlingTable::ConvertEntry(CHandlingEntry& entry)
{
    CTransmission& gearbox = entry.m_transmission;
    const char* name =
        entry.m_nIdentifier >= 0 && entry.m_nIdentifier < kNumHandlingEntries ? kIdentifiers[entry.m_nIdentifier] : "?";

    // 1. Into per-step units.
    gearbox.m_fEngineAcceleration *= 0.0004f;
    // A file value of 180 becomes 1.0 unit per step.
    gearbox.m_fMaxVelocity *= 0.0055555599f;
    entry.m_fBrakeDeceleration *= 0.0004f;
    // ReadDecimal can deliver an infinity, and stepping down from that by 0.01 would get nowhere.
    // With 0 the search below makes no pass at all.
    if (!std::isfinite(gearbox.m_fMaxVelocity)) {
        TraceMessage("%s: the maximum velocity of %s is not a number; it is taken as 0\n", kFileName, name);
        gearbox.m_fMaxVelocity = 0.0f;
    }

    // 2.-4. The values derived from the mass.
    const float mass = entry.m_fMass;
    const float width = entry.m_vecDimensions.x, length = entry.m_vecDimensions.y, height = entry.m_vecDimensions.z;
    // A NaN already fails the comparison with 0; isfinite is there for an infinite mass.
    const bool usableMass = mass > 0.0f && std::isfinite(mass);
    if (usableMass) {
        // With mass 1500, width 2 and length 5 this gives (4 + 25) x 1500 / 12 = 3625.
        entry.m_fTurnMass = (width * width + length * length) * mass * 0.0833333f;
        // A small result is multiplied, not raised to 10: mass 10, width 1 and length 2 give 4.17,
        // which becomes 20.8.
        if (entry.m_fTurnMass < 10.0f)
            entry.m_fTurnMass *= 5.0f;
        entry.m_fInvMass = 1.0f / mass;
    } else {
        TraceMessage("%s: %s has a mass of %g; nothing is derived from it\n", kFileName, name,
                     static_cast<double>(mass));
        entry.m_fTurnMass = 0.0f;
        entry.m_fInvMass = 0.0f;
    }
    // Keeps the division below from meeting a zero. With mass 1500 and 75 percent the constant is
    // 0.008 x 1500 x 100 / 75 = 16.
    if (entry.m_nPercentSubmerged == 0) {
        TraceMessage("%s: %s floats 0 percent submerged; its buoyancy is 0\n", kFileName, name);
        entry.m_fBuoyancyConstant = 0.0f;
    } else {
        entry.m_fBuoyancyConstant =
            usableMass ? 0.008f * mass * 100.0f / static_cast<float>(entry.m_nPercentSubmerged) : 0.0f;
    }

    // 5. The drag-limited top speed: step down from the maximum velocity until the engine's
    // drive term reaches the drag term. The loop ends by itself within maximum velocity / 0.01
    // + 1 passes, when the speed has gone below 0; the count makes sure of it.
    const float dragArea = usableMass ? static_cast<float>(0.5 * width * height / mass) : 0.0f;
    float speed = gearbox.m_fMaxVelocity;
    // These two starting values let the first pass run before either term has been worked out.
    float driveTerm = 0.0f;
    float dragTerm = 100.0f;
    // The limit is applied in double, before the cast, because a huge velocity would not fit the
    // integer.
    const int64_t passes =
        speed > 0.0f ? static_cast<int64_t>(std::min<double>(speed / 0.01 + 1.0, kMaxTopSpeedPasses)) : 0;
    // The drive term does not change with the speed; the drag term falls with it. Take velocity
    // 1.0, acceleration 0.0032 and drag area 0.001: the drive term is 0.000533, the drag is about
    // 0.001 x speed cubed, and the search stops at about 0.81 after 19 passes.
    for (int64_t pass = 0; pass < passes && driveTerm < dragTerm && speed > 0.0f; pass++) {
        speed -= 0.01f;
        driveTerm = gearbox.m_fEngineAcceleration * 0.16666666f;
        dragTerm = speed * (1.0f - 1.0f / (1.0f + dragArea * speed * speed));
    }
    if (passes == kMaxTopSpeedPasses && driveTerm < dragTerm && speed > 0.0f)
        TraceMessage("%s: the top speed of %s is not found within %lld passes; it is taken as %g\n", kFileName, name,
                     static_cast<long long>(kMaxTopSpeedPasses), static_cast<double>(speed));

    // 6. The remote-controlled bandit keeps the maximum velocity of its line.
    if (entry.m_nIdentifier != kRcBandit) {
        gearbox.m_fTopSpeed = speed;
        // The velocity from the line was just the starting point of the search: a top speed of
        // 0.81 leaves a maximum velocity of 0.972.
        gearbox.m_fMaxVelocity = 1.2f * speed;
    } else {
        gearbox.m_fTopSpeed = gearbox.m_fMaxVelocity;
    }
    // 7.-9.
    gearbox.m_fMaxReverseVelocity = -0.2f;
    // Must stay after the search, which works with the undivided acceleration; dividing earlier
    // would lower the top speed found.
    gearbox.m_fEngineAcceleration *= gearbox.m_nDriveType == '4' ? 0.25f : 0.5f;
    // Called once the velocities and the acceleration have their final values.
    gearbox.SetupGearRatios();
}

// ---- identifiers -------------------------------------------------------------------------------------

int32_t CHandlingTable::FindHandlingIndex(const char* name)
{
    if (!name)
        return kNumHandlingEntries;
    for (int32_t i = 0; i < kNumHandlingEntries; i++) {
        // The comparison takes in the closing zero, so the whole name has to match: POLICECAR
        // finds nothing here, while FindIdentifierInLine would accept it as POLICE.
        if (std::strncmp(name, kIdentifiers[i], kIdentifierSlotSize) == 0)
            return i;
    }
    return kNumHandlingEntries;
}

int32_t CHandlingTable::FindIdentifierInLine(const char* token, const char* table, int32_t slotSize, int32_t count)
{
    for (int32_t i = 0; i < count; i++) {
        const char* identifier = table + static_cast<ptrdiff_t>(i) * slotSize;
        // The bounded length also suits an identifier that fills its slot without a closing zero.
        // An empty slot has length 0 and would match any token, so it is passed over.
        const size_t length = strnlen(identifier, static_cast<size_t>(slotSize));
        if (length > 0 && std::strncmp(token, identifier, length) == 0)
            return i;
    }
    return count;
}

// ---- records -----------------------------------------------------------------------------------------

CHandlingEntry* CHandlingTable::GetEntry(int32_t index)
{
    return index >= 0 && index < kNumHandlingEntries ? &sEntries[index] : nullptr;
}

CHandlingEntry* CHandlingTable::GetEntryForModel(int32_t modelIndex)
{
    const CModelInfo* model = CModelInfoStore::GetModelInfo(modelIndex);
    if (model && model->kind == MODEL_KIND_VEHICLE) {
        // An identifier index outside the table yields null here and falls through to the default
        // record.
        if (CHandlingEntry* entry = GetEntry(static_cast<const CVehicleModelInfo*>(model)->handlingId))
            return entry;
    }
    // Guards the bit set against an index beyond its size. Such an index has no bit to remember it
    // by, so it is traced at each call.
    const bool known = modelIndex >= 0 && modelIndex < CModelInfoStore::kNumModels;
    if (!known || !gModelsGivenDefault[static_cast<size_t>(modelIndex)]) {
        if (known)
            gModelsGivenDefault.set(static_cast<size_t>(modelIndex));
        TraceMessage("Model %d has no handling record of its own; its vehicles take the default one\n", modelIndex);
    }
    return &sDefaultEntry;
}
