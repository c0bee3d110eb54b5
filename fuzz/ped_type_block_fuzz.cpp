// The ped types' block of a saved game ("PTP"), given as the save file hands it over, then written
// back from the records it left.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "peds/PedType.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPedType::Shutdown();
    CPedType::Load(data, static_cast<uint32_t>(size));
    std::vector<uint8_t> block(CPedType::kSaveBlockSize);
    uint32_t length = 0;
    CPedType::Save(block.data(), static_cast<uint32_t>(block.size()), length);
    CPedType::Shutdown();
    return 0;
}
