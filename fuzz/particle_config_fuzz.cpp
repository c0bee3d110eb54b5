// The particle type file "DATA\PARTICLE.CFG", read into a table of its own as each level start
// reads it.
#include <memory>

#include "FuzzFolder.h"
#include "render/ParticleMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/PARTICLE.CFG", data, size);
    auto table = std::make_unique<CParticleMgr>();
    table->Initialise();
    return 0;
}
