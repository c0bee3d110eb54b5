// The pay phones' block of a saved game, given as the save file hands it over, over a world of two
// phone booths (building slots the block may name). A block that loads then rings and runs its
// phones for 70 s in frames of 100 ms with the camera among them, is asked about and grabbed by
// index, and is written back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzWorld.h"
#include "core/Timer.h"
#include "gameplay/PayPhones.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "world/Building.h"
#include "world/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::LoaderWorld world(fuzz::Stores::World);
    constexpr int32_t kBoothModel = 900;
    CModelInfoStore::AddAtomicModel(kBoothModel)->SetName("phonebooth1");
    CWellKnownModels::MatchName("phonebooth1", kBoothModel);
    for (float x : {10.0f, 13.0f}) {
        auto* booth = new CBuilding();
        booth->AssignModelOnly(kBoothModel);
        booth->matrix.SetTranslate(x, 0.0f, 0.0f);
        CWorld::AddEntity(booth);
    }
    CPayPhones::Initialise();
    if (CPayPhones::Load(data, static_cast<uint32_t>(size))) {
        CPayPhonesLinks links;
        links.getCameraPosition = [] { return CVector(10.0f, 0.0f, 5.0f); };
        CPayPhones::SetLinks(links);
        for (int frame = 0; frame < 700; frame++) {
            CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
            CTimer::timeInMilliseconds += 100;
            CTimer::frameCounter++;
            CPayPhones::Update();
        }
        for (int32_t index = -1; index <= CPayPhones::kMaxPhones; index++) {
            CPayPhones::HasMessageBeenShown(index);
            CPayPhones::IsAnsweringPhone(index);
        }
        CPayPhones::NearestPhoneTo(10.0f, 0.0f);
        CPayPhones::FindNearestFreePhone(CVector(13.0f, 0.0f, 0.0f));
        std::vector<uint8_t> block(CPayPhones::kSaveBytes);
        uint32_t length = 0;
        CPayPhones::Save(block.data(), static_cast<uint32_t>(block.size()), length);
        CPayPhones::SetLinks(CPayPhonesLinks{});
    }
    CPayPhones::Shutdown();
    return 0;
}
