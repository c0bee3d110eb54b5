// The world's per-frame update: the order of its passes and the switches each pass sees, entities
// that resolve early, the stuck player, removal, the replay and the cutscene, the peds in vehicles,
// the rescue of what fell below the map, and entities that delete one another during the walk.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "anim/Clip.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClipData.h"
#include "core/Pools.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Kit.h"
#include "save/Replay.h"
#include "script/CutsceneActor.h"
#include "script/CutsceneDirector.h"
#include "support/TraceCapture.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Train.h"
#include "world/EntityWatchPool.h"
#include "world/PhysicsFixture.h"

namespace {

// What a logged stand-in does in its steps, and what it wrote down.
struct Behaviour
{
    Behaviour(std::string name_ = {}, int resolvesOn = 0, bool resolvesApart = false)
        : name(std::move(name_)), resolvesOnCollisionStep(resolvesOn), resolvesOnSeparation(resolvesApart)
    {}

    std::string name;
    int resolvesOnCollisionStep = 0;  // the collision step (1 the first) that resolves it; 0 none
    bool resolvesOnSeparation = false;
    std::function<void(CPhysicalEntity*)> onLogic;      // run at the end of its logic step
    std::function<void(CPhysicalEntity*)> onCollision;  // run at the end of its collision step
    int collisionSteps = 0;
};

std::map<const CEntity*, Behaviour>& Behaviours()
{
    static std::map<const CEntity*, Behaviour> behaviours;
    return behaviours;
}

std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// A stand-in that writes down each step with the world's switch that step reads, and resolves its
// collisions when its behaviour says. Like the real steps its logic clears collisionsResolved and
// wasStuck, and its collision and separation steps clear wasStuck. It keeps no data of its own, to
// fit its class's pool slots.
template <class Base> class Logged : public Base
{
public:
    using Base::Base;

    void StepLogic() override
    {
        Behaviour* b = Find();
        if (!b)
            return;
        Log().push_back(b->name + (CWorld::sSecondLogicPass ? " logic2" : " logic"));
        this->flags.collisionsResolved = false;
        this->flags.wasStuck = false;
        this->flags.needsSecondLogicPass = false;
        if (b->onLogic)
            b->onLogic(this);
    }

    void StepCollisions() override
    {
        Behaviour* b = Find();
        if (!b)
            return;
        b->collisionSteps++;
        Log().push_back(b->name + " col" + (CWorld::sCollisionPhase ? "1" : "0") +
                        (this->flags.wasStuck ? " stuck" : ""));
        this->flags.wasStuck = false;
        if (b->resolvesOnCollisionStep && b->collisionSteps >= b->resolvesOnCollisionStep)
            this->flags.collisionsResolved = true;
        if (b->onCollision)
            b->onCollision(this);
    }

    void StepSeparation() override
    {
        Behaviour* b = Find();
        if (!b)
            return;
        Log().push_back(b->name + " sep" + (CWorld::sSeparationPhase ? "1" : "0"));
        this->flags.wasStuck = false;
        if (b->resolvesOnSeparation)
            this->flags.collisionsResolved = true;
    }

private:
    Behaviour* Find()
    {
        const auto found = Behaviours().find(this);
        return found == Behaviours().end() ? nullptr : &found->second;
    }
};

using LoggedObject = Logged<CObject>;
using LoggedPed = Logged<CPed>;
using LoggedPlayer = Logged<CPlayerPed>;
using LoggedCar = Logged<CCar>;
using LoggedActor = Logged<CCutsceneActor>;
static_assert(sizeof(LoggedObject) == sizeof(CObject) && sizeof(LoggedPed) == sizeof(CPed) &&
              sizeof(LoggedPlayer) == sizeof(CPlayerPed) && sizeof(LoggedCar) == sizeof(CCar) &&
              sizeof(LoggedActor) == sizeof(CCutsceneActor));

constexpr int32_t kBall = 830;  // a sphere of radius 1

class WorldUpdateTest : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        Behaviours().clear();
        Log().clear();
        CReplay::Init();
        CPathGraph::Init();
        DeclareSphereModel(kBall, 1.0f);
        CTimer::frameCounter = 2;  // no rescue
    }

    void TearDown() override
    {
        CCutsceneDirector::Shutdown();
        CPathGraph::Shutdown();
        CReplay::Shutdown();
        Behaviours().clear();
        Log().clear();
        PhysicsWorld::TearDown();
    }

    // A logged stand-in with the behaviour, in the world at the position.
    template <class T> T* AddLogged(T* entity, Behaviour behaviour, const CVector& position = CVector())
    {
        Behaviours()[entity] = std::move(behaviour);
        return Add(entity, kBall, position);
    }

    // The log lines of one entity, in order.
    static std::vector<std::string> LinesOf(const std::string& name)
    {
        std::vector<std::string> lines;
        for (const std::string& line : Log())
            if (line.compare(0, name.size() + 1, name + " ") == 0)
                lines.push_back(line.substr(name.size() + 1));
        return lines;
    }

    static bool OnMovingList(const CEntity* entity)
    {
        for (const CPtrNode* node = CWorld::sMovingList.first; node; node = node->next)
            if (node->entity == entity)
                return true;
        return false;
    }

    // Nodes of the path graph: car nodes first, then ped nodes.
    static void SetNodes(const std::vector<CVector>& carNodes, const std::vector<CVector>& pedNodes)
    {
        int32_t n = 0;
        for (const CVector& at : carNodes) {
            CPathGraph::sNodes[n].position = at;
            CPathGraph::sNodes[n++].flags = 1;
        }
        CPathGraph::sNumCarNodes = n;
        for (const CVector& at : pedNodes) {
            CPathGraph::sNodes[n].position = at;
            CPathGraph::sNodes[n++].flags = 1;
        }
        CPathGraph::sNumPedNodes = n - CPathGraph::sNumCarNodes;
        CPathGraph::sNumNodes = n;
    }
};

// ---- the passes --------------------------------------------------------------------------------------

TEST_F(WorldUpdateTest, PassesRunInTheirOrderWithTheirSwitchesAndResolvedEntitiesSkipTheRest)
{
    // "stuck" never resolves; "early" resolves in its first collision step, "late" in its third,
    // "parted" in its first separation step.
    auto* stuck = AddLogged(new LoggedObject(), {"stuck"});
    Behaviours()[stuck].onLogic = [](CPhysicalEntity* self) {
        if (!CWorld::sSecondLogicPass)
            self->flags.needsSecondLogicPass = true;
    };
    AddLogged(new LoggedObject(), {"early", 1});
    AddLogged(new LoggedObject(), {"late", 3});
    AddLogged(new LoggedObject(), {"parted", 0, true}, CVector(0, 0, 5));
    CWorld::sCollisionPhase = true;  // left on by an earlier frame
    CWorld::sSeparationPhase = true;

    CWorld::UpdateEntities();

    const std::vector<std::string> full = {"logic", "logic2", "col0", "col1", "col1", "col1", "col1",
                                           "col1 stuck", "sep0", "sep1"};
    EXPECT_EQ(LinesOf("stuck"), full);
    EXPECT_EQ(LinesOf("early"), (std::vector<std::string>{"logic", "col0"}));
    EXPECT_EQ(LinesOf("late"), (std::vector<std::string>{"logic", "col0", "col1", "col1"}));
    EXPECT_EQ(LinesOf("parted"), (std::vector<std::string>{"logic", "col0", "col1", "col1", "col1", "col1",
                                                           "col1 stuck", "sep0"}));

    // Every logic step comes before any collision step, and each pass is over before the next.
    // (a line's step is what follows the entity's name, up to any " stuck")
    const auto isStep = [](const std::string& line, const std::string& step) {
        const std::string rest = line.substr(line.find(' ') + 1);
        return rest == step || rest == step + " stuck";
    };
    const auto firstOf = [&](const std::string& step) {
        for (size_t i = 0; i < Log().size(); i++)
            if (isStep(Log()[i], step))
                return i;
        return Log().size();
    };
    const auto lastOf = [&](const std::string& step) {
        size_t last = 0;
        for (size_t i = 0; i < Log().size(); i++)
            if (isStep(Log()[i], step))
                last = i;
        return last;
    };
    EXPECT_LT(lastOf("logic"), firstOf("logic2"));
    EXPECT_LT(lastOf("logic2"), firstOf("col0"));
    EXPECT_LT(lastOf("col0"), firstOf("col1"));
    EXPECT_LT(lastOf("col1"), firstOf("sep0"));
    EXPECT_LT(lastOf("sep0"), firstOf("sep1"));

    // The phases stay on after the frame, the second logic pass's switch is off; what never
    // resolved is stuck, and so is what only the separation resolved in its first pass.
    EXPECT_TRUE(CWorld::sCollisionPhase);
    EXPECT_TRUE(CWorld::sSeparationPhase);
    EXPECT_FALSE(CWorld::sSecondLogicPass);
    for (const CPtrNode* node = CWorld::sMovingList.first; node; node = node->next) {
        const std::string& name = Behaviours()[node->entity].name;
        EXPECT_EQ(node->entity->flags.wasStuck, name == "stuck") << name;
    }

    // The next frame turns the phases off again for its first passes.
    Log().clear();
    CWorld::UpdateEntities();
    EXPECT_EQ(LinesOf("stuck"), full);
}

TEST_F(WorldUpdateTest, TheStuckPlayerIsForcedOnAtAThirdOfItsSpeedAndOthersStay)
{
    CTimer::timeStep = 2.0f;
    auto* player = AddLogged(new LoggedCar(kBall, VEHICLE_CREATION_MISSION), {"player"}, CVector(10, 10, 1));
    player->status = 0;
    player->moveSpeed = CVector(1.0f, 0.0f, 0.5f);
    player->turnSpeed = CVector(0.0f, 0.0f, 0.1f);
    auto* other = AddLogged(new LoggedCar(kBall, VEHICLE_CREATION_MISSION), {"other"}, CVector(-10, -10, 1));
    other->status = 1;
    other->moveSpeed = CVector(1.0f, 0.0f, 0.0f);

    test::TraceCapture trace;
    CWorld::UpdateEntities();

    EXPECT_TRUE(trace.HasTrace("STUCK: Final Step: Player Entity 830 Is Stuck\n"));
    EXPECT_EQ(trace.Traces().size(), 1u);
    EXPECT_TRUE(player->flags.wasStuck);
    EXPECT_NEAR(player->moveSpeed.x, 0.3f, 1e-6f);
    EXPECT_NEAR(player->moveSpeed.z, 0.15f, 1e-6f);
    EXPECT_NEAR(player->matrix.position.x, 10.6f, 1e-5f);  // advanced by 0.3 x the time step of 2
    EXPECT_NEAR(player->matrix.position.z, 1.3f, 1e-5f);
    EXPECT_NE(player->matrix.right.y, 0.0f);  // and turned
    EXPECT_TRUE(other->flags.wasStuck);
    EXPECT_FLOAT_EQ(other->moveSpeed.x, 1.0f);
    EXPECT_FLOAT_EQ(other->matrix.position.x, -10.0f);
}

TEST_F(WorldUpdateTest, AnEntityThatComesToRestLeavesTheMovingListAfterItsLogic)
{
    auto* box = AddLogged(new LoggedObject(), {"box"});
    Behaviours()[box].onLogic = [](CPhysicalEntity* self) { self->flags.isStatic = true; };
    ASSERT_TRUE(OnMovingList(box));

    CWorld::UpdateEntities();

    EXPECT_FALSE(OnMovingList(box));
    EXPECT_EQ(box->movingNode, nullptr);
    EXPECT_EQ(LinesOf("box"), std::vector<std::string>{"logic"});
    EXPECT_FALSE(box->entryInfo.IsEmpty());  // still in the world
}

TEST_F(WorldUpdateTest, RemovalOnUpdateDeletesAllButTheFocusPlayersPedWhichOnlyLeavesTheWorld)
{
    CPools::CPedPool* peds = CPools::GetPedPool();
    CPools::CObjectPool* objects = CPools::GetObjectPool();
    auto* player = AddLogged(new LoggedPlayer(), {"player"}, CVector(-3, 0, 0));
    gPlayers[FocusPlayerIndex].ped = player;
    auto* box = AddLogged(new LoggedObject(), {"box"}, CVector(0, 3, 0));
    auto* kept = AddLogged(new LoggedObject(), {"kept"}, CVector(0, -3, 0));
    const int32_t boxSlot = objects->GetIndex(box);
    box->flags.removeOnUpdate = true;
    player->flags.removeOnUpdate = true;
    // A ped of another player's type is still not the player's own ped: it goes like any other.
    std::vector<int32_t> pedSlots;
    for (const int32_t type : {PEDTYPE_COP, PEDTYPE_PLAYER2, PEDTYPE_PLAYER3, PEDTYPE_PLAYER4}) {
        auto* ped = AddLogged(new LoggedPed(type), {"ped"}, CVector(3.0f * float(type), 0, 0));
        ped->flags.removeOnUpdate = true;
        pedSlots.push_back(peds->GetIndex(ped));
    }

    CWorld::UpdateEntities();

    for (const int32_t slot : pedSlots)
        EXPECT_EQ(peds->GetSlot(slot), nullptr) << slot;
    EXPECT_EQ(objects->GetSlot(boxSlot), nullptr);
    EXPECT_EQ(peds->GetSlot(peds->GetIndex(player)), player);
    EXPECT_TRUE(player->entryInfo.IsEmpty());
    EXPECT_FALSE(OnMovingList(player));
    EXPECT_TRUE(LinesOf("player").empty());  // removed instead of stepped
    EXPECT_TRUE(LinesOf("ped").empty());
    EXPECT_EQ(LinesOf("kept").front(), "logic");
    EXPECT_TRUE(OnMovingList(kept));
    gPlayers[FocusPlayerIndex].Clear();
    delete player;
}

TEST_F(WorldUpdateTest, AStepMayDeleteTheEntityNextInTheListAndTheWalkGoesOn)
{
    // The list is walked from its head, where the last added entity stands: a, b, c, d, e.
    auto* e = AddLogged(new LoggedObject(), {"e", 1}, CVector(0, 12, 0));
    auto* d = AddLogged(new LoggedObject(), {"d", 1}, CVector(0, 9, 0));
    auto* c = AddLogged(new LoggedObject(), {"c", 1}, CVector(0, 6, 0));
    auto* b = AddLogged(new LoggedObject(), {"b", 1}, CVector(0, 3, 0));
    auto* a = AddLogged(new LoggedObject(), {"a", 1});
    ASSERT_EQ(CWorld::sMovingList.first->entity, a);
    ASSERT_EQ(CWorld::sMovingList.first->next->entity, b);
    CPools::CObjectPool* objects = CPools::GetObjectPool();
    const int32_t bSlot = objects->GetIndex(b);
    const int32_t dSlot = objects->GetIndex(d);
    // a deletes b in its logic step, c deletes d in its collision step: each the node the walk
    // would take next.
    Behaviours()[a].onLogic = [b](CPhysicalEntity*) { CWorld::RemoveAndDelete(b); };
    Behaviours()[c].onCollision = [d](CPhysicalEntity*) { CWorld::RemoveAndDelete(d); };

    CWorld::UpdateEntities();

    EXPECT_EQ(objects->GetSlot(bSlot), nullptr);
    EXPECT_EQ(objects->GetSlot(dSlot), nullptr);
    EXPECT_TRUE(LinesOf("b").empty());
    EXPECT_EQ(LinesOf("d"), std::vector<std::string>{"logic"});
    for (const char* name : {"a", "c", "e"})
        EXPECT_EQ(LinesOf(name), (std::vector<std::string>{"logic", "col0"})) << name;
    EXPECT_EQ(CWorld::sMovingList.first->next->next->entity, e);
}

TEST_F(WorldUpdateTest, WatchersNoLongerPointingAtTheirEntityAreDroppedEverySixtyFourthFrame)
{
    const auto freeNodes = [] {
        int n = 0;
        for (const CEntityWatchNode* node = CEntityWatchPool::sFreeList; node; node = node->next)
            n++;
        return n;
    };
    auto* ped = AddLogged(new LoggedPed(PEDTYPE_COP), {"ped", 1});
    CEntity* follower = ped;
    ped->WatchPointer(&follower);
    const int before = freeNodes();
    follower = nullptr;  // the holder let go without saying so

    CTimer::frameCounter = 63;
    CWorld::UpdateEntities();
    EXPECT_EQ(freeNodes(), before);
    CTimer::frameCounter = 128;
    CWorld::UpdateEntities();
    EXPECT_EQ(freeNodes(), before + 1);
}

// A clump of two frames with clip data, playing one looping clip of 10 s; the clump deletes the
// instance when it is destroyed.
struct PlayingClump
{
    CClip clip;
    kit::Clump* clump = nullptr;
    CClipInstance* instance = nullptr;

    PlayingClump()
    {
        clip.length = 10.0f;
        clump = kit::ClumpCreate();
        kit::Frame* root = kit::FrameCreate();
        kit::ClumpSetFrame(clump, root);
        kit::FrameAddChild(root, kit::FrameCreate());
        EXPECT_TRUE(InitClumpClipData(clump));
        instance = new CClipInstance();
        EXPECT_TRUE(instance->Init(clump, &clip));
        instance->flags = CClipInstance::kPlaying | CClipInstance::kLooping;
        CClumpClipData* data = GetClumpClipData(clump);
        instance->previous = &data->first;
        instance->next = data->first.next;
        data->first.next = instance;
    }
    ~PlayingClump() { kit::ClumpDestroy(clump); }
    PlayingClump(const PlayingClump&) = delete;
    PlayingClump& operator=(const PlayingClump&) = delete;
};

TEST_F(WorldUpdateTest, ClipsMoveOnByTheUnclippedStepForObjectsAndTheFramesStepForTheRest)
{
    CTimer::timeStep = 1.0f;
    CTimer::timeStepNonClipped = 2.5f;
    PlayingClump objectClump;
    PlayingClump pedClump;
    PlayingClump actorClump;
    auto* box = AddLogged(new LoggedObject(), {"box", 1});
    auto* ped = AddLogged(new LoggedPed(PEDTYPE_COP), {"ped", 1}, CVector(4, 0, 0));
    auto* actor = AddLogged(new LoggedActor(), {"actor", 1}, CVector(-4, 0, 0));
    box->renderObject = objectClump.clump;
    ped->renderObject = pedClump.clump;
    actor->renderObject = actorClump.clump;
    actor->LeaveMovingList();  // only the cutscene steps it

    CWorld::UpdateEntities();
    EXPECT_FLOAT_EQ(objectClump.instance->timeStep, 0.05f);
    EXPECT_FLOAT_EQ(pedClump.instance->timeStep, 0.02f);
    EXPECT_FLOAT_EQ(actorClump.instance->currentTime, 0.0f);

    CCutsceneDirector::actors[0] = actor;
    CCutsceneDirector::actorCount = 1;
    CWorld::sCutsceneMode = true;
    CWorld::UpdateEntities();
    EXPECT_FLOAT_EQ(actorClump.instance->timeStep, 0.05f);
    EXPECT_FLOAT_EQ(objectClump.instance->currentTime, 0.05f);  // not moved on in the cutscene
    EXPECT_FLOAT_EQ(pedClump.instance->currentTime, 0.02f);

    for (CEntity* entity : {static_cast<CEntity*>(box), static_cast<CEntity*>(ped), static_cast<CEntity*>(actor)})
        entity->renderObject = nullptr;
}

// ---- the replay and the cutscene ---------------------------------------------------------------------

TEST_F(WorldUpdateTest, ReplayPlaybackStepsNoCollisionsButWritesEveryoneThrough)
{
    auto* box = AddLogged(new LoggedObject(), {"box"});
    box->matrix.AttachRwMatrix(kit::MatrixCreate(), true);
    Behaviours()[box].onLogic = [](CPhysicalEntity* self) { self->matrix.position = CVector(7, 8, 9); };
    CWorld::sCollisionPhase = true;
    CWorld::sSeparationPhase = false;
    CReplay::Mode = CReplay::MODE_PLAYBACK;

    CWorld::UpdateEntities();

    EXPECT_EQ(LinesOf("box"), std::vector<std::string>{"logic"});
    EXPECT_TRUE(box->flags.collisionsResolved);
    EXPECT_FLOAT_EQ(box->matrix.attached->pos.x, 7.0f);
    EXPECT_FLOAT_EQ(box->matrix.attached->pos.z, 9.0f);
    EXPECT_TRUE(CWorld::sCollisionPhase);  // a replay frame leaves the phases as they were
    EXPECT_FALSE(CWorld::sSeparationPhase);
}

TEST_F(WorldUpdateTest, InCutsceneModeOnlyTheCutscenesObjectsInTheWorldAreStepped)
{
    AddLogged(new LoggedPed(PEDTYPE_COP), {"ped"}, CVector(5, 0, 0));
    AddLogged(new LoggedCar(kBall, VEHICLE_CREATION_MISSION), {"car"}, CVector(-5, 0, 0));
    auto* actor = AddLogged(new LoggedActor(), {"actor"});
    actor->matrix.AttachRwMatrix(kit::MatrixCreate(), true);
    Behaviours()[actor].onLogic = [](CPhysicalEntity* self) { self->matrix.position = CVector(1, 2, 3); };
    auto* offstage = new LoggedActor();  // made for the cutscene but not in the world
    Behaviours()[offstage] = {"offstage"};
    CCutsceneDirector::actors[3] = actor;
    CCutsceneDirector::actors[7] = offstage;
    CCutsceneDirector::actorCount = 8;
    CWorld::sCutsceneMode = true;

    CWorld::UpdateEntities();

    EXPECT_EQ(LinesOf("actor"), (std::vector<std::string>{"logic", "col0"}));
    EXPECT_FLOAT_EQ(actor->matrix.attached->pos.y, 2.0f);
    EXPECT_TRUE(LinesOf("offstage").empty());
    EXPECT_TRUE(LinesOf("ped").empty());
    EXPECT_TRUE(LinesOf("car").empty());
    CCutsceneDirector::actors[7] = nullptr;
    delete offstage;
}

// ---- the seat pass -----------------------------------------------------------------------------------

TEST_F(WorldUpdateTest, PedsInVehiclesArePlacedByTheirStateAfterThePhysics)
{
    auto* car = AddLogged(new LoggedCar(kBall, VEHICLE_CREATION_MISSION), {"car", 1}, CVector(20, 20, 1));
    struct Case
    {
        const char* name;
        ePedState state;
        bool inVehicle;
        bool hasVehicle;
        bool placed;         // ends up at the car's place
        bool stillInVehicle;
    };
    const Case cases[] = {
        {"driving", PED_DRIVING, true, true, true, true},
        {"leaving the train", PED_EXIT_TRAIN, true, true, false, true},
        {"walking", PED_IDLE, false, true, false, false},
        {"lost its car", PED_DRIVING, true, false, false, false},
        {"getting in without a car", PED_ENTER_VEHICLE, false, false, false, false},
        // Lined up with its door: a model without seats has its door points at its centre.
        {"opening the door", PED_ENTER_VEHICLE, false, true, true, false},
    };
    std::vector<LoggedPed*> peds;
    for (const Case& c : cases) {
        auto* ped = AddLogged(new LoggedPed(PEDTYPE_COP), {c.name, 1}, CVector(-20, -20, 1));
        ped->m_nPedState = c.state;
        ped->m_bInVehicle = c.inVehicle;
        ped->m_pVehicle = c.hasVehicle ? car : nullptr;
        peds.push_back(ped);
    }

    CWorld::UpdateEntities();

    for (size_t i = 0; i < peds.size(); i++) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(peds[i]->matrix.position.x == 20.0f, cases[i].placed);
        EXPECT_EQ(peds[i]->m_bInVehicle != 0, cases[i].stillInVehicle);
    }
}

// ---- below the map -----------------------------------------------------------------------------------

TEST_F(WorldUpdateTest, PedsBelowTheMapGoOrComeBackOnTheFirstFrameOfEachEight)
{
    SetNodes({CVector(50, 50, 4)}, {CVector(30, 30, 2), CVector(-30, -30, 6)});
    CPools::CPedPool* pool = CPools::GetPedPool();
    auto* random = AddLogged(new LoggedPed(PEDTYPE_COP), {"random", 1}, CVector(29, 29, -150));
    auto* mission = AddLogged(new LoggedPed(PEDTYPE_COP), {"mission", 1}, CVector(-29, -29, -150));
    mission->m_nCreator = PED_CREATOR_MISSION;
    mission->moveSpeed = CVector(0.5f, 0, -2.0f);
    auto* player = AddLogged(new LoggedPed(PEDTYPE_PLAYER1), {"player", 1}, CVector(31, 31, -150));
    auto* above = AddLogged(new LoggedPed(PEDTYPE_COP), {"above", 1}, CVector(0, 0, -99));
    const int32_t randomSlot = pool->GetIndex(random);

    for (uint32_t frame : {0u, 2u, 3u, 5u, 8u}) {
        CTimer::frameCounter = frame;
        CWorld::UpdateEntities();
    }
    ASSERT_EQ(pool->GetSlot(randomSlot), random);  // only frames 1 of every 8
    CTimer::frameCounter = 9;
    CWorld::UpdateEntities();

    EXPECT_EQ(pool->GetSlot(randomSlot), nullptr);
    for (CPed* back : {static_cast<CPed*>(mission), static_cast<CPed*>(player)}) {
        EXPECT_TRUE(back->moveSpeed.MagnitudeSqr() == 0.0f);
        EXPECT_FALSE(back->entryInfo.IsEmpty());
    }
    EXPECT_FLOAT_EQ(mission->matrix.position.x, -30.0f);
    EXPECT_FLOAT_EQ(mission->matrix.position.z, 8.0f);  // 2.0 above the nearest ped node
    EXPECT_FLOAT_EQ(player->matrix.position.x, 30.0f);
    EXPECT_FLOAT_EQ(player->matrix.position.z, 4.0f);
    EXPECT_FLOAT_EQ(above->matrix.position.z, -99.0f);
}

TEST_F(WorldUpdateTest, VehiclesBelowTheMapByWhoMadeThemOnTheFifthFrameOfEachEight)
{
    SetNodes({CVector(50, 50, 4), CVector(-50, -50, 1)}, {CVector(10, 10, 0)});
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    auto* playerPed = new CPed(PEDTYPE_PLAYER2);  // drives the second traffic car; not in the world
    struct Case
    {
        const char* name;
        uint8_t creationType;
        bool playerDrives;
        bool kept;
        bool rescued;  // put 3.0 above the car node nearest to (49, 49)
    };
    const Case cases[] = {
        {"traffic", VEHICLE_CREATION_TRAFFIC, false, false, false},
        {"traffic with the player", VEHICLE_CREATION_TRAFFIC, true, true, true},
        {"mission", VEHICLE_CREATION_MISSION, false, true, true},
        {"parked", VEHICLE_CREATION_PARKED, false, false, false},
        {"system", VEHICLE_CREATION_SYSTEM, false, true, false},
    };
    std::vector<std::pair<CCar*, int32_t>> cars;
    for (const Case& c : cases) {
        auto* car = AddLogged(new LoggedCar(kBall, c.creationType), {c.name, 1}, CVector(49, 49, -120));
        car->moveSpeed = CVector(0, 0, -1.0f);
        if (c.playerDrives)
            playerPed->Watch(car->m_pDriver, playerPed);  // so that the car forgets it when it goes
        cars.emplace_back(car, pool->GetIndex(car));
    }

    CTimer::frameCounter = 1;
    CWorld::UpdateEntities();
    for (const auto& [car, slot] : cars)
        ASSERT_EQ(pool->GetSlot(slot), car);  // peds' frame
    CTimer::frameCounter = 13;
    CWorld::UpdateEntities();

    for (size_t i = 0; i < cars.size(); i++) {
        SCOPED_TRACE(cases[i].name);
        const auto [car, slot] = cars[i];
        ASSERT_EQ(pool->GetSlot(slot) != nullptr, cases[i].kept);
        if (!cases[i].kept)
            continue;
        EXPECT_EQ(car->matrix.position.z == 7.0f, cases[i].rescued);
        EXPECT_EQ(car->matrix.position.z == -120.0f, !cases[i].rescued);
        if (cases[i].rescued) {
            EXPECT_FLOAT_EQ(car->matrix.position.x, 50.0f);
            EXPECT_TRUE(car->moveSpeed.MagnitudeSqr() == 0.0f);
        }
    }
    delete playerPed;
}

TEST_F(WorldUpdateTest, WithNoPathNodeARescueLeavesTheEntityWhereItIs)
{
    SetNodes({}, {});
    auto* ped = AddLogged(new LoggedPed(PEDTYPE_COP), {"ped", 1}, CVector(5, 5, -150));
    ped->m_nCreator = PED_CREATOR_MISSION;
    ped->moveSpeed = CVector(0, 0, -1.0f);
    auto* car = AddLogged(new LoggedCar(kBall, VEHICLE_CREATION_MISSION), {"car", 1}, CVector(-5, -5, -150));
    CTimer::frameCounter = 1;
    CWorld::UpdateEntities();
    CTimer::frameCounter = 5;
    CWorld::UpdateEntities();
    EXPECT_FLOAT_EQ(ped->matrix.position.z, -150.0f);
    EXPECT_FLOAT_EQ(ped->moveSpeed.z, -1.0f);
    EXPECT_FLOAT_EQ(car->matrix.position.z, -150.0f);
    EXPECT_FLOAT_EQ(car->matrix.position.x, -5.0f);
}

}  // namespace
