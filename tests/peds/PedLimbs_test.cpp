// Lost limbs on the null device: a severed arm hidden on the ped with everything below it, its
// loose copy (a temporary object of model 197 built from copies of the arm's two atomics and of
// its hand frame below it) thrown off along the ped's forward axis, and the cases that send no
// copy (the head, 30 temporaries, a part frame without atomics), a leg's copy, the copies' lives
// by the count, the gore setting off and a part without a frame. The ped wears the ped fixture
// clump with two atomics on its left upper arm, one on its left hand and one on its right upper
// leg.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Pools.h"
#include "core/SystemFacts.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelInfoStore.h"
#include "loading/HierarchyModelInfo.h"
#include "peds/PedWorld.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "support/TraceCapture.h"
#include "world/CollisionTests.h"
#include "world/Object.h"

namespace {

constexpr int32_t kLimbedPedModel = 2;
// SeverBodyPart gives the loose copy one of these two model numbers by the kind of limb, so they
// are fixed by the code under test; SetUp declares a collision box for both.
constexpr int32_t kLegModel = 196;
constexpr int32_t kArmModel = 197;

// Walks the whole object pool in slot order, skipping empty slots. The result also holds the bare
// fillers of MakeTemporaries, so a test that uses both picks out the limb by its render object.
std::vector<CObject*> Temporaries()
{
    std::vector<CObject*> found;
    CPools::CObjectPool* pool = CPools::GetObjectPool();
    for (int32_t i = 0; i < pool->GetSize(); i++) {
        CObject* object = pool->GetSlot(i);
        if (object && object->creationKind == OBJECT_KIND_TEMPORARY)
            found.push_back(object);
    }
    return found;
}

bool Drawn(kit::Atomic* atomic)
{
    return (kit::AtomicGetFlags(atomic) & kit::ATOMIC_RENDER) != 0;
}

// The ped's atomics whose frame is the frame or one below it, and the others.
struct AtomicsBy
{
    std::vector<kit::Atomic*> below, others;
};
// Sorts by the frame hierarchy alone, not by what is drawn. The tests call it before severing and
// then check the same atomics' render flags afterwards.
AtomicsBy SplitAtomics(kit::Clump* clump, kit::Frame* frame)
{
    AtomicsBy split;
    // The callback captures nothing and gets its state through the void pointer, so the result and
    // the frame sought travel together in this pair.
    std::pair<AtomicsBy*, kit::Frame*> walk(&split, frame);
    kit::ClumpForAllAtomics(
        clump,
        [](kit::Atomic* atomic, void* data) {
            auto* pair = static_cast<std::pair<AtomicsBy*, kit::Frame*>*>(data);
            bool below = false;
            // The climb starts at the atomic's own frame, so an atomic sitting directly on the
            // sought frame counts as below it too.
            for (kit::Frame* f = kit::AtomicGetFrame(atomic); f; f = kit::FrameGetParent(f))
                below = below || f == pair->second;
            (below ? pair->first->below : pair->first->others).push_back(atomic);
            return true;
        },
        &walk);
    return split;
}

class PedLimbsTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure())
            return;
        mGoreBefore = gGoreEnabled;
        gGoreEnabled = true;
        test::FixtureClump clump = test::MakePedFixtureClump();
        // The left upper arm is listed twice to give it two atomics. Each pass adds a geometry of
        // its own and points the new atomic at it: if the clump held n geometries, the four
        // atomics use n to n + 3.
        for (int frame : {int(test::kPedFrameUpperArmL), int(test::kPedFrameUpperArmL), int(test::kPedFrameHandL),
                          int(test::kPedFrameUpperLegR)}) {
            clump.geometries.push_back(test::FixtureGeometry{});
            clump.atomics.push_back(test::FixtureAtomic{frame, int(clump.geometries.size()) - 1, 0x05, false});
        }
        CPedModelInfo* model = CModelInfoStore::AddPedModel(kLimbedPedModel);
        model->SetName("limbed");
        model->clipGroup = 0;
        model->statistics = 3;
        model->SetColModel(&CCollisionTests::pedModel, false);
        const std::vector<uint8_t> bytes = test::WriteClump(clump);
        test::ReadStream stream(bytes);
        ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kLimbedPedModel));
        DeclareBoxModel(kLegModel, CVector(-0.1f, -0.1f, -0.4f), CVector(0.1f, 0.1f, 0.1f));
        DeclareBoxModel(kArmModel, CVector(-0.1f, -0.1f, -0.3f), CVector(0.1f, 0.1f, 0.1f));
        // Starts the count at zero, since the tests compare numTemporaries with exact values.
        CObject::PurgeTemporaries();
    }
    void TearDown() override
    {
        CObject::PurgeTemporaries();
        gGoreEnabled = mGoreBefore;
        PedWorld::TearDown();
    }

    // Heading and wanted heading are set alike so that no turn is pending; heading 0 faces +y. The
    // frame is synced last, after the matrix is placed, because the tests read the arm's world
    // position from the frames straight away.
    CPed* Limbed(const CVector& at = CVector(0, 0, 1), float heading = 0.0f)
    {
        CPed* ped = Keep(new CPed(PEDTYPE_CIVMALE));
        ped->AssignModel(kLimbedPedModel);
        ped->matrix.SetTranslate(at.x, at.y, at.z);
        ped->m_fHeading = ped->m_fWantedHeading = heading;
        ped->TurnToHeading(heading);
        CWorld::AddEntity(ped);
        ped->matrix.UpdateRwMatrix();
        ped->SyncFrame();
        return ped;
    }
    // Fillers that only raise the number of temporaries. The kind is a plain field, so the count
    // is raised by hand to match. They get no render object and are not put in the world.
    static void MakeTemporaries(int count)
    {
        for (int i = 0; i < count; i++) {
            auto* object = new CObject();
            object->creationKind = OBJECT_KIND_TEMPORARY;
            CObject::numTemporaries++;
        }
    }

    // TearDown runs even if SetUp stops early, and then writes this initial value back.
    bool mGoreBefore = true;
};

TEST_F(PedLimbsTest, ASeveredArmIsHiddenWithItsHandAndFliesOffAsACopy)
{
    CPed* ped = Limbed(CVector(0, 0, 1), 0.0f);
    kit::Clump* clump = ClumpOf(ped);
    kit::Frame* arm = ped->m_apBodyParts[PED_BODY_UPPER_ARM_L]->frame;
    // Both the grouping and the arm's position are taken before the cut, as the state the results
    // are measured against.
    const AtomicsBy atomics = SplitAtomics(clump, arm);
    ASSERT_EQ(atomics.below.size(), 3u) << "two on the arm, one on the hand";
    const CVector armAt = CVector(kit::FrameGetWorldMatrix(arm)->pos.x, kit::FrameGetWorldMatrix(arm)->pos.y,
                                  kit::FrameGetWorldMatrix(arm)->pos.z);

    // The second argument is the side the shot came from and decides the throw: 2 sends the limb
    // along +y here, while 0 in the next test sends it along -y at the same 0.03.
    ped->SeverBodyPart(PED_BODY_UPPER_ARM_L, 2);  // shot from behind

    for (kit::Atomic* atomic : atomics.below)
        EXPECT_FALSE(Drawn(atomic)) << "the arm and the hand below it are hidden";
    for (kit::Atomic* atomic : atomics.others)
        EXPECT_TRUE(Drawn(atomic)) << "the rest of the ped shows";
    EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_C5));
    EXPECT_EQ(ped->m_nLostLimb, PED_BODY_UPPER_ARM_L);

    const std::vector<CObject*> limbs = Temporaries();
    ASSERT_EQ(limbs.size(), 1u);
    EXPECT_EQ(CObject::numTemporaries, 1);
    const CObject* limb = limbs[0];
    EXPECT_EQ(limb->modelIndex, kArmModel);
    EXPECT_EQ(limb->sourceModel, kLimbedPedModel);
    EXPECT_EQ(limb->centreOfMass, CVector(0.25f, 0.0f, 0.0f));
    EXPECT_EQ(limb->mass, 15.0f);
    EXPECT_EQ(limb->turnMass, 5.0f);
    EXPECT_FLOAT_EQ(limb->airResistance, 0.99f);
    EXPECT_FLOAT_EQ(limb->elasticity, 0.03f);
    // Scales with the ped's mass, not with the limb's own 15: a ped of mass 70 would give 0.008 *
    // 70 * 1.333333, about 0.747.
    EXPECT_FLOAT_EQ(limb->buoyancy, 0.008f * ped->mass * 1.333333f);
    // An absolute time on the game clock, which does not advance within the test, so the sum can
    // be compared exactly.
    EXPECT_EQ(limb->removalTime, CTimer::timeInMilliseconds + 60000);
    EXPECT_FALSE(limb->flags.isStatic);
    // Off along the forward axis (+y), a little up, spinning about the shifted centre of mass.
    EXPECT_NEAR(limb->moveSpeed.x, 0.0f, 1e-6f);
    EXPECT_NEAR(limb->moveSpeed.y, 0.03f, 1e-6f);
    // The upward speed is random and no seed is set here, so only its range, 0 to 0.063, can be
    // checked.
    EXPECT_GE(limb->moveSpeed.z, 0.0f);
    EXPECT_LE(limb->moveSpeed.z, 0.063f + 1e-6f);
    EXPECT_GT(limb->turnSpeed.Magnitude(), 0.0f);
    EXPECT_NEAR((limb->matrix.GetPosition() - armAt).Magnitude(), 0.0f, 1e-4f) << "where the arm was";

    // The copy: a clump of three drawn atomics, the hand's on a frame below the arm's.
    ASSERT_NE(limb->renderObject, nullptr);
    // The cast below is unchecked, so the type has to be asserted first.
    ASSERT_EQ(limb->renderObject->type, kit::ObjectType::Clump);
    auto* copy = static_cast<kit::Clump*>(limb->renderObject);
    EXPECT_EQ(kit::ClumpCountAtomics(copy), 3);
    kit::Frame* root = kit::ClumpGetFrame(copy);
    ASSERT_NE(root, nullptr);
    // The root itself is not counted. Both arm atomics hang on the root, which leaves the hand's
    // frame as the one descendant.
    EXPECT_EQ(kit::FrameCountDescendants(root), 1) << "the hand frame";
    ASSERT_NE(root->child, nullptr);
    EXPECT_FLOAT_EQ(root->child->local.pos.z, -0.3f) << "the hand's local matrix";
    int drawn = 0;
    kit::ClumpForAllAtomics(
        copy,
        [](kit::Atomic* atomic, void* count) {
            *static_cast<int*>(count) += Drawn(atomic);
            return true;
        },
        &drawn);
    // The originals on the ped have lost their render flag by now, so the copies must carry one of
    // their own.
    EXPECT_EQ(drawn, 3);
}

TEST_F(PedLimbsTest, WhichPartsFlyAndWhichOnlyHide)
{
    // In each row, lost says whether the part is hidden and the flag set, and limbModel whether a
    // copy also flies. The two are separate: a part can be hidden without sending anything.
    struct
    {
        const char* what;
        int32_t part;
        int temporariesBefore;
        bool gore;
        int32_t limbModel;  // -1 none
        bool lost;
    } const cases[] = {
        {"the head bleeds but does not fly", PED_BODY_HEAD, 0, true, -1, true},
        {"no limb flies past 30 temporaries", PED_BODY_UPPER_ARM_L, 30, true, -1, true},
        {"a leg flies as model 196", PED_BODY_UPPER_LEG_R, 0, true, kLegModel, true},
        {"an arm frame without atomics sends nothing", PED_BODY_UPPER_ARM_R, 0, true, -1, true},
        {"without gore nothing is severed", PED_BODY_UPPER_ARM_L, 0, false, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the limb and fillers of the previous row, so temporariesBefore is the full count
        // at the cut.
        CObject::PurgeTemporaries();
        MakeTemporaries(c.temporariesBefore);
        gGoreEnabled = c.gore;
        CPed* ped = Limbed();
        kit::Frame* frame = ped->m_apBodyParts[c.part]->frame;
        const AtomicsBy atomics = SplitAtomics(ClumpOf(ped), frame);
        ped->SeverBodyPart(c.part, 0);
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_C5), c.lost);
        for (kit::Atomic* atomic : atomics.below)
            EXPECT_EQ(Drawn(atomic), !c.lost);
        CObject* limb = nullptr;
        for (CObject* object : Temporaries()) {
            if (object->renderObject)
                limb = object;
        }
        // With no copy sent the count must stay as it was, so 30 remains 30.
        if (c.limbModel < 0) {
            EXPECT_EQ(limb, nullptr);
            EXPECT_EQ(CObject::numTemporaries, c.temporariesBefore);
        } else {
            ASSERT_NE(limb, nullptr);
            EXPECT_EQ(limb->modelIndex, c.limbModel);
            // Only the leg row gets here, and 0.4 is the leg's offset; an arm's is 0.25, so an
            // added row with a flying arm would need its own value.
            EXPECT_EQ(limb->centreOfMass, CVector(0.4f, 0.0f, 0.0f));
            EXPECT_NEAR(limb->moveSpeed.y, -0.03f, 1e-6f) << "shot from the front: back along the facing";
        }
        // Every row stands its ped at the same spot, so the old one leaves the world before the
        // next is added.
        CWorld::RemoveEntity(ped);
    }
}

// Tests both ends of each band. The count is the one before the limb is added: with 9 present the
// limb becomes the tenth and still gets 60000, while with 10 present it gets 30000. At 29 a limb
// still flies; the previous test shows that at 30 none does.
TEST_F(PedLimbsTest, ALimbLivesShorterTheMoreTemporariesThereAre)
{
    struct
    {
        int before;
        uint32_t life;
    } const cases[] = {{0, 60000}, {9, 60000}, {10, 30000}, {19, 30000}, {20, 12000}, {29, 12000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        CObject::PurgeTemporaries();
        MakeTemporaries(c.before);
        CPed* ped = Limbed();
        ped->SeverBodyPart(PED_BODY_UPPER_ARM_L, 1);
        CObject* limb = nullptr;
        // The fillers are temporaries as well, so the render object tells the limb apart.
        for (CObject* object : Temporaries()) {
            if (object->renderObject)
                limb = object;
        }
        ASSERT_NE(limb, nullptr);
        EXPECT_EQ(limb->removalTime, CTimer::timeInMilliseconds + c.life);
        EXPECT_EQ(CObject::numTemporaries, c.before + 1);
        CWorld::RemoveEntity(ped);
    }
}

TEST_F(PedLimbsTest, APartWithoutAFrameIsReportedAndLeft)
{
    CPed* ped = Limbed();
    // Clearing the pointer stands for a model that lacks this part; the ped is otherwise complete.
    ped->m_apBodyParts[PED_BODY_UPPER_LEG_L] = nullptr;
    // Has to exist before the cut, so that the message is caught.
    test::TraceCapture trace;
    ped->SeverBodyPart(PED_BODY_UPPER_LEG_L, 0);
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_C5));
    // -1 means no limb lost, so the early exit must leave both this and the flag untouched.
    EXPECT_EQ(ped->m_nLostLimb, -1);
    EXPECT_TRUE(Temporaries().empty());
    bool reported = false;
    // Matches a fragment, so the rest of the line is free to vary.
    for (const std::string& line : trace.Traces())
        reported = reported || line.find("Trying to remove ped component") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
