/*
 * Checks how single model records behave: choosing an atomic by viewing distance, finding related
 * models by name, counting references to texture dictionaries, and turning loaded atomics or
 * clumps into placed instances. Most tests take a record from the model stores and set its fields
 * by hand, while those about loading attach a freshly built kit object with SetAtomic or SetClump.
 * The record then owns that object as a template, CreateInstance clones it, and DeleteRenderObject
 * or a store shutdown destroys it. Clones belong to the test, which has to destroy them itself.
 */
#include <gtest/gtest.h>

#include "camera/Camera.h"
#include "loading/2dEffect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CompositeInstance.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Texture.h"
#include "support/KitFixture.h"
#include "support/ModelStoresFixture.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"

namespace {

// Every kit object a test makes must be gone when the store has shut down.
class ModelInfoTest : public test::KitTest
{
protected:
    // The kit comes up before the stores and goes down after them, because stopping the stores
    // destroys kit objects that the records still hold.
    void SetUp() override
    {
        test::KitTest::SetUp();
        test::StartModelStores();
        TheCamera.Init();  // draw distances at the camera's start scale of 1
    }
    void TearDown() override
    {
        // The camera is global, and a test may have changed its distance scale, so it is put back
        // for whatever runs next.
        TheCamera.Init();
        test::StopModelStores();
        test::KitTest::TearDown();
    }

    // A loaded atomic as the model loaders hand it over: on a frame, with a geometry.
    static kit::Atomic* LoadedAtomic()
    {
        // The caller owns the result until SetAtomic or ClumpAddAtomic takes it over.
        kit::Atomic* atomic = kit::AtomicCreate();
        // Created with the lighting flag set, so that a test can see SetAtomic remove it.
        kit::Geometry* geometry = kit::GeometryCreate(3, 1, kit::GEOMETRY_POSITIONS | kit::GEOMETRY_LIGHT);
        kit::AtomicSetGeometry(atomic, geometry);
        kit::GeometryDestroy(geometry);  // the atomic keeps its own reference
        kit::AtomicSetFrame(atomic, kit::FrameCreate());
        return atomic;
    }

    // A clump of `count` atomics, each on a frame below the root.
    static kit::Clump* LoadedClump(int count)
    {
        kit::Clump* clump = kit::ClumpCreate();
        kit::ClumpSetFrame(clump, kit::FrameCreate());
        for (int i = 0; i < count; i++) {
            kit::Atomic* atomic = LoadedAtomic();
            // Hangs the atomic's frame under the clump's root, so that placing the root moves the
            // whole clump.
            kit::FrameAddChild(kit::ClumpGetFrame(clump), kit::AtomicGetFrame(atomic));
            kit::ClumpAddAtomic(clump, atomic);
        }
        return clump;
    }

    // Leaves the rotation at identity and sets just the position, so a test can recognise the
    // placement by one coordinate.
    static kit::Matrix Placement(float x, float y, float z)
    {
        kit::Matrix m;
        kit::MatrixSetIdentity(m);
        m.pos = {x, y, z};
        return m;
    }

    // An atomic model of three atomics at distances 30, 100 and 300.
    CAtomicModelInfo* ThreeLevelModel(int32_t id, uint16_t firstDistinct)
    {
        // Builds three loaded detail levels. The second argument goes straight into the flags: 0
        // makes all three slots plain detail levels, while 2 makes slot 2 the start of the damaged
        // look.
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
        model->SetDrawDistances(30.0f, 100.0f, 300.0f);
        model->numAtomics = 3;
        model->flags = firstDistinct;
        for (int i = 0; i < 3; i++) {
            mAtomics[i] = LoadedAtomic();
            // Comes after the flags, since SetAtomic takes the model's lighting flag into account.
            model->SetAtomic(i, mAtomics[i]);
        }
        return model;
    }

    // Plain pointers for comparing results. The model owns the atomics, so tests must not destroy
    // them through this array.
    kit::Atomic* mAtomics[3] = {};
};

TEST_F(ModelInfoTest, TheAtomicIsChosenByDistance)
{
    CAtomicModelInfo* model = ThreeLevelModel(500, 0);
    struct Case
    {
        float distance;
        int atomic;  // -1 none
    };
    // Each limit belongs to the next level: 29 still gives slot 0 but 30 gives slot 1, and at 300
    // nothing is drawn.
    const Case cases[] = {{0.0f, 0}, {29.0f, 0}, {30.0f, 1}, {99.0f, 1}, {100.0f, 2}, {299.9f, 2}, {300.0f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(model->GetAtomicForDistance(c.distance), c.atomic < 0 ? nullptr : mAtomics[c.atomic]);
    }
    // The draw distance is that of the farthest level, not of the nearest.
    EXPECT_EQ(model->GetDrawDistance(), 300.0f);
    EXPECT_EQ(model->GetLodDistance(), 300.0f);
}

TEST_F(ModelInfoTest, EveryDistanceIsScaledByTheCamera)
{
    CAtomicModelInfo* model = ThreeLevelModel(504, 0);
    // Doubles the limits of 30, 100 and 300 to 60, 200 and 600. That is why 59 still picks the
    // first atomic and 60 the second.
    TheCamera.lodDistanceScale = 2.0f;
    EXPECT_EQ(model->GetAtomicForDistance(59.0f), mAtomics[0]);
    EXPECT_EQ(model->GetAtomicForDistance(60.0f), mAtomics[1]);
    EXPECT_EQ(model->GetAtomicForDistance(599.0f), mAtomics[2]);
    EXPECT_EQ(model->GetDrawDistance(), 600.0f);
    EXPECT_EQ(model->GetLodDistance(), 600.0f);

    // A big building keeps its twin's distance unscaled, and so its scaled distance matches the twin's.
    CAtomicModelInfo* twin = CModelInfoStore::AddAtomicModel(505);
    twin->SetName("lo_pier");
    twin->SetDrawDistances(400.0f, 0.0f, 0.0f);
    CAtomicModelInfo* high = CModelInfoStore::AddAtomicModel(506);
    high->SetName("hi_pier");
    high->SetDrawDistances(150.0f, 0.0f, 0.0f);
    high->numAtomics = 1;
    // Stores the twin's plain 150 although the scale is 2 at this point. GetLodDistance then gives
    // 150 * 2 = 300, equal to the twin's draw distance; storing a scaled value would apply the
    // scale twice.
    twin->SetupBigBuilding();
    EXPECT_EQ(twin->drawDistances[2], 150.0f);
    EXPECT_EQ(twin->GetLodDistance(), high->GetDrawDistance());
}

TEST_F(ModelInfoTest, TheDamagedLookStartsAtTheFirstDistinctAtomic)
{
    CAtomicModelInfo* model = ThreeLevelModel(501, 2);
    // With 2 as the first distinct slot, slots 0 and 1 are the intact look and slot 2 is the
    // damaged one.
    EXPECT_EQ(model->GetAtomicForDistance(10.0f), mAtomics[0]);
    EXPECT_EQ(model->GetDrawDistance(), 100.0f);  // the intact look ends with the slot before 2

    // Or-ed in, because the same field also holds the slot number 2, which has to survive.
    model->flags |= CAtomicModelInfo::kDamagedLook;
    // Slot 2 covers everything from 0 up to its own limit of 300, since the intact levels no
    // longer take part.
    EXPECT_EQ(model->GetAtomicForDistance(10.0f), mAtomics[2]);
    EXPECT_EQ(model->GetAtomicForDistance(300.0f), nullptr);
    EXPECT_EQ(model->GetDrawDistance(), 300.0f);
}

TEST_F(ModelInfoTest, AModelWithoutAtomicsIsNotDrawn)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(502);
    // A distance is set but the atomic count stays 0. The count has to be checked first, or the
    // model would claim to be visible up to 50 with nothing to draw.
    model->SetDrawDistances(50.0f, 0.0f, 0.0f);
    EXPECT_EQ(model->GetAtomicForDistance(1.0f), nullptr);
    EXPECT_EQ(model->GetDrawDistance(), 0.0f);
}

TEST_F(ModelInfoTest, AlphaRisesBySixteenUpTo255)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(503);
    // The value is a byte, so 255 + 16 would wrap round to 15 and make an opaque model almost
    // invisible. The pair 238 and 239 checks the last sums that still fit, 254 and 255.
    const struct
    {
        uint8_t from, to;
    } cases[] = {{0, 16}, {200, 216}, {238, 254}, {239, 255}, {255, 255}};
    for (const auto& c : cases) {
        model->alpha = c.from;
        model->IncreaseAlpha();
        EXPECT_EQ(model->alpha, c.to) << int(c.from);
    }
}

TEST_F(ModelInfoTest, FarModelsBecomeBigBuildingsOfTheirHighDetailTwin)
{
    CAtomicModelInfo* high = CModelInfoStore::AddAtomicModel(600);
    high->SetName("hi_bridge01");
    high->SetDrawDistances(120.0f, 0.0f, 0.0f);
    high->numAtomics = 1;
    CAtomicModelInfo* low = CModelInfoStore::AddAtomicModel(601);
    low->SetName("lo_bridge01");
    low->SetDrawDistances(900.0f, 0.0f, 0.0f);
    low->numAtomics = 1;
    CAtomicModelInfo* edge = CModelInfoStore::AddAtomicModel(602);
    // It shares its name's tail with the two models above, so the empty relation checked below
    // comes from the distance test and not from a lack of candidates.
    edge->SetName("xx_bridge01");
    edge->SetDrawDistances(300.0f, 0.0f, 0.0f);
    CAtomicModelInfo* alone = CModelInfoStore::AddAtomicModel(603);
    alone->SetName("lo_island");
    alone->SetDrawDistances(1200.0f, 0.0f, 0.0f);

    edge->SetupBigBuilding();
    EXPECT_EQ(edge->flags & CAtomicModelInfo::kBigBuilding, 0);  // 300 exactly is not beyond 300
    EXPECT_EQ(edge->relatedModel, nullptr);

    // Beyond 300, so the flag is set and the related model is searched for. The twin's draw
    // distance of 120 goes into the third slot, which GetLodDistance reads for a big building.
    low->SetupBigBuilding();
    EXPECT_NE(low->flags & CAtomicModelInfo::kBigBuilding, 0);
    EXPECT_EQ(low->relatedModel, high);
    EXPECT_EQ(low->drawDistances[2], 120.0f);
    EXPECT_EQ(low->GetLodDistance(), 120.0f);

    // Far enough to be a big building but without a twin. The third slot then gets 100 instead of
    // a twin's distance.
    alone->SetupBigBuilding();
    EXPECT_NE(alone->flags & CAtomicModelInfo::kBigBuilding, 0);
    EXPECT_EQ(alone->relatedModel, nullptr);
    EXPECT_EQ(alone->drawDistances[2], 100.0f);
}

// The related model is looked for among the models as they stand: a far model finds the lowest
// id with its name's tail, never itself, and a model renamed since the last look is found by its
// new name only.
TEST_F(ModelInfoTest, TheRelatedModelIsTheLowestIdWithTheSameTail)
{
    // This model has the lowest id with the tail at first, so finding 710 shows that the search
    // skips the model that asks.
    CAtomicModelInfo* far = CModelInfoStore::AddAtomicModel(700);
    far->SetName("lo_tower");
    CAtomicModelInfo* later = CModelInfoStore::AddAtomicModel(720);
    later->SetName("hi_tower");
    CTimedModelInfo* timed = CModelInfoStore::AddTimedModel(710);
    timed->SetName("nt_tower");
    far->FindRelatedModel();
    EXPECT_EQ(far->relatedModel, timed);
    // Cleared so that the next search has to set it again, and an earlier result cannot pass for a
    // new one.
    far->relatedModel = nullptr;
    timed->SetName("nt_house");
    far->FindRelatedModel();
    EXPECT_EQ(far->relatedModel, later);
    // Added after two searches have run, at a lower id than the others. The search from 720 must
    // return it and not 700, which also matches.
    CAtomicModelInfo* first = CModelInfoStore::AddAtomicModel(5);
    first->SetName("md_tower");
    later->FindRelatedModel();
    EXPECT_EQ(later->relatedModel, first);
}

TEST_F(ModelInfoTest, OnlyAtomicModelsRelate)
{
    // Has a lower id and the same text after its first three characters, so it would be chosen if
    // the search did not check the model kind.
    CModelInfoStore::AddPedModel(10)->SetName("pedtower");
    CAtomicModelInfo* far = CModelInfoStore::AddAtomicModel(700);
    far->SetName("lo_tower");
    far->SetDrawDistances(500.0f, 0.0f, 0.0f);
    far->FindRelatedModel();
    EXPECT_EQ(far->relatedModel, nullptr);
}

TEST_F(ModelInfoTest, TimedModelsFindTheirOtherTimeTwin)
{
    CTimedModelInfo* night = CModelInfoStore::AddTimedModel(800);
    // The 2 after the suffix is there on purpose: the twin's name is built from the part before
    // the suffix, so the search is for "shopfront_dy" with nothing added.
    night->SetName("shopfront_nt2");
    CTimedModelInfo* day = CModelInfoStore::AddTimedModel(801);
    day->SetName("shopfront_dy");
    CTimedModelInfo* plain = CModelInfoStore::AddTimedModel(802);
    plain->SetName("shopfront");
    CModelInfoStore::AddAtomicModel(803)->SetName("sign_nt");  // not timed: never a twin
    CTimedModelInfo* sign = CModelInfoStore::AddTimedModel(804);
    sign->SetName("sign_dy");

    EXPECT_EQ(night->FindOtherTimeModel(), day);
    EXPECT_EQ(night->otherTimeModel, 801);
    // The relation is not found from both sides. The night model's real name ends in 2, and the
    // match has to be exact.
    EXPECT_EQ(day->FindOtherTimeModel(), nullptr);  // looks for "shopfront_nt", which is not there
    EXPECT_EQ(day->otherTimeModel, -1);
    // A name without a time suffix has no twin to look for, and its link stays at -1.
    EXPECT_EQ(plain->FindOtherTimeModel(), nullptr);
    EXPECT_EQ(plain->otherTimeModel, -1);
    EXPECT_EQ(sign->FindOtherTimeModel(), nullptr);
}

TEST_F(ModelInfoTest, EffectsAreConsecutiveRecordsOfTheStore)
{
    CModelInfoStore::EffectStore& store = CModelInfoStore::Get2dEffectStore();
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(900);
    EXPECT_EQ(model->Get2dEffect(0), nullptr);
    // The model reaches its effects as a run of store records starting at the first one added.
    // Effects of one model must therefore be taken one after another, with none for another model
    // in between.
    C2dEffect* first = store.Take();
    model->Add2dEffect(first);
    model->Add2dEffect(store.Take());
    model->Add2dEffect(store.Take());
    EXPECT_EQ(model->num2dEffects, 3);
    EXPECT_EQ(model->Get2dEffect(0), first);
    EXPECT_EQ(model->Get2dEffect(2), first + 2);
    // One past the last effect. Valid indexes run from 0 to the count less one, and anything else
    // gives null.
    EXPECT_EQ(model->Get2dEffect(3), nullptr);
    EXPECT_EQ(model->Get2dEffect(-1), nullptr);
}

TEST_F(ModelInfoTest, UsersHoldReferencesOfTheDictionary)
{
    CAtomicModelInfo* a = CModelInfoStore::AddAtomicModel(910);
    CAtomicModelInfo* b = CModelInfoStore::AddAtomicModel(911);
    a->SetTexDictionary("Downtown");
    // Differs in case only, and still has to end up in the same dictionary slot.
    b->SetTexDictionary("DOWNTOWN");
    ASSERT_GE(a->texDictionary, 0);
    EXPECT_EQ(a->texDictionary, b->texDictionary);

    a->AddRef();
    b->AddRef();
    a->AddRef();
    EXPECT_EQ(a->refCount, 2);
    // The dictionary counts users across models: two from the first and one from the second.
    // Releasing one of them lowers both the model's count and this one.
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(a->texDictionary), 3);
    a->Release();
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(a->texDictionary), 2);

    // Without a dictionary only the model's own count moves.
    b->ClearTexDictionary();
    b->AddRef();
    // Goes from 1 to 2 while the dictionary count checked next stays at 2, so AddRef has to skip
    // the dictionary when the model has none.
    EXPECT_EQ(b->refCount, 2);
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(a->texDictionary), 2);
}

TEST_F(ModelInfoTest, ShutdownDropsWhatTheRecordHolds)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(920);
    model->SetTexDictionary("props");
    model->SetColModel(new CColModel, true);
    model->Add2dEffect(CModelInfoStore::Get2dEffectStore().Take());
    // Shuts down this one record and not the whole store, so its fields can be checked straight
    // away.
    model->Shutdown();
    EXPECT_EQ(model->colModel, nullptr);
    EXPECT_EQ(model->ownsColModel, 0);
    EXPECT_EQ(model->num2dEffects, 0);
    EXPECT_EQ(model->Get2dEffect(0), nullptr);
    EXPECT_EQ(model->texDictionary, -1);

    CHierarchyModelInfo* shared = CModelInfoStore::AddHierarchyModel(921);
    shared->SetColModel(&CCollisionTests::hierarchyBoundsModel, false);
    // The record only borrowed this static collision model, so the call must neither delete it nor
    // drop the pointer.
    shared->DeleteCollisionModel();
    EXPECT_EQ(shared->colModel, &CCollisionTests::hierarchyBoundsModel);
}

TEST_F(ModelInfoTest, NamesAreCutToTheirField)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(930);
    model->SetName("abcdefghijklmnopqrstuvwxyz");
    // The field holds 24 bytes: 23 characters, here a to w, and the terminator.
    EXPECT_STREQ(model->GetName(), "abcdefghijklmnopqrstuvw");
}

TEST_F(ModelInfoTest, NewRecordsStartEmpty)
{
    // Built directly and not taken from a store, so these are the values set by the constructor
    // alone.
    const CPedModelInfo ped;
    EXPECT_EQ(ped.kind, MODEL_KIND_PED);
    EXPECT_EQ(ped.objectDataIndex, -1);
    EXPECT_EQ(ped.texDictionary, -1);
    EXPECT_EQ(ped.refCount, 0);
    EXPECT_EQ(ped.clipGroup, CPedModelInfo::kNoClipGroup);
    EXPECT_EQ(ped.hitColModel, nullptr);
    CNullClumpModelInfo nothing;
    EXPECT_EQ(nothing.kind, MODEL_KIND_NULL_CLUMP);
    EXPECT_EQ(nothing.CreateInstance(), nullptr);
    const CTimedModelInfo timed;
    EXPECT_EQ(timed.otherTimeModel, -1);
}

}  // namespace

namespace {

TEST_F(ModelInfoTest, AtomicModelsCloneTheirFirstAtomicOntoNewFrames)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(1000);
    model->SetTexDictionary("props");
    // The record exists but has no atomic yet. A caller therefore has to expect null from a known
    // model.
    EXPECT_EQ(model->CreateInstance(), nullptr);  // not loaded
    EXPECT_EQ(model->GetRenderObject(), nullptr);

    kit::Atomic* atomic = LoadedAtomic();
    model->numAtomics = 1;
    model->SetAtomic(0, atomic);
    // Attaching the atomic takes a reference to the dictionary, so its textures stay while the
    // model is loaded.
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(model->texDictionary), 1);
    EXPECT_EQ(model->GetRenderObject(), atomic);

    auto* instance = static_cast<kit::Atomic*>(model->CreateInstance(Placement(4.0f, 5.0f, 6.0f)));
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, atomic);
    // The clone shares the geometry but gets a frame of its own, so many instances can be placed
    // without copying the mesh or moving the template.
    EXPECT_EQ(instance->geometry, atomic->geometry);
    kit::Frame* frame = kit::AtomicGetFrame(instance);
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame, kit::AtomicGetFrame(atomic));
    EXPECT_EQ(kit::FrameGetMatrix(frame)->pos.y, 5.0f);
    // Destroying an atomic does not destroy its frame, which is why the frame was fetched earlier
    // and is destroyed separately on the next line.
    kit::AtomicDestroy(instance);
    kit::FrameDestroy(frame);

    // Unloading destroys the atomic with its frame and gives the dictionary reference back.
    model->DeleteRenderObject();
    EXPECT_EQ(model->atomics[0], nullptr);
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(model->texDictionary), 0);
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Atomic), 0);
}

TEST_F(ModelInfoTest, UnlitModelsTakeTheLightingOffTheirGeometry)
{
    CAtomicModelInfo* lit = CModelInfoStore::AddAtomicModel(1001);
    CAtomicModelInfo* unlit = CModelInfoStore::AddAtomicModel(1002);
    lit->numAtomics = unlit->numAtomics = 1;
    // Must be set before the atomic is attached, because that is when the geometry is changed.
    unlit->flags = CAtomicModelInfo::kNoLighting;
    kit::Atomic* a = LoadedAtomic();
    kit::Atomic* b = LoadedAtomic();
    lit->SetAtomic(0, a);
    unlit->SetAtomic(0, b);
    EXPECT_NE(a->geometry->flags & kit::GEOMETRY_LIGHT, 0u);
    EXPECT_EQ(b->geometry->flags & kit::GEOMETRY_LIGHT, 0u);
    // Just the lighting bit may go. Clearing the other bits would lose what the geometry was
    // created with.
    EXPECT_NE(b->geometry->flags & kit::GEOMETRY_POSITIONS, 0u);
}

// Adds 1 for an atomic that has a render callback and 0 otherwise. The data pointer must refer to
// an int that the caller has set to 0.
bool CountCallbacks(kit::Atomic* atomic, void* data)
{
    *static_cast<int*>(data) += atomic->renderCallback != nullptr;
    return true;
}

// Stands in for a custom render function. It draws nothing and serves to be different from the
// default.
kit::Atomic* OwnRender(kit::Atomic* atomic)
{
    return atomic;
}

bool GiveOwnRender(kit::Atomic* atomic, void*)
{
    kit::AtomicSetRenderCallback(atomic, OwnRender);
    return true;
}

TEST_F(ModelInfoTest, HierarchyModelsCloneTheirClump)
{
    CHierarchyModelInfo* model = CModelInfoStore::AddHierarchyModel(1010);
    model->SetTexDictionary("doors");
    EXPECT_EQ(model->CreateInstance(), nullptr);

    kit::Clump* clump = LoadedClump(2);
    // Done before the clump is attached. Without it, a count of 0 afterwards would not show that
    // SetClump removed anything.
    kit::ClumpForAllAtomics(clump, GiveOwnRender, nullptr);
    model->SetClump(clump);
    int callbacks = 0;
    kit::ClumpForAllAtomics(clump, CountCallbacks, &callbacks);
    EXPECT_EQ(callbacks, 0);  // every atomic draws the default way
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(model->texDictionary), 1);
    EXPECT_EQ(model->GetRenderObject(), clump);

    auto* instance = static_cast<kit::Clump*>(model->CreateInstance(Placement(-1.0f, 0.0f, 2.0f)));
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, clump);
    EXPECT_EQ(kit::ClumpCountAtomics(instance), 2);
    EXPECT_EQ(kit::FrameGetMatrix(kit::ClumpGetFrame(instance))->pos.x, -1.0f);
    // The template keeps its own position, so placing one instance does not shift those cloned
    // later.
    EXPECT_EQ(kit::FrameGetMatrix(kit::ClumpGetFrame(clump))->pos.x, 0.0f);
    kit::ClumpDestroy(instance);

    model->DeleteRenderObject();
    EXPECT_EQ(model->clump, nullptr);
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(model->texDictionary), 0);
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Clump), 0);
}

TEST_F(ModelInfoTest, PedModelsLoseTheirHitModelWithTheClump)
{
    CPedModelInfo* ped = CModelInfoStore::AddPedModel(1020);
    ped->SetClump(LoadedClump(1));
    // Makes sure the hit model was there, as its absence after unloading would otherwise prove
    // nothing. It was built from this clump and must not outlive it.
    ASSERT_NE(ped->hitColModel, nullptr);  // built from the clump
    ped->DeleteRenderObject();
    EXPECT_EQ(ped->clump, nullptr);
    EXPECT_EQ(ped->hitColModel, nullptr);
}

TEST_F(ModelInfoTest, NullClumpModelsHoldNothing)
{
    CNullClumpModelInfo model;
    kit::Clump* clump = LoadedClump(1);
    // This kind of model ignores the clump and does not take ownership, so the test still has to
    // destroy it at the end.
    model.SetClump(clump);
    EXPECT_EQ(model.clump, nullptr);
    EXPECT_EQ(model.CreateInstance(Placement(0, 0, 0)), nullptr);
    kit::ClumpDestroy(clump);
}

// A composite of two instances: a loaded atomic model placed at (10, 0, 0) and one not loaded.
TEST_F(ModelInfoTest, CompositesAreBuiltFromTheLoadedInstances)
{
    CAtomicModelInfo* part = CModelInfoStore::AddAtomicModel(1030);
    part->numAtomics = 1;
    part->SetAtomic(0, LoadedAtomic());
    // Has a record but no atomic, so it gives no instance to build from. It is used further down.
    CModelInfoStore::AddAtomicModel(1031);  // never loaded
    CCompositeModelInfo* composite = CModelInfoStore::AddCompositeModel(1032);

    CModelInfoStore::InstanceStore& instances = CModelInfoStore::GetInstanceStore();
    CCompositeInstance* placed = instances.Take();
    ASSERT_NE(placed, nullptr);
    placed->modelIndex = 1030;
    placed->matrix.SetTranslate(10.0f, 0.0f, 0.0f);
    // The instances run from the first index up to but not including the end, so 0 and 1 name the
    // one record taken above.
    composite->firstInstance = 0;
    composite->endInstance = 1;

    CModelInfoStore::ForEachCompositeModel();
    ASSERT_NE(composite->clump, nullptr);
    ASSERT_EQ(kit::ClumpCountAtomics(composite->clump), 1);
    kit::Atomic* built = composite->clump->atomics[0];
    // The composite gets a clone, so the part's own atomic stays with its model and can be used
    // again.
    EXPECT_NE(built, part->atomics[0]);
    kit::Frame* frame = kit::AtomicGetFrame(built);
    // Parented to the composite's root, which makes the x of 10 an offset within the composite and
    // not a place in the world.
    EXPECT_EQ(kit::FrameGetParent(frame), kit::ClumpGetFrame(composite->clump));
    EXPECT_EQ(kit::FrameGetMatrix(frame)->pos.x, 10.0f);

    // Built again for the next level list, the old clump goes.
    composite->BuildClumpFromInstances();
    // A count of 1 shows that rebuilding destroyed the previous clump and did not just replace the
    // pointer.
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Clump), 1);

    // With its only instance's model not loaded, the composite keeps no clump.
    placed->modelIndex = 1031;
    composite->BuildClumpFromInstances();
    EXPECT_EQ(composite->clump, nullptr);
    // Beyond the last id of 5499, so the look-up gives no record and the instance has to be
    // skipped.
    placed->modelIndex = 7000;  // not a model id
    composite->BuildClumpFromInstances();
    EXPECT_EQ(composite->clump, nullptr);
}

TEST_F(ModelInfoTest, ShutdownDestroysTheLightEffectsTextures)
{
    // Taken from the store without being added to a model. Shutdown therefore has to go through
    // the effect store itself, not the models' lists.
    C2dEffect* light = CModelInfoStore::Get2dEffectStore().Take();
    light->type = EFFECT_LIGHT;
    light->light.corona = kit::TextureCreate(nullptr);
    light->light.shadow = kit::TextureCreate(nullptr);
    C2dEffect* particle = CModelInfoStore::Get2dEffectStore().Take();
    // The type tells Shutdown which effects have textures to destroy. This one has none and must
    // be passed over.
    particle->type = EFFECT_PARTICLE;
    particle->particle.particleType = 3;
    CModelInfoStore::Shutdown();
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Texture), 0);
}

}  // namespace
