// The screen the target marker and the water jets are drawn on: the particles' screen of
// ParticleFixture (a camera at the origin looking along +y, the "particle" dictionary with both
// textures), the marker and the jets started on it and shut down after the test.
#pragma once

#include "gameplay/WaterCannons.h"
#include "gameplay/WeaponEffects.h"
#include "render/ParticleFixture.h"

namespace test {

class WeaponEffectsScreen : public ParticleFixture
{
protected:
    void StartEffects(const char* device = "null", os::BackendKind backend = os::BackendKind::Null)
    {
        ParticleConfigWriter types;
        types.PlainTypes(CParticleMgr::kNumTypes);
        types.End();
        StartParticles(types, device, backend);
        if (HasFatalFailure())
            return;
        CWeaponEffects::Init();
        CWaterCannons::Init();
        mEffectsStarted = true;
        kit::ClearNullDeviceDraws();
    }

    void TearDown() override
    {
        if (mEffectsStarted) {
            CWaterCannons::Shutdown();
            CWeaponEffects::Shutdown();
        }
        ParticleFixture::TearDown();
    }

    // Takes the "particle" texture out of its dictionary and makes a dictionary of the test's own
    // current, as the level load may leave another dictionary current; the dictionary.
    static kit::TexDictionary* DropParticleTexture(const char* name)
    {
        kit::Texture* texture = kit::TexDictionaryFindTexture(
            CTexDictionaryStore::GetDictionary(CTexDictionaryStore::FindSlot("particle")), name);
        EXPECT_NE(texture, nullptr) << name;
        if (texture) {
            kit::TexDictionaryRemoveTexture(texture);
            kit::TextureDestroy(texture);
        }
        const int32_t slot = CTexDictionaryStore::AddSlot("elsewhere");
        CTexDictionaryStore::CreateEmptyDictionary(slot);
        CTexDictionaryStore::MakeCurrent(slot);
        return CTexDictionaryStore::GetDictionary(slot);
    }

    bool mEffectsStarted = false;
};

}  // namespace test
