// The scene's drawing passes and each entity's preparation before them: the preparation order,
// roads, vehicles with their seated peds, boats, the see-through list when full, the special
// entity's render states, the lighting hooks, and the per-model work of the map and its props
// (trees, banners, poles, pickups, streaks, the flickering light, glass). The null device records
// the meshes drawn; each square's material colour says whose it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "camera/Camera.h"
#include "core/FileAccess.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/World.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Files.h"
#include "render/BreakableGlass.h"
#include "render/Coronas.h"
#include "render/PointLights.h"
#include "render/RenderPlugins.h"
#include "render/SceneLights.h"
#include "render/Shadows.h"
#include "render/SpecialEffects.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "render/WorldRenderer.h"
#include "support/EffectsModels.h"
#include "support/RenderWorld.h"
#include "support/TempFolder.h"
#include "support/TimeCycleScope.h"
#include "support/TimeCycleWriter.h"
#include "support/TraceCapture.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "world/Building.h"
#include "world/Dummy.h"
#include "world/Object.h"
#include "world/Treadable.h"
#include "world/World.h"

namespace {

using test::AddSquareModel;
using test::MakeSquareClump;
using test::PlaceBuilding;
using test::PlaceObject;

// The camera is put here in SetUp, looking along +y, and the tests place their entities relative
// to this point. None of its coordinates is zero, so a position that was never set does not pass
// for a correct one.
const CVector kEye(20.0f, 25.0f, 2.0f);

// A point straight in front of the camera at its own height: Ahead(10) is (20, 35, 2). The
// distance goes into y because SetUp turns the camera along that axis, so the two must change
// together; aside moves the point along x.
CVector Ahead(float distance, float aside = 0.0f)
{
    return CVector(kEye.x + aside, kEye.y + distance, kEye.z);
}

// The number travels in the red channel, which TakeDrawn reads back. It is cut to eight bits, so
// numbers identify entities only from 0 to 255; the boats, the highest here, go from 100 to 140.
kit::Rgba Numbered(int number)
{
    return {uint8_t(number), 50, 50, 255};
}

// An entity of a clump of one square of the colour standing at the position.
template <class Entity> Entity* WithClump(Entity* entity, int number, const CVector& position)
{
    // The clump comes first and the writing through last: changing the matrix alone does not move
    // what is drawn, so UpdateRwMatrix and SyncFrame follow the new position.
    entity->AttachRenderObject(MakeSquareClump(Numbered(number)));
    entity->matrix.SetTranslate(position.x, position.y, position.z);
    entity->matrix.UpdateRwMatrix();
    entity->SyncFrame();
    return entity;
}

// Counts its lighting hooks; no data of its own, so it fits its class's pool slot.
template <class Base> class Hooked : public Base
{
public:
    // Each instantiation has its own counter, so roads and buildings are counted apart. Being
    // static, it outlives the entity and the test, and a test sets it to zero before it counts.
    static int sApplied;
    bool ApplyDrawLighting() override
    {
        sApplied++;
        // The base's answer is passed on unchanged, since it is what ClearDrawLighting later takes
        // to undo the lighting. Counting therefore does not alter how the entity is lit.
        return Base::ApplyDrawLighting();
    }
};
template <class Base> int Hooked<Base>::sApplied = 0;

// Most drawing tests fill the renderer's static lists by hand, run one or more passes, and read
// the null device's log back through TakeDrawn. The renderer, lights, shadows, coronas and streaks
// are global state, so SetUp starts them anew for each test. The camera update stays open from
// SetUp to TearDown, so a test can draw at any point.
class WorldRendererDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but not TearDown, which is why TearDown asks
        // Started() again before it touches anything.
        ASSERT_TRUE(mWorld.Started()) << mWorld.Error();
        mWorld.LookAlongY(kEye, 1000.0f);
        // The renderer keeps its own copy of the camera position. It is taken after LookAlongY,
        // because a copy taken earlier would hold the old place and upset whatever is measured
        // from it.
        CWorldRenderer::cameraPosition = TheCamera.GetPosition();
        // Seated peds are drawn only near the camera, which they see through their links.
        CPedLinks peds;
        // The position is read when the link is called, not when it is installed, so peds see the
        // camera where it is at that moment.
        peds.getCameraPosition = [] { return TheCamera.GetPosition(); };
        CPed::SetLinks(peds);
        CTimer::Initialise();
        CPointLights::ClearLights();
        CShadows::Init();
        CCoronas::Init();
        CSpecialEffects::Init();
        CBreakableGlass::Init();
        ASSERT_TRUE(kit::CameraBeginUpdate(mWorld.Camera()));
        // Cleared as the last step, so that the first TakeDrawn of a test reports nothing left
        // over from the setup or from an earlier test.
        kit::ClearNullDeviceDraws();
    }

    void TearDown() override
    {
        if (!mWorld.Started())
            return;
        // The camera update that SetUp opened is closed before any entity and its render object
        // are deleted.
        kit::CameraEndUpdate(mWorld.Camera());
        // Last made first: a ped goes before the vehicle it sits in.
        for (auto it = mLoose.rbegin(); it != mLoose.rend(); ++it)
            delete *it;
        // The player's ped is held by gPlayers and not by mLoose, so it is deleted here; in tests
        // that made none the pointer is null and delete does nothing. Clear comes after it, so
        // that no pointer to the deleted ped remains for the next test.
        delete gPlayers[0].ped;
        gPlayers[0].Clear();
        CPed::SetLinks(CPedLinks{});
        CPointLights::ClearLights();
        // Several tests write the wind and the clock's fields directly. Shutting the weather down
        // and initialising the timer again keeps those values from reaching the next test.
        CWeather::Shutdown();
        CTimer::Initialise();
        CShadows::Shutdown();
        CCoronas::Shutdown();
        CSpecialEffects::Shutdown();
        CBreakableGlass::Shutdown();
    }

    // Entities the test made outside the world, deleted at its end.
    template <class Entity> Entity* Loose(Entity* entity)
    {
        // Takes ownership: TearDown deletes these in the reverse of the order they were handed
        // over. An entity that another one points to must therefore be handed over first. Entities
        // placed in the world do not belong here.
        mLoose.push_back(entity);
        return entity;
    }

    static void List(std::initializer_list<CEntity*> entities)
    {
        // Replaces the list instead of adding to it. The order given is the order in which the
        // passes walk the entities, and several tests depend on it.
        CWorldRenderer::visibleCount = 0;
        for (CEntity* entity : entities)
            CWorldRenderer::visibleEntities[CWorldRenderer::visibleCount++] = entity;
    }

    // The red channels (the numbers) of the meshes drawn since the last look, in order.
    static std::vector<int> TakeDrawn()
    {
        // The device logs meshes in the order they are drawn, so the result shows the order as
        // well as the set. The log is emptied before returning; a second call therefore tells what
        // was drawn in between, which lets a test check one pass at a time.
        std::vector<int> drawn;
        for (const kit::NullMeshRecord& mesh : kit::GetNullDeviceLog().meshes)
            drawn.push_back(mesh.materialColour.red);
        kit::ClearNullDeviceDraws();
        return drawn;
    }

    // The scene pass's entity steps, as the frame runs them.
    static std::vector<int> DrawScene()
    {
        // The order matters to the result: vehicles that DrawVisibleEntities puts on the
        // see-through list are not drawn until DrawPluginAlphaList, so the list must be filled
        // before that last step runs.
        CWorldRenderer::DrawRoads();
        CWorldRenderer::DrawVisibleEntities();
        CWorldRenderer::DrawSortedBoats();
        CWorldRenderer::DrawPluginAlphaList();
        return TakeDrawn();
    }

    // The time cycle at noon, every entry of it set by `set`.
    void UseTimeCycle(const std::function<void(test::TimeCycleLine&)>& set)
    {
        // Every weather and every hour gets the same values, so what the test reads back does not
        // depend on the weather in force or on blending between two entries.
        test::TimeCycleFile file;
        for (auto& weather : file.lines) {
            for (test::TimeCycleLine& line : weather)
                set(line);
        }
        mTimeCycle = std::make_unique<test::TimeCycleScope>(file);
        test::TimeCycleScope::At(12);
    }

    // Every entry with these shadow strengths (columns 22 and 23).
    void UseShadowStrengths(int shadow, int entityShadow)
    {
        // The indices count from zero, so column 22 is line[21] and column 23 is line[22].
        UseTimeCycle([=](test::TimeCycleLine& line) {
            line[21] = float(shadow);
            line[22] = float(entityShadow);
        });
    }

    // Members are destroyed in the reverse of this order, after TearDown: the time cycle scope
    // ends while the world still stands. mLoose holds plain pointers, so its own destruction frees
    // no entity; the loop in TearDown does that.
    test::RenderWorld mWorld;
    std::unique_ptr<test::TimeCycleScope> mTimeCycle;
    std::vector<CEntity*> mLoose;
};

// ---- preparation -------------------------------------------------------------------------------------

TEST_F(WorldRendererDraw, PrepareListedRunsTheVisibleThenTheNearUnseenThenTheSeeThroughNearToFar)
{
    // Flickering lights register a point light each as they prepare: the lights' order is the
    // preparation's.
    AddSquareModel(179, {100.0f});
    // The index of a lamp is its expected place in the preparation: 0 and 1 are visible, 2 and 3
    // near but unseen, 4 and 5 see-through. They stand 2 to 7 ahead, so each light's position
    // tells which lamp registered it.
    std::vector<CObject*> lamps;
    for (int i = 0; i < 6; i++)
        lamps.push_back(PlaceObject(179, Ahead(2.0f + float(i))));
    List({lamps[0], lamps[1]});
    CWorldRenderer::nearUnseenEntities[0] = lamps[2];
    CWorldRenderer::nearUnseenEntities[1] = lamps[3];
    CWorldRenderer::nearUnseenCount = 2;
    CRenderPlugins::ClearAlphaEntityList();
    // The farther lamp is added first on purpose. Lamp 4 at distance 3 must still be prepared
    // before lamp 5 at distance 9, which shows that the order comes from the distance and not from
    // the order of adding.
    CRenderPlugins::AddAlphaEntity(lamps[5], 9.0f);
    CRenderPlugins::AddAlphaEntity(lamps[4], 3.0f);

    CWorldRenderer::PrepareListed();
    // Six lights for six lamps also means that none was prepared twice or left out. The check is
    // fatal because the loop below reads that many entries.
    ASSERT_EQ(CPointLights::numLights, 6);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(CPointLights::lights[i].position, lamps[size_t(i)]->matrix.GetPosition()) << i;
    CRenderPlugins::ClearAlphaEntityList();
}

TEST_F(WorldRendererDraw, ThePlayerThrowsShadowsAwayFromThePointLightsThatCastThem)
{
    // Not handed to Loose, because TearDown deletes the ped held by gPlayers and would otherwise
    // delete it twice.
    gPlayers[0].ped = WithClump(new CPlayerPed(), 1, Ahead(5.0f));
    // The two strengths differ so that the intensity below shows which one is used: 120 can come
    // only from the entity shadow column, as the other is 0.
    UseShadowStrengths(0, 120);
    const CVector& at = gPlayers[0].ped->matrix.GetPosition();
    // One light casting shadows near enough, one too far for its reach, one casting none.
    CPointLights::Add(POINTLIGHT_POINT, at.x + 1.0f, at.y, at.z, 0, 0, 0, 8.0f, 1, 1, 1, 0, 1);
    // This light is 6 away with a reach of 5, so it must add no shadow. The third is near enough,
    // but its last argument, the one that asks for shadows, is 0. The first is 1 away with a reach
    // of 8, inside the half reach of 4, and accounts for the single shadow.
    CPointLights::Add(POINTLIGHT_POINT, at.x, at.y + 6.0f, at.z, 0, 0, 0, 5.0f, 1, 1, 1, 0, 1);
    CPointLights::Add(POINTLIGHT_POINT, at.x - 1.0f, at.y, at.z, 0, 0, 0, 8.0f, 1, 1, 1, 0, 0);
    CShadows::CastPlayerShadowsFromPointLights();
    ASSERT_EQ(CShadows::frameShadowCount, 1);
    const CFrameShadow& shadow = CShadows::frameShadows[0];
    EXPECT_EQ(shadow.intensity, 120);    // within half its reach: full strength
    // The light stands on the +x side, so both the centre of the shadow and its front vector point
    // towards -x.
    EXPECT_LT(shadow.position.x, at.x);  // away from the light
    EXPECT_LT(shadow.frontX, 0.0f);
}

TEST_F(WorldRendererDraw, TheLightLevelAtAPoint)
{
    const CVector point = Ahead(5.0f);
    struct Case
    {
        const char* name;
        uint8_t type;
        CVector offset;  // of the light from the point
        CVector direction;
        float level;
        int extraLights;
    };
    // Each light has a reach of 4. Darkness lowers the level in proportion to the distance: 2 / 4
    // gives 0.5, and 0 / 4 gives 0. Lamps and beams leave the level at 1.0 and show up as an extra
    // light instead. A beam 1 to the +x side must point along -x to reach the point.
    const Case cases[] = {
        {"nothing near", POINTLIGHT_POINT, {9.0f, 0.0f, 0.0f}, {}, 1.0f, 0},
        {"a lamp within its reach", POINTLIGHT_POINT, {1.0f, 0.0f, 0.0f}, {}, 1.0f, 1},
        {"a lamp at the point itself has no side to light it from", POINTLIGHT_POINT, {}, {}, 1.0f, 0},
        {"darkness at half its reach", POINTLIGHT_DARKNESS, {2.0f, 0.0f, 0.0f}, {}, 0.5f, 0},
        {"darkness at the point itself", POINTLIGHT_DARKNESS, {}, {}, 0.0f, 0},
        {"a beam pointing at the point", POINTLIGHT_BEAM, {1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 1.0f, 1},
        {"a beam pointing away", POINTLIGHT_BEAM, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1.0f, 0},
        {"an effect light lights no entity", POINTLIGHT_EFFECT, {1.0f, 0.0f, 0.0f}, {}, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lights and the extra directionals carry over from one case to the next unless both
        // are emptied, and a leftover lamp would change the next case's level or count.
        CPointLights::numLights = 0;
        CSceneLights::RemoveExtraDirectionals();
        const CVector at = point + c.offset;
        CPointLights::Add(c.type, at.x, at.y, at.z, c.direction.x, c.direction.y, c.direction.z, 4.0f, 1, 1, 1, 0, 0);
        // Asking for the level also switches on the extra lights for the lamps and beams that
        // reach the point. The count is therefore checked after this call, and RemoveExtraLights
        // has to follow before anything else is lit.
        EXPECT_FLOAT_EQ(CPointLights::GetLightLevel(point), c.level);
        EXPECT_EQ(CSceneLights::GetExtraLightCount(), c.extraLights);
        CPointLights::RemoveExtraLights();
        EXPECT_EQ(CSceneLights::GetExtraLightCount(), 0);
    }
}

// ---- the scene pass ----------------------------------------------------------------------------------

TEST_F(WorldRendererDraw, ARoadIsDrawnOnceByDrawRoadsWithoutItsLightingHooks)
{
    AddSquareModel(1, {100.0f});
    AddSquareModel(2, {100.0f});
    // The road and the building go into the world with AddEntity, so neither is handed to Loose.
    // Their models' numbers, 1 and 2, are what the drawn squares report.
    auto* road = new Hooked<CTreadable>();
    road->matrix.SetTranslate(kEye.x, kEye.y + 10.0f, 0.0f);
    road->AssignModel(1);
    CWorld::AddEntity(road);
    auto* building = new Hooked<CBuilding>();
    building->matrix.SetTranslate(kEye.x, kEye.y + 20.0f, 0.0f);
    building->AssignModel(2);
    CWorld::AddEntity(building);
    List({road, building});
    Hooked<CTreadable>::sApplied = 0;
    Hooked<CBuilding>::sApplied = 0;

    // The passes are checked in two steps. The road must appear in the first and be passed over in
    // the second, although it stands in the visible list for both; the building must do the
    // opposite.
    CWorldRenderer::DrawRoads();
    EXPECT_EQ(TakeDrawn(), std::vector<int>{1});
    CWorldRenderer::DrawVisibleEntities();
    CWorldRenderer::DrawSortedBoats();
    CWorldRenderer::DrawPluginAlphaList();
    EXPECT_EQ(TakeDrawn(), std::vector<int>{2});
    EXPECT_EQ(Hooked<CTreadable>::sApplied, 0);
    EXPECT_EQ(Hooked<CBuilding>::sApplied, 1);
}

TEST_F(WorldRendererDraw, ASeatedPedIsDrawnOnceWithItsVehicle)
{
    // The numbers tell the four apart in the log: 10 the car, 11 its driver, 12 its passenger and
    // 13 a ped on foot.
    CCar* car = WithClump(new CCar(120, VEHICLE_CREATION_MISSION), 10, Ahead(10.0f));
    CPed* driver = WithClump(new CPed(4), 11, Ahead(10.0f));
    CPed* passenger = WithClump(new CPed(4), 12, Ahead(10.0f));
    CPed* walker = WithClump(new CPed(4), 13, Ahead(12.0f));
    for (CPed* ped : {driver, passenger}) {
        // Being seated is recorded on both sides: the ped has its state, its vehicle and the
        // in-vehicle mark, and the car has pointers back to the ped. The list pass needs the ped's
        // side to leave it out, and the car's side is how its peds are found when it is drawn.
        ped->m_nPedState = PED_DRIVING;
        ped->m_pVehicle = car;
        ped->m_bInVehicle = 1;
    }
    car->m_pDriver = driver;
    // The fourth seat is used while the three before it have no ped, so drawing the passengers
    // must look past empty seats and not stop at the first.
    car->m_apPassengers[3] = passenger;
    // The car is handed over before its peds, so that the reversed deletion in TearDown removes
    // the peds while their vehicle still exists.
    for (CEntity* entity : std::initializer_list<CEntity*>{car, driver, passenger, walker})
        Loose(entity);

    // The peds stand in the list too, also before their vehicle.
    List({driver, walker, car, passenger});
    // The walker is drawn with the other visible entities; the vehicle goes to the see-through
    // list and is drawn there with its driver and passenger first.
    EXPECT_EQ(DrawScene(), (std::vector<int>{13, 11, 12, 10}));
}

TEST_F(WorldRendererDraw, A41stBoatIsNotDrawnAndTheOthersAreDrawnFarToNear)
{
    std::vector<CEntity*> boats;
    CWorldRenderer::visibleCount = 0;
    for (int i = 0; i < 41; i++) {
        // In list order the distances go 10, 11, ... 50; the last listed is the nearest but one.
        const float distance = i == 40 ? 10.5f : 10.0f + float(i);
        // The boat with number 140 is the extra one. At 10.5 it would fall between 100 and 101 if
        // it were kept, so its absence shows that boats are refused by their place in the list and
        // not by their distance.
        CBoat* boat = Loose(WithClump(new CBoat(150, VEHICLE_CREATION_MISSION), 100 + i, Ahead(distance)));
        CWorldRenderer::visibleEntities[CWorldRenderer::visibleCount++] = boat;
    }
    CWorldRenderer::DrawVisibleEntities();
    EXPECT_TRUE(TakeDrawn().empty());  // boats wait for their own pass
    CWorldRenderer::DrawSortedBoats();
    // Forty boats remain, numbered 100 to 139 with growing distance. Far to near is therefore 139
    // down to 100, the exact reverse of the list.
    std::vector<int> expected;
    for (int i = 39; i >= 0; i--)
        expected.push_back(100 + i);
    EXPECT_EQ(TakeDrawn(), expected);
}

TEST_F(WorldRendererDraw, AFullSeeThroughListTracesEachRefusedEntityAndDrawsItAtOnce)
{
    AddSquareModel(1, {100.0f});
    CRenderPlugins::ClearAlphaEntityList();
    // The list is filled to its capacity first, and each addition must succeed; otherwise there
    // would still be room for a car and the refusal below would not be tested.
    for (int i = 0; i < CRenderPlugins::kAlphaEntityCapacity; i++)
        ASSERT_TRUE(CRenderPlugins::AddAlphaEntity(PlaceBuilding(1, Ahead(50.0f)), 50.0f));
    CCar* first = Loose(WithClump(new CCar(120, VEHICLE_CREATION_MISSION), 10, Ahead(10.0f)));
    CCar* second = Loose(WithClump(new CCar(120, VEHICLE_CREATION_MISSION), 11, Ahead(20.0f)));
    List({first, second});
    // Capturing starts after the list is filled, so the traces belong to the two cars alone: one
    // message for each refusal.
    test::TraceCapture traces;
    CWorldRenderer::DrawVisibleEntities();
    // The cars come out in list order, the nearer one first, because each is drawn at the moment
    // it is refused. The buildings that fill the list are absent, since the pass that draws it is
    // not run here.
    EXPECT_EQ(TakeDrawn(), (std::vector<int>{10, 11}));
    EXPECT_EQ(traces.Traces(), (std::vector<std::string>{"Ran out of space in alpha entity list",
                                                         "Ran out of space in alpha entity list"}));
    // The list is static and holds pointers to this test's buildings, so it is emptied before they
    // go.
    CRenderPlugins::ClearAlphaEntityList();
}

TEST_F(WorldRendererDraw, TheSpecialEntityIsDrawnLastWithItsRenderStates)
{
    // With no special entity set the pass must draw nothing.
    CWorldRenderer::DrawSpecialEntity();
    EXPECT_TRUE(TakeDrawn().empty());

    CCar* car = Loose(WithClump(new CCar(120, VEHICLE_CREATION_MISSION), 10, Ahead(3.0f)));
    CWorldRenderer::specialEntity = car;
    // Two states are put to other values beforehand, so the checks on them pass only if the pass
    // sets them itself.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
    CWorldRenderer::DrawSpecialEntity();
    const std::vector<kit::NullMeshRecord>& meshes = kit::GetNullDeviceLog().meshes;
    ASSERT_EQ(meshes.size(), 1u);
    // Each logged mesh carries the render states that were in force when it was drawn. This tells
    // the states used for the draw from those left afterwards: fog is 1 in the record and 0 once
    // the pass has returned.
    const auto value = [&](kit::RenderState state) { return meshes[0].states.values[int(state)]; };
    EXPECT_EQ(value(kit::RenderState::FogEnable), 1u);
    EXPECT_EQ(value(kit::RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(value(kit::RenderState::ZTestEnable), 1u);
    EXPECT_EQ(value(kit::RenderState::VertexAlphaEnable), 1u);
    EXPECT_EQ(value(kit::RenderState::SrcBlend), uint32_t(kit::BLEND_SRC_ALPHA));
    EXPECT_EQ(value(kit::RenderState::DestBlend), uint32_t(kit::BLEND_INV_SRC_ALPHA));
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::FogEnable), 0u);
}

// ---- lighting hooks --------------------------------------------------------------------------------

struct LightState
{
    CSceneColour ambient;
    bool directionalOn = false;
    CSceneColour directional;
    int32_t extraLights = 0;
};

CSceneColour ColourOf(const kit::Light* light)
{
    return {light->colour.red, light->colour.green, light->colour.blue};
}

// Whether a light is on is read from its flag, and its colour separately. A switched-off
// directional light still reports its colour, which is why the expected states below give the
// sun's colour even where directionalOn is false.
LightState CurrentLights()
{
    LightState state;
    state.ambient = ColourOf(CSceneLights::GetAmbientLight());
    state.directionalOn = (CSceneLights::GetDirectionalLight()->flags & kit::LIGHT_LIGHTS_ATOMICS) != 0;
    state.directional = ColourOf(CSceneLights::GetDirectionalLight());
    for (int i = 0; i < CSceneLights::kMaxExtraLights; i++)
        state.extraLights += (CSceneLights::GetExtraLight(i)->flags & kit::LIGHT_LIGHTS_ATOMICS) != 0;
    return state;
}

// Compares with a small tolerance, because scaled colours, such as the halved ones, need not come
// out to the last bit.
void ExpectColour(const CSceneColour& actual, const CSceneColour& expected, const char* what)
{
    EXPECT_NEAR(actual.red, expected.red, 1e-5f) << what;
    EXPECT_NEAR(actual.green, expected.green, 1e-5f) << what;
    EXPECT_NEAR(actual.blue, expected.blue, 1e-5f) << what;
}

CSceneColour Times(const CSceneColour& colour, float k)
{
    return {colour.red * k, colour.green * k, colour.blue * k};
}

TEST_F(WorldRendererDraw, TheLightingHooksOfEachKindOfEntity)
{
    // The scene colours of the hour: ambient (100, 80, 60), directional (200, 180, 160).
    UseTimeCycle([](test::TimeCycleLine& line) {
        // For c = 0, 1, 2 this writes 100, 80, 60 to the first three columns and 200, 180, 160 to
        // the next three. The channels differ, so a swapped or repeated one is noticed.
        for (int c = 0; c < 3; c++) {
            line[size_t(c)] = 100.0f - 20.0f * float(c);
            line[size_t(3 + c)] = 200.0f - 20.0f * float(c);
        }
    });
    // The scene colours are worked out from the time cycle here, so this comes after UseTimeCycle
    // and before the three colours are copied as the expected values.
    CSceneLights::SetFromTimeCycle(256);
    const CSceneColour scene = CSceneLights::sceneAmbient;
    const CSceneColour bright = CSceneLights::brightAmbient;
    const CSceneColour sun = CSceneLights::sceneDirectional;
    enum Kind
    {
        BUILDING,
        OBJECT,
        PED,
        VEHICLE
    };
    enum Light
    {
        NONE,
        DARKNESS_HALF,  // a darkness light makes the level 0.5
        LAMP,           // a lamp lights the entity from one side
    };
    struct Case
    {
        const char* name;
        Kind kind;
        bool burnt;
        bool ignoresLightLevel;
        Light light;
        bool lit;
        LightState during;
        LightState after;
    };
    // The lights while the entity is drawn and after: the map's, grey, the bodies' bright or
    // halved ones, and a lamp's extra light.
    const LightState mapLit{scene, false, sun, 0};
    const LightState grey{CSceneColour{0.1f, 0.1f, 0.1f}, false, sun, 0};
    const LightState sceneOn{scene, true, sun, 0};
    const LightState brightOn{bright, true, sun, 0};
    const LightState halved{Times(scene, 0.5f), true, Times(sun, 0.5f), 0};
    const LightState byLamp{bright, true, sun, 1};
    // The returned value does not say whether the lights were changed: a burnt ped returns false
    // and is still drawn grey and put back to the scene's lights. Buildings and unburnt objects
    // ignore the darkness. A ped or vehicle at level 0.5 has both ambient and directional halved,
    // unless it ignores the level. The lamp's extra light must be gone afterwards, even though the
    // hook returned false.
    const Case cases[] = {
        {"a building", BUILDING, false, false, DARKNESS_HALF, false, mapLit, mapLit},
        {"a burnt building", BUILDING, true, false, NONE, false, mapLit, mapLit},
        {"an object", OBJECT, false, false, DARKNESS_HALF, false, mapLit, mapLit},
        {"a burnt object", OBJECT, true, false, NONE, true, grey, sceneOn},
        {"a ped at level 1.0", PED, false, false, NONE, false, brightOn, brightOn},
        {"a ped at level 0.5", PED, false, false, DARKNESS_HALF, true, halved, sceneOn},
        {"a ped that ignores the light level", PED, false, true, DARKNESS_HALF, false, brightOn, brightOn},
        {"a burnt ped", PED, true, false, DARKNESS_HALF, false, grey, sceneOn},
        {"a ped by a lamp", PED, false, false, LAMP, false, byLamp, brightOn},
        {"a vehicle at level 0.5", VEHICLE, false, false, DARKNESS_HALF, true, halved, sceneOn},
        {"a burnt vehicle", VEHICLE, true, false, NONE, false, grey, sceneOn},
    };
    AddSquareModel(1, {100.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntity* entity = nullptr;
        switch (c.kind) {
        case BUILDING:
            entity = Loose(new CBuilding());
            break;
        case OBJECT:
            entity = Loose(new CObject());
            break;
        case PED:
            entity = Loose(new CPed(4));
            break;
        case VEHICLE:
            entity = Loose(new CCar(120, VEHICLE_CREATION_MISSION));
            break;
        }
        entity->matrix.SetTranslate(kEye.x, kEye.y + 5.0f, kEye.z);
        entity->flags.isBurnt = c.burnt;
        entity->flags.ignoresLightLevel = c.ignoresLightLevel;
        // The last case's light is dropped first. The entities of earlier cases stay alive until
        // TearDown, but they register no lights here.
        CPointLights::numLights = 0;
        const CVector& at = entity->matrix.GetPosition();
        // The darkness light stands 2 away with a reach of 4, which gives the level 2 / 4 = 0.5.
        if (c.light == DARKNESS_HALF)
            CPointLights::Add(POINTLIGHT_DARKNESS, at.x + 2.0f, at.y, at.z, 0, 0, 0, 4.0f, 0, 0, 0, 0, 0);
        else if (c.light == LAMP)
            CPointLights::Add(POINTLIGHT_POINT, at.x + 1.0f, at.y, at.z, 0, 0, 0, 4.0f, 1, 1, 1, 0, 0);
        // Whatever the lights were left at before.
        CSceneLights::RestoreAmbientAndDirectional();
        CSceneLights::RemoveExtraDirectionals();
        // Each case starts with the directional light off and no extra light. A body's expected
        // state with it on thus proves that the hook switched it on, and the map's expected state
        // proves that its hook left it alone.
        CSceneLights::DirectionalOff();

        const bool lit = entity->ApplyDrawLighting();
        EXPECT_EQ(lit, c.lit);
        const LightState during = CurrentLights();
        ExpectColour(during.ambient, c.during.ambient, "ambient while drawn");
        EXPECT_EQ(during.directionalOn, c.during.directionalOn);
        ExpectColour(during.directional, c.during.directional, "directional while drawn");
        EXPECT_EQ(during.extraLights, c.during.extraLights);
        // The hook's own answer is handed back, as the drawing code must do; the two calls form a
        // pair, and the lights are read once between them and once after.
        entity->ClearDrawLighting(lit);
        const LightState after = CurrentLights();
        ExpectColour(after.ambient, c.after.ambient, "ambient after");
        EXPECT_EQ(after.directionalOn, c.after.directionalOn);
        ExpectColour(after.directional, c.after.directional, "directional after");
        EXPECT_EQ(after.extraLights, c.after.extraLights);
    }
}

// ---- per-model preparation ---------------------------------------------------------------------------

// A well-known model of the name (an atomic square model with its id) and an entity of it.
int32_t Declare(const char* name, int32_t id)
{
    // The name goes to the model info and, with the id, to CWellKnownModels. Behaviour then
    // follows the name and not the number, so the tests are free to use id 50 for several
    // different trees.
    AddSquareModel(id, {100.0f})->SetName(name);
    CWellKnownModels::MatchName(name, id);
    return id;
}

// The render object is built at once because DrawnMatrix looks into it and would otherwise have
// nothing to read.
CBuilding* PlaceDrawnBuilding(int32_t model, const CVector& position)
{
    CBuilding* building = PlaceBuilding(model, position);
    building->BuildRenderObject();
    return building;
}

// The drawn frame's matrix; its rows are right, forward ("up" in the kit's names) and up ("at").
kit::Matrix* DrawnMatrix(CEntity* entity)
{
    // The cast is unchecked: the entity must have a render object, and it must be an atomic, as
    // the square models give. An entity made by WithClump holds a clump and must not be passed
    // here. The pointer leads to the live matrix, so it shows later changes too.
    return kit::FrameGetMatrix(kit::AtomicGetFrame(static_cast<kit::Atomic*>(entity->renderObject)));
}

TEST_F(WorldRendererDraw, TreesSwayInTheDrawnFrameOnlyByTheWind)
{
    Declare("veg_tree1", 50);
    CBuilding* tree = PlaceDrawnBuilding(50, Ahead(10.0f));
    struct Case
    {
        float wind;
        float lowest, highest;  // the amounts seen over a whole cycle
    };
    // In light wind the sway goes equally to both sides. In stronger wind the amount is a base
    // times 1.1 to 2.0, so the tree leans one way and never comes upright: wind 0.6 gives 0.0088
    // to 0.016, and 0.9 gives 0.0154 to 0.028.
    const Case cases[] = {
        {0.1f, -0.005f, 0.005f},
        {0.3f, -0.008f, 0.008f},
        {0.6f, 0.008f * 1.1f, 0.008f * 2.0f},
        {0.9f, 0.014f * 1.1f, 0.014f * 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wind);
        CWeather::wind = c.wind;
        float low = 1.0f, high = -1.0f;
        // Covers 16384 milliseconds in steps of 37, which is fine enough to come near both ends of
        // the range. The starting low and high lie outside every case's range, so the first sample
        // replaces both.
        for (uint32_t t = 0; t < 4096 * 4; t += 37) {
            CTimer::timeInMilliseconds = t;
            tree->PrepareDraw();
            const kit::Matrix* drawn = DrawnMatrix(tree);
            // The lean is the same along x and y, so following x alone is enough for the limits
            // below.
            ASSERT_EQ(drawn->at.x, drawn->at.y);
            low = std::min(low, drawn->at.x);
            high = std::max(high, drawn->at.x);
        }
        EXPECT_GE(low, c.lowest - 1e-6f);
        // For wind 0.1 the range is 0.01 wide, so the lowest amount must be under -0.0025 and the
        // highest above 0.0025. Without this, a tree that never moved would pass the limits above.
        EXPECT_LE(high, c.highest + 1e-6f);
        // The whole range is swept, not a corner of it.
        EXPECT_LT(low, c.lowest + (c.highest - c.lowest) * 0.25f);
        EXPECT_GT(high, c.highest - (c.highest - c.lowest) * 0.25f);
        // The entity's own matrix stays upright, as the sway is written to the drawn frame alone.
        // Banners behave differently and turn their own matrix.
        EXPECT_EQ(tree->matrix.GetUp(), CVector(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(tree->matrix.GetRight(), CVector(1.0f, 0.0f, 0.0f));
    }
}

TEST_F(WorldRendererDraw, ATreesSwayPhaseComesFromItsPoolSlotSoItIsTheSameEveryRun)
{
    Declare("veg_treenew01", 50);
    CWeather::wind = 0.1f;
    // Wind and time are held fixed for both runs, so any difference between two trees can come
    // only from their phase.
    CTimer::timeInMilliseconds = 1234;
    struct Run
    {
        float first, second;
        const void* where;  // the building pool's storage
    };
    // The same size and alignment as the building pool's slots, so that the blocks taken below
    // compete for the storage that the old pool has just given back.
    constexpr size_t kPoolBytes = CPools::CBuildingPool::kSlotSize * CPools::kBuildings;
    constexpr std::align_val_t kPoolAlign{CPools::CBuildingPool::kAlign};
    // One run of the game: the pools made anew, two trees placed, their sway at the same time.
    // The storage at `avoid` is taken first (as far as the allocator hands it out again), so the
    // new building pool, and every tree in it, lies elsewhere.
    const auto run = [&](const void* avoid) {
        // The world goes before the pools, because its entities live in them, and both are made
        // again in the opposite order.
        CWorld::Shutdown();
        CPools::Shutdown();
        std::vector<void*> taken;
        for (int i = 0; avoid && i < 16; i++) {
            // Blocks are taken until the old address turns up, or 16 have been tried, and are held
            // while the new pools are made. On the first run avoid is null and the loop does
            // nothing.
            taken.push_back(::operator new(kPoolBytes, kPoolAlign));
            if (taken.back() == avoid)
                break;
        }
        CPools::Initialise();
        CWorld::Init();
        CBuilding* first = PlaceDrawnBuilding(50, Ahead(10.0f));
        CBuilding* second = PlaceDrawnBuilding(50, Ahead(12.0f));
        first->PrepareDraw();
        second->PrepareDraw();
        // Steps back from the tree to the first slot: a tree in slot 3 lies three slot sizes after
        // the start. This finds the pool's storage without asking the pool for it.
        const auto* base = reinterpret_cast<const uint8_t*>(first) -
                           size_t(CPools::GetBuildingPool()->GetIndex(first)) * CPools::CBuildingPool::kSlotSize;
        // The two amounts are copied out as numbers, because the next run destroys these trees and
        // their frames.
        const Run result{DrawnMatrix(first)->at.x, DrawnMatrix(second)->at.x, base};
        for (void* block : taken)
            ::operator delete(block, kPoolAlign);
        return result;
    };
    const Run one = run(nullptr);
    EXPECT_NE(one.first, one.second);  // trees side by side do not sway as one
    const Run other = run(one.where);
    // Without a real move the comparison below would prove nothing, as a phase taken from the
    // tree's address would also repeat. The slots are the same in both runs while the addresses
    // are not.
    ASSERT_NE(other.where, one.where);
    EXPECT_EQ(other.first, one.first);
    EXPECT_EQ(other.second, one.second);
}

TEST_F(WorldRendererDraw, BannersFlapInTheirOwnMatrix)
{
    Declare("chinabanner1", 51);
    CBuilding* banner = PlaceDrawnBuilding(51, Ahead(10.0f));
    CWeather::wind = 0.5f;
    CTimer::timeInMilliseconds = 1000;
    banner->PrepareDraw();
    const CMatrix& m = banner->matrix;
    // The up vector tilts but keeps its length, the right vector stays square to it, and forward
    // is untouched. The flap is thus a pure turn about the banner's forward axis, without
    // stretching or shearing.
    EXPECT_NE(m.GetUp(), CVector(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(m.GetUp().Magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(DotProduct(m.GetRight(), m.GetUp()), 0.0f, 1e-5f);
    EXPECT_EQ(m.GetForward(), CVector(0.0f, 1.0f, 0.0f));
    // Written through to the drawn frame.
    const kit::Matrix* drawn = DrawnMatrix(banner);
    EXPECT_EQ(drawn->at.x, m.GetUp().x);
    EXPECT_EQ(drawn->at.z, m.GetUp().z);
    EXPECT_EQ(drawn->right.z, m.GetRight().z);
}

TEST_F(WorldRendererDraw, NothingSwaysOrFlapsWhileThePauseHoldsTheGame)
{
    Declare("veg_tree3", 50);
    Declare("flagsitaly", 51);
    CBuilding* tree = PlaceDrawnBuilding(50, Ahead(10.0f));
    CBuilding* flag = PlaceDrawnBuilding(51, Ahead(12.0f));
    CWeather::wind = 0.9f;
    CTimer::timeInMilliseconds = 1000;
    CTimer::userPause = 1;
    tree->PrepareDraw();
    flag->PrepareDraw();
    // The frame was freshly built and upright, so exactly zero means that PrepareDraw left it
    // alone.
    EXPECT_EQ(DrawnMatrix(tree)->at.x, 0.0f);
    EXPECT_EQ(flag->matrix.GetUp(), CVector(0.0f, 0.0f, 1.0f));
    // The same tree, wind and time must sway once the pause is lifted. This shows that the zero
    // above came from the pause and not from a moment when the sway happens to be nil.
    CTimer::userPause = 0;
    tree->PrepareDraw();
    EXPECT_NE(DrawnMatrix(tree)->at.x, 0.0f);
}

// A floor 40 x 40 round the point, for the static shadows to lie on: a shadow that falls on
// nothing keeps no record.
void PlaceGround(const test::TempFolder& folder, const CVector& at)
{
    // A failed ASSERT leaves this function but not the test that called it. The folder is made
    // current before file access is initialised and the models are declared from it.
    ASSERT_TRUE(os::SetCurrentFolder(folder.Path().c_str()));
    CFileAccess::Initialise();
    ASSERT_TRUE(test::DeclareEffectsModels(folder));
    PlaceBuilding(test::kEffectsGridModel, at);
}

TEST_F(WorldRendererDraw, PolesHandTheirShadowsToTheShadowsEveryFrame)
{
    UseShadowStrengths(200, 0);
    test::TempFolder folder;
    // The floor lies 3 below the pole's position, at height -1, so the shadow has something to
    // fall on.
    PlaceGround(folder, Ahead(6.0f) - CVector(0.0f, 0.0f, 3.0f));
    const CVector sun = CTimeCycle::GetSunDirection();
    struct Case
    {
        const char* model;
        bool dummy;
        float x, y;
    };
    // The offsets are along the pole's right and forward axes. The same traffic light appears as
    // an object and as a dummy, since both kinds of entity must hand over the same shadow.
    const Case cases[] = {
        {"lamppost1", false, 0.744f, 0.0f},       {"lamppost2", true, 0.043f, 0.0f},
        {"lamppost3", false, 1.143f, 0.145f},     {"doublestreetlght1", true, 0.0f, -0.048f},
        {"streetlamp1", false, 0.0f, 0.0f},       {"streetlamp2", true, 0.0f, 0.0f},
        {"trafficlight1", false, 2.957f, 0.147f}, {"trafficlight1", true, 2.957f, 0.147f},
    };
    int32_t id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Declare(c.model, id);
        CEntity* pole = nullptr;
        if (c.dummy) {
            pole = Loose(new CDummy());
            pole->AssignModelOnly(id);
        } else {
            pole = PlaceObject(id, Ahead(6.0f));
        }
        // Turned a quarter round: the offset goes along its own axes.
        pole->matrix.SetRotateZ(1.5707964f);
        // The position is set again after the turn, so the result does not depend on what the
        // rotation does to it. Right now points along +y: the first lamp post's 0.744 moves its
        // foot from y = 31 to 31.744 before the sun's shift.
        pole->matrix.GetPosition() = Ahead(6.0f);
        CShadows::Init();
        // Two frames are prepared so that the check on the second record means something: the same
        // id must refresh the record it already has.
        for (int frame = 0; frame < 2; frame++)
            pole->PrepareDraw();
        const CStaticShadow& shadow = CShadows::staticShadows[0];
        EXPECT_EQ(shadow.id, EffectIdOf(pole, 51));
        EXPECT_EQ(CShadows::staticShadows[1].id, 0u);  // stored again, not twice
        // The shadow's centre lies 8 sun lengths away from the foot and its front vector is just
        // as long, so one end of the shadow meets the foot of the pole and the other lies 16 away.
        const CVector foot = pole->matrix.GetPosition() + c.x * pole->matrix.GetRight() +
                             c.y * pole->matrix.GetForward() - 8.0f * CVector(sun.x, sun.y, 0.0f);
        EXPECT_NEAR(shadow.position.x, foot.x, 1e-4f);
        EXPECT_NEAR(shadow.position.y, foot.y, 1e-4f);
        // This is two thirds of the strength of 200 set above, 133.3, without its fraction.
        EXPECT_EQ(shadow.intensity, 133);
        EXPECT_FLOAT_EQ(shadow.frontX, -8.0f * sun.x);

        // Leaning over, it is still handed over; the shadows then store none.
        pole->matrix.SetRotateX(1.2f);
        // The records are emptied first; otherwise the upright pole's shadow would still be there
        // and hide whether the leaning one stored anything.
        CShadows::Init();
        pole->PrepareDraw();
        EXPECT_EQ(CShadows::staticShadows[0].id, 0u);
        id++;
    }
}

TEST_F(WorldRendererDraw, TheRailTrackCastsTwoPoleShadows)
{
    UseShadowStrengths(150, 0);
    test::TempFolder folder;
    PlaceGround(folder, Ahead(8.0f) - CVector(0.0f, 0.0f, 3.0f));
    Declare("railtrax_lo4b", 70);
    CBuilding* track = PlaceBuilding(70, Ahead(8.0f));
    track->PrepareDraw();
    const EffectId base = EffectIdOf(track, 51);
    // The two shadows use neighbouring ids. With one id the second would overwrite the first, and
    // a single record would remain.
    EXPECT_EQ(CShadows::staticShadows[0].id, base);
    EXPECT_EQ(CShadows::staticShadows[1].id, base + 1);
    // The sun's shift is the same for both shadows and cancels out, leaving the distance between
    // the poles: 10.949 to each side of the track's middle, 21.898 in all.
    EXPECT_FLOAT_EQ(CShadows::staticShadows[1].position.y - CShadows::staticShadows[0].position.y, 2.0f * 10.949f);
}

TEST_F(WorldRendererDraw, AGlassPaneGoesToTheGlassDrawingAndIsNotDrawnItself)
{
    const int32_t glass = Declare("glassfx1", 80);
    std::vector<CObject*> panes;
    for (int i = 0; i < 32; i++) {
        panes.push_back(PlaceObject(glass, Ahead(5.0f + float(i))));
        panes.back()->PrepareDraw();
        // Preparing a pane clears its visible flag, so the ordinary passes leave it to the glass
        // drawing.
        EXPECT_FALSE(panes.back()->flags.isVisible);
    }
    // The list stops at its capacity and keeps the panes in the order they were prepared, the
    // earliest first.
    ASSERT_EQ(CBreakableGlass::windowsToDrawCount, CBreakableGlass::kMaxWindowsToDraw);
    for (int i = 0; i < CBreakableGlass::kMaxWindowsToDraw; i++)
        EXPECT_EQ(CBreakableGlass::windowsToDraw[i], panes[size_t(i)]);
    // Rendering empties the list, so panes must be prepared again before they can be drawn in the
    // next frame.
    CBreakableGlass::Render();
    EXPECT_EQ(CBreakableGlass::windowsToDrawCount, 0);
}

TEST_F(WorldRendererDraw, TheFlickeringLightRegistersItsShadowLightAndCorona)
{
    AddSquareModel(179, {100.0f});
    CObject* fire = PlaceObject(179, Ahead(6.0f));
    // The seed is set twice: once to learn the number that the light will draw and once to let
    // PrepareDraw draw it. The light is placed before this, so random numbers used in placing it
    // cannot shift the sequence. Nothing may draw a number between the second seeding and
    // PrepareDraw.
    SeedRandomNumber(77);
    const float k = float(GetRandomNumber() % 16) / 16.0f;
    SeedRandomNumber(77);
    fire->PrepareDraw();
    const CVector& at = fire->matrix.GetPosition();

    ASSERT_EQ(CShadows::frameShadowCount, 1);
    const CFrameShadow& shadow = CShadows::frameShadows[0];
    EXPECT_EQ(shadow.type, SHADOWTYPE_ADDITIVE);
    EXPECT_EQ(shadow.position, at);
    EXPECT_EQ(shadow.frontX, 8.0f);
    EXPECT_EQ(shadow.sideY, -8.0f);
    EXPECT_EQ(shadow.intensity, 255);
    // The flicker k runs from 0 to 15/16 and scales the colours, which are then cut to whole
    // numbers. With k = 0.75 the red would be 150, the blue 90, the corona's red 191 (from 191.25)
    // and its size 4.5. The intensities stay at 255.
    EXPECT_EQ(shadow.red, uint8_t(200.0f * k));
    EXPECT_EQ(shadow.blue, uint8_t(120.0f * k));
    EXPECT_EQ(shadow.zDistance, 20.0f);

    ASSERT_EQ(CPointLights::numLights, 1);
    const CPointLight& light = CPointLights::lights[0];
    EXPECT_EQ(light.type, POINTLIGHT_POINT);
    EXPECT_EQ(light.radius, 8.0f);
    EXPECT_FLOAT_EQ(light.red, k);  // within 16.5 of the camera the colour is as given
    EXPECT_FLOAT_EQ(light.green, 0.8f * k);

    const CRegisteredCorona& corona = CCoronas::coronas[0];
    EXPECT_EQ(corona.id, EffectIdOf(fire));
    EXPECT_EQ(corona.red, uint8_t(255.0f * k));
    EXPECT_EQ(corona.targetIntensity, 255);
    EXPECT_FLOAT_EQ(corona.size, 6.0f * k);
    EXPECT_EQ(corona.farClip, 80.0f);
}

TEST_F(WorldRendererDraw, PickupsAreWrittenThroughAndTwoModelsLeaveStreaksWithoutTheMark)
{
    Declare("package1", 90);
    Declare("barrel1", 91);
    Declare("health", 92);
    for (int32_t id : {170, 171, 174})
        AddSquareModel(id, {100.0f});
    struct Case
    {
        int32_t model;
        bool mark;
        bool writtenThrough;
        int streakGreen;  // -1 no streak; else its red and blue are 100 for grey, 0 for green
    };
    // The package is written through even without the mark, while the barrel, the health and model
    // 171 need it. Models 170 and 174 leave a streak without the mark and are not written through.
    const Case cases[] = {
        {90, false, true, -1},    {91, true, true, -1},   {91, false, false, -1},
        {92, true, true, -1},     {92, false, false, -1}, {171, true, true, -1},
        {170, false, false, 100}, {174, false, false, 0}, {171, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << (c.mark ? " marked" : ""));
        // Emptying the streaks for each case makes the first record belong to this object, or stay
        // unowned if it leaves none.
        CSpecialEffects::Init();
        CObject* object = PlaceObject(c.model, Ahead(5.0f));
        object->BuildRenderObject();
        object->objectFlags = c.mark ? CObject::kPickupObject : 0;
        object->matrix.GetPosition().z += 1.0f;  // moved, not yet written through
        object->PrepareDraw();
        const kit::Matrix* drawn = DrawnMatrix(object);
        // The drawn height follows the raised matrix only if PrepareDraw writes it through;
        // otherwise the frame still has the old height, 1 lower.
        EXPECT_EQ(drawn->pos.z == object->matrix.GetPosition().z, c.writtenThrough);
        const CStreak& streak = CSpecialEffects::streaks[0];
        if (c.streakGreen < 0) {
            EXPECT_EQ(streak.owner, 0u);
            continue;
        }
        // The object's address serves as the streak's owner id, and 0 marks a free record.
        EXPECT_EQ(streak.owner, reinterpret_cast<uintptr_t>(object));
        EXPECT_EQ(streak.red, c.streakGreen == 100 ? 100 : 0);
        EXPECT_EQ(streak.green, 100);
        // The streak is a band 0.14 wide, laid across the object along the camera's right axis so
        // that it is seen at full width.
        const CVector across = 0.07f * TheCamera.matrix.GetRight();
        EXPECT_EQ(streak.pointA[0], object->matrix.GetPosition() - across);
        EXPECT_EQ(streak.pointB[0], object->matrix.GetPosition() + across);
    }
}

TEST_F(WorldRendererDraw, AStreakWhoseOwnerStopsAddingGoesTwoUpdatesLater)
{
    const CVector a(1.0f, 2.0f, 3.0f);
    const CVector b(1.0f, 2.5f, 3.0f);
    CSpecialEffects::AddStreak(1234, 10, 20, 30, a, b);
    // The first update follows an addition, so the streak stays and its newest points move to
    // place 1. The next two find nothing added: the first of them keeps the streak, and the second
    // gives its record back by setting the owner to 0.
    CSpecialEffects::Update();
    EXPECT_EQ(CSpecialEffects::streaks[0].owner, 1234u);
    EXPECT_EQ(CSpecialEffects::streaks[0].pointA[1], a);
    CSpecialEffects::Update();
    EXPECT_EQ(CSpecialEffects::streaks[0].owner, 1234u);
    CSpecialEffects::Update();
    EXPECT_EQ(CSpecialEffects::streaks[0].owner, 0u);
}

}  // namespace
