// The boat: its construction, the pad's smoothing, the anchor, collision damage and the driver's
// complaint, burning and blowing up (the moving part flying off, the player dying aboard, the
// culprit watched), the wake's points and queries, the water impact, the map's soft edges and the
// simple boat that neither floats nor leaves a wake.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/TraceCapture.h"
#include "vehicles/BoatWorld.h"
#include "vehicles/VehicleAI.h"

namespace {

// The event number the boat queues for a hard meeting with the water; BoatLinksSeen counts by it.
constexpr int32_t kAudioWaterImpact = 22;
constexpr float kPi = 3.14159265f;

// The tests write the boat's fields directly, run StepLogic and read the fields back. LooseBoat
// serves those that need no world, MakeBoat the others. Loops that take a boat out of the world at
// the end of a case leave it in mBoats, so TearDown still deletes it.
class BoatTest : public test::BoatWorld
{
protected:
    // The boat stepped once more from the same place and speeds, its last submerged amount set
    // `impact` / 10000 below what the floatation gives there.
    static void StepWithImpact(CBoat* boat, const CMatrix& at, float impact)
    {
        // Place and speeds are put back so that the floatation gives the same amount again. The
        // boat must have stepped from here once already, or m_fSubmerged is not yet this place's
        // amount.
        boat->matrix.CopyOnlyMatrix(at);
        boat->moveSpeed = CVector(0.0f, 0.3f, 0.0f);
        boat->turnSpeed = CVector();
        // An impact of 80 sets the previous amount 0.008 lower, and the step scales that
        // difference by 10000 back to 80. A negative impact sets it higher, as if the hull were
        // leaving the water.
        boat->m_fPrevSubmerged = boat->m_fSubmerged - impact / 10000.0f;
        boat->StepLogic();
    }
};

// Gives back the angle put into SetRotateZ, within half a turn either way: forward is then (-sin
// a, cos a), so 0 is north and positive angles turn left.
float HeadingOf(const CEntity* entity)
{
    const CVector& forward = entity->matrix.GetForward();
    return std::atan2(-forward.x, forward.y);
}

// ---- construction ---------------------------------------------------------------------------

TEST_F(BoatTest, ANewBoatIsAnchoredInWaterWithItsHandlingsMasses)
{
    CBoat* boat = LooseBoat();
    EXPECT_EQ(boat->m_nVehicleKind, VEHICLE_KIND_BOAT);
    EXPECT_EQ(boat->m_pHandling, mHandling);
    EXPECT_FLOAT_EQ(boat->mass, kMass);
    EXPECT_FLOAT_EQ(boat->turnMass, 1500.0f) << "half the handling's";
    // Width times height over mass: 2.0 * 1.5 / 1000 = 0.003.
    EXPECT_FLOAT_EQ(boat->airResistance, 2.0f * 1.5f / kMass);
    EXPECT_FLOAT_EQ(boat->elasticity, 0.1f);
    EXPECT_FLOAT_EQ(boat->buoyancy, mHandling->m_fBuoyancyConstant);
    EXPECT_EQ(boat->centreOfMass, CVector(0.0f, 0.0f, -0.2f));
    EXPECT_TRUE(boat->m_bAnchored);
    // This value means that no heading has been taken yet; the first anchored step replaces it
    // with the boat's own.
    EXPECT_EQ(boat->m_fAnchorHeading, CBoat::kNoAnchorHeading);
    EXPECT_EQ(boat->m_nBoatFlags, CBoat::kFlagInWater | CBoat::kFlagPropellerInWater);
    EXPECT_TRUE(boat->physicalFlags.isInWater);
    EXPECT_EQ(boat->m_fSubmerged, 7.0f);
    EXPECT_EQ(boat->m_fPrevSubmerged, 7.0f);
    EXPECT_EQ(boat->m_nNumWakePoints, 0);
    EXPECT_EQ(boat->m_nGunRoundsLeft, 20);
    EXPECT_EQ(boat->m_vecWaterResistance, CVector(0.7f, 0.998f, 0.999f));
    EXPECT_EQ(boat->m_vecTurnResistance, CVector(0.85f, 0.96f, 0.96f));
    EXPECT_EQ(boat->m_pExplosionCulprit, nullptr);
    EXPECT_TRUE(boat->HasPart(0));
}

TEST_F(BoatTest, AHandlingWithoutMassGivesNoAirResistanceAndSaysSo)
{
    // The mass divides the air resistance, so 0 would make it infinite and -5 would make it
    // negative. Both must come out as exactly 0.
    for (const float mass : {0.0f, -5.0f}) {
        SCOPED_TRACE(mass);
        // This changes the shared table entry, which the constructor reads; TearDown sets the
        // table up afresh.
        mHandling->m_fMass = mass;
        // A new capture for each mass, so the count of one is per boat.
        test::TraceCapture traces;
        CBoat* boat = LooseBoat();
        EXPECT_EQ(boat->airResistance, 0.0f);
        EXPECT_TRUE(std::isfinite(boat->airResistance));
        EXPECT_EQ(traces.Traces().size(), 1u);
    }
}

TEST_F(BoatTest, MoveToPutsTheBoatLevelAndStillAtThePoint)
{
    CBoat* boat = MakeBoat(STATUS_ABANDONED);
    boat->matrix.SetRotateZ(1.0f);
    boat->moveSpeed = CVector(1.0f, 2.0f, 3.0f);
    boat->turnSpeed = CVector(0.1f, 0.0f, 0.0f);
    boat->MoveTo(10.0f, 20.0f, 1.0f);
    EXPECT_EQ(boat->matrix.position, CVector(10.0f, 20.0f, 1.0f));
    // Compared exactly: the rotation is replaced, not turned back by an angle, so no rounding is
    // left over.
    EXPECT_EQ(boat->matrix.GetForward(), CVector(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(boat->moveSpeed, CVector());
    EXPECT_EQ(boat->turnSpeed, CVector());
}

// ---- the model's parts ----------------------------------------------------------------------

TEST_F(BoatTest, TheMovingPartTurnsEachTimeTheBoatIsDrawnAndThePartsAreFoundInTheWorld)
{
    // Has to run before the boat is made, as it registers the model. An ASSERT failing inside it
    // returns only from that function, so the check on the part's frame below also stops the test
    // if the loading failed.
    LoadPartBoatModel();
    CBoat* boat = MakeBoat(STATUS_ABANDONED, CVector(10.0f, 20.0f, -0.3f), kPartBoatModel);
    boat->matrix.UpdateRwMatrix();
    kit::Frame* part = boat->m_apModelFrames[CBoat::kMovingPart];
    ASSERT_NE(part, nullptr);
    // Only the moving part has an entry among those checked; the body "boat_hi" is not filed under
    // 0.
    EXPECT_EQ(boat->m_apModelFrames[0], nullptr);
    EXPECT_EQ(boat->m_apModelFrames[2], nullptr);

    boat->Draw();
    // Draw turns the part by the stored angle first and then adds 0.05, so the angle is one
    // drawing ahead of the frame.
    EXPECT_FLOAT_EQ(boat->m_fMovingPartAngle, 0.05f);
    boat->Draw();
    EXPECT_FLOAT_EQ(boat->m_fMovingPartAngle, 0.1f);
    // The second drawing turned the part by the angle the first left.
    const kit::Matrix* local = kit::FrameGetMatrix(part);
    EXPECT_NEAR(local->right.x, std::cos(0.05f), 1e-5f);
    EXPECT_NEAR(local->right.y, std::sin(0.05f), 1e-5f);
    EXPECT_NEAR(local->pos.y, 1.0f, 1e-6f) << "turned where it stands";
    EXPECT_NEAR(local->pos.z, 1.5f, 1e-6f);

    CVector at(-1.0f, -1.0f, -1.0f);
    // The boat's (10, 20, -0.3) plus the part's own (0, 1, 1.5) gives (10, 21, 1.2).
    boat->GetComponentWorldPosition(CBoat::kMovingPart, at);
    EXPECT_NEAR(at.x, 10.0f, 1e-4f);
    EXPECT_NEAR(at.y, 21.0f, 1e-4f);
    EXPECT_NEAR(at.z, 1.2f, 1e-4f);
    // Entry 2 was seen empty above, and 4 and -1 name no part either. The caller's vector has to
    // stay untouched, so callers must fill it beforehand.
    for (const int32_t missing : {2, 4, -1}) {
        CVector unchanged(-1.0f, -1.0f, -1.0f);
        boat->GetComponentWorldPosition(missing, unchanged);
        EXPECT_EQ(unchanged, CVector(-1.0f, -1.0f, -1.0f)) << missing;
    }
}

// ---- the pad --------------------------------------------------------------------------------

TEST_F(BoatTest, ThePadsPedalsAndStickAreSmoothedIntoTheBoatsControls)
{
    // Each call closes a tenth of the gap between gas or brake and its pedal, and a fifth of the
    // gap between steering and stick. Stick right at 64 aims for -0.5, so 0.5 goes to 0.5 - 1.0 *
    // 0.2 = 0.3.
    struct Case
    {
        const char* what;
        float gas, brake, steer;      // the boat's before
        int16_t accelerate, pedal, stick;  // the pad's
        float wantGas, wantBrake, wantSteer;
    };
    // While the brake counts, the throttle is ignored and the gas is -0.2 times the brake: 0.5
    // rises to 0.55 and gives -0.11. A brake falling from 0.05 to 0.045 is cut to 0, and the
    // throttle works again in that same call.
    const Case cases[] = {
        {"full ahead from rest", 0.0f, 0.0f, 0.0f, 255, 0, 0, 0.1f, 0.0f, 0.0f},
        {"throttle let go", 0.5f, 0.0f, 0.0f, 0, 0, 0, 0.45f, 0.0f, 0.0f},
        {"throttle held at the top", 1.0f, 0.0f, 0.0f, 255, 0, 0, 1.0f, 0.0f, 0.0f},
        {"brake trodden: slow astern", 0.8f, 0.0f, 0.0f, 255, 255, 0, -0.02f, 0.1f, 0.0f},
        {"brake held", 0.0f, 0.5f, 0.0f, 0, 255, 0, -0.11f, 0.55f, 0.0f},
        {"brake let go below 0.05", -0.01f, 0.05f, 0.0f, 255, 0, 0, -0.01f + 1.01f * 0.1f, 0.0f, 0.0f},
        {"stick full left", 0.0f, 0.0f, 0.0f, 0, 0, -128, 0.0f, 0.0f, 0.2f},
        {"stick right", 0.0f, 0.0f, 0.5f, 0, 0, 64, 0.0f, 0.0f, 0.3f},
        {"steering held at the lock", 0.0f, 0.0f, 1.0f, 0, 0, -128, 0.0f, 0.0f, 1.0f},
    };
    CBoat* boat = LooseBoat();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boat->m_fBoatGas = c.gas;
        boat->m_fBoatBrake = c.brake;
        boat->m_fBoatSteer = c.steer;
        Pedals(c.accelerate, c.pedal, c.stick);
        boat->ApplyDriverInputs(0);
        EXPECT_NEAR(boat->m_fBoatGas, c.wantGas, 1e-6f);
        EXPECT_NEAR(boat->m_fBoatBrake, c.wantBrake, 1e-6f);
        EXPECT_NEAR(boat->m_fBoatSteer, c.wantSteer, 1e-6f);
        EXPECT_EQ(boat->m_fGasPedal, boat->m_fBoatGas);
        // The steering is squared with its sign kept, so small movements turn the rudder little:
        // 0.2 gives 0.04 of the 30 degree lock, and 1.0 gives all of it.
        EXPECT_NEAR(boat->m_fSteerAngle, kPi * 30.0f / 180.0f * c.wantSteer * std::fabs(c.wantSteer), 1e-6f);
    }
}

TEST_F(BoatTest, TheBoatIsDrivenFromOneOfTheTwoPads)
{
    CBoat* boat = LooseBoat();
    // Pad 0 stays 0, and each other number tried becomes 1, even those beyond the second pad.
    for (const int32_t pad : {0, 1, 3, 200}) {
        boat->ApplyDriverInputs(pad);
        EXPECT_EQ(boat->m_nPadIndex, pad == 0 ? 0 : 1) << pad;
    }
}

// ---- the anchor -----------------------------------------------------------------------------

TEST_F(BoatTest, AnAnchoredBoatKeepsItsPlaceAndHeadingUntilADriverTakesIt)
{
    // Near enough that the boat is stepped in full; one whose player is 500 units off is simply
    // stopped, as the next test shows.
    Player(CVector(10.0f, 0.0f, 1.0f));
    CBoat* boat = MakeBoat(STATUS_ABANDONED);
    boat->matrix.SetRotateZ(0.5f);
    boat->matrix.position = CVector(0.0f, 0.0f, -0.3f);
    boat->moveSpeed = CVector(0.2f, -0.1f, 0.0f);
    boat->StepLogic();
    // The anchor takes away only the speed along the water here; the vertical speed is left out of
    // the check.
    EXPECT_EQ(boat->moveSpeed.x, 0.0f);
    EXPECT_EQ(boat->moveSpeed.y, 0.0f);
    // The first anchored step takes the heading the boat happens to have, and later steps hold it
    // to that.
    EXPECT_NEAR(boat->m_fAnchorHeading, 0.5f, 1e-5f);

    // Swung round by something, it turns back to the heading it took, where it lies.
    const CVector at = boat->matrix.position;
    // 0.7 radians off the heading taken. The position is written back after the turn, so the
    // checks below measure only what the step does.
    boat->matrix.SetRotateZ(1.2f);
    boat->matrix.position = at;
    boat->StepLogic();
    EXPECT_NEAR(HeadingOf(boat), 0.5f, 1e-4f);
    EXPECT_NEAR(boat->matrix.position.x, at.x, 1e-5f);
    EXPECT_NEAR(boat->matrix.position.y, at.y, 1e-5f);

    // The player takes it and drives off: the anchor is up and stays up.
    CPlayerPed* player = PlayerDrives(boat);
    ASSERT_NE(player, nullptr);
    Pedals(255, 0);
    // The gas closes a tenth of its gap each step, so after 20 steps it is about 1 - 0.9^20 =
    // 0.88, clear of the 0.8 asked for below.
    for (int frame = 0; frame < 20; frame++)
        boat->StepLogic();
    EXPECT_FALSE(boat->m_bAnchored);
    EXPECT_EQ(boat->m_fAnchorHeading, CBoat::kNoAnchorHeading);
    EXPECT_GT(boat->m_fBoatGas, 0.8f);
    EXPECT_GT(std::hypot(boat->moveSpeed.x, boat->moveSpeed.y), 0.001f) << "under way";
}

TEST_F(BoatTest, ADriverlessBoatFarFromThePlayerStandsStill)
{
    Player(CVector(500.0f, 0.0f, 1.0f));
    CBoat* boat = MakeBoat(STATUS_ABANDONED);
    // With the anchor up, only the distance to the player can be what stops the boat.
    boat->m_bAnchored = false;
    boat->moveSpeed = CVector(0.2f, 0.1f, 0.05f);
    boat->turnSpeed = CVector(0.0f, 0.0f, 0.1f);
    boat->StepLogic();
    EXPECT_EQ(boat->moveSpeed, CVector());
    EXPECT_EQ(boat->turnSpeed, CVector());
    // Exactly equal, so the speeds were dropped before they could move the boat at all.
    EXPECT_EQ(boat->matrix.position, CVector(0.0f, 0.0f, -0.3f));
    EXPECT_EQ(boat->m_fBrakePedal, 0.5f);
}

// ---- damage ---------------------------------------------------------------------------------

TEST_F(BoatTest, CollisionsDamageTheBoatAboveAnImpulseOf25)
{
    struct Case
    {
        const char* what;
        float impulse;
        bool players;
        bool scriptFlag;
        // The impulse above 25 is halved for the player's boat and quartered for another's, and
        // the flag divides that by three. At 65 this gives 40 / 2 = 20, 40 / 4 = 10, 40 / 6 and 40
        // / 12.
        float loss;
        // The complaint goes by the impulse, not the loss: the flagged boat at 65 loses only 3.33
        // and its driver speaks, while the one at 55 loses 7.5 and its driver does not.
        bool driverSpeaks;
    };
    const Case cases[] = {
        {"25 does nothing", 25.0f, false, false, 0.0f, false},
        {"the player's at 65", 65.0f, true, false, 20.0f, false},
        {"the player's, flagged", 65.0f, true, true, 40.0f / 6.0f, false},
        {"another's at 65", 65.0f, false, false, 10.0f, true},
        {"another's, flagged", 65.0f, false, true, 40.0f / 12.0f, true},
        {"another's at 55: no word", 55.0f, false, false, 7.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBoat* boat = MakeBoat(STATUS_ABANDONED);
        CPed* driver = nullptr;
        if (c.players) {
            PlayerDrives(boat);
        } else {
            // On foot but close by, so that the boat is still stepped in full.
            Player(CVector(10.0f, 0.0f, 1.0f));
            driver = CivilianDrives(boat);
            boat->status = STATUS_ABANDONED;
        }
        boat->m_bScriptFlag0 = c.scriptFlag;
        boat->maxImpulse = c.impulse;
        boat->StepLogic();
        EXPECT_NEAR(boat->m_fHealth, 1000.0f - c.loss, 1e-3f);
        if (driver) {
            EXPECT_EQ(driver->m_nQueuedComment, c.driverSpeaks ? 127 : CPed::kNoComment);
        }
        CWorld::RemoveEntity(boat);
        boat->m_pDriver = nullptr;
        // The focus player's entry is emptied so that the next case does not start with this one's
        // ped.
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

TEST_F(BoatTest, TheLastHealthTakenLeavesOneToBurnOnAndTheCulpritWatched)
{
    Player(CVector(10.0f, 0.0f, 1.0f));
    CBoat* boat = MakeBoat(STATUS_ABANDONED);
    CPed* rammer = Civilian(CVector(50.0f, 0.0f, 1.0f));
    boat->m_fHealth = 160.0f;
    // By the scale of the test above this costs (2000 - 25) / 4 = 493.75, well over the 160 left.
    // The health stops at 1, so the boat burns first instead of being wrecked at once.
    boat->maxImpulse = 2000.0f;
    boat->maxImpulseEntity = rammer;
    boat->StepLogic();
    EXPECT_EQ(boat->m_fHealth, 1.0f);
    EXPECT_EQ(boat->m_pExplosionCulprit, rammer);

    // The culprit goes while the boat burns: the boat forgets it and still blows up in time.
    std::erase(mMade, static_cast<CEntity*>(rammer));
    CWorld::RemoveEntity(rammer);
    // Taken out of mMade and the world first, so neither keeps a pointer to it. The delete itself
    // must clear the boat's watched pointer, or the later explosion would use a dead ped.
    delete rammer;
    EXPECT_EQ(boat->m_pExplosionCulprit, nullptr);
    // The next step adds 20 ms and passes the 5000 at which the boat blows up.
    boat->m_fBurnTime = 4990.0f;
    boat->StepLogic();
    EXPECT_EQ(boat->status, STATUS_WRECKED);
    EXPECT_EQ(boat->m_fHealth, 0.0f);
}

TEST_F(BoatTest, ABurningBoatBlowsUpAfterFiveSecondsThrowingItsMovingPartAndKillingThePlayer)
{
    LoadPartBoatModel();
    CBoat* boat = MakeBoat(STATUS_PLAYER, CVector(0.0f, 0.0f, -0.3f), kPartBoatModel);
    ASSERT_NE(boat->m_apModelFrames[CBoat::kMovingPart], nullptr);
    // Fetched before the blast, so that this same atomic can be asked for its flags once it has
    // been hidden.
    kit::Atomic* part = GetFirstVisibleAtomic(boat->m_apModelFrames[CBoat::kMovingPart]);
    ASSERT_NE(part, nullptr);
    CPlayerPed* player = PlayerDrives(boat);
    boat->m_fHealth = 100.0f;

    // Burning: each 50th of a second counts 20 ms; fire and flames at the engine.
    boat->m_fBurnTime = 4960.0f;
    boat->StepLogic();
    EXPECT_EQ(boat->m_fBurnTime, 4980.0f);
    EXPECT_EQ(boat->status, STATUS_PLAYER);
    EXPECT_GT(LiveParticles(21), 0);
    EXPECT_GT(LiveParticles(49), 0);
    // Counted after the burning step and before the blast, so the part thrown off is the only
    // difference.
    const int temporaries = CObject::numTemporaries;

    // The burn time goes from 4980 to 5000 and would then go to 5020. Two steps are run, so the
    // test does not fix which of them sets off the explosion.
    boat->StepLogic();
    boat->StepLogic();
    EXPECT_EQ(boat->status, STATUS_WRECKED);
    EXPECT_EQ(boat->m_fHealth, 0.0f);
    EXPECT_TRUE(boat->flags.isBurnt);
    EXPECT_FALSE(boat->m_bEngineOn);
    EXPECT_EQ(player->m_fHealth, 0.0f);
    // One shake in all, though the steps may go on after the wreck: the boat blows up once.
    ASSERT_EQ(test::BoatLinksSeen::Get().shakes.size(), 1u);
    EXPECT_EQ(test::BoatLinksSeen::Get().shakes[0], 0.7f);

    // The part is hidden on the boat and flies off as a temporary object of the boat's model.
    EXPECT_FALSE(kit::AtomicGetFlags(part) & kit::ATOMIC_RENDER);
    EXPECT_EQ(CObject::numTemporaries, temporaries + 1);
    const std::vector<CObject*> loose = Temporaries();
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(loose[0]->modelIndex, kPartBoatModel);
    EXPECT_EQ(loose[0]->moveSpeed.z, 0.3f);
    EXPECT_EQ(loose[0]->turnSpeed.x, 0.5f);
    EXPECT_EQ(loose[0]->mass, 10.0f);
    EXPECT_GT(loose[0]->matrix.position.z, boat->matrix.position.z + 1.5f) << "a unit away and up";
    // The steps do not advance the clock, so the time of the blast is still the current one: the
    // part is due to go 20 seconds after it.
    EXPECT_EQ(loose[0]->removalTime, CTimer::timeInMilliseconds + 20000);

    bool exploded = false;
    // The entry the explosion took is not known, so all are searched; a counter other than 0 marks
    // one in use.
    for (int i = 0; i < CExplosion::kNumExplosions; i++) {
        const CExplosion* explosion = CExplosion::GetExplosion(i);
        exploded |= explosion->counter != 0 && explosion->victim == boat && explosion->type == EXPLOSION_CAR;
    }
    EXPECT_TRUE(exploded);
}

TEST_F(BoatTest, BlowingUpKillsOnlyTheDriverAndNeedsNoMovingPart)
{
    struct Case
    {
        const char* what;
        bool driver;
        bool canBeDamaged;
    };
    const Case cases[] = {
        {"no driver", false, true},
        {"a driver", true, true},
        {"proof against damage", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayerPed* player = Player(CVector(30.0f, 0.0f, 1.0f));
        CBoat* boat = MakeBoat(STATUS_ABANDONED);
        CPed* driver = c.driver ? CivilianDrives(boat) : nullptr;
        boat->m_bCanBeDamaged = c.canBeDamaged;
        // Called directly and with no culprit, so neither burning nor a collision is needed first.
        boat->BlowUp(nullptr);
        EXPECT_EQ(boat->status, c.canBeDamaged ? STATUS_WRECKED : STATUS_ABANDONED);
        EXPECT_EQ(player->m_fHealth, 100.0f) << "the player is not aboard";
        if (driver) {
            // Holds both ways: the driver dies when the boat can be damaged and is left alive when
            // it cannot.
            EXPECT_EQ(driver->m_fHealth == 0.0f, c.canBeDamaged);
            EXPECT_EQ(driver->flags.removeOnUpdate, c.canBeDamaged) << "marked for deletion";
        }
        // The plain box model has no clump, hence no part to throw; blowing up has to cope with
        // that.
        EXPECT_TRUE(Temporaries().empty());
        // The driver may be marked for deletion by now, so the boat lets go of him before it
        // leaves the world.
        boat->m_pDriver = nullptr;
        CWorld::RemoveEntity(boat);
    }
}

// ---- the wake -------------------------------------------------------------------------------

TEST_F(BoatTest, AWakePointIsAddedOnlyOnceTheBoatHasMovedMoreThanAUnit)
{
    CBoat* boat = LooseBoat();
    boat->matrix.SetTranslate(0.0f, 0.0f, 0.0f);
    // The first point needs no distance, as there is none before it to measure from.
    boat->AddWakePoint(0.0f, 0.0f);
    ASSERT_EQ(boat->m_nNumWakePoints, 1);
    EXPECT_EQ(boat->m_afWakePointLife[0], 400.0f);
    boat->matrix.position = CVector(0.0f, 1.0f, 0.0f);  // exactly one: not more
    boat->AddWakePoint(0.0f, 1.0f);
    EXPECT_EQ(boat->m_nNumWakePoints, 1);
    for (int i = 1; i <= 40; i++) {
        // Marks the newest point before it is pushed down, so its life tells which one it was: the
        // last round marks 360, which then sits at entry 1.
        boat->m_afWakePointLife[0] = 400.0f - static_cast<float>(i);
        boat->matrix.position = CVector(0.0f, 1.5f * static_cast<float>(i), 0.0f);
        boat->AddWakePoint(0.0f, 1.5f * static_cast<float>(i));
    }
    EXPECT_EQ(boat->m_nNumWakePoints, CBoat::kMaxWakePoints);
    EXPECT_EQ(boat->m_avecWakePoints[0].y, 60.0f) << "newest first";
    EXPECT_EQ(boat->m_afWakePointLife[0], 400.0f);
    // 41 points were added and 32 are kept, those of rounds 40 down to 9, so the last lies at 1.5
    // * 9 = 13.5.
    EXPECT_EQ(boat->m_avecWakePoints[31].y, 1.5f * 9.0f) << "the oldest dropped";
    EXPECT_EQ(boat->m_afWakePointLife[1], 360.0f);
}

TEST_F(BoatTest, TheWakeAgesAndEndsAtItsFirstSpentPoint)
{
    struct Case
    {
        const char* what;
        std::vector<float> lives;
        float step;
        std::vector<float> after;
    };
    // The list is cut, not closed up: a life that reaches 0 or less ends it there, and the 50
    // behind it goes too, though it has life left.
    const Case cases[] = {
        {"all age", {400.0f, 300.0f, 2.0f}, 1.0f, {399.0f, 299.0f, 1.0f}},
        {"a point spent by the step ends the list", {400.0f, 1.0f, 50.0f}, 1.0f, {399.0f}},
        {"a point at 0 ends it", {400.0f, 0.0f, 50.0f}, 1.0f, {399.0f}},
        {"a long step", {400.0f, 300.0f}, 350.0f, {50.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A simple boat adds no points of its own, so the step can only age the ones set here.
        CBoat* boat = MakeBoat(STATUS_SIMPLE);
        boat->m_nNumWakePoints = static_cast<uint16_t>(c.lives.size());
        for (size_t i = 0; i < c.lives.size(); i++)
            boat->m_afWakePointLife[i] = c.lives[i];
        CTimer::timeStep = c.step;
        boat->StepLogic();
        ASSERT_EQ(boat->m_nNumWakePoints, c.after.size());
        for (size_t i = 0; i < c.after.size(); i++)
            EXPECT_EQ(boat->m_afWakePointLife[i], c.after[i]);
        CWorld::RemoveEntity(boat);
    }
}

TEST_F(BoatTest, TheWakeListTakesFourBoatsAndPrefersTheLongerTrails)
{
    // Slot order is pool order; the list is filled from the last slot down.
    const int counts[] = {3, 0, 5, 1, 2, 4};
    std::vector<CBoat*> boats;
    for (const int n : counts) {
        CBoat* boat = LooseBoat();
        boat->m_nNumWakePoints = static_cast<uint16_t>(n);
        boats.push_back(boat);
    }
    CBoat::FillBoatList();
    std::vector<int> listed;
    for (CBoat* boat : CBoat::apFrameWakeGeneratingBoats) {
        ASSERT_NE(boat, nullptr);
        listed.push_back(boat->m_nNumWakePoints);
    }
    // 4, 2, 1, 5 go in; 3 then takes the place of 1.
    EXPECT_EQ(listed, (std::vector<int>{4, 2, 3, 5}));

    // A boat deleted leaves the list, and the list still ends at its first empty entry.
    CBoat* gone = CBoat::apFrameWakeGeneratingBoats[1];
    // Taken off the fixture's list before the delete, or TearDown would delete it a second time.
    Forget(gone);
    delete gone;
    for (CBoat* boat : CBoat::apFrameWakeGeneratingBoats)
        EXPECT_NE(boat, gone);
    // The boats behind the gap move down one. Readers stop at the first empty entry, so a hole at
    // 1 would hide the two after it.
    EXPECT_NE(CBoat::apFrameWakeGeneratingBoats[2], nullptr);
    EXPECT_EQ(CBoat::apFrameWakeGeneratingBoats[3], nullptr);
    CBoat* found[2] = {};
    EXPECT_FALSE(CBoat::IsVertexAffectedByWake(1000.0f, 1000.0f, 1.0f, found));
}

TEST_F(BoatTest, TheWakeQueriesReachFartherDownTheTrailAndWithAge)
{
    CBoat* first = LooseBoat();
    first->m_nNumWakePoints = 2;
    first->m_avecWakePoints[0] = CVector2D(0.0f, 0.0f);
    // The reach grows by 0.05 for each unit of life spent, and the second point has 0.4 on top:
    // (400 - 300) * 0.05 + 0.4 = 5.4.
    first->m_afWakePointLife[0] = 400.0f;  // reach 0
    first->m_avecWakePoints[1] = CVector2D(0.0f, 10.0f);
    first->m_afWakePointLife[1] = 300.0f;  // reach 0.4 + 5 = 5.4
    CBoat* second = LooseBoat();
    second->m_nNumWakePoints = 1;
    second->m_avecWakePoints[0] = CVector2D(100.0f, 0.0f);
    second->m_afWakePointLife[0] = 380.0f;  // reach 1
    CBoat* third = LooseBoat();
    third->m_nNumWakePoints = 1;
    third->m_avecWakePoints[0] = CVector2D(100.0f, 2.0f);
    third->m_afWakePointLife[0] = 380.0f;

    CBoat* found[2] = {};
    EXPECT_FALSE(CBoat::IsVertexAffectedByWake(0.0f, 0.0f, 1.0f, found)) << "an empty list";
    // Entered by hand instead of through FillBoatList, which goes from the last slot down, so that
    // the order of the boats found is plain to see.
    CBoat::apFrameWakeGeneratingBoats[0] = first;
    CBoat::apFrameWakeGeneratingBoats[1] = second;
    CBoat::apFrameWakeGeneratingBoats[2] = third;

    struct Vertex
    {
        const char* what;
        float x, y, radius;
        bool affected;
        CBoat* boat0;
        CBoat* boat1;
    };
    // The vertex's radius is added to the reach. The third vertex lies 5 and 4 along the axes from
    // the older point, each within 5.4 + 1.0.
    const Vertex vertices[] = {
        {"on the newest point, within the radius", 0.5f, 0.0f, 1.0f, true, first, nullptr},
        {"beyond the radius of a fresh point", 1.5f, 0.0f, 1.0f, false, nullptr, nullptr},
        {"within the older point's reach", 5.0f, 14.0f, 1.0f, true, first, nullptr},
        {"both later boats: the last wins entry 1", 100.0f, 1.0f, 0.5f, true, second, third},
        {"far from all", 50.0f, 50.0f, 1.0f, false, nullptr, nullptr},
    };
    for (const Vertex& v : vertices) {
        SCOPED_TRACE(v.what);
        // Cleared for each vertex, so a boat found for the last one cannot pass for a find here.
        CBoat* out[2] = {};
        EXPECT_EQ(CBoat::IsVertexAffectedByWake(v.x, v.y, v.radius, out), v.affected);
        EXPECT_EQ(out[0], v.boat0);
        EXPECT_EQ(out[1], v.boat1);
    }

    struct Point
    {
        const char* what;
        float x, y, strength;
    };
    // Inside the reach the strength is 1 - (0.25 + 0.75 * distance / reach): 0.75 on the point,
    // 0.375 halfway and 0 at the edge. A fresh point's reach is 0, which must give 0 and not a
    // division by zero.
    const Point points[] = {
        {"on a fresh point: no reach", 0.0f, 0.0f, 0.0f},
        {"on the older point", 0.0f, 10.0f, 0.75f},
        {"halfway out of its reach", 2.7f, 10.0f, 1.0f - (0.25f + 0.75f * 0.5f)},
        {"beyond it", 6.0f, 10.0f, 0.0f},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        EXPECT_NEAR(CBoat::IsWakePoint(first, p.x, p.y), p.strength, 1e-5f);
    }
    EXPECT_EQ(CBoat::IsWakePoint(nullptr, 0.0f, 10.0f), 0.0f);
}

TEST_F(BoatTest, OnlyABoatUnderWayLeavesAWakeAndASimpleBoatNeverDoes)
{
    Player(CVector(10.0f, 0.0f, 1.0f));
    struct Case
    {
        const char* what;
        uint8_t status;
        CVector speed;
        bool wake;
    };
    const Case cases[] = {
        {"still, no gas", STATUS_PHYSICS, CVector(), false},
        {"drifting at 0.05", STATUS_PHYSICS, CVector(0.05f, 0.0f, 0.0f), true},
        {"a simple boat under way", STATUS_SIMPLE, CVector(0.3f, 0.0f, 0.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBoat* boat = MakeBoat(c.status);
        // The anchor would take away the speed along the water that the wake depends on.
        boat->m_bAnchored = false;
        boat->moveSpeed = c.speed;
        // Cleared along with isInWater, so the values checked below can only have been set by the
        // step; the constructor sets the same ones.
        boat->m_nBoatFlags = 0;
        boat->physicalFlags.isInWater = false;
        boat->StepLogic();
        EXPECT_EQ(boat->m_nNumWakePoints, c.wake ? 1 : 0);
        if (c.status == STATUS_SIMPLE) {
            EXPECT_EQ(boat->m_nBoatFlags, CBoat::kFlagInWater | CBoat::kFlagPropellerInWater);
            EXPECT_TRUE(boat->physicalFlags.isInWater);
            // 7 is the constructor's value, still there because a simple boat's step never works
            // out a new one.
            EXPECT_EQ(boat->m_fSubmerged, 7.0f) << "no floatation test";
        }
        CWorld::RemoveEntity(boat);
    }
}

// ---- the water ------------------------------------------------------------------------------

TEST_F(BoatTest, TheHullMeetingTheWaterSpraysAbove75AndSoundsAndBrakesAbove200)
{
    Player(CVector(10.0f, 0.0f, 1.0f));
    struct Case
    {
        float impact;
        bool spray, sound;
    };
    const Case cases[] = {{70.0f, false, false}, {80.0f, true, false}, {190.0f, true, false}, {250.0f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.impact);
        CBoat* boat = MakeBoat(STATUS_ABANDONED);
        boat->m_bAnchored = false;
        // Copied before the first step, which may move the boat; StepWithImpact needs the
        // untouched place.
        const CMatrix start(boat->matrix);
        boat->StepLogic();  // the submerged amount of this place
        ASSERT_GT(boat->m_fSubmerged, 0.0f);
        // Particles and events left by the first step are dropped, so the counts below are those
        // of the measured step.
        CParticle::Shutdown();
        CParticle::Initialise();
        test::BoatLinksSeen::Get().events.clear();
        StepWithImpact(boat, start, c.impact);
        // A whole number made from a small difference of floats times 10000, so it may be off by
        // one. The cases keep at least 5 away from 75 and 10 from 200 for that reason.
        EXPECT_NEAR(boat->m_nWaterImpact, c.impact, 1.0f);
        EXPECT_EQ(LiveParticles(37) > 0 && LiveParticles(38) > 0, c.spray);
        EXPECT_EQ(test::BoatLinksSeen::Get().Count(kAudioWaterImpact), c.sound ? 1 : 0);
        // The step ends by keeping its amount for the next one; otherwise the same impact would be
        // found again.
        EXPECT_EQ(boat->m_fPrevSubmerged, boat->m_fSubmerged);
        CWorld::RemoveEntity(boat);
    }
}

TEST_F(BoatTest, TheWaterImpactIsHeldWithinSixteenBits)
{
    Player(CVector(10.0f, 0.0f, 1.0f));
    CBoat* boat = MakeBoat(STATUS_ABANDONED);
    boat->m_bAnchored = false;
    const CMatrix start(boat->matrix);
    boat->StepLogic();
    // Out of range for 16 bits, where converting the float unchecked would be undefined; it is
    // held at 32767, and at -32768 the other way.
    StepWithImpact(boat, start, 70000.0f);  // a change of 7.0, the new boat's submerged amount
    EXPECT_EQ(boat->m_nWaterImpact, std::numeric_limits<int16_t>::max());
    StepWithImpact(boat, start, -70000.0f);
    EXPECT_EQ(boat->m_nWaterImpact, std::numeric_limits<int16_t>::min());
}

TEST_F(BoatTest, TheMapsSoftEdgesTurnABoatBack)
{
    struct Case
    {
        const char* what;
        CVector at, speed;
        bool alongX;
    };
    // Each boat starts 50 units past its edge and is heading farther out.
    const Case cases[] = {
        {"east of 1900", CVector(1950.0f, 0.0f, -0.3f), CVector(0.3f, 0.0f, 0.0f), true},
        {"west of -1515", CVector(-1565.0f, 0.0f, -0.3f), CVector(-0.3f, 0.0f, 0.0f), true},
        {"north of 600", CVector(0.0f, 650.0f, -0.3f), CVector(0.0f, 0.3f, 0.0f), false},
        {"south of -1900", CVector(0.0f, -1950.0f, -0.3f), CVector(0.0f, -0.3f, 0.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put where the boat is, as a driverless boat far from the player would only be stopped
        // and never pushed back.
        Player(c.at);
        CBoat* boat = MakeBoat(STATUS_ABANDONED, c.at);
        boat->m_bAnchored = false;
        boat->moveSpeed = c.speed;
        boat->StepLogic();
        const float across = c.alongX ? boat->moveSpeed.x : boat->moveSpeed.y;
        const float outward = c.alongX ? c.speed.x : c.speed.y;
        // At most half a unit a step back inward, the water's drag taking some of it.
        EXPECT_LT(across * outward, 0.0f);
        EXPECT_LE(std::fabs(across), 0.5f);
        EXPECT_GT(std::fabs(across), 0.25f);
        CWorld::RemoveEntity(boat);
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

TEST_F(BoatTest, TheAiDrivesTheBoatToItsDestination)
{
    Player(CVector(10.0f, 0.0f, 1.0f));
    CBoat* boat = MakeBoat(STATUS_PHYSICS);
    // No ped is aboard: the physics status and this mission are what make the boat drive itself.
    boat->m_autoDriver.m_nMission = MISSION_BOAT_GOTO;
    boat->m_autoDriver.m_nCruiseSpeed = 20;
    // Straight ahead, since MakeBoat leaves the boat facing north; gaining speed along y is then
    // enough to show progress.
    boat->m_autoDriver.m_vecDestination = CVector(0.0f, 200.0f, 0.0f);
    for (int frame = 0; frame < 50; frame++) {
        boat->StepLogic();
        boat->AdvancePosition();  // the world's collision step would move it so
    }
    EXPECT_FALSE(boat->m_bAnchored);
    EXPECT_EQ(boat->m_fGasPedal, boat->m_fBoatGas);
    EXPECT_GT(boat->moveSpeed.y, 0.01f) << "ahead, north";
    EXPECT_GT(boat->matrix.position.y, 0.1f);
    // A second point is added only after more than a unit of travel, so this also proves that the
    // boat covered some distance.
    EXPECT_GT(boat->m_nNumWakePoints, 1) << "a trail";
    EXPECT_TRUE(boat->m_nBoatFlags & CBoat::kFlagPropellerInWater);
}

}  // namespace
