// Watched entity references: registration, nulling when the target dies, stale variables, the
// player's watchers, holders that go before their targets, and the pool running out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Pools.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "world/Building.h"
#include "world/Dummy.h"
#include "world/EntityWatchPool.h"
#include "world/Object.h"

namespace {

int FreeNodes()
{
    int count = 0;
    for (CEntityWatchNode* node = CEntityWatchPool::sFreeList; node; node = node->next)
        count++;
    return count;
}

int Watchers(const CEntity* entity)
{
    int count = 0;
    for (CEntityWatchNode* node = entity->watchers; node; node = node->next)
        count++;
    return count;
}

class EntityWatchTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(world.Started()); }
    void TearDown() override { gPlayers[0].Clear(); }

    test::WorldScope world;
};

TEST_F(EntityWatchTest, InitChainsEveryNodeInArrayOrder)
{
    EXPECT_EQ(CEntityWatchPool::sFreeList, &CEntityWatchPool::sNodes[0]);
    EXPECT_EQ(CEntityWatchPool::sNodes[0].next, &CEntityWatchPool::sNodes[1]);
    EXPECT_EQ(CEntityWatchPool::sNodes[CEntityWatchPool::kNumNodes - 1].next, nullptr);
    EXPECT_EQ(FreeNodes(), 800);
}

TEST_F(EntityWatchTest, ADeletedTargetLeavesEveryVariableThatStillPointsAtItAtNone)
{
    CObject* target = new CObject();
    CObject* other = new CObject();
    CEntity* follower = target;
    CEntity* reaimed = target;
    target->WatchPointer(&follower);
    target->WatchPointer(&follower);  // the same variable once only
    target->WatchPointer(&reaimed);
    EXPECT_EQ(Watchers(target), 2);
    EXPECT_EQ(FreeNodes(), 798);
    reaimed = other;  // re-aimed before the target dies: it keeps its new aim

    delete target;
    EXPECT_EQ(follower, nullptr);
    EXPECT_EQ(reaimed, other);
    EXPECT_EQ(FreeNodes(), 800);
    delete other;
}

TEST_F(EntityWatchTest, NullWatchersEmptiesTheListAndPutsItsNodesFirstOnTheFreeList)
{
    CDummy* target = new CDummy();
    CEntity* a = target;
    CEntity* b = target;
    target->WatchPointer(&a);
    target->WatchPointer(&b);
    CEntityWatchNode* head = target->watchers;
    target->NullWatchers();
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(target->watchers, nullptr);
    EXPECT_EQ(CEntityWatchPool::sFreeList, head);
    EXPECT_EQ(head->next->next, &CEntityWatchPool::sNodes[2]);
    EXPECT_EQ(FreeNodes(), 800);
    delete target;
}

TEST_F(EntityWatchTest, BuildingsAreNeverWatched)
{
    CBuilding* building = new CBuilding();
    CEntity* variable = building;
    building->WatchPointer(&variable);
    EXPECT_EQ(building->watchers, nullptr);
    EXPECT_EQ(FreeNodes(), 800);
    delete building;
    EXPECT_EQ(variable, building);  // nothing nulls it: the building kept no list
}

TEST_F(EntityWatchTest, TheSweepGivesBackTheNodesOfVariablesThatLookElsewhere)
{
    CPlayerPed* ped = new CPlayerPed();
    CCar* car = new CCar(90, VEHICLE_CREATION_MISSION);
    CObject* object = new CObject();
    CEntity* toPed = ped;
    CEntity* toCar = car;
    CEntity* toObject = object;
    CEntity* stale = ped;
    ped->WatchPointer(&toPed);
    ped->WatchPointer(&stale);
    car->WatchPointer(&toCar);
    object->WatchPointer(&toObject);
    stale = nullptr;
    toObject = car;
    EXPECT_EQ(FreeNodes(), 796);

    CEntityWatchPool::DropAllStaleWatchers();
    EXPECT_EQ(FreeNodes(), 798);
    EXPECT_EQ(Watchers(ped), 1);
    EXPECT_EQ(ped->watchers->variable, &toPed);
    EXPECT_EQ(Watchers(car), 1);
    EXPECT_EQ(object->watchers, nullptr);

    delete ped;
    delete car;
    delete object;
    EXPECT_EQ(toPed, nullptr);
    EXPECT_EQ(toCar, nullptr);
    EXPECT_EQ(FreeNodes(), 800);
}

TEST_F(EntityWatchTest, ThePlayersWatchersForgetThePlayerAndTheVehicle)
{
    CPlayerPed* ped = new CPlayerPed();
    gPlayers[0].ped = ped;
    CEntity* chaser = ped;
    CEntity* passer = ped;
    ped->WatchPointer(&chaser);
    ped->WatchPointer(&passer);
    CEntityWatchPool::NullPlayerWatchers();
    EXPECT_EQ(chaser, nullptr);
    EXPECT_EQ(passer, nullptr);
    EXPECT_EQ(ped->watchers, nullptr);
    gPlayers[0].Clear();
    CEntityWatchPool::NullPlayerWatchers();  // no player: nothing happens
    delete ped;
}

// A record of its own on the heap that keeps a watched pointer: the sanitizer build sees any
// write through the variable after the record is gone.
struct Chaser
{
    CEntity* target = nullptr;
};

TEST_F(EntityWatchTest, AHolderThatGoesFirstIsNeverWrittenThroughAgain)
{
    CObject* target = new CObject();
    auto* chaser = new Chaser{target};
    target->WatchPointer(&chaser->target);
    CEntityWatchPool::ForgetVariablesIn(chaser, sizeof(Chaser));
    delete chaser;
    delete target;  // its watch node no longer names the freed variable
    EXPECT_EQ(FreeNodes(), 800);

    // A pooled holder: its slot is taken again by an object that happens to hold the same
    // pointer without having asked to be told.
    CObject* victim = new CObject();
    CObject* holder = new CObject();
    holder->ignoredEntity = victim;
    victim->WatchPointer(&holder->ignoredEntity);
    const PoolHandle slot = CPools::GetObjectHandle(holder);
    delete holder;
    CObject* successor = new (slot) CObject();
    ASSERT_EQ(successor, holder);
    successor->ignoredEntity = victim;
    delete victim;
    EXPECT_NE(successor->ignoredEntity, nullptr);
    CEntityWatchPool::DropAllStaleWatchers();
    EXPECT_EQ(FreeNodes(), 800);
    delete successor;
}

TEST_F(EntityWatchTest, AFullPoolSweepsOnceAndThenLeavesTheVariableUnwatched)
{
    CObject* target = new CObject();
    std::vector<CEntity*> variables(CEntityWatchPool::kNumNodes + 1, target);
    for (int i = 0; i < CEntityWatchPool::kNumNodes; i++)
        target->WatchPointer(&variables[i]);
    EXPECT_EQ(FreeNodes(), 0);

    test::TraceCapture capture;
    CEntity*& last = variables.back();
    target->WatchPointer(&last);
    const std::vector<std::string> expected = {"No watch node left: a pointer to model -1 is not watched\n"};
    EXPECT_EQ(capture.Traces(), expected);

    // Once some variables look elsewhere, the sweep makes room for the new one.
    variables[3] = nullptr;
    variables[500] = nullptr;
    capture.Clear();
    target->WatchPointer(&last);
    EXPECT_TRUE(capture.Traces().empty());
    EXPECT_EQ(FreeNodes(), 1);
    delete target;
    EXPECT_EQ(last, nullptr);
    EXPECT_EQ(variables[0], nullptr);
    EXPECT_EQ(FreeNodes(), 800);
}

}  // namespace
