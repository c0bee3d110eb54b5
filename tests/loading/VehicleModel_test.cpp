// A vehicle model taking its clump: render callbacks and part flags by atomic name, component ids,
// position dummies, doors, merged damageable parts, wheels, extra components, colour materials and
// the environment map; and the instances made from it with their extras.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Random.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/FrameNames.h"
#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "loading/VehicleModelInfo.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Material.h"
#include "platform/kit/MaterialEffects.h"
#include "platform/kit/Texture.h"
#include "render/RenderPlugins.h"
#include "render/Weather.h"
#include "shell/EnginePlugins.h"
#include "support/CarClump.h"
#include "support/KitFixture.h"
#include "support/KitStreamWriter.h"
#include "support/ModelStoresFixture.h"
#include "support/TraceCapture.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/VehicleKind.h"

namespace {

using Callback = CRenderPlugins::RenderCallback;

// Tests that load a second vehicle add a small offset to this id, such as kCarId + 1 or kCarId +
// handling, because each model in the stores needs an id of its own; the wheel's 50 stays clear of
// that range.
constexpr int32_t kCarId = 90;
constexpr int32_t kWheelId = 50;
constexpr float kWheelScale = 0.5f;

using FixtureMaterial = test::FixtureMesh::Material;
using namespace test::carclump;

// A null frame and a frame without a name both give the empty string, so callers can pass the
// result straight to strcmp or EXPECT_STREQ and simply get a mismatch.
const char* NameOf(const kit::Frame* frame)
{
    const char* name = frame ? CFrameNames::GetName(frame) : nullptr;
    return name ? name : "";
}

// The atomic of the clump whose frame has that name (after merging: the first on that frame
// whose geometry has `materials` materials), or null.
kit::Atomic* AtomicNamed(kit::Clump* clump, const char* frameName)
{
    // The search follows the clump's own order and stops at the first hit. Where merging has put
    // two atomics on one frame, only the first comes back, so tests of such parts use AtomicsOn.
    for (kit::Atomic* atomic : clump->atomics)
        if (std::strcmp(NameOf(kit::AtomicGetFrame(atomic)), frameName) == 0)
            return atomic;
    return nullptr;
}

// Keeps the order of the clump's list, which the door test relies on: index 0 is the intact look
// and index 1 the damaged one.
std::vector<kit::Atomic*> AtomicsOn(kit::Clump* clump, const char* frameName)
{
    std::vector<kit::Atomic*> found;
    for (kit::Atomic* atomic : clump->atomics)
        if (std::strcmp(NameOf(kit::AtomicGetFrame(atomic)), frameName) == 0)
            found.push_back(atomic);
    return found;
}

// Searches depth first: the frame itself, then everything below it, then its next sibling. The
// loop walks the siblings and only the step down recurses, so a leaf's null child ends at once
// with null.
kit::Frame* FrameNamed(kit::Frame* frame, const char* name)
{
    for (; frame; frame = frame->next) {
        if (std::strcmp(NameOf(frame), name) == 0)
            return frame;
        if (kit::Frame* below = FrameNamed(frame->child, name))
            return below;
    }
    return nullptr;
}

// Compares each axis on its own with a small tolerance, since the positions come out of frame
// arithmetic and need not match to the last bit; the label tells which position failed.
void ExpectNear(const CVector& actual, const CVector& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// The plug-in keeps one word per atomic. For a vehicle's part it holds the part flags read here,
// but for a wheel it holds the pointer to the wheel's model, so this result means nothing for a
// wheel atomic.
uint32_t PartFlags(const kit::Atomic* atomic)
{
    return uint32_t(CRenderPlugins::GetAtomicModelInfo(atomic));
}

// The kit with the game's plug-ins, the model stores, the handling table and the weather around
// each test; the shared vehicle textures are let go after the models.
class VehicleModel : public test::KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The plug-ins must be attached before any test makes an atomic or a frame, as the tests
        // read names and model words through them. If this fails, GoogleTest skips the test body.
        ASSERT_TRUE(AttachEnginePlugins());
        test::StartModelStores();
        CHandlingTable::Init();
        CWeather::Init();
    }

    void TearDown() override
    {
        // The current dictionary is let go first, so the kit is not left pointing at the
        // dictionary destroyed on the next line.
        kit::TexDictionarySetCurrent(nullptr);
        kit::TexDictionaryDestroy(mModelTextures);
        test::StopModelStores();
        CVehicleModelInfo::ShutdownVehicleTextures();
        // The forced component numbers are static and outlive a test, so without this a number
        // forced in one test would choose the extras in the next.
        CVehicleModelInfo::ClearForcedComponents();
        CHandlingTable::Shutdown();
        CWeather::Shutdown();
        KitTest::TearDown();
    }

    // The "particle" dictionary with the textures the vehicles shine with, read by the vehicles.
    void LoadParticleTextures(bool withWhite = true)
    {
        // Builds the dictionary in the stores under the very name that the vehicle code looks up.
        // With withWhite false it holds only "reflection01", which is how a test gets the case of
        // a missing texture.
        const int32_t slot = CTexDictionaryStore::AddSlot("particle");
        CTexDictionaryStore::CreateEmptyDictionary(slot);
        kit::TexDictionary* dictionary = CTexDictionaryStore::GetDictionary(slot);
        for (const char* name : {"reflection01", "white"}) {
            if (!withWhite && std::strcmp(name, "white") == 0)
                continue;
            kit::Texture* texture = kit::TextureCreate(nullptr);
            kit::TextureSetName(texture, name);
            kit::TexDictionaryAddTexture(dictionary, texture);
        }
        // This comes last because the lookup finds only what is already in the dictionary. Tests
        // in turn call this helper before LoadVehicle, since the materials get their shine while
        // the clump is loaded.
        CVehicleModelInfo::LoadVehicleTextures();
    }

    // The wheel model: one atomic with a shiny material, linked to its model as the loaders do.
    CAtomicModelInfo* WheelModel()
    {
        // Must run before LoadVehicle when a car is to have wheels, because the car clones this
        // model's atomic while its own clump is being taken.
        CAtomicModelInfo* wheel = CModelInfoStore::AddAtomicModel(kWheelId);
        wheel->SetName("wheel");
        wheel->numAtomics = 1;
        wheel->SetDrawDistances(50.0f, 0.0f, 0.0f);
        kit::Atomic* atomic = kit::AtomicCreate();
        kit::Frame* frame = kit::FrameCreate();
        kit::AtomicSetFrame(atomic, frame);
        kit::Geometry* geometry = kit::GeometryCreate(3, 1, kit::GEOMETRY_POSITIONS);
        kit::Material* material = kit::MaterialCreate();
        // The specular value is what makes the material count as shiny, so the wheel model can be
        // seen to gain the environment map as well.
        material->surface.specular = 0.4f;
        kit::GeometryAddMaterial(geometry, material);
        // The geometry keeps a reference of its own to the material, so the one from creation is
        // given up here; the geometry is handed to the atomic in the same way below.
        kit::MaterialDestroy(material);
        kit::AtomicSetGeometry(atomic, geometry);
        kit::GeometryDestroy(geometry);
        // Clones carry this word along, and the wheel test compares it with the model's address.
        CRenderPlugins::SetAtomicModelInfo(atomic, wheel);
        wheel->SetAtomic(0, atomic);
        return wheel;
    }

    // A vehicle model of the kind with the clump read from the bytes (textures from mModelTextures).
    CVehicleModelInfo* LoadVehicle(int32_t id, int32_t kind, const std::vector<uint8_t>& bytes, int32_t wheel = -1)
    {
        // Kind, wheel model and scale are set before the stream is read, because loading uses them
        // to choose callbacks and to build the wheels. Setting them afterwards would not change
        // the clump.
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(id);
        model->SetName("vehicle");
        model->vehicleKind = kind;
        // The default of -1 stands for no wheel model, and the car then loses its wheel dummies
        // instead of getting wheels on them.
        model->wheelModelId = wheel;
        model->wheelScale = kWheelScale;
        // Made at the first call and shared by all vehicles of the test. It holds one texture,
        // "paint", for the fixture's textured material to find by name.
        if (!mModelTextures) {
            mModelTextures = kit::TexDictionaryCreate();
            kit::Texture* paint = kit::TextureCreate(nullptr);
            kit::TextureSetName(paint, "paint");
            kit::TexDictionaryAddTexture(mModelTextures, paint);
        }
        // The dictionary is current only while the clump is read, since that is when materials
        // look up their textures by name.
        kit::TexDictionarySetCurrent(mModelTextures);
        test::ReadStream stream(bytes);
        // This is EXPECT and not ASSERT because GoogleTest's ASSERT macros need a function that
        // returns void. A failed load therefore still returns the model, and callers check its
        // clump themselves.
        EXPECT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, id));
        kit::TexDictionarySetCurrent(nullptr);
        return model;
    }

    // Null until the first LoadVehicle of a test; the fixture owns the dictionary and TearDown
    // destroys it.
    kit::TexDictionary* mModelTextures = nullptr;
};

}  // namespace

// ---- the car ------------------------------------------------------------------------------------------

TEST_F(VehicleModel, ACarsAtomicsDrawByTheirNamesAndCarryTheirPartFlags)
{
    // No wheel model is given here, so no wheel atomics enter the clump and the count further down
    // covers only the car's own parts.
    CVehicleModelInfo* car = LoadVehicle(kCarId, VEHICLE_KIND_CAR, CarClump());
    kit::Clump* clump = car->clump;
    ASSERT_NE(clump, nullptr);

    struct Case
    {
        const char* frame;
        Callback callback;
        uint32_t partFlags;
    };
    // A front door adds forward and a rear door backward. The intact or damaged bit is left out,
    // because the two looks of one door differ only in that bit.
    constexpr uint32_t kDoorLeft =
        VEHICLE_ATOMIC_CULL_ANY_AWAY | VEHICLE_ATOMIC_FACES_LEFT | VEHICLE_ATOMIC_ADD_FORWARD;
    constexpr uint32_t kDoorRight =
        VEHICLE_ATOMIC_CULL_ANY_AWAY | VEHICLE_ATOMIC_FACES_RIGHT | VEHICLE_ATOMIC_ADD_FORWARD;
    const Case cases[] = {
        {"chassis_hi", CRenderPlugins::RenderVehicleHiDetail, 0},
        {"chassis_vlo", CRenderPlugins::RenderVehicleLoDetail, 0},
        {"lights_hi", CRenderPlugins::RenderVehicleHiDetailAlpha, 0},
        // The windscreen's atomic is merged onto its dummy, which gives it the window's flags.
        {"windscreen_dummy", CRenderPlugins::RenderVehicleHiDetailAlpha,
         VEHICLE_ATOMIC_WINDOW | VEHICLE_ATOMIC_FACES_FRONT | VEHICLE_ATOMIC_SORT_BY_DISTANCE},
        // Each door's look is merged onto its dummy and takes the door's flags.
        {"door_rf_dummy", CRenderPlugins::RenderVehicleHiDetail, kDoorRight | VEHICLE_ATOMIC_INTACT},
        {"door_rr_dummy", CRenderPlugins::RenderVehicleHiDetail,
         VEHICLE_ATOMIC_CULL_ANY_AWAY | VEHICLE_ATOMIC_FACES_RIGHT | VEHICLE_ATOMIC_ADD_BACKWARD |
             VEHICLE_ATOMIC_INTACT},
    };
    // Frame names are looked up as they stand after loading, which is why merged parts are listed
    // under their dummy and not under the name they had in the stream.
    for (const Case& c : cases) {
        kit::Atomic* atomic = AtomicNamed(clump, c.frame);
        ASSERT_NE(atomic, nullptr) << c.frame;
        EXPECT_EQ(kit::AtomicGetRenderCallback(atomic), c.callback) << c.frame;
        EXPECT_EQ(PartFlags(atomic), c.partFlags) << c.frame;
    }
    // The low-detail body is gone.
    EXPECT_EQ(AtomicNamed(clump, "chassis_lo"), nullptr);
    // The extras are not among the nine, as loading moves them out of the clump into the model's
    // own list.
    EXPECT_EQ(kit::ClumpCountAtomics(clump), 9);

    // The left front door: both looks merged onto the dummy, the damaged one hidden and drawn as
    // the intact one; the frames below the dummy are gone.
    const std::vector<kit::Atomic*> door = AtomicsOn(clump, "door_lf_dummy");
    // ASSERT stops the test here if a look is missing, since the lines below index both entries.
    ASSERT_EQ(door.size(), 2u);
    EXPECT_EQ(PartFlags(door[0]), kDoorLeft | VEHICLE_ATOMIC_INTACT);
    EXPECT_EQ(PartFlags(door[1]), kDoorLeft | VEHICLE_ATOMIC_DAMAGED);
    // Only the render bit separates what is seen: it stays set on the intact look and is cleared
    // on the damaged one, while both remain in the clump so that they can be swapped later.
    EXPECT_NE(kit::AtomicGetFlags(door[0]) & kit::ATOMIC_RENDER, 0u);
    EXPECT_EQ(kit::AtomicGetFlags(door[1]) & kit::ATOMIC_RENDER, 0u);
    EXPECT_EQ(kit::AtomicGetRenderCallback(door[1]), CRenderPlugins::RenderVehicleHiDetail);
    kit::Frame* dummy = FrameNamed(kit::ClumpGetFrame(clump), "door_lf_dummy");
    ASSERT_NE(dummy, nullptr);
    // Merging moves the atomics up to the dummy and then removes the frames that held them, so
    // nothing is left below it.
    EXPECT_EQ(dummy->child, nullptr);
    EXPECT_EQ(FrameNamed(kit::ClumpGetFrame(clump), "door_lf_hi_dam"), nullptr);
}

TEST_F(VehicleModel, ACarsComponentsGetIdsDummiesDoorsAndTheExtrasAreTakenOut)
{
    CVehicleModelInfo* car = LoadVehicle(kCarId, VEHICLE_KIND_CAR, CarClump());
    kit::Clump* clump = car->clump;
    ASSERT_NE(clump, nullptr);
    // An id that finds no frame gives null, which NameOf turns into an empty string, so a wrong id
    // shows up as a failed comparison and not as a crash.
    EXPECT_STREQ(NameOf(car->FindFrameById(15)), "door_lf_dummy");
    EXPECT_STREQ(NameOf(car->FindFrameById(19)), "windscreen_dummy");
    EXPECT_EQ(car->FindFrameById(17), nullptr);  // the fixture has no bonnet

    // The dummies are kept as positions below the root (the root's own place left out) and
    // their frames are gone.
    ExpectNear(car->dummyPositions[0], CVector(0.6f, 2.0f, 0.3f), "headlights");
    ExpectNear(car->dummyPositions[2], CVector(0.4f, 0.2f, 0.6f), "front seat");
    // The fixture has no dummy for position 1, and such a position keeps the default vector.
    EXPECT_EQ(car->dummyPositions[1], CVector());
    EXPECT_EQ(FrameNamed(kit::ClumpGetFrame(clump), "headlights"), nullptr);
    EXPECT_EQ(FrameNamed(kit::ClumpGetFrame(clump), "ped_frontseat"), nullptr);

    EXPECT_EQ(car->doorCount, 4);
    // The limit is asked for by model id, not through the pointer, and comes to one less than the
    // four doors.
    EXPECT_EQ(CVehicleModelInfo::GetMaximumNumberOfPassengers(kCarId), 3);

    // The loop reads three entries of the list, so a wrong count must end the test before it.
    ASSERT_EQ(car->numExtraComponents, 3);
    for (int i = 0; i < 3; i++) {
        kit::Atomic* extra = car->extraComponents[i];
        // An extra belongs to no clump and its frame has no parent, so the model itself has to
        // hold it and give it back. An instance gets a copy on a new frame.
        EXPECT_EQ(extra->clump, nullptr) << i;
        kit::Frame* frame = kit::AtomicGetFrame(extra);
        ASSERT_NE(frame, nullptr) << i;
        EXPECT_EQ(kit::FrameGetParent(frame), nullptr) << i;
        // The list is ordered by the number in the name, offset by one: index 0 holds "extra1" and
        // index 2 holds "extra3". Forced and chosen component numbers are these indexes, not the
        // numbers in the names.
        EXPECT_STREQ(NameOf(frame), ("extra" + std::to_string(i + 1)).c_str());
        EXPECT_EQ(PartFlags(extra), uint32_t(VEHICLE_ATOMIC_SORT_BY_DISTANCE)) << i;
        EXPECT_EQ(kit::AtomicGetRenderCallback(extra), CRenderPlugins::RenderVehicleHiDetail) << i;
    }
    EXPECT_EQ(AtomicNamed(clump, "extra1"), nullptr);

    // Wheel dummies without a wheel model are gone; their place stays unknown.
    EXPECT_EQ(FrameNamed(kit::ClumpGetFrame(clump), "wheel_lf_dummy"), nullptr);
    // Loading without a wheel model removes the dummies without recording where they were, so the
    // lookup answers with the default vector.
    EXPECT_EQ(car->GetDummyPosition(0), CVector());
}

TEST_F(VehicleModel, TheWheelsAreClonesOfTheWheelModelScaledOnTheirFrames)
{
    // Added first, so that the model can already give instances when the car asks for its wheels.
    CAtomicModelInfo* wheel = WheelModel();
    CVehicleModelInfo* car = LoadVehicle(kCarId, VEHICLE_KIND_CAR, CarClump(), kWheelId);
    kit::Clump* clump = car->clump;
    ASSERT_NE(clump, nullptr);
    for (const char* name : {"wheel_lf_dummy", "wheel_rf_dummy", "wheel_lb_dummy", "wheel_rb_dummy"}) {
        const std::vector<kit::Atomic*> atomics = AtomicsOn(clump, name);
        ASSERT_EQ(atomics.size(), 1u) << name;
        kit::Atomic* atomic = atomics[0];
        // Comparing pointers shows that the four wheels share the wheel model's geometry and do
        // not copy it, so a change to that geometry or its materials shows on every wheel.
        EXPECT_EQ(atomic->geometry, wheel->atomics[0]->geometry) << name;
        // A wheel's word names its model, where the other parts keep their flags.
        EXPECT_EQ(CRenderPlugins::GetAtomicModelInfo(atomic), CRenderPlugins::Word(wheel)) << name;
        EXPECT_EQ(kit::AtomicGetRenderCallback(atomic), CRenderPlugins::RenderWheelByDistance) << name;
        const kit::Matrix* m = kit::FrameGetMatrix(kit::AtomicGetFrame(atomic));
        // The scale goes into the frame's matrix, so the diagonal reads 0.5 where an unscaled
        // frame has 1; the shared geometry stays untouched.
        EXPECT_FLOAT_EQ(m->right.x, kWheelScale) << name;
        EXPECT_FLOAT_EQ(m->up.y, kWheelScale) << name;
        EXPECT_FLOAT_EQ(m->at.z, kWheelScale) << name;
    }
    // The wheel places, left front, left back, right front, right back.
    EXPECT_EQ(car->GetDummyPosition(0), CVector(-1.0f, 1.5f, 0.0f));
    // Left has negative x and front has positive y. The indexes run down the left side and then
    // down the right, unlike the names in the loop above, which go front pair first.
    EXPECT_EQ(car->GetDummyPosition(1), CVector(-1.0f, -1.5f, 0.0f));
    EXPECT_EQ(car->GetDummyPosition(2), CVector(1.0f, 1.5f, 0.0f));
    EXPECT_EQ(car->GetDummyPosition(3), CVector(1.0f, -1.5f, 0.0f));
    // A car has four wheel places, so the index after them gives the default vector.
    EXPECT_EQ(car->GetDummyPosition(4), CVector());
}

TEST_F(VehicleModel, AWheelModelThatGivesNoInstanceLeavesTheWheelFrames)
{
    // The model exists but has no atomic, so it cannot be cloned. This differs from a wheel id of
    // -1, where the dummies themselves are removed.
    CAtomicModelInfo* wheel = CModelInfoStore::AddAtomicModel(kWheelId);  // not loaded
    wheel->SetName("wheel");
    CVehicleModelInfo* car = LoadVehicle(kCarId, VEHICLE_KIND_CAR, CarClump(), kWheelId);
    ASSERT_NE(car->clump, nullptr);
    // Id 4 is the left front wheel's frame. It is kept without an atomic, and its place is still
    // recorded at index 0.
    kit::Frame* frame = car->FindFrameById(4);
    ASSERT_NE(frame, nullptr);
    EXPECT_STREQ(NameOf(frame), "wheel_lf_dummy");
    EXPECT_TRUE(AtomicsOn(car->clump, "wheel_lf_dummy").empty());
    EXPECT_EQ(car->GetDummyPosition(0), CVector(-1.0f, 1.5f, 0.0f));
}

TEST_F(VehicleModel, TheRearOfADoorFacesTheRearOnlyWithTheHandlingFlag)
{
    // door_lr_dummy: left and rear; the rear wins only with handling flag 0x20.
    CHandlingTable::GetEntry(3)->m_nModelFlags = 0x20;
    // Entry 2 is the control without the flag. The two runs get models 92 and 93, so both can be
    // in the stores at once.
    for (int32_t handling : {2, 3}) {
        ClumpFixture car("car");
        car.Part("door_lr_hi_ok", car.Frame("door_lr_dummy", 0));
        // The model is set up by hand because the handling id must be in place before the clump is
        // read, and LoadVehicle offers no way to pass it.
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kCarId + handling);
        model->handlingId = handling;
        model->vehicleKind = VEHICLE_KIND_CAR;
        const std::vector<uint8_t> bytes = car.Bytes();
        test::ReadStream stream(bytes);
        ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kCarId + handling));
        const std::vector<kit::Atomic*> door = AtomicsOn(model->clump, "door_lr_dummy");
        ASSERT_EQ(door.size(), 1u);
        // The name "lr" matches both left and rear, and only one facing may be kept: entry 3 gives
        // the rear, entry 2 the left. The other flags are the same for both.
        const uint32_t facing = handling == 3 ? VEHICLE_ATOMIC_FACES_REAR : VEHICLE_ATOMIC_FACES_LEFT;
        EXPECT_EQ(PartFlags(door[0]),
                  VEHICLE_ATOMIC_INTACT | VEHICLE_ATOMIC_CULL_ANY_AWAY | VEHICLE_ATOMIC_ADD_BACKWARD | facing)
            << handling;
    }
}

// ---- colours and the shine -------------------------------------------------------------------------------

TEST_F(VehicleModel, ThePaintedMaterialsAreListedAndTurnedWhite)
{
    CVehicleModelInfo* car = LoadVehicle(kCarId, VEHICLE_KIND_CAR, CarClump());
    ASSERT_NE(car->clump, nullptr);
    kit::Atomic* body = AtomicNamed(car->clump, "chassis_hi");
    const std::vector<kit::Material*>& materials = body->geometry->materials.materials;
    ASSERT_EQ(materials.size(), 4u);

    // The body's first paint, the two door looks, extra2; the body's second paint.
    std::vector<kit::Material*> first, second;
    // Both lists end with a null pointer and store no count, so readers walk until they meet it.
    for (kit::Material* const* m = car->firstColourMaterials; *m; m++)
        first.push_back(*m);
    for (kit::Material* const* m = car->secondColourMaterials; *m; m++)
        second.push_back(*m);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0], materials[0]);
    // Index 1 is "extra2". Its paint is listed although the extra has left the clump, so a colour
    // change reaches the extras too.
    EXPECT_EQ(first[3], car->extraComponents[1]->geometry->materials.materials[0]);
    EXPECT_EQ(second, std::vector<kit::Material*>{materials[1]});
    // The marker colours only tell which paint a material takes. They are replaced by white once
    // the material is listed, so the marker itself is never drawn.
    for (kit::Material* material : {first[0], first[3], second[0]}) {
        EXPECT_EQ(material->colour.red, 255);
        EXPECT_EQ(material->colour.green, 255);
        EXPECT_EQ(material->colour.blue, 255);
    }
    EXPECT_NE(materials[0]->texture, nullptr);  // the textured paint keeps its texture
    // This material has no marker colour, so it is in neither list and keeps the red of 150 it was
    // loaded with.
    EXPECT_EQ(materials[2]->colour.red, 150);
    // Loading picks no colour for the car; both stay at kNoColour until one is set.
    EXPECT_EQ(car->currentPrimaryColour, CVehicleModelInfo::kNoColour);
    EXPECT_EQ(car->currentSecondaryColour, CVehicleModelInfo::kNoColour);
}

TEST_F(VehicleModel, MoreColourMaterialsThanTheListHoldsAreTracedAndLeftAsTheyAre)
{
    ClumpFixture car("car");
    // Two more paints than the list holds, all on one part, so the overflow does not depend on the
    // order in which parts are visited.
    car.Part("chassis_hi", 0, std::vector<FixtureMaterial>(CVehicleModelInfo::kMaxColourMaterials + 2, kFirstPaint));
    test::TraceCapture traces;
    CVehicleModelInfo* model = LoadVehicle(kCarId, VEHICLE_KIND_CAR, car.Bytes());
    int listed = 0;
    // The count relies on the closing null, so the list needs room for it behind the last of the
    // kMaxColourMaterials entries.
    while (model->firstColourMaterials[listed])
        listed++;
    EXPECT_EQ(listed, CVehicleModelInfo::kMaxColourMaterials);
    EXPECT_TRUE(traces.HasTrace("Size of this thing:25 needs increasing"));
    const std::vector<kit::Material*>& materials =
        AtomicNamed(model->clump, "chassis_hi")->geometry->materials.materials;
    // Green is 255 both in the marker and in white, so it proves nothing alone. Red still at 60
    // shows that a paint which did not fit was not turned white.
    EXPECT_EQ(materials.back()->colour.green, 255);
    EXPECT_EQ(materials.back()->colour.red, 60);
}

TEST_F(VehicleModel, SpecularMaterialsShineWithTheReflectionTexture)
{
    // The textures have to be there before the wheel and the car are loaded, as the environment
    // map is set up during loading.
    LoadParticleTextures();
    CAtomicModelInfo* wheel = WheelModel();
    CVehicleModelInfo* car = LoadVehicle(kCarId, VEHICLE_KIND_CAR, CarClump(), kWheelId);
    kit::Atomic* body = AtomicNamed(car->clump, "chassis_hi");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(car->environmentTexture, nullptr);
    EXPECT_STREQ(car->environmentTexture->name, "reflection01");
    // The flag lets the material's colour count when the geometry is drawn; the effect must also
    // be enabled on the atomic, which is checked next.
    EXPECT_NE(body->geometry->flags & kit::GEOMETRY_MODULATE_MATERIAL_COLOUR, 0u);
    EXPECT_TRUE(kit::AtomicMaterialEffectsEnabled(body));
    // Material 2 of the body is shiny and has no texture; material 3 is not shiny and serves as
    // the counterpart below.
    kit::Material* shiny = body->geometry->materials.materials[2];
    const kit::MaterialEffect* effect = kit::MaterialGetEffect(shiny);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->type, kit::MATERIAL_EFFECT_ENVIRONMENT_MAP);
    EXPECT_EQ(effect->texture, car->environmentTexture);
    EXPECT_FLOAT_EQ(effect->coefficient, 0.4f);
    EXPECT_FALSE(effect->frameBufferAlpha);
    EXPECT_NE(effect->frame, nullptr);
    // An untextured shiny material first gets "white", marked as a colour texture.
    ASSERT_NE(shiny->texture, nullptr);
    // The mark overwrites the first letter of the name, so "white" becomes "@hite".
    EXPECT_STREQ(shiny->texture->name, "@hite");
    EXPECT_EQ(kit::MaterialGetEffect(body->geometry->materials.materials[3])->type, kit::MATERIAL_EFFECT_NONE);
    // A part without shiny materials is left alone; the wheel model shines too.
    EXPECT_FALSE(kit::AtomicMaterialEffectsEnabled(AtomicNamed(car->clump, "chassis_vlo")));
    // The effect is enabled on the wheel model's own atomic, not just on the clones that the car
    // holds.
    EXPECT_TRUE(kit::AtomicMaterialEffectsEnabled(wheel->atomics[0]));
}

TEST_F(VehicleModel, WithoutWhiteOrTheParticleDictionaryNothingShines)
{
    {
        // The inner scope ends this capture before the second one starts, so the two messages are
        // checked separately.
        test::TraceCapture traces;
        CVehicleModelInfo::LoadVehicleTextures();
        EXPECT_TRUE(traces.HasTrace("No \"particle\" dictionary for the vehicle textures"));
    }
    CVehicleModelInfo* car = LoadVehicle(kCarId, VEHICLE_KIND_CAR, CarClump());
    // The missing textures do not stop the car from loading; it only goes without a shine.
    EXPECT_EQ(car->environmentTexture, nullptr);
    EXPECT_FALSE(kit::AtomicMaterialEffectsEnabled(AtomicNamed(car->clump, "chassis_hi")));

    test::TraceCapture traces;
    // Now "reflection01" is there and only "white" is missing. The vehicle still gets no
    // environment texture, so the shine needs both.
    LoadParticleTextures(false);
    EXPECT_TRUE(traces.HasTrace("Vehicle texture white not found"));
    CVehicleModelInfo* other = LoadVehicle(kCarId + 1, VEHICLE_KIND_CAR, CarClump());
    EXPECT_EQ(other->environmentTexture, nullptr);
    EXPECT_FALSE(kit::AtomicMaterialEffectsEnabled(AtomicNamed(other->clump, "chassis_hi")));
}

// ---- instances ------------------------------------------------------------------------------------------

TEST_F(VehicleModel, AnInstanceGetsTheChosenExtrasOnFramesOfTheirOwn)
{
    CVehicleModelInfo* car = LoadVehicle(kCarId, VEHICLE_KIND_CAR, CarClump());
    ASSERT_EQ(car->numExtraComponents, 3);
    // Taken before any instance is made. It serves as the base count and also as the index of the
    // first fitted extra in a clone.
    const int atomicsOfModel = kit::ClumpCountAtomics(car->clump);

    struct Case
    {
        int8_t forced1, forced2;
        uint8_t chosen1, chosen2;
    };
    // Forced numbers are indexes from 0 to 2 here, and -1 forces nothing. So {2, 0} fits "extra3"
    // and then "extra1", {1, -1} fits only "extra2", and 3, 5 and 15 lie past the list and end as
    // kNoComponent.
    const Case cases[] = {
        {2, 0, 2, 0},
        {1, -1, 1, CVehicleModelInfo::kNoComponent},
        // A number the model has no extra for fits none.
        {3, 15, CVehicleModelInfo::kNoComponent, CVehicleModelInfo::kNoComponent},
        {-1, 5, CVehicleModelInfo::kNoComponent, CVehicleModelInfo::kNoComponent},
    };
    for (const Case& c : cases) {
        CVehicleModelInfo::forcedComponent1 = c.forced1;
        CVehicleModelInfo::forcedComponent2 = c.forced2;
        kit::Object* instance = car->CreateInstance();
        ASSERT_NE(instance, nullptr);
        // The type is checked before the cast below, since CreateInstance returns the base object
        // type.
        ASSERT_EQ(instance->type, kit::ObjectType::Clump);
        auto* clone = static_cast<kit::Clump*>(instance);
        EXPECT_EQ(CVehicleModelInfo::chosenComponent1, c.chosen1);
        EXPECT_EQ(CVehicleModelInfo::chosenComponent2, c.chosen2);
        // Each comparison counts as 0 or 1, so {2, 0} expects two atomics more than the model has
        // and {1, -1} expects one more.
        const int fitted =
            (c.chosen1 != CVehicleModelInfo::kNoComponent) + (c.chosen2 != CVehicleModelInfo::kNoComponent);
        EXPECT_EQ(kit::ClumpCountAtomics(clone), atomicsOfModel + fitted);
        for (uint8_t chosen : {c.chosen1, c.chosen2}) {
            if (chosen == CVehicleModelInfo::kNoComponent)
                continue;
            const kit::Atomic* extra = car->extraComponents[chosen];
            // Fitted extras are appended behind the model's atomics, the first choice before the
            // second. A new row must not repeat a number or fit only the second choice, as this
            // index would then point at the wrong atomic.
            const kit::Atomic* fittedExtra = clone->atomics[size_t(atomicsOfModel + (chosen == c.chosen1 ? 0 : 1))];
            EXPECT_EQ(fittedExtra->geometry, extra->geometry);
            kit::Frame* frame = kit::AtomicGetFrame(fittedExtra);
            // The copy hangs directly below the clone's root and keeps the place of the model's
            // extra, so it moves with this instance alone.
            EXPECT_EQ(kit::FrameGetParent(frame), kit::ClumpGetFrame(clone));
            EXPECT_FLOAT_EQ(kit::FrameGetMatrix(frame)->pos.y, kit::FrameGetMatrix(extra->frame)->pos.y);
            EXPECT_FLOAT_EQ(kit::FrameGetMatrix(frame)->pos.z, 1.2f);
        }
        // Each round destroys its clone, while the model's extras stay and are copied again in the
        // next round.
        kit::ClumpDestroy(clone);
    }

    // A rule whose only number is 15 (below a used group) fits nothing either.
    car->componentRules = 0x13FF;
    // The last row left the first forced number at -1. With the second at -1 too, nothing is
    // forced and the choice comes from the rule.
    CVehicleModelInfo::forcedComponent2 = -1;
    kit::Object* instance = car->CreateInstance();
    EXPECT_EQ(CVehicleModelInfo::chosenComponent1, CVehicleModelInfo::kNoComponent);
    kit::ClumpDestroy(static_cast<kit::Clump*>(instance));
}

TEST_F(VehicleModel, AModelWithoutExtrasChoosesNone)
{
    ClumpFixture plain("car");
    plain.Part("chassis_hi", 0);
    CVehicleModelInfo* car = LoadVehicle(kCarId, VEHICLE_KIND_CAR, plain.Bytes());
    // A leftover number from an earlier vehicle; creating an instance must reset it even when the
    // model has no extras to choose from.
    CVehicleModelInfo::chosenComponent1 = 4;
    // Forcing index 0 makes the test stricter: even a valid lowest number fits nothing when the
    // list is empty.
    CVehicleModelInfo::forcedComponent1 = 0;
    kit::Object* instance = car->CreateInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(CVehicleModelInfo::chosenComponent1, CVehicleModelInfo::kNoComponent);
    EXPECT_EQ(CVehicleModelInfo::chosenComponent2, CVehicleModelInfo::kNoComponent);
    EXPECT_EQ(kit::ClumpCountAtomics(static_cast<kit::Clump*>(instance)), 1);
    kit::ClumpDestroy(static_cast<kit::Clump*>(instance));

    // Given back, the model keeps nothing: the clump and the extras go.
    CVehicleModelInfo* withExtras = LoadVehicle(kCarId + 1, VEHICLE_KIND_CAR, CarClump());
    // Makes sure there is something to give back, so that the zero checked below is a real change.
    ASSERT_EQ(withExtras->numExtraComponents, 3);
    withExtras->DeleteRenderObject();
    EXPECT_EQ(withExtras->clump, nullptr);
    EXPECT_EQ(withExtras->numExtraComponents, 0);
    // The entries are cleared along with the count, so no pointer to a destroyed extra remains.
    EXPECT_EQ(withExtras->extraComponents[0], nullptr);
}

// ---- the other kinds ------------------------------------------------------------------------------------

TEST_F(VehicleModel, EachKindChoosesItsCallbacksByName)
{
    // Stands for a part whose name matches no rule of its kind: loading leaves the callback that a
    // new atomic has.
    const Callback kDefault = kit::AtomicDefaultRender;
    const Callback kGone = nullptr;  // the atomic is destroyed
    struct Part
    {
        const char* name;
        // Picks the material of the part, glass or plain, since some kinds choose the alpha
        // callback by transparency.
        bool seeThrough;
        Callback callback;
    };
    struct Case
    {
        const char* kind;
        int32_t vehicleKind;
        std::vector<Part> parts;
    };
    // The same name can end differently by kind: "_lo" is destroyed on boats and bikes, drawn at
    // middle distance on planes and left at the default on trains and helicopters. On a bike
    // "windscreen_hi" gets the alpha callback by its name alone, as its material is plain.
    const Case cases[] = {
        {"boat",
         VEHICLE_KIND_BOAT,
         {{"boat_hi", false, CRenderPlugins::RenderVehicleWithinBigLimit},
          {"extra1", false, CRenderPlugins::RenderVehicleWithinBigLimit},
          {"deck_hi", false, CRenderPlugins::RenderVehicleHiDetail},
          {"deck_lo", false, kGone},
          {"deck_vlo", false, CRenderPlugins::RenderBigVehicleLoDetail},
          {"flag", false, kDefault}}},
        {"train",
         VEHICLE_KIND_TRAIN,
         {{"coach_hi", false, CRenderPlugins::RenderBigVehicleHiDetail},
          {"glass_hi", true, CRenderPlugins::RenderBigVehicleHiDetailAlpha},
          {"coach_vlo", false, CRenderPlugins::RenderBigVehicleLoDetail},
          {"coach_lo", false, kDefault},
          {"extra1", false, kDefault}}},
        {"helicopter",
         VEHICLE_KIND_HELICOPTER,
         {{"body_hi", false, kDefault}, {"glass_hi", true, kDefault}, {"body_lo", false, kDefault}}},
        {"plane",
         VEHICLE_KIND_PLANE,
         {{"wing_hi", false, CRenderPlugins::RenderVehicleNearPart},
          {"glass_hi", true, CRenderPlugins::RenderVehicleNearPartAlpha},
          {"extra1", false, CRenderPlugins::RenderVehicleNearPart},
          {"wing_lo", false, CRenderPlugins::RenderVehicleMidPart},
          {"glass_lo", true, CRenderPlugins::RenderVehicleMidPartAlpha},
          {"wing_vlo", false, CRenderPlugins::RenderBigVehicleLoDetail}}},
        {"bike",
         VEHICLE_KIND_BIKE,
         {{"frame_hi", false, CRenderPlugins::RenderVehicleHiDetail},
          {"windscreen_hi", false, CRenderPlugins::RenderVehicleHiDetailAlpha},
          {"frame_lo", false, kGone},
          {"frame_vlo", false, CRenderPlugins::RenderVehicleLoDetail}}},
    };
    // The models of all rows stay in the stores until TearDown, so every row takes the next id.
    int32_t id = 100;
    for (const Case& c : cases) {
        ClumpFixture clump(c.kind);
        for (const Part& part : c.parts)
            clump.Part(part.name, 0, {part.seeThrough ? kGlass : kPlain});
        CVehicleModelInfo* model = LoadVehicle(id++, c.vehicleKind, clump.Bytes());
        ASSERT_NE(model->clump, nullptr) << c.kind;
        for (const Part& part : c.parts) {
            kit::Atomic* atomic = AtomicNamed(model->clump, part.name);
            // An atomic that loading destroyed cannot be asked for its callback, so its absence is
            // the whole check.
            if (part.callback == kGone) {
                EXPECT_EQ(atomic, nullptr) << c.kind << " " << part.name;
                continue;
            }
            ASSERT_NE(atomic, nullptr) << c.kind << " " << part.name;
            EXPECT_EQ(kit::AtomicGetRenderCallback(atomic), part.callback) << c.kind << " " << part.name;
        }
    }
}

TEST_F(VehicleModel, PartFlagsOfOkAndDamagedLooksExceptOnHelicopters)
{
    // The boat stands for the kinds that read "_ok" and "_dam"; the helicopter runs the same clump
    // and must ignore both.
    for (int32_t kind : {VEHICLE_KIND_BOAT, VEHICLE_KIND_HELICOPTER}) {
        ClumpFixture clump("vehicle");
        clump.Part("hatch_ok", 0);
        clump.Part("hatch_dam", 0);
        CVehicleModelInfo* model = LoadVehicle(kCarId + kind, kind, clump.Bytes());
        kit::Atomic* ok = AtomicNamed(model->clump, "hatch_ok");
        kit::Atomic* damaged = AtomicNamed(model->clump, "hatch_dam");
        const bool heli = kind == VEHICLE_KIND_HELICOPTER;
        EXPECT_EQ(PartFlags(ok), heli ? 0u : uint32_t(VEHICLE_ATOMIC_INTACT)) << kind;
        EXPECT_EQ(PartFlags(damaged), heli ? 0u : uint32_t(VEHICLE_ATOMIC_DAMAGED)) << kind;
        // Hiding follows from the damaged flag. A helicopter's part never gets the flag, so its
        // damaged look stays visible, while the boat's is hidden.
        EXPECT_EQ((kit::AtomicGetFlags(damaged) & kit::ATOMIC_RENDER) != 0, heli) << kind;
    }
}

TEST_F(VehicleModel, AWindowOfModel122GetsNoPartFlags)
{
    // Both ids load the same boat with the same window, so the difference in flags can come only
    // from the model id; 121 is the control.
    for (int32_t id : {121, 122}) {
        ClumpFixture boat("boat");
        // The atomic sits on a frame below "windscreen" and is merged up onto it, which is why it
        // is looked up under the dummy's name.
        boat.Part("glass", boat.Frame("windscreen", 0));
        CVehicleModelInfo* model = LoadVehicle(id, VEHICLE_KIND_BOAT, boat.Bytes());
        const std::vector<kit::Atomic*> window = AtomicsOn(model->clump, "windscreen");
        ASSERT_EQ(window.size(), 1u) << id;
        EXPECT_EQ(PartFlags(window[0]), id == 122 ? 0u : uint32_t(VEHICLE_ATOMIC_WINDOW)) << id;
    }
}

TEST_F(VehicleModel, ATrainsEntriesAreDummiesThatCountAsDoors)
{
    ClumpFixture train("train");
    // The entries are bare frames without atomics, two units to either side of the root, so they
    // can only be found as positions.
    train.Frame("ped_left_entry", 0, -2, 0, 0);
    train.Frame("ped_right_entry", 0, 2, 0, 0);
    train.Part("door_lhs_hi", train.Frame("door_lhs_dummy", 0));
    CVehicleModelInfo* model = LoadVehicle(kCarId, VEHICLE_KIND_TRAIN, train.Bytes());
    EXPECT_EQ(model->doorCount, 2);  // the two entries (the doors themselves are no door rows)
    ExpectNear(model->dummyPositions[2], CVector(-2, 0, 0), "left entry");
    // The meaning of a position index depends on the kind: index 2 is the left entry here but the
    // front seat on a car.
    ExpectNear(model->dummyPositions[4], CVector(2, 0, 0), "right entry");
    // The flag comes from the dummy's name. With neither "ok" nor "dam" in the part's name, no
    // look bit is added. Should the list be empty, at() throws and the test fails.
    EXPECT_EQ(PartFlags(AtomicsOn(model->clump, "door_lhs_dummy").at(0)), uint32_t(VEHICLE_ATOMIC_FACES_LEFT));
}

TEST_F(VehicleModel, AtomicsAreHiddenWhenTheirPartFlagsMeetTheMask)
{
    // A bare atomic is enough, since the call looks only at the flags word and the render bit, not
    // at a clump or a frame.
    kit::Atomic* atomic = kit::AtomicCreate();
    CRenderPlugins::SetAtomicFlags(atomic, VEHICLE_ATOMIC_DAMAGED | VEHICLE_ATOMIC_FACES_LEFT);
    // One shared bit is enough to hide: the atomic has damaged and left, the mask only damaged,
    // and the left bit plays no part.
    CVehicleModelInfo::SetAtomicVisibleUnlessFlagged(atomic, VEHICLE_ATOMIC_DAMAGED);
    EXPECT_EQ(kit::AtomicGetFlags(atomic) & kit::ATOMIC_RENDER, 0u);
    CRenderPlugins::ClearAtomicFlags(atomic, VEHICLE_ATOMIC_DAMAGED);
    EXPECT_EQ(PartFlags(atomic), uint32_t(VEHICLE_ATOMIC_FACES_LEFT));
    // The call works both ways. With only the left bit remaining, nothing meets the mask and the
    // render bit is set again.
    CVehicleModelInfo::SetAtomicVisibleUnlessFlagged(atomic, VEHICLE_ATOMIC_DAMAGED);
    EXPECT_NE(kit::AtomicGetFlags(atomic) & kit::ATOMIC_RENDER, 0u);
    kit::AtomicDestroy(atomic);
}
