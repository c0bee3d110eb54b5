/*
 * Keeps one record per gang in a shared array: its car model, its ped model override and two
 * weapons. The setters pass through one range check that reports a bad gang number and changes
 * nothing. A car model is stored as given, even when it is no vehicle's, and is filtered only when
 * GetVehicleModel reads it. Save and Load carry the records in a fixed-size block whose field
 * order both must share.
 */
#include "peds/Gangs.h"

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"

CGangInfo CGangs::gangs[kNumGangs];

namespace {

// Indexed by gang; -1 gives a gang no car model of its own.
constexpr int32_t kDefaultVehicleModels[CGangs::kNumGangs] = {134, 132, 137, 136, 135, 138, 139, -1, -1};

bool IsVehicleModel(int32_t model)
{
    // A number without model info counts as no vehicle, so the null check must come before the
    // kind is read.
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    return info && info->kind == MODEL_KIND_VEHICLE;
}

// A car model that is neither none nor a vehicle's is told of where it comes in.
void NoteCarModel(int32_t gang, int32_t model, const char* where)
{
    if (model != -1 && !IsVehicleModel(model))
        TraceMessage("Gang %d's car model %d is no vehicle's (%s); it counts as none\n", gang, model, where);
}

}  // namespace

// Only the vehicle models are reset; what else a gang keeps stays as it was.
void CGangs::Initialise()
{
    for (int32_t gang = 0; gang < kNumGangs; gang++)
        gangs[gang].vehicleModel = kDefaultVehicleModels[gang];
}

void CGangs::Shutdown()
{
    // Unlike Initialise, this puts every field back to its default, weapons and override included.
    for (CGangInfo& gang : gangs)
        gang = CGangInfo();
}

int32_t CGangs::GetVehicleModel(int32_t gang)
{
    if (gang < 0 || gang >= kNumGangs)
        return -1;
    const int32_t model = gangs[gang].vehicleModel;
    // Checked on each call, so the answer follows the model store as it is now and not as it was
    // when the number was set.
    return IsVehicleModel(model) ? model : -1;
}

namespace {

CGangInfo* GangToChange(int32_t gang, const char* what)
{
    // Callers must test the result, which is null for a number outside the array.
    if (gang >= 0 && gang < CGangs::kNumGangs)
        return &CGangs::gangs[gang];
    TraceMessage("Gang %d is not one of the %d; its %s is not changed\n", gang, CGangs::kNumGangs, what);
    return nullptr;
}

}  // namespace

void CGangs::SetVehicleModel(int32_t gang, int32_t model)
{
    if (CGangInfo* info = GangToChange(gang, "car model")) {
        info->vehicleModel = model;
        NoteCarModel(gang, model, "SetVehicleModel");
    }
}

void CGangs::SetWeapons(int32_t gang, int32_t weapon1, int32_t weapon2)
{
    if (CGangInfo* info = GangToChange(gang, "weapons")) {
        info->weapon1 = weapon1;
        info->weapon2 = weapon2;
    }
}

void CGangs::SetPedModelOverride(int32_t gang, int32_t which)
{
    if (CGangInfo* info = GangToChange(gang, "ped model"))
        info->pedModelOverride = static_cast<int8_t>(which);
}

int8_t CGangs::GetPedModelOverride(int32_t gang)
{
    if (gang >= 0 && gang < kNumGangs)
        return gangs[gang].pedModelOverride;
    TraceMessage("Gang %d is not one of the %d; it has no ped model override\n", gang, kNumGangs);
    return -1;
}

bool CGangs::Save(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    length = 0;
    // Refuses before writing anything, so a buffer that is too small stays untouched and the
    // length reads 0.
    if (!buffer || capacity < kSaveBlockSize)
        return false;
    CBoundedWriter out(buffer, kSaveBlockSize);
    // Four bytes are the three letters and their NUL; the size after them leaves out this 8-byte
    // header.
    out.Bytes("GNG", 4);
    out.U32(kSaveBlockSize - 8);
    for (const CGangInfo& gang : gangs) {
        // Each gang takes 16 bytes: 4 + 1 + 1 + 2 + 4 + 4.
        out.I32(gang.vehicleModel);
        out.I8(gang.pedModelOverride);
        out.U8(gang.spareByte);
        out.I16(gang.spareHalf);
        out.I32(gang.weapon1);
        out.I32(gang.weapon2);
    }
    length = static_cast<uint32_t>(out.Position());
    return !out.Failed();
}

bool CGangs::Load(const uint8_t* buffer, uint32_t length)
{
    // A short block is turned away before any gang is changed.
    if (!buffer || length < kSaveBlockSize) {
        TraceMessage("The gangs' saved block of %u bytes is short of their %u\n", length, kSaveBlockSize);
        return false;
    }
    Initialise();
    // Starts behind the tag and size that Save puts in front.
    CBoundedReader in(buffer + 8, kSaveBlockSize - 8);
    for (int32_t g = 0; g < kNumGangs; g++) {
        CGangInfo& gang = gangs[g];
        gang.vehicleModel = in.I32();
        NoteCarModel(g, gang.vehicleModel, "Load");
        gang.pedModelOverride = in.I8();
        gang.spareByte = in.U8();
        gang.spareHalf = in.I16();
        gang.weapon1 = in.I32();
        gang.weapon2 = in.I32();
    }
    return true;
}
