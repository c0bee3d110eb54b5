// The blocks of a saved game that are read so far, each given the input as the save file would
// hand it over: the clock, the zones ("ZNS"), the three pool blocks (mission vehicles, mission
// objects, the player's ped), the particle objects, the streamed models' flags, the statistics,
// the road and footpath graph's switched-off nodes (for a graph of as many nodes as the block's
// size allows), the radar's blips ("RDR", whose loaded blips are then drawn on the radar and
// marked in the world), the gangs ("GNG") and the scripts ("SCR", over whatever script the folder
// holds), the garages (whose loaded table then runs a frame) and the pickups (whose loaded table
// then runs six frames, every slot once) and the script sound objects ("AUD", whose loaded records
// are then given back to their pool). The first byte picks the block, the rest is the block.
#include <algorithm>

#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "audio/AudioScriptObject.h"
#include "core/Clock.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/Radar.h"
#include "gameplay/Garages.h"
#include "gameplay/Pickups.h"
#include "gameplay/Stats.h"
#include "loading/ModelStreamer.h"
#include "peds/Gangs.h"
#include "render/ParticleEmitter.h"
#include "script/TheScripts.h"
#include "vehicles/PathGraph.h"
#include "world/ZoneSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    fuzz::GameFolder::Get().Enter();
    fuzz::LoaderWorld world(fuzz::Stores::World);
    const uint8_t* block = data + 1;
    const uint32_t length = static_cast<uint32_t>(size - 1);
    switch (data[0] % 15) {
    case 0: CClock::Load(block, length); break;
    case 1: CZoneSet::Load(block, length); break;
    case 2: CPools::LoadVehiclePool(block, length); break;
    case 3: CPools::LoadObjectPool(block, length); break;
    case 4: CPools::LoadPedPool(block, length); break;
    case 5:
        CParticleEmitter::Init();
        CParticleEmitter::LoadAll(block, length);
        CParticleEmitter::ResetAll();
        break;
    case 6: CModelStreamer::LoadModelFlags(block, length); break;
    case 8:
        CPathGraph::Init();
        CPathGraph::sNumNodes = CPathGraph::sNumCarNodes =
            std::min<int32_t>(CPathGraph::kMaxNodes, std::max<int32_t>(0, int32_t(length / 2) - 1) * 8);
        CPathGraph::Load(block, length);
        CPathGraph::Shutdown();
        break;
    case 9:
        if (CRadar::LoadBlips(block, length)) {
            for (const RadarBlip& blip : CRadar::blips) {
                CVector target;
                if (blip.inUse && CRadar::GetBlipTarget(blip, target))
                    CRadar::GetBlipColour(blip);
            }
        }
        CRadar::Initialise();
        break;
    case 10:
        CGangs::Load(block, length);
        CGangs::Shutdown();
        break;
    case 11:
        CTheScripts::Init();
        CTheScripts::LoadState(block, length);
        CTheScripts::Shutdown();
        break;
    case 12:
        CGarages::Init();
        if (CGarages::Load(block, length))
            CGarages::Update();
        CGarages::Shutdown();
        break;
    case 13:
        CPickups::Init();
        if (CPickups::Load(block, length)) {
            for (int frame = 0; frame < 6; frame++) {
                CTimer::frameCounter++;
                CPickups::Update();
            }
        }
        CPickups::Shutdown();
        break;
    case 14:
        if (CAudioScriptObject::LoadAll(block, length)) {
            auto* pool = CPools::GetAudioScriptObjectPool();
            for (int32_t slot = 0; slot < pool->GetSize(); ++slot)
                if (CAudioScriptObject* object = pool->GetSlot(slot))
                    delete object;
        }
        break;
    default:
        CStats::Init();
        if (CStats::LoadStats(block, length))
            CStats::GetCriminalRating();
        CStats::Shutdown();
        break;
    }
    return 0;
}
