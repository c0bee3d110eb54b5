/*
 * Feeds hand-written object-type text to CDataFileLoader and checks what ends up in the global
 * stores: models, composite instances, 2d effects, path nodes, traffic class lists and well-known
 * ids. A test either writes a whole file through the fixture and loads it, so that section
 * switching and the end-of-file work run too, or passes one line straight to a section's line
 * reader. Results are read back through lookups that check the model kind before casting. Errors
 * and notices are checked through a TraceCapture, which has to exist before the load it observes.
 * The later tests load a file, rewrite it and reload it, to pin down which parts of a model a
 * reload may change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "loading/2dEffect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CompositeInstance.h"
#include "loading/DataFileFixture.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "loading/VehicleModelInfo.h"
#include "loading/WellKnownModels.h"
#include "platform/kit/Texture.h"
#include "support/TraceCapture.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/VehicleKind.h"
#include "world/CollisionTests.h"

namespace {

using test::LineEnd;
using test::TextLines;

// Helpers shared by the tests below. The loader leaves its results in global stores, so a test
// declares its own models first and then looks them up by id, with no loader object to hold.
class ObjectTypeFileTest : public test::DataFileTest
{
protected:
    // The file is written under a lower-case path with forward slashes and opened in upper case
    // with backslashes, so a passing load also depends on the file layer matching the two
    // spellings.
    void Load(const std::string& text)
    {
        Write("data/maps/test.ide", text);
        CDataFileLoader::LoadObjectTypes("DATA\\MAPS\\TEST.IDE");
    }

    // Returns null both for an undeclared id and for a model of another kind, so a non-null result
    // proves the section that declared it as well as its presence.
    template <typename T> T* Model(int32_t id, CModelKind kind)
    {
        CModelInfo* model = CModelInfoStore::GetModelInfo(id);
        // The kind test has to come before the static_cast, which checks nothing itself: a vehicle
        // read as an atomic model would be undefined behaviour.
        if (!model || model->kind != kind)
            return nullptr;
        return static_cast<T*>(model);
    }
    CAtomicModelInfo* Atomic(int32_t id) { return Model<CAtomicModelInfo>(id, MODEL_KIND_ATOMIC); }
    CTimedModelInfo* Timed(int32_t id) { return Model<CTimedModelInfo>(id, MODEL_KIND_TIMED); }
    CVehicleModelInfo* Vehicle(int32_t id) { return Model<CVehicleModelInfo>(id, MODEL_KIND_VEHICLE); }
    CPedModelInfo* Ped(int32_t id) { return Model<CPedModelInfo>(id, MODEL_KIND_PED); }

    // A "particle" dictionary holding textures of the names, made current while it is filled.
    void MakeParticleDictionary(const std::vector<const char*>& names)
    {
        const int32_t slot = CTexDictionaryStore::AddSlot("particle");
        CTexDictionaryStore::CreateEmptyDictionary(slot);
        // Textures are added to whichever dictionary is current, so the earlier one is remembered
        // here and put back once the loop is done. The light lines read later therefore depend on
        // the loader choosing the "particle" dictionary itself.
        kit::TexDictionary* previous = kit::TexDictionaryGetCurrent();
        CTexDictionaryStore::MakeCurrent(slot);
        for (const char* name : names) {
            kit::Texture* texture = kit::TextureCreate(nullptr);
            kit::TextureSetName(texture, name);
            kit::TexDictionaryAddTexture(kit::TexDictionaryGetCurrent(), texture);
        }
        kit::TexDictionarySetCurrent(previous);
    }
};

// One line of every section kind, read the same with either line end.
class ObjectTypeEveryKindTest : public ObjectTypeFileTest, public ::testing::WithParamInterface<LineEnd>
{};

TEST_P(ObjectTypeEveryKindTest, EverySectionDeclaresItsRecords)
{
    // The textures must exist before the load, because the light line's two quoted names are
    // resolved to texture pointers that the checks below compare by name.
    MakeParticleDictionary({"coronastar", "shad_exp"});
    test::TraceCapture traces;
    // Order matters in this text: the composite part names model 1000, and the path groups and
    // effects name 1002 and 1003, all declared further up. The first model line separates its
    // fields with commas and the others use blanks, so both forms are covered. Each path group is
    // a header and twelve node lines, unused nodes having type 0; a missing node line would make
    // the next header count as a node.
    Load(TextLines(
        {
            "# models of the test file",
            "",
            "objs",
            "1000, bench, street, 2, 80.0, 40.0, 1",
            "sta composite1 1001 150.0",
            "1000 bench 1.0 2.0 3.0 1 1 1 0.0 0.0 1.0 0.0",
            "end",
            "1002 kiosk street 1 60 16",
            "end",
            "tobj",
            "1003 lamp_nt street 1 90 6 20 6",
            "end",
            "hier",
            "1004 crane_hook cranes",
            "end",
            "cars",
            "90 taxi taxi car TAXI Taxi_Cab taxi 3 1 1f2 100 0.7",
            "end",
            "peds",
            "20 hooker hooker PROSTITUTE STAT_PROSTITUTE sexywoman 1f",
            "end",
            "path",
            "ped 1002 kiosk",
            "2 1 1 16.0 -32.5 0.0 1",
            "1 -1 0 0 0 0 1",
            "0 -1 0 0 0 0 1",
            "0 -1 0 0 0 0 1",
            "0 -1 0 0 0 0 1",
            "0 -1 0 0 0 0 1",
            "0 -1 0 0 0 0 1",
            "0 -1 0 0 0 0 1",
            "0 -1 0 0 0 0 1",
            "0 -1 0 0 0 0 1",
            "0 -1 0 0 0 0 1",
            "0 -1 0 0 0 0 1",
            "car 1002 kiosk",
            "2 -1 0 160.9 -16.9 2.0 1 2 1",
            "0 -1 0 0 0 0 1 0 0",
            "0 -1 0 0 0 0 1 0 0",
            "0 -1 0 0 0 0 1 0 0",
            "0 -1 0 0 0 0 1 0 0",
            "0 -1 0 0 0 0 1 0 0",
            "0 -1 0 0 0 0 1 0 0",
            "0 -1 0 0 0 0 1 0 0",
            "0 -1 0 0 0 0 1 0 0",
            "0 -1 0 0 0 0 1 0 0",
            "0 -1 0 0 0 0 1 0 0",
            "0 -1 0 0 0 0 1 0 0",
            "end",
            "2dfx",
            "1002 0.5 0.0 4.0 255 200 100 255 0 \"coronastar\" \"shad_exp\" 100.0 12.0 2.5 4.0 80 3 1 1 6",
            "1002 0 0 1 0 0 0 0 1 4 0.0 0.0 1.0 0.5",
            "1003 0 0 0 0 0 0 0 2 3 1.0 0.0 0.0 60",
            "end",
        },
        GetParam()));

    const CAtomicModelInfo* bench = Atomic(1000);
    ASSERT_NE(bench, nullptr);
    EXPECT_STREQ(bench->GetName(), "bench");
    // The fourth field is the atomic count, and it decides how many distances follow: with 2, the
    // values 80 and 40 are distances and the closing 1 is the flags field.
    EXPECT_EQ(bench->numAtomics, 2);
    EXPECT_EQ(bench->drawDistances[0], 80.0f);
    EXPECT_EQ(bench->drawDistances[1], 40.0f);
    EXPECT_EQ(bench->flags, CAtomicModelInfo::kOneSided | 1);  // the smaller second distance starts a variant
    EXPECT_STREQ(CTexDictionaryStore::GetSlotName(bench->texDictionary), "street");

    // The "end" of the composite block went back to "objs": the kiosk after it is an atomic model.
    const CAtomicModelInfo* kiosk = Atomic(1002);
    ASSERT_NE(kiosk, nullptr);
    EXPECT_EQ(kiosk->flags, CAtomicModelInfo::kHideable);

    auto* composite = Model<CCompositeModelInfo>(1001, MODEL_KIND_COMPOSITE);
    ASSERT_NE(composite, nullptr);
    EXPECT_STREQ(composite->GetName(), "composite1");
    EXPECT_EQ(composite->drawDistance, 150.0f);
    // The instance range is half open: first 0 and end 1 cover the single part line inside the
    // block.
    EXPECT_EQ(composite->firstInstance, 0);
    EXPECT_EQ(composite->endInstance, 1);
    // A "sta" line carries just a name, an id and a distance, so the composite gets the "generic"
    // dictionary and not the "street" one of its part.
    EXPECT_STREQ(CTexDictionaryStore::GetSlotName(composite->texDictionary), "generic");
    const CCompositeInstance& part = CModelInfoStore::GetInstanceStore().records[0];
    EXPECT_EQ(part.modelIndex, 1000);
    EXPECT_FLOAT_EQ(part.matrix.position.x, 1.0f);
    EXPECT_FLOAT_EQ(part.matrix.position.y, 2.0f);
    EXPECT_FLOAT_EQ(part.matrix.position.z, 3.0f);
    // w = 0 is a half turn about z (either way round): right (1, 0, 0) turns into (-1, 0, 0).
    EXPECT_NEAR(part.matrix.right.x, -1.0f, 1e-5f);
    EXPECT_NEAR(part.matrix.right.y, 0.0f, 1e-5f);

    const CTimedModelInfo* lamp = Timed(1003);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->hourOn, 20);
    EXPECT_EQ(lamp->hourOff, 6);
    // File flags 6 are 2 + 4, giving the no-fade and draw-last flags.
    EXPECT_EQ(lamp->flags, CAtomicModelInfo::kNoFade | CAtomicModelInfo::kDrawLast);

    auto* hook = Model<CHierarchyModelInfo>(1004, MODEL_KIND_HIERARCHY);
    ASSERT_NE(hook, nullptr);
    // Hierarchy models point at one shared collision model, which is why the ownership field has
    // to be 0.
    EXPECT_EQ(hook->colModel, &CCollisionTests::hierarchyBoundsModel);
    EXPECT_EQ(hook->ownsColModel, 0);

    const CVehicleModelInfo* taxi = Vehicle(90);
    ASSERT_NE(taxi, nullptr);
    // Underscores stand for blanks in the file, since a blank would end the field.
    EXPECT_STREQ(taxi->gameName, "Taxi Cab");
    EXPECT_EQ(taxi->vehicleKind, VEHICLE_KIND_CAR);
    EXPECT_EQ(taxi->wheelModelId, 100);
    EXPECT_FLOAT_EQ(taxi->wheelScale, 0.7f);
    // The numbers after the class word are frequency 3, level 1, component rules 1f2, wheel model
    // 100 and wheel scale 0.7. The rules are read as hexadecimal, the wheel id as decimal.
    EXPECT_EQ(taxi->level, 1);
    EXPECT_EQ(taxi->componentRules, 0x1f2u);
    EXPECT_EQ(taxi->vehicleClass, 6);
    // A frequency of 3 puts the model into its class list three times, so the count is of entries
    // and not of distinct models.
    EXPECT_EQ(CTraffic::classCounts[6], 3);

    const CPedModelInfo* hooker = Ped(20);
    ASSERT_NE(hooker, nullptr);
    // The type comes from the word PROSTITUTE and equals the model id 20 by coincidence; the ped
    // test further down uses ids that differ from their types.
    EXPECT_EQ(hooker->pedType, 20);
    EXPECT_EQ(hooker->clipGroup, 15);
    // Another hexadecimal field: "1f" sets the five lowest bits.
    EXPECT_EQ(hooker->carClassMask, 0x1f);
    EXPECT_EQ(hooker->colModel, &CCollisionTests::pedModel);

    const CPathEntry* pedNode = CPathGraph::GetPedPathEntry(1002, 0);
    ASSERT_NE(pedNode, nullptr);
    // The node line starts with type, next node and flags, here 2, 1 and 1, followed by the
    // position. The next value is an index inside the same group, and -1 marks a node without one.
    EXPECT_EQ(pedNode->type, 2);
    EXPECT_EQ(pedNode->next, 1);
    EXPECT_EQ(pedNode->flags, 1);
    EXPECT_EQ(pedNode->x, 16);
    EXPECT_EQ(pedNode->y, -32);  // truncated toward zero
    EXPECT_EQ(CPathGraph::GetPedPathEntry(1002, 1)->type, 1);
    const CPathEntry* carNode = CPathGraph::GetCarPathEntry(1002, 0);
    ASSERT_NE(carNode, nullptr);
    // Car coordinates are cut toward zero as well: 160.9 gives 160 and -16.9 gives -16, where
    // rounding down would give -17.
    EXPECT_EQ(carNode->x, 160);
    EXPECT_EQ(carNode->y, -16);
    EXPECT_EQ(carNode->z, 2);
    // Car node lines have two more fields than ped ones, and these hold the lane counts: the
    // closing "2 1" of the first node.
    EXPECT_EQ(carNode->lanesA, 2);
    EXPECT_EQ(carNode->lanesB, 1);

    // Effects attach to the model named by their id and keep file order, so the kiosk holds the
    // light at 0 and the particle at 1, while the third line goes to the lamp.
    ASSERT_EQ(kiosk->num2dEffects, 2);
    const C2dEffect* light = kiosk->Get2dEffect(0);
    EXPECT_EQ(light->type, EFFECT_LIGHT);
    EXPECT_FLOAT_EQ(light->position.z, 4.0f);
    EXPECT_EQ(light->colour, CRGBA(255, 200, 100, 255));
    EXPECT_FLOAT_EQ(light->light.coronaFarDistance, 100.0f);
    EXPECT_FLOAT_EQ(light->light.range, 12.0f);
    EXPECT_FLOAT_EQ(light->light.coronaSize, 2.5f);
    EXPECT_FLOAT_EQ(light->light.shadowSize, 4.0f);
    EXPECT_EQ(light->light.shadowIntensity, 80);
    EXPECT_EQ(light->light.flashMode, 3);
    EXPECT_EQ(light->light.flags, 4);  // 6: flag 4 clears flag 2
    ASSERT_NE(light->light.corona, nullptr);
    EXPECT_STREQ(light->light.corona->name, "coronastar");
    ASSERT_NE(light->light.shadow, nullptr);
    EXPECT_STREQ(light->light.shadow->name, "shad_exp");
    const C2dEffect* particle = kiosk->Get2dEffect(1);
    EXPECT_EQ(particle->type, EFFECT_PARTICLE);
    EXPECT_EQ(particle->particle.particleType, 4);
    EXPECT_FLOAT_EQ(particle->particle.direction.z, 1.0f);
    EXPECT_FLOAT_EQ(particle->particle.scale, 0.5f);
    ASSERT_EQ(lamp->num2dEffects, 1);
    const C2dEffect* attractor = lamp->Get2dEffect(0);
    EXPECT_EQ(attractor->type, EFFECT_ATTRACTOR);
    EXPECT_EQ(attractor->attractor.attractorType, 3);
    EXPECT_FLOAT_EQ(attractor->attractor.direction.x, 1.0f);
    EXPECT_EQ(attractor->attractor.probability, 60);

    EXPECT_TRUE(traces.HasTrace("Loading object types from DATA\\MAPS\\TEST.IDE..."));
    // Checked last so that it covers the whole load: a section may fill its records correctly and
    // still report an error.
    EXPECT_TRUE(traces.Errors().empty());
}

// The name function gives the two runs readable suffixes, Lf and CrLf, in place of bare indices;
// googletest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(LineEnds, ObjectTypeEveryKindTest, ::testing::Values(LineEnd::Lf, LineEnd::CrLf),
                         [](const ::testing::TestParamInfo<LineEnd>& info) {
                             return info.param == LineEnd::Lf ? "Lf" : "CrLf";
                         });

// Adjacent distances are compared in order, and the first pair that fails to grow yields the index
// of its second member; with no such pair the result is 0. Atomic models count an equal pair,
// timed models need a real decrease. For "10 20 20" the pair 20, 20 gives 2 for the atomic model
// and 0 for the timed one; for "10 20 15" the drop gives 2 for both.
TEST_F(ObjectTypeFileTest, FirstDistinctAtomicFollowsTheDistancesAndTheKind)
{
    struct Case
    {
        const char* distances;
        int32_t atomics;
        int32_t expectedAtomic;
        int32_t expectedTimed;
    };
    const Case cases[] = {
        {"50 40", 2, 1, 1},    {"50 50", 2, 1, 0},    {"40 50", 2, 0, 0},    {"100", 1, 0, 0},
        {"10 20 20", 3, 2, 0}, {"10 20 15", 3, 2, 2}, {"20 20 30", 3, 1, 0}, {"10 20 30", 3, 0, 0},
    };
    // Every case uses two ids, the atomic model at id and the timed one at id + 1, hence the step
    // of 2 at the end of the loop.
    int32_t id = 2000;
    for (const Case& c : cases) {
        const std::string fields = " txd " + std::to_string(c.atomics) + " " + c.distances + " 0";
        const std::string atomic = std::to_string(id) + " a" + std::to_string(id) + fields;
        // Same fields as the atomic line plus the two hours that a timed line ends with.
        const std::string timed = std::to_string(id + 1) + " t" + std::to_string(id + 1) + fields + " 0 0";
        CDataFileLoader::LoadAtomicObject(atomic.c_str());
        CDataFileLoader::LoadTimedObject(timed.c_str());
        ASSERT_NE(Atomic(id), nullptr) << c.distances;
        ASSERT_NE(Timed(id + 1), nullptr) << c.distances;
        EXPECT_EQ(Atomic(id)->GetFirstDistinct(), c.expectedAtomic) << c.distances;
        EXPECT_EQ(Timed(id + 1)->GetFirstDistinct(), c.expectedTimed) << c.distances;
        id += 2;
    }
}

// Most file bits map to one model flag each. Bit 8 brings draw-last along with additive, so 8 and
// 12 give the same result, and 128 maps to nothing. The lines have a single distance, which keeps
// the first-distinct index in the low bits at 0 and allows comparing the whole flags value. The
// literals in the 127 case pin the actual bit values, 0x07e4 together, so renumbering a constant
// fails here.
TEST_F(ObjectTypeFileTest, ObjectFlagsMapOntoModelFlags)
{
    struct Case
    {
        int32_t fileFlags;
        uint16_t modelFlags;
    };
    const Case cases[] = {
        {0, 0},
        {1, CAtomicModelInfo::kOneSided},
        {2, CAtomicModelInfo::kNoFade},
        {4, CAtomicModelInfo::kDrawLast},
        {8, CAtomicModelInfo::kDrawLast | CAtomicModelInfo::kAdditive},
        {12, CAtomicModelInfo::kDrawLast | CAtomicModelInfo::kAdditive},
        {16, CAtomicModelInfo::kHideable},
        {32, CAtomicModelInfo::kNoLighting},
        {64, CAtomicModelInfo::kNoDepthWrite},
        {127, 0x0004 | 0x0020 | 0x0040 | 0x0080 | 0x0100 | 0x0200 | 0x0400},
        {128, 0},
    };
    int32_t id = 2100;
    for (const Case& c : cases) {
        const std::string line =
            std::to_string(id) + " flags" + std::to_string(id) + " txd 1 100 " + std::to_string(c.fileFlags);
        CDataFileLoader::LoadAtomicObject(line.c_str());
        ASSERT_NE(Atomic(id), nullptr);
        EXPECT_EQ(Atomic(id)->flags, c.modelFlags) << "file flags " << c.fileFlags;
        id++;
    }
}

// The type word decides how the last two fields are read. Cars take both as wheel model and scale
// (120, 0.8), and planes take just the model (121, scale left at 1). Bikes store the first as the
// bike value (30) and use the second as the scale (0.5). Boats, trains, helicopters and unknown
// words leave the defaults, -1 and 1. In the game name a leading underscore survives, as in
// "_REEFER", while the later ones become blanks.
TEST_F(ObjectTypeFileTest, VehicleLinesByTypeWordNameAndClass)
{
    struct Case
    {
        const char* line;
        int32_t kind;
        int32_t wheelModel;
        float wheelScale;
        float bikeValue;
        const char* gameName;
        int32_t vehicleClass;
    };
    const float none = CVehicleModelInfo::kNoBikeValue;
    const Case cases[] = {
        {"100 car1 car1 car H BANSHEE_GT_2 richfamily 2 0 0 120 0.8", VEHICLE_KIND_CAR, 120, 0.8f, none, "BANSHEE GT 2",
         1},
        {"101 boat1 boat1 boat H _REEFER poorfamily 0 0 0 120 0.8", VEHICLE_KIND_BOAT, -1, 1.0f, none, "_REEFER", 0},
        {"102 train1 train1 train H TRAIN special 1 0 0 120 0.8", VEHICLE_KIND_TRAIN, -1, 1.0f, none, "TRAIN", 4},
        {"103 heli1 heli1 heli H CHOPPER big 1 0 0 120 0.8", VEHICLE_KIND_HELICOPTER, -1, 1.0f, none, "CHOPPER", 5},
        {"104 plane1 plane1 plane H DODO worker 1 0 0 121 0.6", VEHICLE_KIND_PLANE, 121, 1.0f, none, "DODO", 3},
        {"105 bike1 bike1 bike H PCJ executive 1 0 0 30 0.5", VEHICLE_KIND_BIKE, -1, 0.5f, 30.0f, "PCJ", 2},
        {"106 odd1 odd1 hovercraft H ODD Taxi 1 0 0 120 0.8", CVehicleModelInfo::kNoVehicleKind, -1, 1.0f, none, "ODD",
         CVehicleModelInfo::kNoVehicleClass},
    };
    // All lines are loaded before any check, since the class list counts at the end are totals
    // over the whole table.
    for (const Case& c : cases)
        CDataFileLoader::LoadVehicleObject(c.line);
    // Ids are counted up beside the cases and not parsed from the lines, so the table has to stay
    // in ascending id order from 100 without gaps.
    int32_t id = 100;
    for (const Case& c : cases) {
        const CVehicleModelInfo* model = Vehicle(id++);
        ASSERT_NE(model, nullptr) << c.line;
        EXPECT_EQ(model->vehicleKind, c.kind) << c.line;
        EXPECT_EQ(model->wheelModelId, c.wheelModel) << c.line;
        EXPECT_FLOAT_EQ(model->wheelScale, c.wheelScale) << c.line;
        EXPECT_FLOAT_EQ(model->bikeValue, c.bikeValue) << c.line;
        EXPECT_STREQ(model->gameName, c.gameName) << c.line;
        EXPECT_EQ(model->vehicleClass, c.vehicleClass) << c.line;
        EXPECT_EQ(model->handlingId, 57) << "no handling entry is known";
    }
    // The class lists get each model as often as its frequency; frequency 0 adds none.
    EXPECT_EQ(CTraffic::classCounts[1], 2);
    // Index 1 is the second entry, which shows that the frequency of 2 repeated model 100 instead
    // of only raising the count.
    EXPECT_EQ(CTraffic::classModels[1][1], 100);
    EXPECT_EQ(CTraffic::classCounts[0], 0);
    EXPECT_EQ(CTraffic::classCounts[2], 1);
    EXPECT_EQ(CTraffic::classCounts[6], 0);  // "Taxi" is no class word
}

// Type and clip group are found by word, with a fallback when the word is unknown: type 23 and
// kNoClipGroup. The line is still declared in that case, whereas a line with a field missing
// declares nothing.
TEST_F(ObjectTypeFileTest, PedLinesLookUpTypeStatisticsAndClipGroup)
{
    test::TraceCapture traces;
    // Declared through the plain object reader, yet expected to end up with the shared ped
    // collision model that it does not own, as checked at the end.
    CDataFileLoader::LoadAtomicObject("199 special01 generic 1 50 0");
    CDataFileLoader::LoadPedObject("10 cop cop COP STAT_COP man 0");
    CDataFileLoader::LoadPedObject("11 granny granny CIVFEMALE STAT_OLD oldwoman ff");
    CDataFileLoader::LoadPedObject("12 odd odd ALIEN STAT_ODD moonwalk 3");
    CDataFileLoader::LoadPedObject("13 short short COP STAT_COP man");

    ASSERT_NE(Ped(10), nullptr);
    EXPECT_EQ(Ped(10)->pedType, 6);
    EXPECT_EQ(Ped(10)->clipGroup, 0);
    EXPECT_EQ(Ped(10)->statistics, 35);  // no statistics are known
    ASSERT_NE(Ped(11), nullptr);
    EXPECT_EQ(Ped(11)->pedType, 5);
    EXPECT_EQ(Ped(11)->clipGroup, 16);
    EXPECT_EQ(Ped(11)->carClassMask, 0xff);
    ASSERT_NE(Ped(12), nullptr);
    EXPECT_EQ(Ped(12)->pedType, 23);
    EXPECT_EQ(Ped(12)->clipGroup, CPedModelInfo::kNoClipGroup);
    // Comparing the whole list shows that the unknown type word is the one thing reported as an
    // error; the unknown clip group "moonwalk" on the same line adds no entry.
    EXPECT_EQ(traces.Errors(), std::vector<std::string>{"Unknown ped type, Pedtype"});
    EXPECT_EQ(CModelInfoStore::GetModelInfo(13), nullptr) << "a line of six fields is ignored";
    EXPECT_EQ(CModelInfoStore::GetModelInfo(199)->colModel, &CCollisionTests::pedModel);
    EXPECT_EQ(CModelInfoStore::GetModelInfo(199)->ownsColModel, 0);
}

TEST_F(ObjectTypeFileTest, TimedTwinsKnowEachOther)
{
    Load(TextLines({"tobj", "300 shop_nt shops 1 100 0 20 6", "301 shop_dy shops 1 100 0 6 20", "end"}));
    ASSERT_NE(Timed(300), nullptr);
    ASSERT_NE(Timed(301), nullptr);
    EXPECT_EQ(Timed(300)->otherTimeModel, 301);
    EXPECT_EQ(Timed(301)->otherTimeModel, 300);
}

// Matching is case-sensitive: "LAMPPOST1" leaves its entry at -1, the value of an id not found,
// while "lamppost2" registers as 401.
TEST_F(ObjectTypeFileTest, WellKnownIdsNeedTheExactName)
{
    Load(TextLines({"objs", "400 LAMPPOST1 street 1 100 0", "401 lamppost2 street 1 100 0", "end"}));
    EXPECT_EQ(CWellKnownModels::Get(WKM_LAMPPOST1), -1);
    EXPECT_EQ(CWellKnownModels::Get(WKM_LAMPPOST2), 401);
}

// The two names agree after their first three characters, "LOD" and "hi_", both leaving "tower".
// That links the far model to the detailed one, although the detailed one is declared on the later
// line. The distance of 900 makes a big building and 250 does not.
TEST_F(ObjectTypeFileTest, FarModelsBecomeBigBuildingsAtTheEndOfTheFile)
{
    Load(TextLines({"objs", "500 LODtower city 1 900 0", "501 hi_tower city 1 250 0", "end"}));
    ASSERT_NE(Atomic(500), nullptr);
    EXPECT_TRUE(Atomic(500)->flags & CAtomicModelInfo::kBigBuilding);
    EXPECT_EQ(Atomic(500)->relatedModel, Atomic(501));
    EXPECT_FALSE(Atomic(501)->flags & CAtomicModelInfo::kBigBuilding);
}

// Lines the loader must survive: each is traced or ignored and the lines after it still load.
TEST_F(ObjectTypeFileTest, MalformedLinesAreSkippedAndLoadingGoesOn)
{
    test::TraceCapture traces;
    // Forty characters against a field that keeps 23, so the check further down compares with the
    // first 23.
    const std::string longName(40, 'n');
    Load(TextLines({
        "weap",  // no such section
        "objs",
        "600 short",                           // fewer than four fields
        "601 " + longName + " street 1 70 1",  // a name longer than its field
        "6000 outside street 1 70 0",          // beyond the model table
        "-1 negative street 1 70 0",
        "602 four street 4 10 20 30 40 0",  // no such atomic count
        "603 twoofone street 2 70",         // the second distance and the flags missing
        "end",
        "hier",
        "604 nodictionary",
        "end",
        "path",
        "ped 4600 faraway",  // no path table for this id
        "2 1 1 16 16 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "boat 603 twoofone",  // a kind word that is neither: its nodes are consumed
        "2 1 1 16 16 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "0 -1 0 0 0 0 1",
        "ped 603 twoofone",
        "2 5 0 48 0 0 1",
        "end",
        "2dfx",
        "3000 0 0 0 255 255 255 255 1 1 0 0 1 1",  // no model of this id
        "603 0 0 0 255 255 255 255 0 \"corona",    // a light without its texture names
        "end",
        "objs",
        "605 last street 1 70 0",
        "end",
    }));

    EXPECT_EQ(CModelInfoStore::GetModelInfo(600), nullptr);
    ASSERT_NE(Atomic(601), nullptr);
    EXPECT_EQ(std::string(Atomic(601)->GetName()), longName.substr(0, 23));
    // Cutting the name must not shift the fields behind it: dictionary, distance and flags of the
    // same line still read correctly.
    EXPECT_STREQ(CTexDictionaryStore::GetSlotName(Atomic(601)->texDictionary), "street");
    EXPECT_EQ(Atomic(601)->flags, CAtomicModelInfo::kOneSided);
    EXPECT_EQ(Atomic(601)->drawDistances[0], 70.0f);
    EXPECT_EQ(CModelInfoStore::GetModelInfo(602), nullptr);
    ASSERT_NE(Atomic(603), nullptr);
    // A field missing at the end of a line leaves its default, here 0. The distances 70 and 0 then
    // count as a decrease, which may set the first-distinct bits, so the next check masks them out
    // before expecting no flags.
    EXPECT_EQ(Atomic(603)->drawDistances[1], 0.0f);
    EXPECT_EQ(Atomic(603)->flags & ~CAtomicModelInfo::kFirstDistinctMask, 0);
    EXPECT_EQ(CModelInfoStore::GetModelInfo(604), nullptr);

    // Reaching this group correctly needs all twelve nodes of both skipped groups to be consumed.
    // Its own nodes stop after one line, where "end" closes the section early.
    EXPECT_EQ(CPathGraph::GetPedPathEntry(603, 0)->type, 2) << "the group after the skipped ones is read";
    EXPECT_EQ(CPathGraph::GetPedPathEntry(603, 0)->next, 5);
    EXPECT_EQ(CPathGraph::GetPedPathEntry(603, 0)->x, 48);
    // The "boat" group also named model 603, so type 0 here shows that its nodes did not land in
    // the car table.
    EXPECT_EQ(CPathGraph::GetCarPathEntry(603, 0)->type, 0);

    // The light whose line breaks off inside the first texture name still takes an effect slot,
    // with no corona texture. The line for undeclared model 3000 takes none, which is why the
    // store count below is 1.
    ASSERT_EQ(Atomic(603)->num2dEffects, 1);
    EXPECT_EQ(Atomic(603)->Get2dEffect(0)->light.corona, nullptr);
    EXPECT_EQ(CModelInfoStore::Get2dEffectStore().count, 1);
    // Declared by the very last section, so it shows that nothing above stopped the load.
    ASSERT_NE(Atomic(605), nullptr);

    for (const char* text :
         {"Unknown object type section: weap", "Atomic count 4 of model four outside 1..3; line skipped",
          "2dfx of model 3000, which is not declared; line skipped",
          "Path group of model 4600 outside the path tables; its nodes are skipped"})
        EXPECT_TRUE(traces.HasTrace(text)) << text;
    EXPECT_TRUE(traces.HasTrace("Model id 6000 outside the model table; line skipped"));
    EXPECT_TRUE(traces.HasTrace("Model id -1 outside the model table; line skipped"));
}

// A number outside the range of its field is refused (traced) and the field keeps its default:
// a frequency beyond its class's list, a colour or a byte of a light above 255, a distance that is
// not finite; the model is still declared with the rest of its line.
TEST_F(ObjectTypeFileTest, ANumberOutsideItsFieldsRangeIsRefusedAndTraced)
{
    test::TraceCapture traces;
    Load(TextLines({
        "objs",
        "700 farwall street 1 1e39 0",
        "end",
        "cars",
        "701 car7 car7 car H SEVEN richfamily 1000000000 0 0 120 0.8",
        "end",
        "2dfx",
        "700 1 2 3 300 20 30 255 0 \"corona\" \"shad\" 50 8 2 10 999 0 0 0 0",
        "end",
    }));
    ASSERT_NE(Atomic(700), nullptr);
    // 1e39 is above the largest float, about 3.4e38, so it cannot be stored as a finite distance
    // and the field stays 0.
    EXPECT_EQ(Atomic(700)->drawDistances[0], 0.0f);
    ASSERT_NE(Vehicle(701), nullptr);
    EXPECT_EQ(CTraffic::classCounts[1], 0) << "the frequency is refused: no entries";
    // Refusing the frequency does not undo the class found from the word just before it.
    EXPECT_EQ(Vehicle(701)->vehicleClass, 1);
    ASSERT_EQ(Atomic(700)->num2dEffects, 1);
    const C2dEffect* light = Atomic(700)->Get2dEffect(0);
    // Only the refused component falls back to 0; green 20, blue 30 and alpha 255 come from the
    // same line unchanged.
    EXPECT_EQ(light->colour, CRGBA(0, 20, 30, 255));
    EXPECT_EQ(light->light.shadowIntensity, 0);
    EXPECT_FLOAT_EQ(light->light.range, 8.0f);
    for (const char* text : {"an object-type file: draw distance 1e39 is not a finite number; refused",
                             "an object-type file: frequency 1000000000 is outside 0..256; refused",
                             "an object-type file: red 300 is outside 0..255; refused",
                             "an object-type file: shadow intensity 999 is outside 0..255; refused"})
        EXPECT_TRUE(traces.HasTrace(text)) << text;
}

TEST_F(ObjectTypeFileTest, EffectTextureNamesAreCutAtTheirField)
{
    // 31 characters is the longest name that fits the texture name field. The file gives 38, and
    // the corona is found only if the reader cuts the name to the same 31.
    const std::string kept(31, 'c');
    MakeParticleDictionary({kept.c_str()});
    CDataFileLoader::LoadAtomicObject("1200 streetlight street 1 100 0");
    const std::string line = "1200 0 0 5 255 255 255 255 0 \"" + kept + "toolong\" \"noshadow\" 50 8 1 2 40 0 0 0 4";
    CDataFileLoader::Load2dEffect(line.c_str());
    ASSERT_EQ(Atomic(1200)->num2dEffects, 1);
    const C2dEffect::Light& light = Atomic(1200)->Get2dEffect(0)->light;
    ASSERT_NE(light.corona, nullptr);
    EXPECT_EQ(std::string(light.corona->name), kept);
    EXPECT_EQ(light.shadow, nullptr) << "the current dictionary has no such texture";
    // These values follow the closing quotes, so they show that the cut-off "toolong" was skipped
    // and not taken for the next field.
    EXPECT_FLOAT_EQ(light.coronaFarDistance, 50.0f);
    EXPECT_EQ(light.flags, 4);
}

TEST_F(ObjectTypeFileTest, PathKindWordsAreComparedExactly)
{
    // "PED" is no kind word, so its group must be consumed and stored in neither table. The loop
    // adds eleven empty nodes to the first one to make the full twelve; with fewer, the "ped 1301"
    // header would be swallowed as a node.
    std::string text = "path\nPED 1300 upper\n2 -1 1 16 0 0 1\n";
    for (int i = 1; i < 12; i++)
        text += "0 -1 0 0 0 0 1\n";
    text += "ped 1301 lower\n2 -1 1 16 0 0 1\nend\n";
    Load(text);
    EXPECT_EQ(CPathGraph::GetPedPathEntry(1300, 0)->type, 0);
    EXPECT_EQ(CPathGraph::GetCarPathEntry(1300, 0)->type, 0);
    EXPECT_EQ(CPathGraph::GetPedPathEntry(1301, 0)->type, 2);
}

TEST_F(ObjectTypeFileTest, ALineLongerThanTheBufferComesBackInTwoParts)
{
    // The first 255 bytes are a comment; the rest, "end", is a line of its own and leaves "objs",
    // so the next model line is outside any section.
    Load(TextLines(
        {"objs", "700 first street 1 70 0", "#" + std::string(254, 'x') + "end", "701 second street 1 70 0", "end"}));
    EXPECT_NE(Atomic(700), nullptr);
    EXPECT_EQ(CModelInfoStore::GetModelInfo(701), nullptr);
}

TEST_F(ObjectTypeFileTest, AFullCompositeInstanceStoreReportsItsSize)
{
    // The message is expected on standard output and not in the trace, so capturing has to begin
    // before the load.
    testing::internal::CaptureStdout();
    Load(TextLines({"objs", "800 part street 1 70 0", "sta combo 801 120", "800 part 0 0 0 1 1 1 0 0 1 1",
                    "800 part 5 0 0 1 1 1 0 0 1 1", "end", "end"}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Size of this thing:1 needs increasing");
    auto* combo = Model<CCompositeModelInfo>(801, MODEL_KIND_COMPOSITE);
    ASSERT_NE(combo, nullptr);
    // The store has room for one instance. The second part is dropped and the range still ends at
    // 1, so the composite does not reach past the store.
    EXPECT_EQ(combo->endInstance, 1);
}

// A reload updates models that are already declared and creates none. It needs the same kind and
// atomic count: crate goes from one atomic to two and is refused, newone was never declared, and
// gone is a timed line without a model.
TEST_F(ObjectTypeFileTest, ReloadReplacesDistancesAndFlagsOfTheSameModelOnly)
{
    Write("data/maps/krv3.ide", TextLines({"objs", "900 pier docks 2 100 50 0", "901 crate docks 1 40 0", "end", "2dfx",
                                           "900 0 0 0 0 0 0 0 1 1 0 0 1 1", "end"}));
    CDataFileLoader::LoadObjectTypes("DATA\\MAPS\\KRV3.IDE");
    ASSERT_EQ(Atomic(900)->GetFirstDistinct(), 1);
    ASSERT_EQ(Atomic(900)->num2dEffects, 1);

    test::TraceCapture traces;
    Write("data/maps/krv3.ide",
          TextLines({"objs", "900 pier docks 2 300 400 2", "901 crate docks 2 40 50 0", "902 newone docks 1 40 0",
                     "end", "tobj", "903 gone docks 1 40 0 1 2", "end", "2dfx", "901 0 0 0 0 0 0 0 1 1 0 0 1 1",
                     "901 0 0 0 0 0 0 0 1 1 0 0 1 1", "end"}));
    // Just the file name is passed, so the loader has to find the maps directory itself. The last
    // check of the test makes sure the current directory is the root again afterwards.
    CDataFileLoader::ReloadObjectTypes("KRV3.IDE");

    EXPECT_EQ(Atomic(900)->drawDistances[0], 300.0f);
    EXPECT_EQ(Atomic(900)->drawDistances[1], 400.0f);
    // The old distances 100 and 50 gave index 1. The new ones, 300 and 400, grow and would give 0
    // if computed afresh, so the 1 shows that the index is left alone.
    EXPECT_EQ(Atomic(900)->flags, CAtomicModelInfo::kNoFade | 1) << "the first-distinct index is kept";
    EXPECT_EQ(Atomic(901)->numAtomics, 1);
    EXPECT_EQ(CModelInfoStore::GetModelInfo(902), nullptr);
    EXPECT_EQ(CModelInfoStore::GetModelInfo(903), nullptr);
    EXPECT_TRUE(traces.HasTrace("Reloading object types from KRV3.IDE..."));
    EXPECT_TRUE(traces.HasTrace("Can't reload crate"));
    EXPECT_TRUE(traces.HasTrace("Can't reload newone"));
    EXPECT_TRUE(traces.HasTrace("Can't reload gone"));
    // Effects are rebuilt from the new file and not added to: pier loses its one effect, crate
    // gets two even though its object line was refused, and the store holds 2 and not 3.
    EXPECT_EQ(Atomic(900)->num2dEffects, 0);
    EXPECT_EQ(Atomic(901)->num2dEffects, 2);
    EXPECT_EQ(CModelInfoStore::Get2dEffectStore().count, 2);
    EXPECT_EQ(CFileAccess::GetCurrentDir(), CFileAccess::GetRootDir());
}

// A reloaded line sets or clears each flag it maps; the flags it does not map (the big-building
// flag of the level-of-detail set-up, the damaged look the renderer sets) stay as they were.
TEST_F(ObjectTypeFileTest, ReloadKeepsTheFlagsTheLineDoesNotMap)
{
    Write("data/maps/krv3.ide", TextLines({"objs", "910 tower city 1 500 3", "end"}));
    CDataFileLoader::LoadObjectTypes("DATA\\MAPS\\KRV3.IDE");
    CAtomicModelInfo* tower = Atomic(910);
    ASSERT_NE(tower, nullptr);
    // File flags 3 are 1 + 2, one-sided and no-fade; the big-building flag comes from the distance
    // of 500 during the first load.
    ASSERT_EQ(tower->flags, CAtomicModelInfo::kOneSided | CAtomicModelInfo::kNoFade | CAtomicModelInfo::kBigBuilding);
    // Set by hand to stand for a change made while the game runs. The pointer is used again after
    // the reload, which works because the model is updated in place.
    tower->flags |= CAtomicModelInfo::kDamagedLook;

    Write("data/maps/krv3.ide", TextLines({"objs", "910 tower city 1 500 65", "end"}));
    CDataFileLoader::ReloadObjectTypes("KRV3.IDE");
    // The new value 65 is 1 + 64: one-sided stays, no-depth-write is added and no-fade goes, since
    // bit 2 is now clear.
    EXPECT_EQ(tower->flags, CAtomicModelInfo::kOneSided | CAtomicModelInfo::kNoDepthWrite |
                                CAtomicModelInfo::kBigBuilding | CAtomicModelInfo::kDamagedLook);
}

TEST_F(ObjectTypeFileTest, ReloadPathsClearsTheTablesAndReadsOnlyThePaths)
{
    // Builds a complete group, header, given first node and eleven empty ones, so that the "end"
    // behind it closes the section and not a half-read group.
    const auto group = [](const char* header, const char* first) {
        std::vector<std::string> lines{header, first};
        for (int i = 1; i < 12; i++)
            lines.push_back("0 -1 0 0 0 0 1");
        return lines;
    };
    // Puts a node of type 2 into the tables for an id the file does not mention; finding type 0
    // there afterwards shows that the reload cleared them.
    CPathGraph::StorePedPathEntry(5, 0, 2, 3, 1, 1, 1, false);
    std::string text = "objs\n1100 road streets 1 100 0\nend\npath\n";
    for (const std::string& line : group("ped 1100 road", "2 -1 0 32 0 0 1"))
        text += line + "\n";
    text += "end\n";
    Write("data/maps/paths.ide", text);

    test::TraceCapture traces;
    CDataFileLoader::ReloadPaths("DATA\\MAPS\\PATHS.IDE");
    EXPECT_TRUE(traces.HasTrace("Reloading paths from DATA\\MAPS\\PATHS.IDE..."));
    EXPECT_EQ(CPathGraph::GetPedPathEntry(5, 0)->type, 0) << "the tables were made anew";
    // The node is stored under id 1100 although no such model exists, so path entries do not
    // depend on a declared model.
    EXPECT_EQ(CPathGraph::GetPedPathEntry(1100, 0)->type, 2);
    EXPECT_EQ(CPathGraph::GetPedPathEntry(1100, 0)->x, 32);
    EXPECT_EQ(CModelInfoStore::GetModelInfo(1100), nullptr) << "object lines are not read again";
}

}  // namespace
