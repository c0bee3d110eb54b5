// The ped type file "DATA\PED.DAT", read as the ped set-up reads it, then every record read back,
// the "PTP" block written from them and the records put back to their defaults.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzFolder.h"
#include "peds/PedType.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/PED.DAT", data, size);
    CPedType::Initialise();
    volatile uint32_t bits = 0;
    for (int32_t type = -1; type <= CPedType::kNumPedTypes; type++) {
        const CPedType& record = CPedType::GetPedType(type);
        bits = bits | record.flag | record.threatMask | record.avoidMask;
    }
    std::vector<uint8_t> block(CPedType::kSaveBlockSize);
    uint32_t length = 0;
    CPedType::Save(block.data(), static_cast<uint32_t>(block.size()), length);
    CPedType::Shutdown();
    return 0;
}
