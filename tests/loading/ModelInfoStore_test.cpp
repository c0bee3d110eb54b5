/*
 * Exercises the table that maps integer ids to model records, the fixed-size stores those records
 * are drawn from, and the separate list of well-known model names. Records are handed out in
 * sequence and a restart begins again at the first one, so several tests recognise a reused record
 * by its address and then check that nothing from its earlier use is left. Other tests fill a
 * store to its limit, look records up by name, or free collision data, and read the result back
 * through the id table. The name-list tests run without the fixture and call Init themselves,
 * because the ids they set outlive a single test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "loading/2dEffect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CompositeInstance.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "loading/VehicleModelInfo.h"
#include "loading/WellKnownModels.h"
#include "support/ModelStoresFixture.h"
#include "support/TraceCapture.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"

namespace {

// Restarts the stores around each test. A start already uses eight atomic records for the generic
// models, so the first AddAtomicModel of a test gets the ninth.
class ModelInfoStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { test::StartModelStores(); }
    void TearDown() override { test::StopModelStores(); }
};

TEST_F(ModelInfoStoreTest, InitMakesOnlyTheGenericModels)
{
    // Walks the whole id range, so a record that Init left at an unexpected id is caught as well
    // as a missing one. Only 190 to 197 may be filled.
    for (int32_t id = 0; id < CModelInfoStore::kNumModels; id++) {
        CModelInfo* model = CModelInfoStore::GetModelInfo(id);
        if (id < 190 || id > 197) {
            EXPECT_EQ(model, nullptr) << id;
            continue;
        }
        // Fatal, because the checks below read through the pointer.
        ASSERT_NE(model, nullptr) << id;
        ASSERT_EQ(model->kind, MODEL_KIND_ATOMIC);
        const auto* atomic = static_cast<CAtomicModelInfo*>(model);
        EXPECT_EQ(atomic->numAtomics, 1);
        EXPECT_EQ(atomic->drawDistances[0], 80.0f);
        EXPECT_STREQ(atomic->name, "");
        // Compared by address: the record borrows the shared generic collision model. The
        // ownership flag of 0 on the next line is what keeps a shutdown from deleting it.
        EXPECT_EQ(model->colModel, CCollisionTests::GetGenericModel(id));
        EXPECT_EQ(model->ownsColModel, 0);
        EXPECT_STREQ(CTexDictionaryStore::GetSlotName(model->texDictionary), "generic");
    }
    // All eight share one dictionary slot.
    EXPECT_EQ(CModelInfoStore::GetModelInfo(190)->texDictionary, CModelInfoStore::GetModelInfo(197)->texDictionary);
}

TEST_F(ModelInfoStoreTest, ARecordHandedOutAgainStartsFromItsDefaults)
{
    CAtomicModelInfo* first = CModelInfoStore::AddAtomicModel(300);
    first->SetName("leftover");
    first->SetTexDictionary("city");
    first->objectDataIndex = 4;
    // Passing true hands the new collision model to the record, so stopping the stores has to free
    // it.
    first->SetColModel(new CColModel(), true);
    first->AddRef();  // a user the game before never gave back
    test::StopModelStores();
    test::StartModelStores();
    // A different id on purpose. Which record comes back depends on the order of requests since
    // the start, not on the id asked for.
    CModelInfo* again = CModelInfoStore::AddAtomicModel(301);
    ASSERT_EQ(again, first);  // the same record of the store
    EXPECT_STREQ(again->name, "");
    EXPECT_EQ(again->refCount, 0);
    EXPECT_EQ(again->texDictionary, -1);
    EXPECT_EQ(again->objectDataIndex, -1);
    EXPECT_EQ(again->colModel, nullptr);
    EXPECT_EQ(again->ownsColModel, 0);
    EXPECT_EQ(again->num2dEffects, 0);
}

TEST_F(ModelInfoStoreTest, IdsOutsideTheTableHaveNoRecord)
{
    // Starts before the first call, so the final check covers every refusal here: a bad id is
    // turned away without a trace message.
    test::TraceCapture capture;
    EXPECT_EQ(CModelInfoStore::GetModelInfo(-1), nullptr);
    EXPECT_EQ(CModelInfoStore::GetModelInfo(5500), nullptr);
    EXPECT_EQ(CModelInfoStore::AddAtomicModel(5500), nullptr);
    EXPECT_EQ(CModelInfoStore::AddPedModel(-3), nullptr);
    EXPECT_FALSE(CModelInfoStore::IsBoatModel(6000));
    // The last valid id. Together with the refusal of 5500 it fixes the range at 0 to 5499.
    EXPECT_NE(CModelInfoStore::AddAtomicModel(5499), nullptr);
    EXPECT_TRUE(capture.Traces().empty());
}

TEST_F(ModelInfoStoreTest, EachKindComesFromItsOwnStore)
{
    struct Case
    {
        // The Add functions return pointers to different record types; the wrapper converts each
        // result to the common base so that one loop can drive them all.
        std::function<CModelInfo*(int32_t)> add;
        int32_t capacity;
        uint8_t kind;
    };
    const Case cases[] = {
        {CModelInfoStore::AddCompositeModel, 1, MODEL_KIND_COMPOSITE},
        {CModelInfoStore::AddTimedModel, 30, MODEL_KIND_TIMED},
        {CModelInfoStore::AddHierarchyModel, 5, MODEL_KIND_HIERARCHY},
        {CModelInfoStore::AddVehicleModel, 120, MODEL_KIND_VEHICLE},
        {CModelInfoStore::AddPedModel, 90, MODEL_KIND_PED},
    };
    // Runs on across the kinds, so no id is used twice. The capacities add up to 246 and each kind
    // uses one more id for its refusal, which gives 1000 to 1250, clear of the generic models.
    int32_t id = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // A record handed out twice would be stored once here, leaving the set smaller than the
        // capacity.
        std::set<CModelInfo*> records;
        testing::internal::CaptureStdout();
        for (int32_t i = 0; i < c.capacity; i++, id++) {
            CModelInfo* model = c.add(id);
            // Records a failure and breaks instead of asserting. A fatal assert would leave the
            // function with stdout still captured, and the next capture could not start.
            if (!model) {
                ADD_FAILURE() << "record " << i << " refused";
                break;
            }
            EXPECT_EQ(model->kind, c.kind);
            EXPECT_EQ(CModelInfoStore::GetModelInfo(id), model);
            records.insert(model);
        }
        EXPECT_EQ(records.size(), static_cast<size_t>(c.capacity));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

        // The full store refuses the next record and leaves the table as it was.
        testing::internal::CaptureStdout();
        // The id itself is free and in range, so the refusal can only come from the full store.
        // The table entry must stay null rather than point at a record that was never given.
        EXPECT_EQ(c.add(id), nullptr);
        EXPECT_EQ(CModelInfoStore::GetModelInfo(id), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Size of this thing:" + std::to_string(c.capacity) + " needs increasing");
        id++;
    }
}

TEST_F(ModelInfoStoreTest, TheAtomicStoreHoldsTheGenericModelsAnd4992More)
{
    testing::internal::CaptureStdout();
    // Steps over 190 to 197, which the generic models hold: 189 maps to 189, 190 to 198, and the
    // last value 4991 to 4999. Eight generic records plus these 4992 make 5000.
    for (int32_t i = 0; i < 4992; i++)
        EXPECT_NE(CModelInfoStore::AddAtomicModel(i < 190 ? i : i + 8), nullptr) << i;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    // Id 5400 is unused and below the table's end, so this tests the store limit and not the id
    // check. The timed model added below at the same id shows that the id was usable.
    EXPECT_EQ(CModelInfoStore::AddAtomicModel(5400), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Size of this thing:5000 needs increasing");
    // Timed records come from a store of their own.
    EXPECT_NE(CModelInfoStore::AddTimedModel(5400), nullptr);
}

TEST_F(ModelInfoStoreTest, TheInstanceAndEffectStoresRefuseWhenFull)
{
    CModelInfoStore::InstanceStore& instances = CModelInfoStore::GetInstanceStore();
    testing::internal::CaptureStdout();
    // Uses up the single instance record, so the next call must fail.
    EXPECT_NE(instances.Take(), nullptr);
    EXPECT_EQ(instances.Take(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Size of this thing:1 needs increasing");
    // A refused Take must not advance the count, or later walks over the store would run past its
    // last record.
    EXPECT_EQ(instances.count, 1);

    CModelInfoStore::EffectStore& effects = CModelInfoStore::Get2dEffectStore();
    testing::internal::CaptureStdout();
    for (int32_t i = 0; i < 2000; i++)
        EXPECT_NE(effects.Take(), nullptr);
    EXPECT_EQ(effects.Take(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Size of this thing:2000 needs increasing");
}

TEST_F(ModelInfoStoreTest, AddResetsTheKindsFieldsAndReplacesTheTableEntry)
{
    CAtomicModelInfo* first = CModelInfoStore::AddAtomicModel(7);
    // Values that differ from the defaults, so the checks after Init can tell a reset record from
    // an untouched one.
    first->numAtomics = 3;
    first->flags = 0x0044;
    // Called without a Shutdown before it: Init alone must rewind the stores and clear the table.
    CModelInfoStore::Init();
    CAtomicModelInfo* again = CModelInfoStore::AddAtomicModel(7);
    // Init handed the generic models the first eight records again, so 7 has the ninth once more.
    ASSERT_EQ(again, first);
    EXPECT_EQ(again->numAtomics, 0);
    EXPECT_EQ(again->flags, 0);

    // Id 7 already belongs to the atomic record. Adding another kind there redirects the table
    // entry to the vehicle store's record.
    CVehicleModelInfo* vehicle = CModelInfoStore::AddVehicleModel(7);
    EXPECT_EQ(CModelInfoStore::GetModelInfo(7), vehicle);
    EXPECT_EQ(vehicle->vehicleKind, -1);
    EXPECT_EQ(vehicle->wheelModelId, -1);
    EXPECT_FLOAT_EQ(vehicle->bikeValue, 999.99f);
    EXPECT_EQ(vehicle->clump, nullptr);
    // A new vehicle has kind -1, so being a vehicle is not enough to count as a boat.
    EXPECT_FALSE(CModelInfoStore::IsBoatModel(7));
    vehicle->vehicleKind = VEHICLE_KIND_BOAT;
    EXPECT_TRUE(CModelInfoStore::IsBoatModel(7));
    // The model kind has to be checked before the vehicle kind is read, since an atomic record has
    // no such field.
    EXPECT_FALSE(CModelInfoStore::IsBoatModel(190));  // an atomic model
}

TEST_F(ModelInfoStoreTest, FindByNameIgnoresCaseAndTakesTheLowestId)
{
    // Added in the order 900, 30, 40, with the match at 900 first. Finding 40 therefore shows that
    // the lowest id wins, not the earliest added.
    CModelInfoStore::AddAtomicModel(900)->SetName("LampPost1");
    CModelInfoStore::AddPedModel(30)->SetName("cop");
    CModelInfoStore::AddTimedModel(40)->SetName("LAMPPOST1");

    int32_t id = -1;
    EXPECT_EQ(CModelInfoStore::FindByName("lamppost1", &id), CModelInfoStore::GetModelInfo(40));
    EXPECT_EQ(id, 40);
    EXPECT_EQ(CModelInfoStore::FindByName("COP"), CModelInfoStore::GetModelInfo(30));
    // A marker value: a failed search must leave the caller's id as it was. The name searched for
    // is only the beginning of a stored one, which does not count as a match.
    id = 77;
    EXPECT_EQ(CModelInfoStore::FindByName("lamppost", &id), nullptr);
    EXPECT_EQ(id, 77);
}

// The look-ups answer for the records as they stand at each call: a renamed record, a record
// handed out again at its id, a new lower id with the same name, and the stores emptied.
TEST_F(ModelInfoStoreTest, FindByNameFollowsEveryLaterChange)
{
    CModelInfoStore::AddAtomicModel(900)->SetName("kiosk");
    // This look-up comes before the rename on purpose. An answer remembered from it would be stale
    // by the next line.
    ASSERT_EQ(CModelInfoStore::FindByName("KIOSK"), CModelInfoStore::GetModelInfo(900));
    CModelInfoStore::GetModelInfo(900)->SetName("stall");
    EXPECT_EQ(CModelInfoStore::FindByName("kiosk"), nullptr);
    EXPECT_EQ(CModelInfoStore::FindByName("Stall"), CModelInfoStore::GetModelInfo(900));
    CModelInfoStore::AddAtomicModel(901)->SetName("stall");
    // Added last but with the lowest id, so it must take over from 900, the match found before.
    CModelInfoStore::AddAtomicModel(12)->SetName("STALL");
    int32_t id = -1;
    EXPECT_EQ(CModelInfoStore::FindByName("stall", &id), CModelInfoStore::GetModelInfo(12));
    EXPECT_EQ(id, 12);
    CModelInfoStore::AddPedModel(12);  // a new record at 12, with no name yet
    // The unnamed ped record has replaced the atomic one at 12, so the old name there no longer
    // counts. Of the two left, 900 comes before 901.
    EXPECT_EQ(CModelInfoStore::FindByName("stall", &id), CModelInfoStore::GetModelInfo(900));
    EXPECT_EQ(id, 900);
    // Many names at once, as a level's object files give them: each is found at its own id.
    for (int32_t i = 0; i < 3000; ++i)
        CModelInfoStore::AddAtomicModel(1000 + i)->SetName(("block_" + std::to_string(i)).c_str());
    // Samples every seventh name, with the case changed, across ids 1000 to 3999. For example,
    // BLOCK_14 must give the record at 1014.
    for (int32_t i = 0; i < 3000; i += 7)
        EXPECT_EQ(CModelInfoStore::FindByName(("BLOCK_" + std::to_string(i)).c_str(), &id),
                  CModelInfoStore::GetModelInfo(1000 + i));
    EXPECT_EQ(CModelInfoStore::FindByName(nullptr), nullptr);
    CModelInfoStore::Shutdown();
    EXPECT_EQ(CModelInfoStore::FindByName("stall"), nullptr);
    CModelInfoStore::Init();
    // This name was found in the loop above, so an index that survived the restart would still
    // answer for it.
    EXPECT_EQ(CModelInfoStore::FindByName("block_7"), nullptr);
}

// The timed models are looked for by their exact name among the records the ids have now: the
// lowest id, whatever order they were declared in, and never a record whose id went to another.
TEST_F(ModelInfoStoreTest, FindTimedModelTakesTheLowestIdOfTheExactNameAsTheIdsStand)
{
    // Four near-identical entries, declared from high to low id. The one at 810 differs in case
    // and the one at 800 is not timed, so the lowest valid match is 820.
    CModelInfoStore::AddTimedModel(850)->SetName("shop_nt");
    CModelInfoStore::AddTimedModel(820)->SetName("shop_nt");
    CModelInfoStore::AddTimedModel(810)->SetName("SHOP_NT");
    CModelInfoStore::AddAtomicModel(800)->SetName("shop_nt");
    int32_t id = -1;
    EXPECT_EQ(CModelInfoStore::FindTimedModel("shop_nt", &id), CModelInfoStore::GetModelInfo(820));
    EXPECT_EQ(id, 820);
    CModelInfoStore::AddAtomicModel(820)->SetName("shop_nt");  // 820 is no timed model now
    EXPECT_EQ(CModelInfoStore::FindTimedModel("shop_nt", &id), CModelInfoStore::GetModelInfo(850));
    EXPECT_EQ(id, 850);
    // The earlier timed record of 820 is still in its store under the same name, but the answer
    // has to be the one the id table points at now.
    CModelInfoStore::AddTimedModel(820)->SetName("shop_nt");  // and is one again, a new record
    EXPECT_EQ(CModelInfoStore::FindTimedModel("shop_nt", &id), CModelInfoStore::GetModelInfo(820));
    // Neither a partial name nor a null one may touch the caller's id.
    id = 77;
    EXPECT_EQ(CModelInfoStore::FindTimedModel("shop", &id), nullptr);
    EXPECT_EQ(CModelInfoStore::FindTimedModel(nullptr, &id), nullptr);
    EXPECT_EQ(id, 77);
    CModelInfoStore::Shutdown();
    CModelInfoStore::Init();
    EXPECT_EQ(CModelInfoStore::FindTimedModel("shop_nt"), nullptr);
}

TEST_F(ModelInfoStoreTest, FreeOtherLevelsCollisionKeepsSharedAndCurrentLevels)
{
    // Keeps the addresses, so the collision models can be inspected after the call. They stay
    // allocated, because only the data inside them is freed.
    CColModel* models[4];
    for (int32_t level = 0; level < 4; level++) {
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(100 + level);
        models[level] = new CColModel;
        // Levels 0 to 3, one model each. With 2 as the current level, 0 is the shared one and must
        // survive, while 1 and 3 must be emptied.
        models[level]->level = level;
        models[level]->boundingSphere.radius = 9.0f;
        models[level]->spheres = new CCollisionSphere[2];
        models[level]->numSpheres = 2;
        model->SetColModel(models[level], true);
    }
    CModelInfoStore::FreeOtherLevelsCollision(2);
    EXPECT_EQ(models[0]->numSpheres, 2);
    EXPECT_EQ(models[1]->numSpheres, 0);
    // Pointer and count have to be cleared together; a count left at 2 would send a later
    // collision test through a null array.
    EXPECT_EQ(models[1]->spheres, nullptr);
    EXPECT_EQ(models[2]->numSpheres, 2);
    EXPECT_EQ(models[3]->numSpheres, 0);
    // Only the detailed shapes go. The bounding sphere stays usable for a model whose level is not
    // loaded.
    EXPECT_EQ(models[3]->boundingSphere.radius, 9.0f);
    // The built-in generic models are level 0 and keep their spheres.
    EXPECT_EQ(CCollisionTests::GetGenericModel(193)->numSpheres, 4);
}

TEST_F(ModelInfoStoreTest, ClearAll2dEffectsEmptiesStoreAndModels)
{
    CModelInfoStore::EffectStore& effects = CModelInfoStore::Get2dEffectStore();
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(5);
    model->Add2dEffect(effects.Take());
    model->Add2dEffect(effects.Take());
    ASSERT_EQ(model->num2dEffects, 2);
    // Has to clear both sides. A model refers to its effects as records of the store, so a count
    // kept after the store is emptied would reach records that the next Take gives to another
    // model.
    CModelInfoStore::ClearAll2dEffects();
    EXPECT_EQ(effects.count, 0);
    EXPECT_EQ(model->num2dEffects, 0);
    EXPECT_EQ(model->Get2dEffect(0), nullptr);
}

TEST_F(ModelInfoStoreTest, ShutdownFreesOwnedCollisionModelsOnly)
{
    CAtomicModelInfo* owner = CModelInfoStore::AddAtomicModel(3);
    owner->SetColModel(new CColModel, true);
    CHierarchyModelInfo* sharer = CModelInfoStore::AddHierarchyModel(4);
    // Passing false lends a static object to the record. It was not made with new, so deleting it
    // would be undefined behaviour.
    sharer->SetColModel(&CCollisionTests::hierarchyBoundsModel, false);
    CModelInfoStore::Shutdown();
    // Reading the record after Shutdown works because records live in the stores and are reused,
    // not freed. The last check of this test gets this hierarchy record back at the same address.
    EXPECT_EQ(owner->colModel, nullptr);
    EXPECT_EQ(sharer->colModel, &CCollisionTests::hierarchyBoundsModel);
    EXPECT_EQ(CModelInfoStore::Get2dEffectStore().count, 0);
    // Nothing is handed out any more and no id has a record; Init starts again from the first one.
    for (int32_t id : {3, 4, 190})
        EXPECT_EQ(CModelInfoStore::GetModelInfo(id), nullptr) << id;
    CModelInfoStore::Init();
    EXPECT_EQ(CModelInfoStore::AddHierarchyModel(4), sharer);
}

TEST_F(ModelInfoStoreTest, ARecordHandedOutAgainStartsAsANewRecordOfItsKind)
{
    // Records of the last game, with what a game leaves in them.
    CTimedModelInfo* timed = CModelInfoStore::AddTimedModel(20);
    CTimedModelInfo* twin = CModelInfoStore::AddTimedModel(21);
    // Links the two records both by id and by pointer. After a restart both would refer to a model
    // of the previous game, so both have to be reset.
    timed->otherTimeModel = 21;
    timed->relatedModel = twin;
    timed->flags = CAtomicModelInfo::kBigBuilding | CAtomicModelInfo::kDamagedLook;
    timed->objectDataIndex = 7;
    timed->refCount = 3;
    CPedModelInfo* ped = CModelInfoStore::AddPedModel(30);
    ped->SetColModel(&CCollisionTests::pedModel, false);
    ped->refCount = 2;
    ped->SetName("cop");
    CModelInfoStore::Shutdown();
    CModelInfoStore::Init();

    // Id 40 instead of 20: the first timed record is reused whatever id is asked for.
    CTimedModelInfo* again = CModelInfoStore::AddTimedModel(40);
    ASSERT_EQ(again, timed);
    EXPECT_EQ(again->otherTimeModel, -1);
    EXPECT_EQ(again->relatedModel, nullptr);
    EXPECT_EQ(again->flags, 0);
    EXPECT_EQ(again->objectDataIndex, -1);
    EXPECT_EQ(again->refCount, 0);
    // The ped record had a borrowed collision model, which a shutdown leaves in place, so handing
    // the record out again must clear the pointer.
    CPedModelInfo* pedAgain = CModelInfoStore::AddPedModel(31);
    ASSERT_EQ(pedAgain, ped);
    EXPECT_EQ(pedAgain->colModel, nullptr) << "the shared ped collision model is not the new record's";
    EXPECT_EQ(pedAgain->ownsColModel, 0);
    EXPECT_EQ(pedAgain->refCount, 0);
    EXPECT_STREQ(pedAgain->GetName(), "");
    EXPECT_EQ(pedAgain->kind, MODEL_KIND_PED);
}

TEST(WellKnownModels, IdsAreSetOnlyByTheExactName)
{
    // Returns every id to -1, since the table may hold values from a test that ran before.
    CWellKnownModels::Init();
    EXPECT_EQ(CWellKnownModels::Get(WKM_LAMPPOST1), -1);
    // Differs from the stored name only in case. This match is exact, unlike FindByName on the
    // model store.
    CWellKnownModels::MatchName("LampPost1", 310);
    EXPECT_EQ(CWellKnownModels::Get(WKM_LAMPPOST1), -1);
    CWellKnownModels::MatchName("lamppost1", 311);
    EXPECT_EQ(CWellKnownModels::Get(WKM_LAMPPOST1), 311);
    CWellKnownModels::MatchName("Money", 1200);
    EXPECT_EQ(CWellKnownModels::Get(WKM_MONEY), 1200);
    CWellKnownModels::MatchName("files", 44);
    EXPECT_EQ(CWellKnownModels::Get(WKM_FILES), 44);
    // Checks that Init also clears ids that were set, and leaves nothing behind for later tests.
    CWellKnownModels::Init();
    EXPECT_EQ(CWellKnownModels::Get(WKM_MONEY), -1);
}

TEST(WellKnownModels, EveryNameGivesItsIdToItsOwnModelOnly)
{
    CWellKnownModels::Init();
    // Names that only begin or end like a well-known one, or sort between two, give nothing.
    for (const char* near : {"lamppost", "lamppost10", "amppost1", "", "zzz", "barrel", "barrel3"})
        CWellKnownModels::MatchName(near, 7);
    // None of the near misses may have stored the 7 anywhere.
    for (int32_t model = 0; model < WKM_COUNT; model++)
        EXPECT_EQ(CWellKnownModels::Get(eWellKnownModel(model)), -1) << CWellKnownModels::names[model];
    // Each name gets an id derived from its position, so a match landing in the wrong slot shows
    // up: the name at index 5 must give 1005 and nothing else. All are set before any is read,
    // which also catches one overwriting another.
    for (int32_t model = 0; model < WKM_COUNT; model++)
        CWellKnownModels::MatchName(CWellKnownModels::names[model], 1000 + model);
    for (int32_t model = 0; model < WKM_COUNT; model++)
        EXPECT_EQ(CWellKnownModels::Get(eWellKnownModel(model)), 1000 + model) << CWellKnownModels::names[model];
    CWellKnownModels::Init();
}

TEST(WellKnownModels, Has156DistinctNames)
{
    std::set<std::string> names;
    for (const char* name : CWellKnownModels::names) {
        // Fatal, because building a std::string from a null pointer is undefined.
        ASSERT_NE(name, nullptr);
        // At most 23 characters, which with the terminator fits the 24 bytes that a model record
        // has for its name.
        EXPECT_LT(std::string(name).size(), 24u) << name;
        names.insert(name);
    }
    // The set drops duplicates, so a name entered twice would bring the total below 156.
    EXPECT_EQ(names.size(), 156u);
    EXPECT_EQ(WKM_COUNT, 156);
}

}  // namespace
