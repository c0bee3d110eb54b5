#include "peds/PedType.h"

#include <array>
#include <cstring>

#include "core/Debug.h"

namespace {

struct PedTypeName
{
    const char* name;
    int32_t type;
};

constexpr PedTypeName kPedTypeNames[] = {
    {"PLAYER1", 0},   {"PLAYER2", 1},     {"PLAYER3", 2},  {"PLAYER4", 3}, {"CIVMALE", 4},    {"CIVFEMALE", 5},
    {"COP", 6},       {"GANG1", 7},       {"GANG2", 8},    {"GANG3", 9},   {"GANG4", 10},     {"GANG5", 11},
    {"GANG6", 12},    {"GANG7", 13},      {"GANG8", 14},   {"GANG9", 15},  {"EMERGENCY", 16}, {"FIREMAN", 17},
    {"CRIMINAL", 18}, {"PROSTITUTE", 20}, {"SPECIAL", 21},
};

std::array<CPedType, CPedType::kNumPedTypes> gPedTypes{};

}  // namespace

// The ped type file is not read yet: every record keeps its defaults.
void CPedType::Initialise()
{
    gPedTypes = {};
}

void CPedType::Shutdown()
{
    gPedTypes = {};
}

CPedType* CPedType::GetPedType(int32_t type)
{
    return type >= 0 && type < kNumPedTypes ? &gPedTypes[type] : nullptr;
}

uint32_t CPedType::GetThreatMask(int32_t type)
{
    const CPedType* record = GetPedType(type);
    return record ? record->threatMask : 0;
}

int32_t CPedType::FindPedType(const char* name)
{
    for (const PedTypeName& entry : kPedTypeNames) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.type;
    }
    ReportError("Unknown ped type, Pedtype");
    return kUnknownPedType;
}
