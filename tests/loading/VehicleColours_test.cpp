// Vehicle colours and the choices of a new vehicle: the colour file, the pairs each model cycles
// through, the colours put into the body materials, the extra components the component rules
// choose, and the passenger seats of a model.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Pools.h"
#include "core/Random.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileFixture.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Material.h"
#include "platform/kit/Raster.h"
#include "platform/kit/Texture.h"
#include "render/Weather.h"
#include "support/CarColoursWriter.h"
#include "support/TraceCapture.h"
#include "vehicles/Car.h"
#include "vehicles/Vehicle.h"

namespace {

// A game folder with the model stores and the kit; the colour table is freed after each test.
class VehicleColours : public test::DataFileTest
{
protected:
    // The colour table, its textures and the weather are static state that would carry over into
    // the next test. They go before the base fixture's teardown, because the colour textures are
    // kit objects and the base supplies the kit.
    void TearDown() override
    {
        CVehicleModelInfo::DeleteVehicleColours();
        CWeather::Shutdown();
        test::DataFileTest::TearDown();
    }

    // Only writes the file; each test calls LoadVehicleColours itself, so it can set up models or
    // start a trace capture first. crlf picks the line endings.
    void WriteColours(const test::CarColoursFile& file, bool crlf = false)
    {
        Write("data/carcols.dat", test::WriteCarColours(file, crlf));
    }

    // The name matters as much as the id, since the colour file refers to models by name. The
    // model stays with the store, so no test deletes it.
    static CVehicleModelInfo* Vehicle(int32_t id, const char* name)
    {
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(id);
        model->SetName(name);
        return model;
    }

    // The two arrays run in parallel and only the first numColourPairs entries count; what lies
    // behind them is not compared.
    static std::vector<std::array<int, 2>> PairsOf(const CVehicleModelInfo* model)
    {
        std::vector<std::array<int, 2>> pairs;
        for (int i = 0; i < model->numColourPairs; i++)
            pairs.push_back({model->primaryColours[i], model->secondaryColours[i]});
        return pairs;
    }
};

// Alpha has to be 255 as well, so a slot with the right red, green and blue but another alpha does
// not match.
bool IsColour(const CRGBA& colour, int r, int g, int b)
{
    return colour.r == r && colour.g == g && colour.b == b && colour.a == 255;
}

// The texels of a colour texture, each as 0xRRGGBB.
std::vector<uint32_t> Texels(kit::Texture* texture)
{
    std::vector<uint32_t> texels;
    kit::Raster* raster = texture->raster;
    // If the raster cannot be locked the list stays empty, which fails the comparison with four
    // texels instead of reading through a null pointer.
    const uint8_t* pixels = kit::RasterLock(raster, 0, kit::RASTER_LOCK_READ);
    if (!pixels)
        return texels;
    // Rows are read as tightly packed, with no stride. Bytes 50, 100, 200, 255 give 0xC86432, the
    // form in which the tests build the expected value; alpha is dropped.
    for (int i = 0; i < raster->width * raster->height; i++)  // 8888: bytes B, G, R, A
        texels.push_back(uint32_t(pixels[4 * i + 2]) << 16 | uint32_t(pixels[4 * i + 1]) << 8 | pixels[4 * i]);
    kit::RasterUnlock(raster);
    return texels;
}

}  // namespace

// ---- the colour file ----------------------------------------------------------------------------------

TEST_F(VehicleColours, TheFileFillsTheColourSlotsAndTheModelsPairs)
{
    // Both line endings must give the same result. Each pass starts from a freshly initialised
    // store, so ids 90 to 92 can be added again and no pairs are left from the pass before.
    for (bool crlf : {false, true}) {
        CModelInfoStore::Init();
        CVehicleModelInfo* sedan = Vehicle(90, "sedan");
        CVehicleModelInfo* cargo = Vehicle(91, "cargovan");
        // A model that exists under this name but is not a vehicle: its colour line must be
        // refused just like that of an unknown name.
        CModelInfoStore::AddAtomicModel(92)->SetName("lamp");
        test::CarColoursFile file;
        file.colours = {{10, 20, 30}, {200, 100, 50}, {0, 0, 255}};
        // "SEDAN" has to find the model named "sedan", so names match whatever their case. The 900
        // letters check that a very long name is read whole.
        file.models = {
            {"SEDAN", {{1, 2}, {2, 0}, {0, 1}}},
            {"cargovan", {{2, 2}, {-1, 0}, {1, 256}, {0, 0}}},  // pairs out of 0..255 are left out
            {"nobody", {{1, 1}}},
            {"lamp", {{1, 1}}},
            {std::string(900, 'x'), {{1, 1}}},
        };
        WriteColours(file, crlf);

        test::TraceCapture traces;
        CVehicleModelInfo::LoadVehicleColours();
        EXPECT_TRUE(IsColour(CVehicleModelInfo::colourTable[0], 10, 20, 30));
        EXPECT_TRUE(IsColour(CVehicleModelInfo::colourTable[1], 200, 100, 50));
        EXPECT_TRUE(IsColour(CVehicleModelInfo::colourTable[2], 0, 0, 255));
        EXPECT_EQ(CVehicleModelInfo::colourTable[3], CRGBA());
        for (int i = 0; i < 3; i++) {
            kit::Texture* texture = CVehicleModelInfo::colourTextures[i];
            ASSERT_NE(texture, nullptr) << i;
            // The leading '@' marks a texture as a colour texture. ApplyColours depends on this
            // mark to tell paint it may replace from a real texture.
            EXPECT_EQ(texture->name[0], '@') << i;
            const CRGBA& c = CVehicleModelInfo::colourTable[i];
            const uint32_t rgb = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
            EXPECT_EQ(Texels(texture), std::vector<uint32_t>(4, rgb)) << i;
        }
        EXPECT_EQ(CVehicleModelInfo::colourTextures[3], nullptr);

        EXPECT_EQ(PairsOf(sedan), (std::vector<std::array<int, 2>>{{1, 2}, {2, 0}, {0, 1}}));
        // The two refused pairs leave no gaps: {2, 2} and {0, 0} move up to indices 0 and 1, and
        // the count is 2, not 4.
        EXPECT_EQ(PairsOf(cargo), (std::vector<std::array<int, 2>>{{2, 2}, {0, 0}}));
        EXPECT_TRUE(traces.HasTrace("No vehicle model nobody for its colours"));
        EXPECT_TRUE(traces.HasTrace("No vehicle model lamp for its colours"));
        EXPECT_TRUE(traces.HasTrace("No vehicle model " + std::string(900, 'x') + " for its colours"));
        // Empties the slots before the next pass, so its textures must come from its own load.
        // TearDown deletes once more, so deleting an already empty table has to work.
        CVehicleModelInfo::DeleteVehicleColours();
    }
}

// A colour is 0..255: one outside it is refused (traced); in a colour line that part is 0, and a
// pair that holds one is left out.
TEST_F(VehicleColours, AColourOutsideItsRangeIsRefusedAndTraced)
{
    CModelInfoStore::Init();
    CVehicleModelInfo* sedan = Vehicle(90, "sedan");
    // The three pairs are (1, 2), (3, 6666666600) and (4, 5). The large number does not fit in 32
    // bits, so a reader that let it wrap could take it for a valid colour.
    Write("data/carcols.dat", "col\n300 20 30\n10 -5 7\nend\ncar\nsedan 1 2 3 6666666600 4 5\nend\n");
    test::TraceCapture traces;
    CVehicleModelInfo::LoadVehicleColours();
    // 300 becomes 0 and is not clamped to 255; the other two parts of the line are kept.
    EXPECT_TRUE(IsColour(CVehicleModelInfo::colourTable[0], 0, 20, 30));
    EXPECT_TRUE(IsColour(CVehicleModelInfo::colourTable[1], 10, 0, 7));
    // The 3 is dropped along with its refused partner, and reading goes on in step, so 4 and 5
    // still form a pair.
    EXPECT_EQ(PairsOf(sedan), (std::vector<std::array<int, 2>>{{1, 2}, {4, 5}}));
    for (const char* trace : {"CARCOLS.DAT: red 300 is outside 0..255; refused",
                              "CARCOLS.DAT: green -5 is outside 0..255; refused",
                              "CARCOLS.DAT: colour of a pair 6666666600 is outside 0..255; refused"})
        EXPECT_TRUE(traces.HasTrace(trace)) << trace;
}

TEST_F(VehicleColours, ColoursPastTheLastSlotAreTracedAndLeftOut)
{
    test::CarColoursFile file;
    // Two colours more than there are slots. Entry 255 is {255, 7, 9} and belongs in the last
    // slot.
    for (int i = 0; i < CVehicleModelInfo::kNumColours + 2; i++)
        file.colours.push_back({i % 256, 7, 9});
    // A value unlike its neighbours, so that an extra colour written over the last slot would show
    // up in the check of slot 255.
    file.colours.back() = {1, 1, 1};
    WriteColours(file);
    test::TraceCapture traces;
    CVehicleModelInfo::LoadVehicleColours();
    // One trace for each colour that found no slot, entries 256 and 257.
    EXPECT_EQ(std::count(traces.Traces().begin(), traces.Traces().end(), "Size of this thing:256 needs increasing"), 2);
    EXPECT_TRUE(IsColour(CVehicleModelInfo::colourTable[255], 255, 7, 9));
    EXPECT_NE(CVehicleModelInfo::colourTextures[255], nullptr);
}

TEST_F(VehicleColours, WithoutTheFileNoSlotHasAColourAndNoModelPairs)
{
    // The first load fills slot 0, so the second has something to clear; otherwise the test would
    // pass on a table that was empty all along.
    test::CarColoursFile file;
    file.colours = {{1, 2, 3}};
    WriteColours(file);
    CVehicleModelInfo::LoadVehicleColours();
    ASSERT_NE(CVehicleModelInfo::colourTextures[0], nullptr);

    // A second load without the file empties the table again.
    ASSERT_TRUE(os::RemoveFile(mTemp.Path("game/data/carcols.dat").c_str()));
    CVehicleModelInfo* sedan = Vehicle(90, "sedan");
    CVehicleModelInfo::LoadVehicleColours();
    EXPECT_EQ(CVehicleModelInfo::colourTable[0], CRGBA());
    EXPECT_EQ(CVehicleModelInfo::colourTextures[0], nullptr);
    EXPECT_EQ(sedan->numColourPairs, 0);
    // Starting from 9 shows that ChooseNextColours writes both zeros itself when the model has no
    // pairs, and does not leave the caller's values.
    uint8_t primary = 9, secondary = 9;
    sedan->ChooseNextColours(primary, secondary);
    EXPECT_EQ(primary, 0);
    EXPECT_EQ(secondary, 0);
}

// ---- choosing and applying colours -----------------------------------------------------------------------

TEST_F(VehicleColours, ThreePairsCycleAndThePlayersOwnPairIsPassedOver)
{
    CVehicleModelInfo* sedan = Vehicle(90, "sedan");
    sedan->numColourPairs = 3;
    // Each secondary is its primary plus 10, so a mixed-up pair is noticed, and primary minus 10
    // gives the index of the pair.
    const uint8_t primaries[] = {10, 11, 12}, secondaries[] = {20, 21, 22};
    std::copy(std::begin(primaries), std::end(primaries), sedan->primaryColours);
    std::copy(std::begin(secondaries), std::end(secondaries), sedan->secondaryColours);

    std::vector<int> chosen;
    for (int i = 0; i < 4; i++) {
        uint8_t primary = 0, secondary = 0;
        sedan->ChooseNextColours(primary, secondary);
        EXPECT_EQ(secondary, primary + 10);
        chosen.push_back(primary - 10);
    }
    // The index moves on before the pair is read, so a new model starts with pair 1, and pair 0
    // comes up after the last one.
    EXPECT_EQ(chosen, (std::vector<int>{1, 2, 0, 1}));

    // The player drives a sedan of the third pair: the next sedan takes the first.
    CPools::Initialise();
    // The four calls above ended on pair 1, so pair 2, colours 12 and 22, is next in turn. This
    // car wears exactly that pair, which makes the choice step on and wrap to pair 0.
    auto* car = new CCar(90, VEHICLE_CREATION_MISSION);
    car->m_nPrimaryColour = 12;
    car->m_nSecondaryColour = 22;
    auto* player = new CPlayerPed();
    player->m_pVehicle = car;
    player->m_bInVehicle = 1;
    gPlayers[0].ped = player;
    uint8_t primary = 0, secondary = 0;
    sedan->ChooseNextColours(primary, secondary);
    EXPECT_EQ(primary, 10);
    EXPECT_EQ(secondary, 20);
    // Undone in the reverse order of the set-up: the global slot lets go of the ped before it is
    // deleted, the ped goes before the car it points to, and the pools close last.
    gPlayers[0].Clear();
    delete player;
    delete car;
    CPools::Shutdown();
}

TEST_F(VehicleColours, AnotherPairIsDrawnWhileItIsTheOneLastChosen)
{
    SeedRandomNumber(1234);
    CVehicleModelInfo* sedan = Vehicle(90, "sedan");
    sedan->numColourPairs = 2;
    sedan->primaryColours[0] = 1;
    sedan->secondaryColours[0] = 1;
    sedan->primaryColours[1] = 2;
    sedan->secondaryColours[1] = 3;
    for (int i = 0; i < 20; i++) {
        uint8_t primary = 1, secondary = 1;
        // Set again in each round, because the call stores the pair it settles on. The pair passed
        // in thus equals the last one every time and has to be replaced.
        sedan->lastPrimaryColour = 1;
        sedan->lastSecondaryColour = 1;
        sedan->AvoidSameColours(primary, secondary);
        // With two pairs a single draw could return the same pair again, so twenty rounds make it
        // very unlikely that a missing redraw goes unnoticed.
        EXPECT_EQ(primary, 2) << i;
        EXPECT_EQ(secondary, 3) << i;
        EXPECT_EQ(sedan->lastPrimaryColour, 2);
        EXPECT_EQ(sedan->lastSecondaryColour, 3);
    }

    // With one pair there is nothing else to take.
    sedan->numColourPairs = 1;
    // The loop left 2 and 3 as the last colours, so this pair is a repeat too. Drawing until a
    // different pair came up might not end with one pair, so the input has to stay as it is.
    uint8_t primary = 2, secondary = 3;
    sedan->AvoidSameColours(primary, secondary);
    EXPECT_EQ(primary, 2);
    EXPECT_EQ(secondary, 3);
}

TEST_F(VehicleColours, ATexturedMaterialTakesTheColourAndAnUntexturedOneTheColoursTexture)
{
    test::CarColoursFile file;
    file.colours = {{0, 0, 0}, {200, 100, 50}, {10, 20, 30}};
    WriteColours(file);
    CVehicleModelInfo::LoadVehicleColours();

    kit::Material* textured = kit::MaterialCreate();
    kit::Texture* paint = kit::TextureCreate(nullptr);
    kit::TextureSetName(paint, "paint");
    kit::MaterialSetTexture(textured, paint);
    kit::Material* untextured = kit::MaterialCreate();
    kit::Material* marked = kit::MaterialCreate();  // wears a colour texture (the marked "white")
    kit::Texture* white = kit::TextureCreate(nullptr);
    // The '@' at the front is what counts: ApplyColours swaps this texture for that of the colour,
    // while "paint" keeps its place.
    kit::TextureSetName(white, "@hite");
    kit::MaterialSetTexture(marked, white);

    CVehicleModelInfo* sedan = Vehicle(90, "sedan");
    sedan->firstColourMaterials[0] = textured;
    sedan->firstColourMaterials[1] = untextured;
    // The material lists end at a null entry, so each list needs one after its last material.
    sedan->firstColourMaterials[2] = nullptr;
    sedan->secondColourMaterials[0] = marked;
    sedan->secondColourMaterials[1] = nullptr;

    sedan->ApplyColours(1, 2);
    EXPECT_EQ(textured->texture, paint);
    EXPECT_EQ(textured->colour.red, 200);
    EXPECT_EQ(textured->colour.green, 100);
    EXPECT_EQ(textured->colour.blue, 50);
    EXPECT_EQ(untextured->texture, CVehicleModelInfo::colourTextures[1]);
    // The colour comes from the texture here, so the material's own colour stays at full strength
    // and does not tint it a second time.
    EXPECT_EQ(untextured->colour.red, 255);
    EXPECT_EQ(marked->texture, CVehicleModelInfo::colourTextures[2]);
    EXPECT_EQ(sedan->currentPrimaryColour, 1);
    EXPECT_EQ(sedan->currentSecondaryColour, 2);

    // Colours already applied are left alone; a new one is put in.
    textured->colour.red = 7;
    // The 7 serves as a marker: had the same pair been applied again, red would be back at 200.
    sedan->ApplyColours(1, 2);
    EXPECT_EQ(textured->colour.red, 7);
    sedan->ApplyColours(2, 1);
    EXPECT_EQ(textured->colour.red, 10);
    EXPECT_EQ(untextured->texture, CVehicleModelInfo::colourTextures[2]);
    EXPECT_EQ(marked->texture, CVehicleModelInfo::colourTextures[1]);

    // The test frees only what it created, materials before textures. The colour textures belong
    // to the table and are freed in TearDown.
    for (kit::Material* material : {textured, untextured, marked})
        kit::MaterialDestroy(material);
    kit::TextureDestroy(paint);
    kit::TextureDestroy(white);
}

// ---- extra components --------------------------------------------------------------------------------------

TEST_F(VehicleColours, TheComponentRulesChooseTheExtras)
{
    // How often each choice comes up in 3000 vehicles; -1 is none.
    using Shares = std::map<int, double>;
    struct Case
    {
        const char* name;
        // The low 16 bits hold the rule of the first choice, the high 16 that of the second. In
        // each, the top hex digit is the type and the other three are component groups, read from
        // the lowest up: 0x1103 is type 1 with 3, 0 and 1.
        uint32_t rules;
        int32_t extras;
        bool rain;
        // In these cases a rule of its own decides the second choice. Without one, it is drawn
        // freely if the first choice's rule applies, and is otherwise none.
        Shares first, second;
    };
    // Two times in three one of the extras that no applying rule lists, else none.
    const double third = 1.0 / 3.0, ofFive = 2.0 / 15.0, ofThree = 2.0 / 9.0, ofTwo = third;
    // One third for none leaves two thirds to share: 2/15 each for five extras, 2/9 for three, 1/3
    // for two.
    const Shares anyOfFive = {{-1, third}, {0, ofFive}, {1, ofFive}, {2, ofFive}, {3, ofFive}, {4, ofFive}};
    const Case cases[] = {
        // The rule lists 3, 1 and 0 (the zero group below the 1 counts, not those above it).
        {"rain rule of 3 and 1 in the rain",
         0x2013,
         5,
         true,
         {{3, 0.5}, {1, 0.5}},
         {{-1, third}, {2, ofTwo}, {4, ofTwo}}},
        {"rain rule of 3 and 1 in the dry", 0x2013, 5, false, anyOfFive, {{-1, 1.0}}},
        {"3, 0 and 1", 0x1103, 5, false, {{3, third}, {0, third}, {1, third}}, {{-1, third}, {2, ofTwo}, {4, ofTwo}}},
        {"no rules", 0x0000, 5, false, anyOfFive, {{-1, 1.0}}},
        {"a rule of type 3 leaves out 1 and 2",
         0x3F21,
         5,
         false,
         {{-1, 1.0}},
         {{-1, third}, {0, ofThree}, {3, ofThree}, {4, ofThree}}},
        {"rule 2 of 4 alone leaves out 4 and 0",
         0x10040000,
         5,
         false,
         {{-1, third}, {1, ofThree}, {2, ofThree}, {3, ofThree}},
         {{4, 1.0}}},
        {"rule 2 of 5, rule 1 of 0 or 1", 0x10051010, 6, false, {{0, 0.5}, {1, 0.5}}, {{5, 1.0}}},
    };
    SeedRandomNumber(77);
    // With 3000 runs the standard error of a share of one half is about 0.009, so the tolerance of
    // 0.04 leaves more than four of them. The fixed seed keeps the result repeatable.
    constexpr int kRuns = 3000;
    for (const Case& c : cases) {
        // Resets the weather for each case, so that the rain of one does not make a rain rule
        // apply in the next.
        CWeather::Init();
        if (c.rain)
            CWeather::newWeatherType = WEATHER_RAINY;
        CVehicleModelInfo* model = Vehicle(90, "sedan");
        model->componentRules = c.rules;
        model->numExtraComponents = c.extras;
        std::map<int, int> firstCounts, secondCounts;
        for (int i = 0; i < kRuns; i++) {
            firstCounts[model->ChooseComponent1()]++;
            secondCounts[model->ChooseComponent2()]++;
        }
        for (const auto& [counts, shares, which] :
             {std::tuple{&firstCounts, &c.first, "first"}, std::tuple{&secondCounts, &c.second, "second"}}) {
            // The sets must match exactly, as a rarely chosen wrong component would slip through
            // the tolerance. They are gathered before the shares are checked, because indexing the
            // counts below adds an entry for a missing key.
            std::set<int> seen, expected;
            for (const auto& entry : *counts)
                seen.insert(entry.first);
            for (const auto& entry : *shares)
                expected.insert(entry.first);
            EXPECT_EQ(seen, expected) << c.name << ", " << which;
            for (const auto& [component, share] : *shares)
                EXPECT_NEAR(double((*counts)[component]) / kRuns, share, 0.04)
                    << c.name << ", " << which << " " << component;
        }
        CModelInfoStore::Init();
    }
}

TEST_F(VehicleColours, ARuleOfAnEmptyGroupBelowAUsedOneCanChooseFifteen)
{
    // Groups 15, 15, 3: one group counts, and the choice is taken from the lowest group.
    SeedRandomNumber(5);
    for (int i = 0; i < 50; i++)
        EXPECT_EQ(CVehicleModelInfo::ChooseFromRule(1, 0x3FF), 15);
    // Type 3 only names components to leave out and type 0 is no rule, so neither chooses
    // anything, although groups 2 and 1 are listed.
    EXPECT_EQ(CVehicleModelInfo::ChooseFromRule(3, 0x012), -1);
    EXPECT_EQ(CVehicleModelInfo::ChooseFromRule(0, 0x012), -1);
    // An all-zero list under type 1 still chooses component 0, which is a real extra and not the
    // -1 for none.
    EXPECT_EQ(CVehicleModelInfo::ChooseFromRule(1, 0x000), 0);
}

TEST_F(VehicleColours, AForcedExtraIsTakenOnceAndThenChosenFreely)
{
    CVehicleModelInfo* model = Vehicle(90, "sedan");
    model->componentRules = 0x2013;  // only in the rain
    model->numExtraComponents = 3;
    CVehicleModelInfo::forcedComponent1 = 2;
    // 9 lies beyond the three extras on purpose: a forced component is returned as it is, without
    // a check against the count.
    CVehicleModelInfo::forcedComponent2 = 9;
    EXPECT_EQ(model->ChooseComponent1(), 2);
    EXPECT_EQ(model->ChooseComponent2(), 9);
    // Taking a forced component resets it, so it affects one choice and not those of later
    // vehicles.
    EXPECT_EQ(CVehicleModelInfo::forcedComponent1, CVehicleModelInfo::kNoForcedComponent);
    EXPECT_EQ(CVehicleModelInfo::forcedComponent2, CVehicleModelInfo::kNoForcedComponent);
    // Nothing is forced any more. The rain rule does not apply in the dry and the high half is
    // zero, so the second choice is none, as in the dry case above.
    EXPECT_EQ(model->ChooseComponent2(), -1);
}

// ---- passengers -------------------------------------------------------------------------------------------

TEST_F(VehicleColours, PassengerSeatsFollowTheDoorsWithTheirExceptions)
{
    struct Case
    {
        int32_t id;
        int doors;  // -1: no vehicle model there
        int32_t seats;
    };
    // The usual count is doors less one, for the driver: 4 gives 3 and 2 gives 1. Ids 124, 97 and
    // 127 have their own numbers, but 127 gets its 8 only with doors. No doors gives 1, except for
    // 131 with 0, and an id without a vehicle model also gives 1.
    const Case cases[] = {
        {90, 4, 3}, {91, 2, 1},  {124, 4, 2}, {97, 4, 1},  {127, 2, 8}, {127, 0, 1},
        {92, 0, 1}, {131, 0, 0}, {131, 2, 1}, {93, -1, 1}, {-5, -1, 1},
    };
    for (const Case& c : cases) {
        // Ids 127 and 131 come up twice with different door counts, so each case needs a store
        // without the previous model.
        CModelInfoStore::Init();
        // Where no vehicle is wanted, id 93 still gets an atomic model, to show that the type is
        // checked. A negative id cannot be added to the store and is passed in as it is.
        if (c.doors >= 0)
            Vehicle(c.id, "v")->doorCount = uint8_t(c.doors);
        else if (c.id >= 0)
            CModelInfoStore::AddAtomicModel(c.id);
        EXPECT_EQ(CVehicleModelInfo::GetMaximumNumberOfPassengers(c.id), c.seats) << c.id << " with " << c.doors;
    }
}
