/*
 * Turns a text table of object properties into a fixed array of records and hands their values to
 * props. Load walks the file once, splits each line into a CObjectDataLine and, if the model is
 * known, fills the next free record and writes its index into the model. ApplyTo goes the other
 * way, from model to index to record, and copies the values into an object. Load therefore has to
 * run before the objects that need its values are set up.
 */
#include "world/ObjectData.h"

#include <cstdio>
#include <cstring>

#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/TextFields.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "world/Object.h"

CObjectData CObjectData::records[kNumRecords];

namespace {

constexpr int32_t kLineSize = 256;
constexpr int32_t kValueCount = 10;  // after the name
constexpr float kBuoyancyScale = 0.008f * 100.0f;

char gFileBuffer[CObjectData::kFileBufferSize];

bool IsLineBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r';
}

// One line of the table: its model name and its values, as read.
struct CObjectDataLine
{
    char name[CModelInfo::kNameSize] = {};
    bool nameTooLong = false;
    float mass = 0.0f, turnMass = 0.0f, airResistance = 0.0f, elasticity = 0.0f, percentSubmerged = 0.0f,
          uprootLimit = 0.0f, damageMultiplier = 0.0f;
    int32_t damageEffect = 0, collisionKind = 0, queryFlag = 0;
    int32_t valuesRead = 0;
};

// Reads a line whose commas are already blanks: the name into its field (a longer one is marked,
// never copied past the field), then the values, the floats finite and the three bytes 0..255;
// those missing stay 0, and one out of its range is refused (traced) and stays 0.
CObjectDataLine ReadLine(const char* line, const char* path)
{
    CObjectDataLine out;
    while (*line == ' ' || *line == '\t')
        line++;
    size_t length = std::strcspn(line, " \t");
    // The name and its terminator must both fit, so a name of exactly kNameSize characters is
    // already too long. Its shortened copy serves the traces only; Load does not look it up.
    out.nameTooLong = length >= sizeof out.name;
    const size_t copied = out.nameTooLong ? sizeof out.name - 1 : length;
    std::memcpy(out.name, line, copied);
    out.name[copied] = '\0';
    line += length;
    char table[CModelInfo::kNameSize + 64];
    std::snprintf(table, sizeof table, "%s, %s", path, out.name);
    CTextFields fields(line, table);
    // The order of these calls is the column order of the file, so moving one makes it read its
    // neighbour's value.
    fields.Float(out.mass, "mass");
    fields.Float(out.turnMass, "turn mass");
    fields.Float(out.airResistance, "air resistance");
    fields.Float(out.elasticity, "elasticity");
    fields.Float(out.percentSubmerged, "percent submerged");
    fields.Float(out.uprootLimit, "uproot limit");
    fields.Float(out.damageMultiplier, "damage multiplier");
    fields.Int(out.damageEffect, 0, 255, "damage effect");
    fields.Int(out.collisionKind, 0, 255, "collision kind");
    fields.Int(out.queryFlag, 0, 255, "query flag");
    out.valuesRead = fields.Count();
    return out;
}

void FillRecord(CObjectData& record, const CObjectDataLine& line)
{
    record.mass = line.mass;
    record.turnMass = line.turnMass;
    record.airResistance = line.airResistance;
    record.elasticity = line.elasticity;
    // A share under water of 0 or less would lift without end: such an object does not float.
    if (line.percentSubmerged > 0.0f) {
        // The scale comes to 0.8, so a mass of 100 with 50 percent under water gets 0.8 * 100 / 50
        // = 1.6; halving the percentage doubles the buoyancy.
        record.buoyancy = kBuoyancyScale * line.mass / line.percentSubmerged;
    } else {
        record.buoyancy = 0.0f;
        TraceMessage("CObjectData: %s floats with %g%% under water; it gets no buoyancy\n", line.name,
                     static_cast<double>(line.percentSubmerged));
    }
    record.uprootLimit = line.uprootLimit;
    record.damageMultiplier = line.damageMultiplier;
    record.damageEffect = static_cast<uint8_t>(line.damageEffect);
    record.collisionKind = static_cast<uint8_t>(line.collisionKind);
    record.queryFlag = static_cast<uint8_t>(line.queryFlag);
    record.spare = 0;
}

}  // namespace

void CObjectData::Load(const char* path)
{
    CFileAccess::SetDir("");
    const int32_t length = CFileAccess::LoadFile(path, gFileBuffer, kFileBufferSize, "r");
    if (length < 0) {
        TraceMessage("CObjectData: cannot read %s; no model has object data\n", path);
        return;
    }
    int32_t next = 0;  // the record the next known model takes
    char line[kLineSize];
    int32_t at = 0;
    while (at < length && gFileBuffer[at] != '*') {
        if (IsLineBlank(gFileBuffer[at])) {
            at++;
            continue;
        }
        // A semicolon opens a comment only as the first character after any blanks. The line feed
        // is left for the blank check of the next pass.
        if (gFileBuffer[at] == ';') {
            while (at < length && gFileBuffer[at] != '\n')
                at++;
            continue;
        }
        // One line, to a line feed or the "*"; what does not fit the line buffer is passed over.
        int32_t used = 0;
        // The position moves on even when the buffer is full, so a long line is cut after 255
        // characters and its tail is not taken for a new line.
        while (at < length && gFileBuffer[at] != '\n' && gFileBuffer[at] != '*') {
            if (used < kLineSize - 1)
                line[used++] = gFileBuffer[at] == ',' ? ' ' : gFileBuffer[at];
            at++;
        }
        line[used] = '\0';

        const CObjectDataLine read = ReadLine(line, path);
        // A short line is reported but still used.
        if (read.valuesRead < kValueCount)
            TraceMessage("CObjectData: %s has %d of its %d values; the rest are 0\n", read.name, read.valuesRead,
                         kValueCount);
        int32_t id = -1;
        CModelInfo* model = read.nameTooLong ? nullptr : CModelInfoStore::FindByName(read.name, &id);
        if (!model) {
            TraceMessage("CObjectData: Cannot find object %s\n", read.name);
            continue;
        }
        // The walk goes on when the table is full, so each further known model is traced too.
        if (next >= kNumRecords) {
            TraceMessage("CObjectData: the table is full; %s gets no object data\n", read.name);
            continue;
        }
        FillRecord(records[next], read);
        model->objectDataIndex = static_cast<int16_t>(next);
        // Advances only after a record is filled, so unknown names use up no room. A model listed
        // twice takes two records, and its index ends on the later one.
        next++;
    }
}

void CObjectData::ApplyTo(int32_t model, CObject* object)
{
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    // Without a valid index the object keeps the values it already has.
    if (!info || info->objectDataIndex < 0 || info->objectDataIndex >= kNumRecords)
        return;
    const CObjectData& record = records[info->objectDataIndex];
    object->mass = record.mass;
    object->turnMass = record.turnMass;
    object->airResistance = record.airResistance;
    object->elasticity = record.elasticity;
    object->buoyancy = record.buoyancy;
    object->uprootLimit = record.uprootLimit;
    object->damageMultiplier = record.damageMultiplier;
    object->damageEffect = record.damageEffect;
    object->collisionKind = record.collisionKind;
    object->queryFlag = record.queryFlag;
    // A mass from kFixedMass up marks an immovable object as well as giving its weight. These
    // flags are set here but not cleared for a lighter record.
    if (record.mass >= kFixedMass) {
        object->physicalFlags.isFixed = true;
        object->physicalFlags.affectedByGravity = false;
        object->flags.explosionProof = true;
    }
}
