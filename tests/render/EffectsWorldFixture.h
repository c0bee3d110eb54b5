// The effects on the screen of ParticleFixture over a small world: the world's stores and the
// models of support/EffectsModels.h to place buildings and cars of. The time cycle, the weather
// and the point lights are put back after the test.
#pragma once

#include <utility>
#include <vector>

#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "render/Billboards.h"
#include "render/ParticleFixture.h"
#include "render/PointLights.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "support/EffectsModels.h"
#include "support/WorldScope.h"
#include "world/Building.h"
#include "world/World.h"

namespace test {

class EffectsWorldFixture : public ParticleFixture
{
protected:
    static constexpr int32_t kFloorModel = kEffectsFloorModel;
    static constexpr int32_t kGridModel = kEffectsGridModel;
    static constexpr int32_t kCarModel = kEffectsCarModel;

    // On the null device, or on "gl" over the SDL backend; with plain particle types unless the
    // test gives its own.
    void StartWorld(const char* device = "null", os::BackendKind backend = os::BackendKind::Null,
                    const ParticleConfigWriter* particleTypes = nullptr)
    {
        ParticleConfigWriter types;
        types.PlainTypes(CParticleMgr::kNumTypes);
        types.End();
        StartParticles(particleTypes ? *particleTypes : types, device, backend);
        if (HasFatalFailure())
            return;
        StartWorldStores();
        // The weather as a new game starts it (dry, no fog, no rainbow), whatever ran before: the
        // sky and the effects read its amounts, and TearDown puts it back the same way.
        CWeather::Shutdown();
        mWorldStarted = true;
        ASSERT_TRUE(DeclareEffectsModels(mFolder));
    }

    void TearDown() override
    {
        for (CEntity* entity : mLoose)
            delete entity;
        if (mWorldStarted)
            StopWorldStores();
        CPointLights::ClearLights();
        CTimeCycle::Shutdown();
        CWeather::Shutdown();
        ParticleFixture::TearDown();
    }

    // A building of the model in the world at the point, turned by the heading.
    static CBuilding* PlaceBuilding(int32_t model, const CVector& at, float heading = 0.0f)
    {
        CBuilding* building = new CBuilding();
        building->AssignModelOnly(model);
        building->matrix.SetRotateZ(heading);
        building->matrix.GetPosition() = at;
        CWorld::AddEntity(building);
        return building;
    }

    // An entity of the test's own that the world does not hold; deleted after the test.
    template <class T> T* Keep(T* entity)
    {
        mLoose.push_back(entity);
        return entity;
    }

    static void PlaceCamera(const CVector& at) { TheCamera.matrix.GetPosition() = at; }

    // The floor from x -10 to 10 and y 10 to 30 lit mid grey, drawn as two triangles at z = -3.
    static void DrawFloor()
    {
        kit::Im3DVertex corners[4];
        const float xs[4] = {-10, 10, 10, -10}, ys[4] = {10, 10, 30, 30};
        for (int k = 0; k < 4; ++k) {
            corners[k].position = {xs[k], ys[k], -3.0f};
            corners[k].colour = kit::PackColour(128, 128, 128, 255);
        }
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);
        kit::RenderStateSetRaster(nullptr);
        ASSERT_TRUE(kit::Im3DTransform(corners, 4, nullptr, 0));
        kit::Im3DRenderIndexedPrimitive(kit::PrimitiveType::TriList, indices, 6);
        kit::Im3DEnd();
    }

    // The screen pixel of a point on that floor.
    static std::pair<int, int> FloorPixelOf(float x, float y)
    {
        CVector screen;
        float wf = 0.0f, hf = 0.0f;
        CBillboards::ProjectToScreen(CVector(x, y, -3.0f), screen, wf, hf, false);
        return {int(screen.x), int(screen.y)};
    }

    std::vector<CEntity*> mLoose;
    bool mWorldStarted = false;
};

}  // namespace test
