#include <gtest/gtest.h>

#include "camera/Camera.h"
#include "loading/2dEffect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"

namespace {

class ModelInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCollisionTests::BuildBuiltInModels();
        CTexDictionaryStore::Init();
        CModelInfoStore::Init();
    }
    void TearDown() override
    {
        TheCamera.lodDistanceScale = 1.0f;
        CModelInfoStore::Shutdown();
        CTexDictionaryStore::Shutdown();
    }

    // Stand-ins for three loaded atomics: only their identity matters to the distance choice.
    kit::Atomic* Fake(int i) { return reinterpret_cast<kit::Atomic*>(&fakes[i]); }

    // An atomic model of three atomics at distances 30, 100 and 300.
    CAtomicModelInfo* ThreeLevelModel(int32_t id, uint16_t firstDistinct)
    {
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
        model->SetDrawDistances(30.0f, 100.0f, 300.0f);
        model->numAtomics = 3;
        model->flags = firstDistinct;
        for (int i = 0; i < 3; i++)
            model->atomics[i] = Fake(i);
        return model;
    }

    int fakes[3] = {};
};

TEST_F(ModelInfoTest, TheAtomicIsChosenByDistance)
{
    CAtomicModelInfo* model = ThreeLevelModel(500, 0);
    struct Case
    {
        float distance;
        int atomic;  // -1 none
    };
    const Case cases[] = {{0.0f, 0}, {29.0f, 0}, {30.0f, 1}, {99.0f, 1}, {100.0f, 2}, {299.9f, 2}, {300.0f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(model->GetAtomicForDistance(c.distance), c.atomic < 0 ? nullptr : Fake(c.atomic));
    }
    EXPECT_EQ(model->GetDrawDistance(), 300.0f);
    EXPECT_EQ(model->GetLodDistance(), 300.0f);
}

TEST_F(ModelInfoTest, EveryDistanceIsScaledByTheCamera)
{
    CAtomicModelInfo* model = ThreeLevelModel(504, 0);
    TheCamera.lodDistanceScale = 2.0f;
    EXPECT_EQ(model->GetAtomicForDistance(59.0f), Fake(0));
    EXPECT_EQ(model->GetAtomicForDistance(60.0f), Fake(1));
    EXPECT_EQ(model->GetAtomicForDistance(599.0f), Fake(2));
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
    twin->SetupBigBuilding();
    EXPECT_EQ(twin->drawDistances[2], 150.0f);
    EXPECT_EQ(twin->GetLodDistance(), high->GetDrawDistance());
}

TEST_F(ModelInfoTest, TheDamagedLookStartsAtTheFirstDistinctAtomic)
{
    CAtomicModelInfo* model = ThreeLevelModel(501, 2);
    EXPECT_EQ(model->GetAtomicForDistance(10.0f), Fake(0));
    EXPECT_EQ(model->GetDrawDistance(), 100.0f);  // the intact look ends with the slot before 2

    model->flags |= CAtomicModelInfo::kDamagedLook;
    EXPECT_EQ(model->GetAtomicForDistance(10.0f), Fake(2));
    EXPECT_EQ(model->GetAtomicForDistance(300.0f), nullptr);
    EXPECT_EQ(model->GetDrawDistance(), 300.0f);
}

TEST_F(ModelInfoTest, AModelWithoutAtomicsIsNotDrawn)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(502);
    model->SetDrawDistances(50.0f, 0.0f, 0.0f);
    EXPECT_EQ(model->GetAtomicForDistance(1.0f), nullptr);
    EXPECT_EQ(model->GetDrawDistance(), 0.0f);
}

TEST_F(ModelInfoTest, AlphaRisesBySixteenUpTo255)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(503);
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
    edge->SetName("xx_bridge01");
    edge->SetDrawDistances(300.0f, 0.0f, 0.0f);
    CAtomicModelInfo* alone = CModelInfoStore::AddAtomicModel(603);
    alone->SetName("lo_island");
    alone->SetDrawDistances(1200.0f, 0.0f, 0.0f);

    edge->SetupBigBuilding();
    EXPECT_EQ(edge->flags & CAtomicModelInfo::kBigBuilding, 0);  // 300 exactly is not beyond 300
    EXPECT_EQ(edge->relatedModel, nullptr);

    low->SetupBigBuilding();
    EXPECT_NE(low->flags & CAtomicModelInfo::kBigBuilding, 0);
    EXPECT_EQ(low->relatedModel, high);
    EXPECT_EQ(low->drawDistances[2], 120.0f);
    EXPECT_EQ(low->GetLodDistance(), 120.0f);

    alone->SetupBigBuilding();
    EXPECT_NE(alone->flags & CAtomicModelInfo::kBigBuilding, 0);
    EXPECT_EQ(alone->relatedModel, nullptr);
    EXPECT_EQ(alone->drawDistances[2], 100.0f);
}

TEST_F(ModelInfoTest, OnlyAtomicModelsRelate)
{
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
    EXPECT_EQ(day->FindOtherTimeModel(), nullptr);  // looks for "shopfront_nt", which is not there
    EXPECT_EQ(day->otherTimeModel, -1);
    EXPECT_EQ(plain->FindOtherTimeModel(), nullptr);
    EXPECT_EQ(plain->otherTimeModel, -1);
    EXPECT_EQ(sign->FindOtherTimeModel(), nullptr);
}

TEST_F(ModelInfoTest, EffectsAreConsecutiveRecordsOfTheStore)
{
    CModelInfoStore::EffectStore& store = CModelInfoStore::Get2dEffectStore();
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(900);
    EXPECT_EQ(model->Get2dEffect(0), nullptr);
    C2dEffect* first = store.Take();
    model->Add2dEffect(first);
    model->Add2dEffect(store.Take());
    model->Add2dEffect(store.Take());
    EXPECT_EQ(model->num2dEffects, 3);
    EXPECT_EQ(model->Get2dEffect(0), first);
    EXPECT_EQ(model->Get2dEffect(2), first + 2);
    EXPECT_EQ(model->Get2dEffect(3), nullptr);
    EXPECT_EQ(model->Get2dEffect(-1), nullptr);
}

TEST_F(ModelInfoTest, UsersHoldReferencesOfTheDictionary)
{
    CAtomicModelInfo* a = CModelInfoStore::AddAtomicModel(910);
    CAtomicModelInfo* b = CModelInfoStore::AddAtomicModel(911);
    a->SetTexDictionary("Downtown");
    b->SetTexDictionary("DOWNTOWN");
    ASSERT_GE(a->texDictionary, 0);
    EXPECT_EQ(a->texDictionary, b->texDictionary);

    a->AddRef();
    b->AddRef();
    a->AddRef();
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(a->texDictionary), 3);
    a->Release();
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(a->texDictionary), 2);

    // Without a dictionary only the model's own count moves.
    b->ClearTexDictionary();
    b->AddRef();
    EXPECT_EQ(b->refCount, 2);
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(a->texDictionary), 2);
}

TEST_F(ModelInfoTest, ShutdownDropsWhatTheRecordHolds)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(920);
    model->SetTexDictionary("props");
    model->SetColModel(new CColModel, true);
    model->Add2dEffect(CModelInfoStore::Get2dEffectStore().Take());
    model->Shutdown();
    EXPECT_EQ(model->colModel, nullptr);
    EXPECT_EQ(model->ownsColModel, 0);
    EXPECT_EQ(model->num2dEffects, 0);
    EXPECT_EQ(model->Get2dEffect(0), nullptr);
    EXPECT_EQ(model->texDictionary, -1);

    CHierarchyModelInfo* shared = CModelInfoStore::AddHierarchyModel(921);
    shared->SetColModel(&CCollisionTests::hierarchyBoundsModel, false);
    shared->DeleteCollisionModel();
    EXPECT_EQ(shared->colModel, &CCollisionTests::hierarchyBoundsModel);
}

TEST_F(ModelInfoTest, NamesAreCutToTheirField)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(930);
    model->SetName("abcdefghijklmnopqrstuvwxyz");
    EXPECT_STREQ(model->GetName(), "abcdefghijklmnopqrstuvw");
}

TEST_F(ModelInfoTest, NewRecordsStartEmpty)
{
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
