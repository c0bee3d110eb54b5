// The data version stamp hidden in "models\coll\peds.col", checked before anything else starts.
#include "FuzzFolder.h"
#include "game/Game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("models/coll/peds.col", data, size);
    CheckDataVersionStamp();
    return 0;
}
