// The player record's block of a saved game, given as the save file hands it over, then one update
// of the record it left (without a ped) and the block written back from it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "peds/PlayerState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPlayerState& player = gPlayers[FocusPlayerIndex];
    player.Clear();
    CPlayerState::Load(data, static_cast<uint32_t>(size));
    player.Process();
    std::vector<uint8_t> block(CPlayerState::kSaveBlockSize);
    uint32_t length = 0;
    CPlayerState::Save(block.data(), static_cast<uint32_t>(block.size()), length);
    player.Clear();
    return 0;
}
