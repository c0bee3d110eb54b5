// The car record and its construction: the door swings and the handling flags, the locks and
// looks of single models, the suspension lines with the ride height, the wheel collision model,
// the component frames, the flags, and placing a car by MoveTo and on the ground below it. The
// models are vehicle models without a clump, their collision models declared by the test; the
// component frames are loose kit frames put in the car's table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "loading/VehicleModelInfo.h"
#include "platform/kit/Frame.h"
#include "support/TraceCapture.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "world/Building.h"
#include "world/PhysicsFixture.h"

namespace {

constexpr int32_t kCarModel = 700;
constexpr int32_t kSlopeModel = 701;  // ground rising 0.25 for each unit of y
constexpr int32_t kHandlingIndex = 7;
// Two expectations below derive from this number: half of it, 0.4, is how far a suspension line
// reaches past the spring, and the whole 0.8 is the radius of a wheel collision sphere.
constexpr float kWheelScale = 0.8f;

// Fixture around one shared handling record and the cars built from it. A car takes its values
// from the record while it is constructed, so a test changes mHandling first and calls Make
// afterwards. The cars belong to mCars and live until TearDown, so a test must not delete one
// itself.
class CarTest : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        // A fatal failure in the base set-up only returns from that function, so without this
        // check the code below would run on a world that is not ready.
        if (HasFatalFailure())
            return;
        CTraffic::Init();
        CHandlingTable::Init();
        CCar::Init();
        // This points at the table's own record, not at a copy: cars of a model with
        // kHandlingIndex are expected to hold the same address in m_pHandling. It can only be
        // fetched once the table has been initialised.
        mHandling = CHandlingTable::GetEntry(kHandlingIndex);
        mHandling->m_fSuspensionUpperLimit = 0.3f;
        mHandling->m_fSuspensionLowerLimit = -0.2f;
        mHandling->m_fSuspensionForceLevel = 1.0f;
        mHandling->m_fMass = 1500.0f;
        mHandling->m_fTurnMass = 4000.0f;
        mHandling->m_vecDimensions = CVector(2.0f, 4.5f, 1.5f);
        mHandling->m_vecCentreOfMass = CVector(0.0f, 0.1f, -0.2f);
        mHandling->m_fBuoyancyConstant = 9.0f;
        VehicleModel(kCarModel);
    }
    void TearDown() override
    {
        // The cars go first because they hold pointers into the handling table, which is
        // initialised again just below, and because the world they were made in is torn down last.
        for (CCar* car : mCars)
            delete car;
        CHandlingTable::Init();
        CTraffic::Init();
        CCar::Shutdown();
        PhysicsWorld::TearDown();
    }

    // A vehicle model of the handling record with a box collision model of two lines.
    CColModel* VehicleModel(int32_t id, const CVector& min = CVector(-1.0f, -2.0f, -0.5f),
                            const CVector& max = CVector(1.0f, 2.0f, 1.0f))
    {
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(id);
        model->handlingId = kHandlingIndex;
        model->wheelScale = kWheelScale;
        auto* col = new CColModel();
        col->boundingBox.Set(min, max, 0, 0);
        // A radius of 1 is deliberately too small for the default box, whose far corner lies about
        // 2.45 from the origin. The suspension test can therefore see that building a car enlarges
        // the sphere.
        col->boundingSphere.Set(1.0f, CVector(), 0, 0);
        // Two lines are fewer than a car has wheels, so the first car of the model has to replace
        // the list with one of four.
        col->lines = new CCollisionLine[2];
        col->numLines = 2;
        model->SetColModel(col, true);
        // The fixture keeps no pointer to the collision model and does not delete it. It is
        // returned so that a test can add spheres before the first car is made.
        return col;
    }
    CCar* Make(int32_t model = kCarModel, uint8_t creation = VEHICLE_CREATION_MISSION)
    {
        auto* car = new CCar(model, creation);
        mCars.push_back(car);
        return car;
    }

    CHandlingEntry* mHandling = nullptr;
    std::vector<CCar*> mCars;
};

// ---- construction -----------------------------------------------------------------------------

TEST_F(CarTest, ANewCarTakesItsHandlingAndStandsAsSimpleTraffic)
{
    mHandling->m_nModelFlags = 0x20 | 0x40 | 0x80 | 0x4000;
    // The default is static and is read during construction, so it has to be set before Make for
    // the m_bMarkerLight check below to hold.
    CCar::SetMarkerLightDefault(true);
    CCar* car = Make(kCarModel, VEHICLE_CREATION_TRAFFIC);
    EXPECT_EQ(car->m_pHandling, mHandling);
    EXPECT_EQ(car->m_nVehicleKind, VEHICLE_KIND_CAR);
    EXPECT_EQ(car->status, STATUS_SIMPLE);
    EXPECT_TRUE(car->flags.recordsContacts);
    EXPECT_EQ(car->mass, 1500.0f);
    EXPECT_EQ(car->turnMass, 4000.0f);
    EXPECT_EQ(car->centreOfMass, CVector(0.0f, 0.1f, -0.2f));
    // Width times height over mass, which is 2.0 x 1.5 / 1500 = 0.002. The length of 4.5 does not
    // enter.
    EXPECT_FLOAT_EQ(car->airResistance, 2.0f * 1.5f / 1500.0f);
    EXPECT_EQ(car->elasticity, 0.05f);
    EXPECT_EQ(car->buoyancy, 9.0f);
    EXPECT_EQ(car->m_damageState.m_fBurstTyreGrip, 0.75f);
    EXPECT_TRUE(car->m_bHandlingFlag20 && car->m_bPassengersAnySeat && car->m_bHandlingFlag80 &&
                car->m_bHandlingFlag4000);
    EXPECT_TRUE(car->m_bMarkerLight);
    EXPECT_EQ(car->m_nDoorLock, CARLOCK_UNLOCKED);
    EXPECT_EQ(car->m_fAITractionFactor, 1.0f);
    EXPECT_EQ(car->m_fCannonPitch, 0.05f);
    EXPECT_EQ(car->m_nBombType, 0);
    for (int wheel = 0; wheel < CCar::kWheels; wheel++) {
        EXPECT_EQ(car->m_afSuspensionRatio[wheel], 1.0f);
        EXPECT_EQ(car->m_afPrevSuspensionRatio[wheel], 1.0f);
        EXPECT_EQ(car->m_apGroundEntity[wheel], nullptr);
    }

    // No mass: no air resistance rather than an endless one.
    mHandling->m_fMass = 0.0f;
    EXPECT_EQ(Make()->airResistance, 0.0f);
}

TEST_F(CarTest, TheDoorsSwingByTheHandlingFlags)
{
    struct Swing
    {
        // The first angle is compared with the door's maximum and the second with its minimum; one
        // of the two is 0, the closed position. Read as radians, 0.942478 is 54 degrees, 1.256637
        // is 72 and 1.570796 is 90.
        float first, second;
        uint8_t direction, axis;
    };
    const Swing bonnet{0.942478f, 0.0f, 1, CAR_DOOR_AXIS_X}, bonnetBack{0.0f, -0.942478f, 1, CAR_DOOR_AXIS_X};
    const Swing boot{0.0f, -0.942478f, 1, CAR_DOOR_AXIS_X}, bootBack{0.0f, -1.256637f, 0, CAR_DOOR_AXIS_X},
        bootUp{1.570796f, 0.0f, 1, CAR_DOOR_AXIS_X};
    const Swing frontLeft{0.0f, -1.256637f, 0, CAR_DOOR_AXIS_Z}, frontLeftWide{0.0f, -1.570796f, 0, CAR_DOOR_AXIS_Z};
    const Swing frontRight{1.256637f, 0.0f, 1, CAR_DOOR_AXIS_Z}, frontRightWide{1.570796f, 0.0f, 1, CAR_DOOR_AXIS_Z};
    // The van doors differ from the plain rear doors in two ways: they open to 90 degrees instead
    // of 72, and their direction value is swapped, 0 to 1 on the left and 1 to 0 on the right. The
    // wide front doors change the angle alone.
    const Swing rearLeft{0.0f, -1.256637f, 0, CAR_DOOR_AXIS_Z}, rearLeftVan{0.0f, -1.570796f, 1, CAR_DOOR_AXIS_Z};
    const Swing rearRight{1.256637f, 0.0f, 1, CAR_DOOR_AXIS_Z}, rearRightVan{1.570796f, 0.0f, 0, CAR_DOOR_AXIS_Z};
    const struct
    {
        // Besides each flag by itself, the table holds 0x8 together with 0x200. It expects the
        // same boot as 0x8 alone, so 0x8 takes precedence when both are set.
        uint32_t flags;
        // The order is that of the car's door index: bonnet, boot, front left, front right, rear
        // left, rear right. The loop uses one index for both arrays, so this size has to keep up
        // with kDoors.
        Swing doors[6];
    } cases[] = {
        {0, {bonnet, boot, frontLeft, frontRight, rearLeft, rearRight}},
        {0x4, {bonnetBack, boot, frontLeft, frontRight, rearLeft, rearRight}},
        {0x8, {bonnet, bootBack, frontLeft, frontRight, rearLeft, rearRight}},
        {0x8 | 0x200, {bonnet, bootBack, frontLeft, frontRight, rearLeft, rearRight}},
        {0x200, {bonnet, bootUp, frontLeft, frontRight, rearLeft, rearRight}},
        {0x40, {bonnet, boot, frontLeftWide, frontRightWide, rearLeft, rearRight}},
        {0x20, {bonnet, boot, frontLeft, frontRight, rearLeftVan, rearRightVan}},
    };
    for (const auto& c : cases) {
        mHandling->m_nModelFlags = c.flags;
        CCar* car = Make();
        for (int door = 0; door < CCar::kDoors; door++) {
            SCOPED_TRACE(testing::Message() << "flags " << c.flags << " door " << door);
            // The angles are compared exactly, without a tolerance, so the literals above have to
            // round to the same floats as the car's own constants.
            EXPECT_EQ(car->m_aDoors[door].m_fMaxAngle, c.doors[door].first);
            EXPECT_EQ(car->m_aDoors[door].m_fMinAngle, c.doors[door].second);
            EXPECT_EQ(car->m_aDoors[door].m_nDirection, c.doors[door].direction);
            EXPECT_EQ(car->m_aDoors[door].m_nAxis, c.doors[door].axis);
            EXPECT_EQ(car->m_damageState.GetDoorStatus(door), 0);
        }
    }

    // Flag 0x10: no side doors from the start; bonnet and boot stay.
    mHandling->m_nModelFlags = 0x10;
    CCar* open = Make();
    // The bonnet and boot have the indices below CARDOOR_FRONT_LEFT, so the six expected states
    // are 0, 0, 3, 3, 3, 3.
    for (int door = 0; door < CCar::kDoors; door++)
        EXPECT_EQ(open->m_damageState.GetDoorStatus(door), door < CARDOOR_FRONT_LEFT ? 0 : 3) << door;
}

TEST_F(CarTest, LawCarsAndTheTankLockThemselvesAndTheTankIsProof)
{
    // The last two models are there for contrast: they must stay unlocked. Of the three locked
    // ones only 122 is also proof against explosions and bullets.
    for (int32_t model : {116, 117, 122, 107, 90}) {
        CCar* car = Make(model);
        const bool locked = model == 116 || model == 117 || model == 122;
        EXPECT_EQ(car->m_nDoorLock, locked ? CARLOCK_NO_ENTRY : CARLOCK_UNLOCKED) << model;
        EXPECT_EQ(car->flags.explosionProof && car->flags.bulletProof, model == 122) << model;
    }
}

// ---- suspension ---------------------------------------------------------------------------------

TEST_F(CarTest, TheSuspensionLinesGiveTheRideHeightByTheForceLevel)
{
    // Wheel dummies at the origin (no clump): each line from 0.3 down to 0.3 - 0.5 - 0.4 = -0.6.
    const struct
    {
        // For a positive level the car rests at the fraction 1 - 1 / (8 x level) of the line,
        // measured from its top. Level 0.5 gives 0.75, so the point is 0.3 - 0.675 = -0.375 and
        // the ride height 0.375. Zero would divide by zero and -1 would give 1.125, past the end
        // of the line, so both are expected to use the end itself.
        float forceLevel;
        float rideHeight;
    } cases[] = {
        {1.0f, -(0.3f - 0.9f * 0.875f)},
        {0.125f, -0.3f},  // 1 - 1 / (8 x 0.125) is 0: the line's start
        {0.5f, -(0.3f - 0.9f * 0.75f)},
        {0.0f, 0.6f},     // carries nothing: the line's end
        {-1.0f, 0.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.forceLevel);
        mHandling->m_fSuspensionForceLevel = c.forceLevel;
        test::TraceCapture traces;
        CCar* car = Make();
        EXPECT_NEAR(car->m_fRideHeight, c.rideHeight, 1e-6f);
        EXPECT_EQ(car->GetRideHeight(), car->m_fRideHeight);
        for (int wheel = 0; wheel < CCar::kWheels; wheel++) {
            // The spring is the upper limit less the lower, 0.3 - (-0.2) = 0.5. Half the wheel
            // scale is added to it for the line, 0.5 + 0.4 = 0.9.
            EXPECT_FLOAT_EQ(car->m_afSpringLength[wheel], 0.5f);
            EXPECT_FLOAT_EQ(car->m_afSuspensionLineLength[wheel], 0.9f);
            // The wheel centre sits one wheel radius above the ground, and the ground is the ride
            // height below the car's origin. At level 1 that is 0.4 - 0.4875 = -0.0875.
            EXPECT_NEAR(car->m_afWheelPosZ[wheel], 0.4f - c.rideHeight, 1e-6f);
        }
        EXPECT_TRUE(std::isfinite(car->m_fRideHeight));
    }

    // The model's two lines made four; its box reaches down to the lines' ends and its sphere
    // holds the box.
    const CColModel* col = CModelInfoStore::GetModelInfo(kCarModel)->colModel;
    // This has to be an assertion that stops the test: if the list still had its two lines, the
    // loop would read past its end.
    ASSERT_EQ(col->numLines, 4);
    for (int wheel = 0; wheel < 4; wheel++) {
        EXPECT_FLOAT_EQ(col->lines[wheel].p0.z, 0.3f);
        EXPECT_FLOAT_EQ(col->lines[wheel].p1.z, -0.6f);
    }
    EXPECT_FLOAT_EQ(col->boundingBox.min.z, -0.6f);
    // The upper corner decides, at the root of 1 + 4 + 1, about 2.449. The lowered bottom corner
    // with z = -0.6 is only about 2.315 away.
    EXPECT_FLOAT_EQ(col->boundingSphere.radius, CVector(1.0f, 2.0f, 1.0f).Magnitude());  // the longer corner
}

TEST_F(CarTest, ALowForceLevelOrAMissingCollisionModelIsToldOncePerModel)
{
    test::TraceCapture traces;
    mHandling->m_fSuspensionForceLevel = 0.0f;
    Make();
    Make();
    int told = 0;
    for (const std::string& trace : traces.Traces())
        told += trace.find("suspension force level") != std::string::npos;
    EXPECT_EQ(told, 1);

    // A model without a collision model: a car without suspension lines, told once.
    CModelInfoStore::AddVehicleModel(702)->handlingId = kHandlingIndex;
    // Drops the force level message, so that the size checked below counts only what the two cars
    // of model 702 report.
    traces.Clear();
    CCar* bare = Make(702);
    Make(702);
    EXPECT_TRUE(traces.HasTrace("Model 702 has no collision model: its cars have no suspension lines\n"));
    // The force level is still 0 here, yet one trace in total is expected: a model that has no
    // lines must not add the force level message as well.
    EXPECT_EQ(traces.Traces().size(), 1u);
    EXPECT_EQ(bare->m_fRideHeight, 0.0f);
}

TEST_F(CarTest, TheToyCarsCollisionIsSmall)
{
    CColModel* col = VehicleModel(131);
    col->spheres = new CCollisionSphere[2];
    col->numSpheres = 2;
    // The two spheres start with different radii, so ending at 0.3 both shows that the radius is
    // set outright and not scaled.
    col->spheres[0].Set(1.0f, CVector(), 0, 0);
    col->spheres[1].Set(0.7f, CVector(), 0, 0);
    Make(131);
    // This is smaller than the 2.449 which the same box gives model 700, so the toy car's radius
    // must win over the general rule that the sphere holds the box.
    EXPECT_EQ(col->boundingSphere.radius, 2.0f);
    EXPECT_EQ(col->spheres[0].radius, 0.3f);
    EXPECT_EQ(col->spheres[1].radius, 0.3f);
}

// ---- frames ---------------------------------------------------------------------------------------

class CarFramesTest : public CarTest
{
protected:
    void TearDown() override
    {
        for (CCar* car : mCars) {
            // The loop variable is a reference to the table's entry, so the assignment empties the
            // car's table. That has to happen before the frames are destroyed and the cars
            // deleted, because the frames belong to mFrames and a car must not reach them through
            // a stale pointer.
            for (kit::Frame*& frame : car->m_apComponentFrames)
                frame = nullptr;
        }
        for (kit::Frame* frame : mFrames)
            kit::FrameDestroy(frame);
        CarTest::TearDown();
    }
    // A loose frame at the point as the car's component.
    kit::Frame* Frame(CCar* car, int32_t component, const CVector& at)
    {
        kit::Frame* frame = kit::FrameCreate();
        kit::FrameGetMatrix(frame)->pos = kit::V3d{at.x, at.y, at.z};
        // The position was written straight into the matrix, so the frame is told of the change
        // afterwards. The frame has no parent, which makes this local position its world position
        // too.
        kit::FrameUpdateObjects(frame);
        car->m_apComponentFrames[component] = frame;
        mFrames.push_back(frame);
        return frame;
    }
    std::vector<kit::Frame*> mFrames;
};

TEST_F(CarFramesTest, AComponentsPositionIsItsFramesAndAMissingOneLeavesTheOutputAsItWas)
{
    CCar* car = Make();
    Frame(car, CAR_BONNET, CVector(0.0f, 2.0f, 0.5f));
    // A value that no frame in the test has, so an output left alone can be told from one that was
    // written.
    CVector at(9.0f, 9.0f, 9.0f);
    car->GetComponentWorldPosition(CAR_BONNET, at);
    EXPECT_EQ(at, CVector(0.0f, 2.0f, 0.5f));
    EXPECT_TRUE(car->HasPart(CAR_BONNET));

    test::TraceCapture traces;
    // One named part without a frame, then plain numbers including -1 and 255 to try indices at
    // and beyond the ends. The cast gives the braced list a single element type, which the loop
    // needs to deduce it.
    for (int32_t component : {int32_t(CAR_BOOT), 0, 20, -1, 255}) {
        CVector kept(9.0f, 9.0f, 9.0f);
        car->GetComponentWorldPosition(component, kept);
        EXPECT_EQ(kept, CVector(9.0f, 9.0f, 9.0f)) << component;
        EXPECT_FALSE(car->HasPart(component)) << component;
        car->SetComponentRotation(component, 10.0f, 20.0f, 30.0f);  // nothing to turn
    }
    EXPECT_TRUE(traces.HasTrace("CarNode missing: 700 18\n"));
    EXPECT_TRUE(traces.HasTrace("CarNode missing: 700 20\n"));

    // A rotation keeps the frame where it is: a quarter turn about z, then about x.
    car->SetComponentRotation(CAR_BONNET, 0.0f, 0.0f, 90.0f);
    // A reference to the frame's own matrix, so the second rotation below shows through it without
    // fetching it again.
    const kit::Matrix& local = *kit::FrameGetMatrix(car->m_apComponentFrames[CAR_BONNET]);
    EXPECT_NEAR(local.right.y, 1.0f, 1e-6f);
    EXPECT_NEAR(local.up.x, -1.0f, 1e-6f);
    EXPECT_EQ(local.pos.y, 2.0f);
    car->SetComponentRotation(CAR_BONNET, 90.0f, 0.0f, 0.0f);
    // The second call replaces the first rotation. Had the turns been added up, right would still
    // point away from x after the quarter turn about z.
    EXPECT_NEAR(local.right.x, 1.0f, 1e-6f);
    EXPECT_NEAR(local.up.z, 1.0f, 1e-6f);
    EXPECT_EQ(local.pos.z, 0.5f);
}

TEST_F(CarFramesTest, TheWheelCollisionHasASpherePerWheelFourOrSix)
{
    for (bool middle : {false, true}) {
        SCOPED_TRACE(middle);
        CCar* car = Make();
        Frame(car, CAR_WHEEL_LF, CVector(-1.0f, 1.5f, -0.2f));
        Frame(car, CAR_WHEEL_LB, CVector(-1.0f, -1.5f, -0.2f));
        Frame(car, CAR_WHEEL_RF, CVector(1.0f, 1.5f, -0.2f));
        Frame(car, CAR_WHEEL_RB, CVector(1.0f, -1.5f, -0.2f));
        if (middle) {
            Frame(car, CAR_WHEEL_LM, CVector(-1.0f, 0.0f, -0.2f));
            Frame(car, CAR_WHEEL_RM, CVector(1.0f, 0.0f, -0.2f));
        }
        CColModel wheels;
        ASSERT_TRUE(car->BuildWheelCollision(wheels));
        const CColModel* own = CModelInfoStore::GetModelInfo(kCarModel)->colModel;
        EXPECT_EQ(wheels.boundingBox.min, own->boundingBox.min);
        EXPECT_EQ(wheels.boundingSphere.radius, own->boundingSphere.radius);
        const struct
        {
            CVector centre;
            // The middle wheels have no piece of their own: they are expected to report the rear
            // wheel of their side. The rows follow the order in which the spheres are built, with
            // the middle pair last.
            uint8_t piece;
        } want[] = {
            {{-1.0f, 1.5f, -0.2f}, CAR_PIECE_WHEEL_FRONT_LEFT}, {{-1.0f, -1.5f, -0.2f}, CAR_PIECE_WHEEL_REAR_LEFT},
            {{1.0f, 1.5f, -0.2f}, CAR_PIECE_WHEEL_FRONT_RIGHT}, {{1.0f, -1.5f, -0.2f}, CAR_PIECE_WHEEL_REAR_RIGHT},
            {{-1.0f, 0.0f, -0.2f}, CAR_PIECE_WHEEL_REAR_LEFT},  {{1.0f, 0.0f, -0.2f}, CAR_PIECE_WHEEL_REAR_RIGHT},
        };
        ASSERT_EQ(wheels.numSpheres, middle ? 6 : 4);
        for (int i = 0; i < wheels.numSpheres; i++) {
            EXPECT_EQ(wheels.spheres[i].centre, want[i].centre) << i;
            EXPECT_EQ(wheels.spheres[i].piece, want[i].piece) << i;
            EXPECT_EQ(wheels.spheres[i].radius, kWheelScale) << i;
            EXPECT_EQ(wheels.spheres[i].surface, 23) << i;
        }
        // Built again into the same model (from 6 to 4 and back), the list is resized.
        if (middle) {
            // Only the right middle frame is taken away, yet the count drops by two: the middle
            // wheels count as a pair or not at all. The frame itself is still held by mFrames, so
            // it is not lost.
            car->m_apComponentFrames[CAR_WHEEL_RM] = nullptr;
            car->BuildWheelCollision(wheels);
            EXPECT_EQ(wheels.numSpheres, 4);
        }
    }
}

// ---- placement and small operations ---------------------------------------------------------------

TEST_F(CarTest, MoveToLeavesTheCarLevelFacingNorthAtRest)
{
    CCar* car = Make();
    // The car starts turned, moving and with used wheel values, so that each reset checked below
    // is a real change.
    car->matrix.SetRotate(0.3f, -0.2f, 2.0f);
    car->moveSpeed = CVector(1.0f, 2.0f, 3.0f);
    car->turnSpeed = CVector(0.1f, 0.0f, 0.2f);
    for (int wheel = 0; wheel < CCar::kWheels; wheel++) {
        car->m_afSuspensionRatio[wheel] = 0.5f;
        car->m_afWheelContactTimer[wheel] = 4.0f;
        car->m_afWheelRotation[wheel] = 12.0f;
        car->m_aWheelState[wheel] = WHEEL_STATE_SKIDDING;
    }
    car->MoveTo(10.0f, 20.0f, 3.0f);
    EXPECT_EQ(car->matrix.position, CVector(10.0f, 20.0f, 3.0f));
    EXPECT_EQ(car->matrix.GetRight(), CVector(1, 0, 0));
    EXPECT_EQ(car->matrix.GetForward(), CVector(0, 1, 0));
    EXPECT_EQ(car->matrix.GetUp(), CVector(0, 0, 1));
    EXPECT_EQ(car->moveSpeed, CVector());
    EXPECT_EQ(car->turnSpeed, CVector());
    for (int wheel = 0; wheel < CCar::kWheels; wheel++) {
        EXPECT_EQ(car->m_afSuspensionRatio[wheel], 1.0f);
        EXPECT_EQ(car->m_afWheelContactTimer[wheel], 0.0f);
        EXPECT_EQ(car->m_afWheelRotation[wheel], 0.0f);
        EXPECT_EQ(car->m_aWheelState[wheel], uint32_t(WHEEL_STATE_NORMAL));
    }
    // The car leaves the world before the fixture deletes it, so that no list there can keep a
    // pointer to a deleted car.
    CWorld::RemoveEntity(car);
}

TEST_F(CarTest, SettlingOnASlopePitchesTheCarAlongItAndOverNothingUsesTheLastHeights)
{
    // Ground rising 0.25 for each unit of y, 20 from the origin each way.
    CColModel* slope = DeclareBoxModel(kSlopeModel, CVector(-20, -20, -6), CVector(20, 20, 6));
    // The height runs from -5 at y = -20 to 5 at y = 20, a rise of 10 over 40, which is 0.25. The
    // plane passes through the origin, so the ground below y = 4 is at 1.
    slope->vertices = new CVector[4]{{-20, -20, -5}, {20, -20, -5}, {20, 20, 5}, {-20, 20, 5}};
    slope->triangles = new CCollisionTriangle[2];
    // The two triangles share the edge between corners 0 and 2 and list their corners in the same
    // sense, so both face the same way.
    slope->triangles[0].Set(slope->vertices, 0, 2, 1, 0, 0);
    slope->triangles[1].Set(slope->vertices, 0, 3, 2, 0, 0);
    slope->numTriangles = 2;
    CBuilding* ground = Add(new CBuilding(), kSlopeModel, CVector());
    ground->flags.isStatic = true;

    mHandling->m_fSuspensionForceLevel = 0.125f;  // ride height -(0.3): the line's start
    CCar* car = Make();                            // box -2..2 along y
    car->matrix.position = CVector(0.0f, 4.0f, 3.0f);
    car->SettleOnGround();
    const float pitch = std::atan2(0.25f, 1.0f);
    EXPECT_NEAR(car->matrix.position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(car->matrix.position.y, 4.0f, 1e-5f);
    // The ends of the box stand over y = 6 and y = 2, where the ground is at 1.5 and 0.5. Their
    // mean is 1.0, and the ride height of -0.3 brings the car to 0.7. The rise of 1 over the
    // length of 4 gives the pitch.
    EXPECT_NEAR(car->matrix.position.z, 1.0f - 0.3f, 1e-4f);
    EXPECT_NEAR(car->matrix.GetForward().y, std::cos(pitch), 1e-5f);
    EXPECT_NEAR(car->matrix.GetForward().z, std::sin(pitch), 1e-5f);
    EXPECT_NEAR(car->matrix.GetRight().x, 1.0f, 1e-5f);
    EXPECT_NEAR(car->matrix.GetUp().z, std::cos(pitch), 1e-5f);
    EXPECT_EQ(car->m_pGroundEntity, ground);

    // Beyond the ground: the heights last found below the front and the rear.
    CCar* far = Make();
    // The ground ends at x = 20, so nothing lies below this car and the two heights set next must
    // be used.
    far->matrix.position = CVector(100.0f, 0.0f, 3.0f);
    far->m_fFrontGroundZ = 2.0f;
    far->m_fRearGroundZ = 1.0f;
    far->SettleOnGround();
    // The mean of 2.0 and 1.0 less 0.3 is 1.2, and the difference of 1 over the box length of 4
    // gives the same pitch as on the slope.
    EXPECT_NEAR(far->matrix.position.z, 1.5f - 0.3f, 1e-5f);
    EXPECT_NEAR(far->matrix.GetForward().z, std::sin(std::atan2(0.25f, 1.0f)), 1e-5f);
    EXPECT_EQ(far->m_pGroundEntity, nullptr);
    CWorld::RemoveEntity(ground);
    delete ground;
}

TEST_F(CarTest, ACarOverABoxOfNoLengthKeepsItsOrientation)
{
    // Front and rear fall on the same y, so with equal heights there is no direction from one to
    // the other to take a pitch from.
    VehicleModel(703, CVector(-1.0f, 0.0f, -0.5f), CVector(1.0f, 0.0f, 1.0f));
    CCar* car = Make(703);
    // A heading other than the default, so that keeping the orientation cannot be mistaken for
    // resetting it.
    car->matrix.SetRotateZ(1.0f);
    const CMatrix before = car->matrix;
    car->m_fFrontGroundZ = car->m_fRearGroundZ = 2.0f;
    car->matrix.position = CVector(100.0f, 0.0f, 3.0f);
    car->SettleOnGround();
    EXPECT_EQ(car->matrix.GetForward(), before.GetForward());
    EXPECT_EQ(car->matrix.GetUp(), before.GetUp());
    EXPECT_NEAR(car->matrix.position.z, 2.0f + car->GetRideHeight(), 1e-5f);
    EXPECT_TRUE(std::isfinite(car->matrix.position.z));
}

TEST_F(CarTest, TheCarFlagsPackAndAWheelForgetsThePedItStoodOn)
{
    CCar* car = Make();
    car->m_nBombType = 5;
    car->m_bMarkerLight = true;
    car->m_bOccupantsSafeInWater = true;
    car->m_bReducedPartDamage = true;
    // The bomb type 5 is 101 in binary and fits below the 0x08 bit, so the number and the two
    // flags share one byte without overlapping, 0x8D in all.
    EXPECT_EQ(car->GetCarFlags(1), 5 | 0x08 | 0x80);
    EXPECT_EQ(car->GetCarFlags(2), 0x02);
    CCar* copy = Make();
    copy->SetCarFlags(1, car->GetCarFlags(1));
    copy->SetCarFlags(2, car->GetCarFlags(2));
    EXPECT_EQ(copy->m_nBombType, 5);
    EXPECT_TRUE(copy->m_bMarkerLight && copy->m_bOccupantsSafeInWater && copy->m_bReducedPartDamage);
    // The flags left unset must stay unset in the copy, which shows that no bit lands on a
    // neighbour.
    EXPECT_FALSE(copy->m_bBombDriverSeen || copy->m_bGarageFlag5 || copy->m_bNoUpsideDownDamage);

    CPed* ped = new CPed(PEDTYPE_CIVMALE);
    CPed* other = new CPed(PEDTYPE_CIVMALE);
    // The ped is put under two wheels and another ped under a third, so the call has to go through
    // all the wheels and clear only those that match.
    car->m_apGroundEntity[1] = ped;
    car->m_apGroundEntity[3] = ped;
    car->m_apGroundEntity[2] = other;
    car->ForgetPed(ped);
    EXPECT_EQ(car->m_apGroundEntity[1], nullptr);
    EXPECT_EQ(car->m_apGroundEntity[3], nullptr);
    EXPECT_EQ(car->m_apGroundEntity[2], other);
    // The car outlives both peds, as the fixture deletes it later, so this pointer is cleared
    // before the ped is deleted.
    car->m_apGroundEntity[2] = nullptr;
    delete ped;
    delete other;

    car->m_nDrivenWheelsOnGround = 0;
    EXPECT_TRUE(car->AreDrivenWheelsOffGround());
    car->m_nDrivenWheelsOnGround = 2;
    EXPECT_FALSE(car->AreDrivenWheelsOffGround());
}

}  // namespace
