// Marker spheres with their generation handles, building swaps and hidden entities: the commands
// assembled into scripts over a small world of buildings, objects and dummies, the tables they
// fill, what a restart undoes, refusals that change nothing, and the spheres on the OpenGL device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "render/EffectsWorldFixture.h"
#include "render/WorldMarkers.h"
#include "support/KitStreamWriter.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "world/Building.h"
#include "world/Dummy.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

// ---- marker spheres ---------------------------------------------------------------------------------

using ScriptSpheres = test::ScriptFixture;

// The low 16 bits of a handle are the table index and the high 16 the generation: 2 << 16 is index
// 0 at generation 2.
int32_t Index(int32_t handle)
{
    return handle & 0xFFFF;
}

uint32_t Generation(int32_t handle)
{
    // Cast to unsigned before the shift, because a generation of 32768 or more makes the handle
    // negative and a signed shift would drag the sign bit down with it.
    return static_cast<uint32_t>(handle) >> 16;
}

TEST_F(ScriptSpheres, ASphereHoldsItsPlaceOnTheGroundAndAnIdOfItsCallSite)
{
    // Two call sites in the main thread, and the same call site in a second thread.
    Start(R"(
        GLOBAL a b c
        START_NEW_SCRIPT other
        ADD_SPHERE 1.0 2.0 -100.0 3.5 $a
        ADD_SPHERE 4.0 5.0 6.0 1.0 $b
        WAIT 100000
        other: ADD_SPHERE 1.0 2.0 -100.0 3.5 $c
        WAIT 100000
    )");
    // Two passes, so that the thread made by START_NEW_SCRIPT has had its turn before $c is read.
    Frames(2);
    const int32_t a = Global("a");
    ASSERT_EQ(Index(a), 0);
    EXPECT_EQ(Generation(a), 2u);  // 1 after a reset, moved on by the add
    const CScriptSphere& sphere = CTheScripts::spheres[0];
    EXPECT_EQ(sphere.inUse, 1);
    EXPECT_FLOAT_EQ(sphere.x, 1.0f);
    EXPECT_FLOAT_EQ(sphere.y, 2.0f);
    EXPECT_FLOAT_EQ(sphere.z, 20.0f);  // the ground height over no ground
    EXPECT_FLOAT_EQ(sphere.radius, 3.5f);
    EXPECT_FLOAT_EQ(CTheScripts::spheres[1].z, 6.0f);
    EXPECT_EQ(Index(Global("b")), 1);
    EXPECT_EQ(Index(Global("c")), 2);

    const int32_t ids[] = {CTheScripts::spheres[0].id, CTheScripts::spheres[1].id, CTheScripts::spheres[2].id};
    for (const int32_t id : ids)
        EXPECT_NE(static_cast<uint32_t>(id) & 0x80000000u, 0u);
    EXPECT_NE(ids[0], ids[1]);
    // The first and third spheres share place and radius, so ids that differ cannot come from the
    // coordinates alone.
    EXPECT_NE(ids[0], ids[2]);
    EXPECT_NE(ids[1], ids[2]);
}

TEST_F(ScriptSpheres, ARemovedSphereReAddedHasANewGenerationAndTheOldHandleRemovesNothing)
{
    Start(R"(
        GLOBAL old new
        ADD_SPHERE 1.0 1.0 1.0 1.0 $old
        REMOVE_SPHERE $old
        ADD_SPHERE 2.0 2.0 2.0 2.0 $new
        REMOVE_SPHERE $old
        WAIT 100000
    )");
    Frames(1);
    const int32_t oldHandle = Global("old");
    const int32_t newHandle = Global("new");
    EXPECT_EQ(Index(oldHandle), Index(newHandle));
    // The one slot is used twice: the first add gives generation 2 and the second 3, so $old no
    // longer matches when the script removes it again. Without the generation that second
    // REMOVE_SPHERE would take away the new sphere.
    EXPECT_EQ(Generation(newHandle), Generation(oldHandle) + 1);
    EXPECT_EQ(CTheScripts::spheres[0].inUse, 1);
    EXPECT_FLOAT_EQ(CTheScripts::spheres[0].radius, 2.0f);
    EXPECT_EQ(CTheScripts::SphereIndexFromHandle(oldHandle), -1);
    EXPECT_EQ(CTheScripts::SphereIndexFromHandle(newHandle), 0);
}

TEST_F(ScriptSpheres, ASeventeenthSphereGetsMinusOne)
{
    std::string code = "GLOBAL last\n";
    for (int i = 0; i < 16; i++)
        code += "ADD_SPHERE 0.0 0.0 0.0 1.0 $last\n";
    // $last is set to 5 before the add that finds no room, so the -1 must have been written by
    // that command.
    code += "SET_VAR_INT $last 5\nADD_SPHERE 0.0 0.0 0.0 1.0 $last\nWAIT 100000\n";
    // Made before the script starts, so that the refusal's trace is captured.
    test::TraceCapture traces;
    Start(code);
    Frames(1);
    EXPECT_EQ(Global("last"), -1);
    for (const CScriptSphere& sphere : CTheScripts::spheres)
        EXPECT_EQ(sphere.inUse, 1);
    bool traced = false;
    for (const std::string& trace : traces.Traces())
        traced |= trace.find("ADD_SPHERE with 16 spheres in use") != std::string::npos;
    EXPECT_TRUE(traced);
}

TEST_F(ScriptSpheres, AHandleNamesItsRecordOnlyWithinTheTableAndAtItsGeneration)
{
    Load("WAIT 100000\n");
    const int32_t handle = CTheScripts::AddScriptSphere(7, 0, 0, 0, 1);
    ASSERT_EQ(handle, 2 << 16);
    struct Case
    {
        const char* name;
        int32_t handle;
        int32_t index;
    };
    // The last row names a record that was never added and still resolves: the lookup compares
    // index and generation and does not ask whether the sphere is in use. Index 15 has kept
    // generation 1 from the reset, while index 0 moved on to 2 with the add.
    const Case cases[] = {
        {"its own", handle, 0},
        {"none", -1, -1},
        {"the generation before", 1 << 16, -1},
        {"index 16", 16 | 2 << 16, -1},
        {"index 0xFFFF", 0xFFFF | 2 << 16, -1},
        {"index 15 at its generation", 15 | 1 << 16, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTheScripts::SphereIndexFromHandle(c.handle), c.index) << c.name;

    // The generation runs up to 65534 and starts again at 1.
    CTheScripts::spheres[3].generation = 65533;
    // Unsigned literals, because 65534 << 16 does not fit a signed int. Since 65535 is never
    // handed out, no handle can have all its bits set and be mistaken for the -1 that means none.
    EXPECT_EQ(CTheScripts::NewSphereHandle(3), static_cast<int32_t>(3u | 65534u << 16));
    EXPECT_EQ(CTheScripts::SphereIndexFromHandle(static_cast<int32_t>(3u | 65534u << 16)), 3);
    EXPECT_EQ(CTheScripts::NewSphereHandle(3), 3 | 1 << 16);
}

// ---- building swaps and hidden entities -------------------------------------------------------------

constexpr int32_t kBlockModel = 700;
constexpr int32_t kRuinModel = 701;
constexpr int32_t kTowerModel = 702;
constexpr int32_t kPropModel = 703;

// Adds a world and a trace capture to the script fixture. Both are members, so they exist before
// SetUp and outlast TearDown. Tests place their entities first and then call Run, whose first pass
// already searches the world.
class ScriptSwaps : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.Started());
        ScriptFixture::SetUp();
        // The names must be in the store before a script is started, since scripts refer to these
        // models by name. The scripts spell them in capitals, so BLOCK has to find "block".
        for (const auto& [id, name] : {std::pair{kBlockModel, "block"}, std::pair{kRuinModel, "ruin"},
                                       std::pair{kTowerModel, "tower"}, std::pair{kPropModel, "prop"}})
            CModelInfoStore::AddAtomicModel(id)->SetName(name);
    }

    template <class T> static T* Place(T* entity, int32_t model, const CVector& at)
    {
        // Model, place and flags are set before AddEntity, so that the world takes in an entity
        // that is already complete.
        entity->modelIndex = static_cast<int16_t>(model);
        entity->matrix.SetTranslate(at.x, at.y, at.z);
        entity->flags.isStatic = true;
        CWorld::AddEntity(entity);
        return entity;
    }
    static CBuilding* Building(int32_t model, const CVector& at) { return Place(new CBuilding(), model, at); }
    static CObject* Object(int32_t model, const CVector& at) { return Place(new CObject(), model, at); }
    static CDummy* Dummy(int32_t model, const CVector& at) { return Place(new CDummy(), model, at); }
    static void Delete(CEntity* entity)
    {
        // Out of the world first, or the world would keep a pointer to freed memory.
        CWorld::RemoveEntity(entity);
        delete entity;
    }

    // Runs the commands in one pass over a script that names BLOCK, RUIN, TOWER and PROP as used
    // objects -1 to -4.
    void Run(const std::string& code)
    {
        // The order of the OBJECT lines fixes the numbers, so -1 is BLOCK and -4 is PROP. The
        // closing WAIT keeps the thread alive after the pass; commands behind a WAIT 0 in the code
        // are left for the test's next Frames(1).
        Start("OBJECT BLOCK\nOBJECT RUIN\nOBJECT TOWER\nOBJECT PROP\n" + code + "\nWAIT 100000\n");
        Frames(1);
    }

    bool Traced(const std::string& part) const
    {
        for (const std::string& trace : mTraces.Traces()) {
            if (trace.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    static int UsedSwaps()
    {
        int used = 0;
        // A record counts as used when it has a building; its model fields play no part.
        for (const CBuildingSwap& swap : CTheScripts::buildingSwaps)
            used += swap.building != nullptr;
        return used;
    }
    static int HiddenCount()
    {
        int used = 0;
        for (const CEntity* entity : CTheScripts::hiddenEntities)
            used += entity != nullptr;
        return used;
    }

    test::WorldScope mWorld;
    test::TraceCapture mTraces;
};

TEST_F(ScriptSwaps, TheNearestBuildingOfTheOldModelTakesTheNewOneAndIsNoted)
{
    CBuilding* near = Building(kBlockModel, {15, 20, 0});
    CBuilding* far = Building(kBlockModel, {10, 28, 0});
    CBuilding* other = Building(kTowerModel, {10, 21, 0});
    // Seen from (10, 20), near is 5 away, far 8 and other 1, all inside the radius of 30. The
    // tower is closest but has the wrong model, so the model is matched before distance decides.
    Run("SWAP_NEAREST_BUILDING_MODEL 10.0 20.0 0.0 30.0 -1 -2");
    EXPECT_EQ(near->modelIndex, kRuinModel);
    EXPECT_EQ(far->modelIndex, kBlockModel);
    EXPECT_EQ(other->modelIndex, kTowerModel);
    const CBuildingSwap& swap = CTheScripts::buildingSwaps[0];
    EXPECT_EQ(swap.building, near);
    EXPECT_EQ(swap.newModel, kRuinModel);
    EXPECT_EQ(swap.oldModel, kBlockModel);
    EXPECT_EQ(UsedSwaps(), 1);

    // The restart gives it back and frees the record.
    CTheScripts::UndoBuildingModelSwaps();
    EXPECT_EQ(near->modelIndex, kBlockModel);
    EXPECT_EQ(UsedSwaps(), 0);
}

TEST_F(ScriptSwaps, ABuildingSwappedOnAndBackToItsFirstModelFreesItsRecord)
{
    CBuilding* building = Building(kBlockModel, {0, 0, 0});
    Run(R"(
        SWAP_NEAREST_BUILDING_MODEL 0.0 0.0 0.0 5.0 -1 -2
        SWAP_NEAREST_BUILDING_MODEL 0.0 0.0 0.0 5.0 -2 -3
        WAIT 0
        SWAP_NEAREST_BUILDING_MODEL 0.0 0.0 0.0 5.0 -3 -1
    )");
    EXPECT_EQ(building->modelIndex, kTowerModel);
    // Two swaps of one building share a record: block to ruin to tower is kept as old block, new
    // tower. The old model stays the first one, which is what a restart must give back.
    ASSERT_EQ(UsedSwaps(), 1);
    EXPECT_EQ(CTheScripts::buildingSwaps[0].newModel, kTowerModel);
    EXPECT_EQ(CTheScripts::buildingSwaps[0].oldModel, kBlockModel);

    // The second pass runs the swap behind WAIT 0. The building is then back at the old model of
    // its record, so there is nothing left to undo and the record is freed.
    Frames(1);
    EXPECT_EQ(building->modelIndex, kBlockModel);
    EXPECT_EQ(UsedSwaps(), 0);
}

TEST_F(ScriptSwaps, ABigBuildingOfThePointsLevelIsFoundToo)
{
    // Built by hand, because isBigBuilding has to be raised before AddEntity and Place adds the
    // entity itself.
    auto* big = new CBuilding();
    big->modelIndex = kBlockModel;
    big->matrix.SetTranslate(100, 0, 0);
    big->flags.isBigBuilding = true;
    CWorld::AddEntity(big);
    Run("SWAP_NEAREST_BUILDING_MODEL 90.0 0.0 0.0 20.0 -1 -2");
    EXPECT_EQ(big->modelIndex, kRuinModel);
    EXPECT_EQ(CTheScripts::buildingSwaps[0].building, big);
}

TEST_F(ScriptSwaps, ASwapThatCannotBeDoneOrNotedChangesNothing)
{
    CBuilding* building = Building(kBlockModel, {0, 0, 0});
    struct Case
    {
        const char* code;
        const char* trace;
    };
    // In turn: the block is 50 away with a radius of 10; no ruin stands in the world; -5 lies past
    // the four OBJECT lines; -2147483648 has no positive counterpart in 32 bits, so it cannot
    // simply be negated into an index; and 4999, being positive, is taken as a model number, but
    // no such model exists.
    const Case cases[] = {
        {"SWAP_NEAREST_BUILDING_MODEL 50.0 0.0 0.0 10.0 -1 -2", "Failed to find building\n"},
        {"SWAP_NEAREST_BUILDING_MODEL 0.0 0.0 0.0 10.0 -2 -3", "Failed to find building\n"},
        {"SWAP_NEAREST_BUILDING_MODEL 0.0 0.0 0.0 10.0 -1 -5", "used object beyond the script's"},
        {"SWAP_NEAREST_BUILDING_MODEL 0.0 0.0 0.0 10.0 i32:-2147483648 -2", "used object beyond the script's"},
        {"SWAP_NEAREST_BUILDING_MODEL 0.0 0.0 0.0 10.0 -1 i16:4999", "a model that does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared for each case, or a trace left by the case before could satisfy the check.
        mTraces.Clear();
        Run(c.code);
        EXPECT_EQ(building->modelIndex, kBlockModel);
        EXPECT_EQ(UsedSwaps(), 0);
        EXPECT_TRUE(Traced(c.trace));
        EXPECT_EQ(ActiveThreads().size(), 1u);  // the thread goes on
        // The scripts are shut down inside the loop, so the next Run starts with one thread again
        // and not on top of this one.
        CTheScripts::Shutdown();
    }
}

TEST_F(ScriptSwaps, ATwentySixthBuildingIsRefusedBeforeItsModelChanges)
{
    CBuilding* last = Building(kBlockModel, {0, 0, 0});
    Start("OBJECT BLOCK\nOBJECT RUIN\nSWAP_NEAREST_BUILDING_MODEL 0.0 0.0 0.0 5.0 -1 -2\nWAIT 100000\n");
    // The table is filled after Start but before the first pass, so the script's own swap meets it
    // full. These buildings stand 200 or more away, out of reach of its radius of 5.
    for (int i = 0; i < CTheScripts::kNumBuildingSwaps; i++)
        ASSERT_TRUE(CTheScripts::RecordBuildingSwap(Building(kBlockModel, {float(200 + 10 * i), 200, 0}), kBlockModel,
                                                    kRuinModel));
    Frames(1);
    EXPECT_EQ(last->modelIndex, kBlockModel);
    EXPECT_TRUE(Traced("with 25 buildings swapped"));
    for (const CBuildingSwap& swap : CTheScripts::buildingSwaps)
        EXPECT_NE(swap.building, last);
    // A building already noted still changes its record with a full table.
    CBuilding* noted = CTheScripts::buildingSwaps[4].building;
    // An update needs no free record, so a full table is no obstacle. The old model stays the
    // block, which is why the next call, back to the block, empties the record.
    EXPECT_TRUE(CTheScripts::RecordBuildingSwap(noted, kRuinModel, kTowerModel));
    EXPECT_EQ(CTheScripts::buildingSwaps[4].newModel, kTowerModel);
    EXPECT_TRUE(CTheScripts::RecordBuildingSwap(noted, kTowerModel, kBlockModel));
    EXPECT_EQ(CTheScripts::buildingSwaps[4].building, nullptr);
}

TEST_F(ScriptSwaps, TheNearestEntityOfTheModelIsHiddenOnceAndShownAgain)
{
    CObject* far = Object(kPropModel, {6, 0, 0});
    CDummy* near = Dummy(kPropModel, {3, 0, 0});
    CObject* otherModel = Object(kTowerModel, {1, 0, 0});
    // The second hide picks the dummy again although it is already invisible: the search does not
    // skip hidden entities, otherwise the object 6 away would vanish too. The last command reaches
    // the tower, 1 away, which no script ever hid.
    Run(R"(
        SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE 0.0 0.0 0.0 10.0 -4 0
        SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE 0.0 0.0 0.0 10.0 -4 0
        WAIT 0
        SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE 0.0 0.0 0.0 10.0 -4 1
        SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE 0.0 0.0 0.0 2.0 -3 1
    )");
    EXPECT_FALSE(near->flags.isVisible);
    EXPECT_TRUE(far->flags.isVisible);
    EXPECT_TRUE(otherModel->flags.isVisible);
    EXPECT_EQ(CTheScripts::hiddenEntities[0], near);
    EXPECT_EQ(HiddenCount(), 1);  // hidden twice, one slot

    // Shown again it leaves the table; one shown that the table never held changes nothing there.
    otherModel->flags.isVisible = false;
    Frames(1);
    EXPECT_TRUE(near->flags.isVisible);
    EXPECT_TRUE(otherModel->flags.isVisible);
    EXPECT_EQ(HiddenCount(), 0);
}

TEST_F(ScriptSwaps, AnEntityDeletedWhileHiddenLeavesNothingForTheRestart)
{
    CObject* object = Object(kPropModel, {0, 0, 0});
    CDummy* dummy = Dummy(kPropModel, {20, 0, 0});
    CBuilding* building = Building(kPropModel, {40, 0, 0});
    // The three stand 20 apart and each search has a radius of 1, so every command can reach just
    // one of them. Object, dummy and building are all candidates.
    Run(R"(
        SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE 0.0 0.0 0.0 1.0 -4 0
        SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE 20.0 0.0 0.0 1.0 -4 0
        SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE 40.0 0.0 0.0 1.0 -4 0
    )");
    ASSERT_EQ(HiddenCount(), 3);
    EXPECT_FALSE(building->flags.isVisible);
    Delete(object);
    Delete(dummy);
    // Deleting an entity empties its slot, so the restore never follows a pointer to freed memory.
    // The slots are not closed up: the building stays in slot 2.
    EXPECT_EQ(CTheScripts::hiddenEntities[0], nullptr);
    EXPECT_EQ(CTheScripts::hiddenEntities[1], nullptr);
    EXPECT_EQ(CTheScripts::hiddenEntities[2], building);

    CTheScripts::RestoreHiddenEntities();
    EXPECT_TRUE(building->flags.isVisible);
    EXPECT_EQ(HiddenCount(), 0);
}

TEST_F(ScriptSwaps, ATwentyFirstHideIsRefusedBeforeTheEntityVanishes)
{
    std::vector<CObject*> hidden;
    for (int i = 0; i < CTheScripts::kNumHiddenEntities; i++)
        hidden.push_back(Object(kPropModel, {float(100 + 10 * i), 100, 0}));
    CObject* last = Object(kPropModel, {0, 0, 0});
    // The order matters: the first hide must come while all 20 slots are taken, because the third
    // command shows hidden[1] and frees one. The second hides hidden[0], which already has its
    // slot, and the fourth names a used object past the fourth.
    Start(R"(
        OBJECT BLOCK
        OBJECT RUIN
        OBJECT TOWER
        OBJECT PROP
        SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE 0.0 0.0 0.0 1.0 -4 0
        SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE 100.0 100.0 0.0 1.0 -4 0
        SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE 110.0 100.0 0.0 1.0 -4 1
        SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE 0.0 0.0 0.0 1.0 -5 0
        WAIT 100000
    )");
    for (CObject* object : hidden) {
        // RecordHiddenEntity is called directly to fill the table, so the test clears the visible
        // flag itself, as the command would have done.
        ASSERT_TRUE(CTheScripts::RecordHiddenEntity(object, false));
        object->flags.isVisible = false;
    }
    Frames(1);
    EXPECT_TRUE(last->flags.isVisible);
    EXPECT_TRUE(Traced("no hidden-entity slot left"));
    for (const CEntity* entity : CTheScripts::hiddenEntities)
        EXPECT_NE(entity, last);
    // One already hidden hides again with the table full, and one shown leaves it.
    EXPECT_FALSE(hidden[0]->flags.isVisible);
    EXPECT_TRUE(hidden[1]->flags.isVisible);
    // 20 were hidden and one was shown, which leaves 19: the refused entity took no slot, and
    // hiding hidden[0] again took no second one.
    EXPECT_EQ(HiddenCount(), CTheScripts::kNumHiddenEntities - 1);
    EXPECT_TRUE(Traced("used object beyond the script's"));
}

// ---- the spheres on the OpenGL device ---------------------------------------------------------------

// A square of side 2 upright in the x-z plane about the origin: the marker's model.
std::string SquareClumpBytes()
{
    test::FixtureGeometry square;
    square.mesh.positions = {{-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 1.0f}};
    square.mesh.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    square.mesh.materials.push_back({});
    test::FixtureClump clump;
    clump.frames.push_back(test::FixtureFrame());
    clump.geometries.push_back(square);
    clump.atomics.push_back(test::FixtureAtomic{});
    const std::vector<uint8_t> bytes = test::WriteClump(clump);
    // Built from the two iterators, so zero bytes inside the model data do not end the string
    // early.
    return std::string(bytes.begin(), bytes.end());
}

// Rests on the effects fixture and not on ScriptFixture, so it assembles, writes and starts its
// scripts itself in StartScript.
class ScriptSpheresBackend : public test::EffectsWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld("gl", os::BackendKind::Sdl);
        // A failed ASSERT inside StartWorld leaves that function alone, so SetUp has to ask and
        // stop before it touches the markers.
        if (HasFatalFailure())
            return;
        mFolder.MakeFolder("models/generic");
        // The model file has to be in place before CWorldMarkers::Init.
        mFolder.WriteFile("models/generic/zonecylb.dff", SquareClumpBytes());
        CWorldMarkers::Init();
        CTimer::timeInMilliseconds = 10000;
        CTimer::timeStep = 1.0f;
        mStarted = true;
    }

    void TearDown() override
    {
        // After an early return from SetUp neither the markers nor the scripts were started, so
        // neither is shut down. The fixture beneath goes last in both cases.
        if (mStarted) {
            CTheScripts::Shutdown();
            CWorldMarkers::Shutdown();
        }
        EffectsWorldFixture::TearDown();
    }

    void StartScript(std::string_view source)
    {
        std::string error;
        ASSERT_TRUE(test::AssembleScript(source, mScript, error)) << error;
        mFolder.MakeFolder("data");
        // Init comes after this write, because it reads the script file that StartMainScript then
        // runs.
        mFolder.WriteFile("data/main.scm", mScript.Text());
        CTheScripts::Init();
        CTheScripts::StartMainScript();
    }

    // One scripts' pass and the markers drawn, the frame shown.
    void Frame()
    {
        // Scripts run before the markers are drawn, since it is the scripts' pass that places the
        // spheres for this frame.
        CTheScripts::Process();
        CTimer::timeInMilliseconds += 20;
        CWorldMarkers::Render();
        Capture();
    }

    kit::Rgba PixelAt(const CVector& point)
    {
        CVector screen;
        float w = 0.0f, h = 0.0f;
        EXPECT_TRUE(CBillboards::ProjectToScreen(point, screen, w, h, true));
        // The projected position is cut down to whole pixels, so test points should lie well
        // inside or outside the square and not on its edge.
        return Pixel(int(screen.x), int(screen.y));
    }

    test::AssembledScript mScript;
    bool mStarted = false;
};

TEST_F(ScriptSpheresBackend, ASphereShowsLightBlueUntilItIsRemoved)
{
    StartScript(R"(
        GLOBAL sphere
        ADD_SPHERE 0.0 20.0 0.0 2.0 $sphere
        WAIT 0
        REMOVE_SPHERE $sphere
        WAIT 100000
    )");
    // The pass places the spheres before the threads run: the one added in the first is drawn
    // from the second, which also removes it, on.
    Frame();
    Frame();
    const kit::Rgba centre = PixelAt(CVector(0, 20, 0));
    // Three half see-through layers of (0, 128, 255) over black.
    EXPECT_LT(centre.red, 20);
    // Each layer lets half of what lies behind it through, so three cover 1 - 0.5 * 0.5 * 0.5 =
    // 0.875 of the black: 128 * 0.875 = 112 for green and 255 * 0.875, about 223, for blue. The
    // margin of 25 leaves room for rounding and blending differences.
    EXPECT_NEAR(centre.green, 112, 25);
    EXPECT_NEAR(centre.blue, 224, 25);
    const kit::Rgba beside = PixelAt(CVector(4, 20, 0));  // the square reaches 2 to each side
    EXPECT_LT(beside.red + beside.green + beside.blue, 10);

    Frame();  // removed: not placed, so not drawn
    const kit::Rgba after = PixelAt(CVector(0, 20, 0));
    EXPECT_LT(after.red + after.green + after.blue, 10);
}

}  // namespace
