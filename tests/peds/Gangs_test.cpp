// The gangs' records: the scripts' changes saved and read back in the "GNG" block, the block's
// header left unread and a short block refused, gangs outside the nine refused, a car model that
// is no vehicle's counting as none, and the ped model override as the population reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "core/Random.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Gangs.h"
#include "peds/Population.h"
#include "support/GangBlockWriter.h"
#include "support/ModelStoresFixture.h"
#include "support/TraceCapture.h"

namespace {

constexpr int32_t kGangCar = 150;
constexpr int32_t kNotACar = 151;  // an atomic model

class GangsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::StartModelStores();
        CModelInfoStore::AddVehicleModel(kGangCar);
        CModelInfoStore::AddAtomicModel(kNotACar);
        CGangs::Initialise();
    }
    void TearDown() override
    {
        CGangs::Shutdown();
        test::StopModelStores();
    }

    static std::vector<uint8_t> Saved()
    {
        std::vector<uint8_t> block(CGangs::kSaveBlockSize);
        uint32_t length = 0;
        EXPECT_TRUE(CGangs::Save(block.data(), static_cast<uint32_t>(block.size()), length));
        EXPECT_EQ(length, CGangs::kSaveBlockSize);
        return block;
    }
};

// What the scripts set is saved field by field as the writer lays the block out, and comes back
// after the program's start values; two runs that set the same save the same bytes.
TEST_F(GangsTest, TheScriptsChangesComeBackFromTheSavedBlock)
{
    CGangs::SetVehicleModel(2, kGangCar);
    CGangs::SetWeapons(2, WEAPONTYPE_UZI, WEAPONTYPE_SHOTGUN);
    CGangs::SetPedModelOverride(2, 0);
    CGangs::SetPedModelOverride(5, 5);
    const std::vector<uint8_t> saved = Saved();

    test::GangBlockFields expected;
    const int32_t defaults[] = {134, 132, 137, 136, 135, 138, 139, -1, -1};
    for (int32_t gang = 0; gang < CGangs::kNumGangs; gang++)
        expected.gangs[gang].vehicleModel = defaults[gang];
    expected.gangs[2] = {kGangCar, 0, 0, 0, WEAPONTYPE_UZI, WEAPONTYPE_SHOTGUN};
    expected.gangs[5].pedModelOverride = 5;
    EXPECT_EQ(saved, test::WriteGangBlock(expected));

    CGangs::Shutdown();
    CGangs::Initialise();
    EXPECT_EQ(Saved(), test::WriteGangBlock([&] {
                  test::GangBlockFields fresh = expected;
                  fresh.gangs[2] = {defaults[2], -1, 0, 0, 0, 0};
                  fresh.gangs[5].pedModelOverride = -1;
                  return fresh;
              }()))
        << "a fresh run saves the start values, its spare fields 0";

    ASSERT_TRUE(CGangs::Load(saved.data(), static_cast<uint32_t>(saved.size())));
    EXPECT_EQ(CGangs::GetVehicleModel(2), kGangCar);
    EXPECT_EQ(CGangs::gangs[2].weapon1, WEAPONTYPE_UZI);
    EXPECT_EQ(CGangs::gangs[2].weapon2, WEAPONTYPE_SHOTGUN);
    EXPECT_EQ(CGangs::GetPedModelOverride(2), 0);
    EXPECT_EQ(CGangs::GetPedModelOverride(5), 5);
    EXPECT_EQ(CGangs::gangs[7].vehicleModel, -1);
    EXPECT_EQ(CGangs::gangs[8].vehicleModel, -1);
    EXPECT_EQ(Saved(), saved);
}

// Written blocks as a saved game hands them over: the tag and the length word are not read, the
// spare fields are kept, a block longer than the records reads them, and one shorter is refused
// with the records left as they were.
TEST_F(GangsTest, TheBlocksHeaderIsNotReadAndAShortBlockIsRefused)
{
    struct Case
    {
        const char* what;
        std::array<char, 3> tag;
        uint32_t length;
        size_t size;  // bytes handed over
        bool read;
    };
    const Case cases[] = {
        {"the block", {'G', 'N', 'G'}, 144, 152, true},
        {"a damaged tag", {'X', '?', 'g'}, 144, 152, true},
        {"a wrong length word", {'G', 'N', 'G'}, 7, 152, true},
        {"more bytes than the block", {'G', 'N', 'G'}, 144, 200, true},
        {"one byte short", {'G', 'N', 'G'}, 144, 151, false},
        {"nothing after the header", {'G', 'N', 'G'}, 144, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGangs::Shutdown();
        CGangs::gangs[4].weapon1 = WEAPONTYPE_COLT45;
        test::GangBlockFields fields;
        fields.tag = c.tag;
        fields.length = c.length;
        fields.gangs[4] = {kGangCar, 3, 0xA5, -300, WEAPONTYPE_AK47, 99};
        std::vector<uint8_t> bytes = test::WriteGangBlock(fields);
        bytes.resize(c.size, 0xEE);
        test::TraceCapture traces;
        EXPECT_EQ(CGangs::Load(bytes.data(), static_cast<uint32_t>(bytes.size())), c.read);
        const CGangInfo& gang = CGangs::gangs[4];
        if (c.read) {
            EXPECT_EQ(gang.vehicleModel, kGangCar);
            EXPECT_EQ(gang.pedModelOverride, 3);
            EXPECT_EQ(gang.spareByte, 0xA5);
            EXPECT_EQ(gang.spareHalf, -300);
            EXPECT_EQ(gang.weapon1, WEAPONTYPE_AK47);
            EXPECT_EQ(gang.weapon2, 99) << "kept as given; the weapon slots refuse it";
            EXPECT_EQ(CGangs::gangs[0].vehicleModel, -1) << "the block's gang 0";
        } else {
            EXPECT_FALSE(traces.Traces().empty());
            EXPECT_EQ(gang.weapon1, WEAPONTYPE_COLT45) << "the records are kept";
            EXPECT_EQ(gang.vehicleModel, 121);
        }
    }
}

// A gang outside 0..8 changes nothing and has no override; a car model that is neither -1 nor a
// vehicle's, set by a script or read from a block, is traced and counts as none where it is used.
TEST_F(GangsTest, BadGangsAndCarModelsAreRefused)
{
    test::TraceCapture traces;
    for (int32_t gang : {-1, 9, 32767}) {
        SCOPED_TRACE(gang);
        traces.Clear();
        CGangs::SetVehicleModel(gang, kGangCar);
        CGangs::SetWeapons(gang, WEAPONTYPE_UZI, WEAPONTYPE_UZI);
        CGangs::SetPedModelOverride(gang, 0);
        EXPECT_EQ(CGangs::GetPedModelOverride(gang), -1);
        EXPECT_EQ(CGangs::GetVehicleModel(gang), -1);
        EXPECT_EQ(traces.Traces().size(), 4u);
    }
    for (const CGangInfo& gang : CGangs::gangs) {
        EXPECT_NE(gang.vehicleModel, kGangCar);
        EXPECT_EQ(gang.weapon1, 0);
        EXPECT_EQ(gang.pedModelOverride, -1);
    }

    struct Case
    {
        int32_t model;
        int32_t reads;
        bool traced;
    };
    const Case cases[] = {{kGangCar, kGangCar, false}, {-1, -1, false}, {kNotACar, -1, true},
                          {-7, -1, true},              {99999, -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        traces.Clear();
        CGangs::SetVehicleModel(1, c.model);
        EXPECT_EQ(CGangs::GetVehicleModel(1), c.reads);
        EXPECT_EQ(CGangs::gangs[1].vehicleModel, c.model) << "the record keeps what it was given";
        EXPECT_EQ(!traces.Traces().empty(), c.traced);

        test::GangBlockFields fields;
        fields.gangs[6].vehicleModel = c.model;
        const std::vector<uint8_t> bytes = test::WriteGangBlock(fields);
        traces.Clear();
        ASSERT_TRUE(CGangs::Load(bytes.data(), static_cast<uint32_t>(bytes.size())));
        EXPECT_EQ(CGangs::GetVehicleModel(6), c.reads);
        EXPECT_EQ(!traces.Traces().empty(), c.traced);
    }
}

// The population's model for a gang member by the override: either model at random for -1, the
// first for 0, the second for 5 as for any other value.
TEST_F(GangsTest, TheOverrideChoosesThePopulationsModel)
{
    struct Case
    {
        int8_t value;
        std::set<int32_t> models;  // gang 3's models are 16 and 17
    };
    const Case cases[] = {{-1, {16, 17}}, {0, {16}}, {5, {17}}, {1, {17}}};
    SeedRandomNumber(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CGangs::SetPedModelOverride(3, c.value);
        std::set<int32_t> seen;
        for (int i = 0; i < 64; i++)
            seen.insert(CPopulation::ChooseGangModel(3));
        EXPECT_EQ(seen, c.models);
    }
}

}  // namespace
