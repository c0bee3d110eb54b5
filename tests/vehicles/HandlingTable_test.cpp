// The handling table and its file: the columns of a line into a record with their conversions,
// the derived values and the drag-limited top speed, the identifiers matched whole and by prefix,
// the default record of a model whose identifier matched none, and the file's bad forms.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "support/DataFolderFixture.h"
#include "support/HandlingFileWriter.h"
#include "support/ModelStoresFixture.h"
#include "support/TraceCapture.h"
#include "vehicles/HandlingTable.h"

namespace {

using test::HandlingColumns;
using test::HandlingFileWriter;

// The indices are slots in CHandlingTable::kIdentifiers, whose order fixes them: slot 0 holds
// LANDSTAL and slot 56 ZEBRACAB. If the identifiers are reordered, these constants have to move
// with them.
constexpr int32_t kTaxi = 20;
constexpr int32_t kPolice = 25;
constexpr int32_t kBus = 30;
constexpr int32_t kRcBandit = 40;
// The number of entries doubles as the "not found" index. It is one past the last slot, so it also
// bounds the loops over the whole table.
constexpr int32_t kNone = CHandlingTable::kNumHandlingEntries;

// The table is static state shared by the tests. Each test that loads it writes its file into the
// fixture's folder first and then calls Init, and TearDown clears the table for the next one.
class HandlingTableTest : public test::DataFolderTest
{
protected:
    void TearDown() override
    {
        // This also runs for a test that never called Init and for one that has just shut the
        // table down itself, so Shutdown has to accept both.
        CHandlingTable::Shutdown();
        DataFolderTest::TearDown();
    }

    // The looping tests write the same path again and count on the new text replacing the old.
    void Write(const std::string& text) { mFolder.WriteFile("DATA/HANDLING.CFG", text); }
    // Removing a file that was never written is no error: std::filesystem::remove just returns
    // false. The "no file" case relies on this, as it comes first.
    void Remove() { std::filesystem::remove(mFolder.Path("DATA/HANDLING.CFG")); }

    // GetEntry gives null outside 0 to kNone - 1 and the result is dereferenced here, so only
    // valid slots may be passed.
    static const CHandlingEntry& Entry(int32_t index) { return *CHandlingTable::GetEntry(index); }

    // Whether some trace holds the text.
    static bool Traced(const test::TraceCapture& capture, const std::string& text)
    {
        // A match on part of a trace is enough, so a case can name just the words that matter,
        // such as "TAXI has a mass of -50".
        for (const std::string& trace : capture.Traces())
            if (trace.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// The terms of the top-speed search: the engine's drive (from the engine acceleration as the
// file gives it) and the drag at speed v.
float DriveTerm(float fileAcceleration)
{
    // An acceleration of 20 gives 20 x 0.4 x 0.0004 / 6, about 0.000533. The factor for the driven
    // wheels is left out on purpose: the search compares the drive before that factor is applied.
    return fileAcceleration * 0.4f * 0.0004f * 0.16666666f;
}
float DragTerm(float v, const HandlingColumns& c)
{
    // A car 2.0 wide and 1.5 high with a mass of 1500 gives 0.5 x 2.0 x 1.5 / 1500 = 0.001. The
    // drag then grows at low speeds roughly as 0.001 x v cubed.
    const float area = static_cast<float>(0.5 * c.width * c.height / c.mass);
    return v * (1.0f - 1.0f / (1.0f + area * v * v));
}

// One file carries all the situations, so a single Init also shows that a short line, a comment or
// an odd separator does not disturb the lines after it.
TEST_F(HandlingTableTest, AShortLineAPrefixedIdentifierAndTheBanditAreReadFieldByField)
{
    HandlingColumns police;
    police.identifier = "POLICEX";  // matched by its prefix
    // Neighbouring columns get different values, so a reader that is one column off fails at least
    // one of the checks below.
    police.mass = 1450.0f;
    police.width = 2.1f;
    police.length = 4.9f;
    police.height = 1.6f;
    police.centreOfMassX = 0.05f;
    police.centreOfMassY = -0.1f;
    police.centreOfMassZ = -0.25f;
    police.percentSubmerged = 80;
    police.tractionMultiplier = 0.75f;
    police.tractionLoss = 0.8f;
    police.tractionBias = 0.48f;
    police.numberOfGears = 5;
    police.maxVelocity = 180.0f;
    police.engineAcceleration = 25.0f;
    police.driveType = "4";
    police.secondType = "P";
    police.brakeDeceleration = 7.5f;
    police.column18 = 0.55f;
    police.column19 = 1;
    police.steeringLock = 32.0f;
    police.suspensionForceLevel = 1.4f;
    police.suspensionDamping = 0.12f;
    police.seatOffsetDistance = 0.3f;
    police.collisionDamageMultiplier = 0.7f;
    police.monetaryValue = 20000;
    police.suspensionUpperLimit = 0.28f;
    police.suspensionLowerLimit = -0.16f;
    police.suspensionBias = 0.45f;
    // Bits are set above the low byte as well, so the check of the gearbox flags can tell the low
    // byte 0x02 from the whole value.
    police.modelFlags = 0x1f02;
    police.frontLights = 1;
    police.rearLights = 2;
    HandlingColumns bandit;
    bandit.identifier = "RCBANDIT";
    bandit.mass = 100.0f;
    bandit.width = 0.5f;
    bandit.length = 0.7f;
    bandit.height = 0.4f;
    bandit.maxVelocity = 75.0f;
    bandit.engineAcceleration = 40.0f;
    bandit.driveType = "F";
    HandlingColumns taxi;
    taxi.identifier = "TAXI";

    HandlingFileWriter file;
    // Only the mass, the width and the length follow the identifier, with a tab between the last
    // two, so both blanks and tabs must separate columns.
    file.Raw("BUS 5000 2.5\t10");
    file.Vehicle(police, " \t ");
    file.Comment(" a comment between the vehicles");
    file.Vehicle(bandit);
    file.End();
    file.Vehicle(taxi);  // after the end: never read
    Write(file.Text());

    CHandlingTable::Init();

    // The line matched by the prefix of its identifier, column by column.
    const CHandlingEntry& p = Entry(kPolice);
    EXPECT_EQ(p.m_nIdentifier, kPolice);
    EXPECT_FLOAT_EQ(p.m_fMass, 1450.0f);
    EXPECT_FLOAT_EQ(p.m_fInvMass, 1.0f / 1450.0f);
    // The turn mass is that of a flat box: (4.41 + 24.01) x 1450 / 12, about 3434. The height
    // plays no part in it.
    EXPECT_NEAR(p.m_fTurnMass, (2.1f * 2.1f + 4.9f * 4.9f) * 1450.0f / 12.0f, 0.01f);
    EXPECT_EQ(p.m_vecDimensions, CVector(2.1f, 4.9f, 1.6f));
    EXPECT_EQ(p.m_vecCentreOfMass, CVector(0.05f, -0.1f, -0.25f));
    EXPECT_EQ(p.m_nPercentSubmerged, 80);
    // With 80 percent submerged this is 0.008 x 1450 x 100 / 80 = 14.5. A smaller percentage gives
    // a larger constant, and 0 percent would divide by zero, which the bus below covers.
    EXPECT_FLOAT_EQ(p.m_fBuoyancyConstant, 0.008f * 1450.0f * 100.0f / 80.0f);
    EXPECT_FLOAT_EQ(p.m_fTractionMultiplier, 0.75f);
    EXPECT_FLOAT_EQ(p.m_fTractionLoss, 0.8f);
    EXPECT_FLOAT_EQ(p.m_fTractionBias, 0.48f);
    // The file's deceleration is scaled by 0.0004 like the engine's acceleration, but without the
    // extra 0.4: 7.5 becomes 0.003.
    EXPECT_FLOAT_EQ(p.m_fBrakeDeceleration, 7.5f * 0.0004f);
    EXPECT_FLOAT_EQ(p.m_fColumn18, 0.55f);
    EXPECT_TRUE(p.m_bColumn19);
    EXPECT_FLOAT_EQ(p.m_fSteeringLock, 32.0f);
    EXPECT_FLOAT_EQ(p.m_fSuspensionForceLevel, 1.4f);
    EXPECT_FLOAT_EQ(p.m_fSuspensionDamping, 0.12f);
    EXPECT_FLOAT_EQ(p.m_fSeatOffsetDistance, 0.3f);
    EXPECT_FLOAT_EQ(p.m_fCollisionDamageMultiplier, 0.7f);
    EXPECT_EQ(p.m_nMonetaryValue, 20000u);
    EXPECT_FLOAT_EQ(p.m_fSuspensionUpperLimit, 0.28f);
    EXPECT_FLOAT_EQ(p.m_fSuspensionLowerLimit, -0.16f);
    EXPECT_FLOAT_EQ(p.m_fSuspensionBias, 0.45f);
    EXPECT_EQ(p.m_nModelFlags, 0x1f02u);
    EXPECT_EQ(p.m_nFrontLights, 1);
    EXPECT_EQ(p.m_nRearLights, 2);
    const CTransmission& box = p.m_transmission;
    EXPECT_EQ(box.m_nNumberOfGears, 5);
    EXPECT_EQ(box.m_nDriveType, '4');
    EXPECT_EQ(box.m_nSecondType, 'P');
    EXPECT_EQ(box.m_nGearboxFlags, 0x02) << "the low byte of the model flags";
    // x 0.4 on reading, x 0.0004 in the conversion, a quarter for four-wheel drive.
    EXPECT_FLOAT_EQ(box.m_fEngineAcceleration, 25.0f * 0.4f * 0.0004f * 0.25f);
    // The line's 180 converts to about 1.0 and is only where the search starts. The top speed has
    // to come out below it, because the drag at 1.0 is more than this engine can overcome.
    EXPECT_GT(box.m_fTopSpeed, 0.0f);
    EXPECT_LT(box.m_fTopSpeed, 180.0f / 180.0f);
    // The gearbox maximum lies a fifth above the top speed found by the search, while the reverse
    // maximum is a fixed -0.2 that does not depend on the line.
    EXPECT_FLOAT_EQ(box.m_fMaxVelocity, 1.2f * box.m_fTopSpeed);
    EXPECT_FLOAT_EQ(box.m_fMaxReverseVelocity, -0.2f);
    EXPECT_FLOAT_EQ(box.m_aGears[5].m_fMaxVelocity, box.m_fMaxVelocity) << "the gear table is built";
    // Gears count from 1 and share the maximum evenly, so the first of five reaches one fifth of
    // it and the fifth all of it.
    EXPECT_FLOAT_EQ(box.m_aGears[1].m_fMaxVelocity, box.m_fMaxVelocity / 5.0f);
    EXPECT_EQ(CHandlingTable::FindHandlingIndex("POLICEX"), kNone) << "the models' look-up wants the whole name";
    EXPECT_EQ(CHandlingTable::FindHandlingIndex("POLICE"), kPolice);

    // The short line: the columns it has; the others stay 0 and derive what zeros give.
    const CHandlingEntry& bus = Entry(kBus);
    EXPECT_EQ(bus.m_nIdentifier, kBus);
    EXPECT_FLOAT_EQ(bus.m_fMass, 5000.0f);
    EXPECT_EQ(bus.m_vecDimensions, CVector(2.5f, 10.0f, 0.0f));
    EXPECT_NEAR(bus.m_fTurnMass, (2.5f * 2.5f + 10.0f * 10.0f) * 5000.0f / 12.0f, 1.0f);
    EXPECT_EQ(bus.m_fBuoyancyConstant, 0.0f) << "0 percent submerged gives no buoyancy";
    EXPECT_EQ(bus.m_fTractionLoss, 0.0f);
    EXPECT_EQ(bus.m_nModelFlags, 0u);
    // A maximum velocity of 0 must leave the top speed at 0; stepping down from there would make
    // it negative.
    EXPECT_EQ(bus.m_transmission.m_fTopSpeed, 0.0f);
    EXPECT_EQ(bus.m_transmission.m_nNumberOfGears, 1) << "no gear count is taken as one gear";
    EXPECT_FLOAT_EQ(bus.m_transmission.m_fMaxReverseVelocity, -0.2f);

    // The bandit keeps the maximum velocity of its line as its top speed and maximum.
    const CTransmission& rc = Entry(kRcBandit).m_transmission;
    // 75 converts to about 0.4167 and is kept as it is. The usual search would take at least one
    // step down, to about 0.4067, and then set the maximum to 1.2 times that, about 0.488.
    EXPECT_FLOAT_EQ(rc.m_fMaxVelocity, 75.0f * 0.0055555599f);
    EXPECT_FLOAT_EQ(rc.m_fTopSpeed, 75.0f * 0.0055555599f);
    EXPECT_FLOAT_EQ(rc.m_fEngineAcceleration, 40.0f * 0.4f * 0.0004f * 0.5f) << "front drive halves";

    // Nothing after the end; identifiers not in the file stay zero.
    EXPECT_EQ(Entry(kTaxi).m_fMass, 0.0f);
    // An entry that was not read has the identifier 0, not its own index. As 0 is also the index
    // of LANDSTAL, this field alone does not tell an unread entry from the first one.
    EXPECT_EQ(Entry(kTaxi).m_nIdentifier, 0);
    EXPECT_EQ(Entry(0).m_fMass, 0.0f);

    // No line of the file supplies these five values. The case without a file checks one of them
    // again, so they may not depend on a successful load.
    EXPECT_FLOAT_EQ(CHandlingTable::m_fFirstValue, 0.1f);
    EXPECT_FLOAT_EQ(CHandlingTable::m_fWheelAdhesionBase, 0.9f);
    EXPECT_FLOAT_EQ(CHandlingTable::m_fThirdValue, 1.0f);
    EXPECT_FLOAT_EQ(CHandlingTable::m_fFourthValue, 0.8f);
    EXPECT_FLOAT_EQ(CHandlingTable::m_fFifthValue, 0.98f);
}

// The search starts at the converted maximum velocity and goes down in steps of 0.01 until the
// drive is at least the drag. The test does not repeat the search; it checks the result from both
// sides, which holds wherever the steps happen to fall.
TEST_F(HandlingTableTest, TheTopSpeedIsWhereTheDriveFirstReachesTheDrag)
{
    struct Case
    {
        const char* what;
        float mass, width, height, maxVelocity, acceleration;
        const char* driveType;
        // What the driven wheels leave of the engine's acceleration: a half for front or rear
        // drive, a quarter for four-wheel drive.
        float driveFactor;
    };
    // The saloon, traced: 160 converts to about 0.889 and the drive is about 0.000533. At 0.819
    // the drag is still about 0.000549, at 0.809 it is about 0.000529, so the search stops there
    // after eight steps.
    const Case cases[] = {
        {"a saloon", 1500.0f, 2.0f, 1.5f, 160.0f, 20.0f, "R", 0.5f},
        {"a heavy lorry", 9000.0f, 2.8f, 3.4f, 200.0f, 12.0f, "4", 0.25f},
        {"a light fast car", 1100.0f, 1.9f, 1.2f, 230.0f, 35.0f, "F", 0.5f},
    };
    for (const Case& c : cases) {
        HandlingColumns columns;
        // This identifier has index 0, which is why the results are read from Entry(0).
        columns.identifier = "LANDSTAL";
        columns.mass = c.mass;
        columns.width = c.width;
        columns.height = c.height;
        columns.maxVelocity = c.maxVelocity;
        columns.engineAcceleration = c.acceleration;
        columns.driveType = c.driveType;
        HandlingFileWriter file;
        file.Vehicle(columns);
        file.End();
        Write(file.Text());
        CHandlingTable::Init();

        const CTransmission& box = Entry(0).m_transmission;
        const float v = box.m_fTopSpeed;
        ASSERT_GT(v, 0.0f) << c.what;
        // Half a step is taken off the start value. One full step down passes in spite of
        // rounding, and a top speed left at the start fails.
        ASSERT_LT(v, c.maxVelocity * 0.0055555599f - 0.005f) << c.what << ": the search went down";
        const float drive = DriveTerm(c.acceleration);
        EXPECT_GE(drive, DragTerm(v, columns)) << c.what << ": the drive reaches the drag at the top speed";
        // v + 0.01 is the speed the search tried just before v, so the drive must still have been
        // too weak there.
        EXPECT_LT(drive, DragTerm(v + 0.01f, columns)) << c.what << ": and not one step faster";
        EXPECT_FLOAT_EQ(box.m_fMaxVelocity, 1.2f * v) << c.what;
        // The stored acceleration includes the drive factor although the search did not use it:
        // the saloon stores 20 x 0.4 x 0.0004 x 0.5 = 0.0016. Applying the factor before the
        // search would lower the top speeds.
        EXPECT_FLOAT_EQ(box.m_fEngineAcceleration, c.acceleration * 0.4f * 0.0004f * c.driveFactor) << c.what;
        CHandlingTable::Shutdown();
    }

    // A strong engine reaches the drag at once: the search stops after its first step.
    HandlingColumns strong;
    // 90 converts to 0.5, and the drive of about 0.133 is far above the drag there. The result is
    // 0.49 and not 0.5, because one step is taken before the first comparison.
    strong.maxVelocity = 90.0f;
    strong.engineAcceleration = 5000.0f;
    HandlingFileWriter file;
    file.Vehicle(strong);
    Write(file.Text());
    CHandlingTable::Init();
    EXPECT_FLOAT_EQ(Entry(0).m_transmission.m_fTopSpeed, 90.0f * 0.0055555599f - 0.01f);
}

// Neither look-up needs Init: both work on the constant identifiers, so this test writes no file.
TEST_F(HandlingTableTest, ModelsWantTheWholeIdentifierAndTheReaderItsPrefix)
{
    const struct
    {
        const char* text;
        int32_t whole;   // FindHandlingIndex
        int32_t prefix;  // FindIdentifierInLine
    } cases[] = {
        {"LANDSTAL", 0, 0},       {"ZEBRACAB", 56, 56},    {"POLICE", kPolice, kPolice}, {"POLICEX", kNone, kPolice},
        {"TAXI_2", kNone, kTaxi}, {"POLIC", kNone, kNone}, {"police", kNone, kNone},  // letters compare by case
        {"SALOON", kNone, kNone}, {"", kNone, kNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CHandlingTable::FindHandlingIndex(c.text), c.whole) << c.text;
        // The identifiers are passed as one flat block of fixed-size slots with their number. That
        // number is also what comes back when nothing matches.
        EXPECT_EQ(CHandlingTable::FindIdentifierInLine(c.text, &CHandlingTable::kIdentifiers[0][0],
                                                       CHandlingTable::kIdentifierSlotSize, kNone),
                  c.prefix)
            << c.text;
    }
    EXPECT_EQ(CHandlingTable::FindHandlingIndex(nullptr), kNone);
    // A failed look-up returns kNone, and passing that straight on to GetEntry gives null instead
    // of a read past the table.
    EXPECT_EQ(CHandlingTable::GetEntry(kNone), nullptr);
    EXPECT_EQ(CHandlingTable::GetEntry(-1), nullptr);
}

// The default is the first record in file order, not the one with the lowest index. Police is
// therefore written before taxi although its index is higher, 25 against 20.
TEST_F(HandlingTableTest, AModelWhoseIdentifierMatchedNoneTakesACopyOfTheFirstRecordRead)
{
    // The stores have to run before the vehicle models are added below, and are stopped again at
    // the end of the test.
    test::StartModelStores();
    HandlingColumns police;
    police.identifier = "POLICE";
    police.mass = 1450.0f;
    HandlingColumns taxi;
    taxi.identifier = "TAXI";
    taxi.mass = 1300.0f;
    HandlingFileWriter file;
    file.Comment(" the police line comes first");
    file.Vehicle(police);
    file.Vehicle(taxi);
    file.End();
    Write(file.Text());
    CHandlingTable::Init();

    CVehicleModelInfo* unknown = CModelInfoStore::AddVehicleModel(90);
    // The look-up fails, so the model keeps kNone as its handling id. That value is what later
    // sends GetEntryForModel to the default record.
    unknown->handlingId = CHandlingTable::FindHandlingIndex("SALOON");
    CVehicleModelInfo* cab = CModelInfoStore::AddVehicleModel(91);
    cab->handlingId = CHandlingTable::FindHandlingIndex("TAXI");

    // The capture starts after Init and the model set-up, because the checks below count the
    // traces exactly.
    test::TraceCapture capture;
    EXPECT_EQ(CHandlingTable::GetEntryForModel(91), CHandlingTable::GetEntry(kTaxi));
    EXPECT_TRUE(capture.Traces().empty());

    CHandlingEntry* fallback = CHandlingTable::GetEntryForModel(90);
    ASSERT_NE(fallback, nullptr);
    // The default is a separate record, so changing it through this pointer leaves the police
    // entry alone. It is copied whole, and so still carries the police identifier.
    EXPECT_NE(fallback, CHandlingTable::GetEntry(kPolice)) << "a copy, not the police record";
    EXPECT_EQ(fallback->m_nIdentifier, kPolice);
    EXPECT_FLOAT_EQ(fallback->m_fMass, 1450.0f);
    EXPECT_FLOAT_EQ(fallback->m_transmission.m_fTopSpeed, Entry(kPolice).m_transmission.m_fTopSpeed);
    // The second request for model 90 adds no trace, while the first for model 92 does. What has
    // been reported is thus remembered for each model id and not by one flag for the table.
    EXPECT_EQ(CHandlingTable::GetEntryForModel(90), fallback);
    EXPECT_EQ(capture.Traces().size(), 1u) << "once a model";
    EXPECT_EQ(CHandlingTable::GetEntryForModel(92), fallback) << "no vehicle model at all";
    EXPECT_EQ(capture.Traces().size(), 2u);

    // Without a file the default record is all zeros, and every model asks anew.
    CHandlingTable::Shutdown();
    Remove();
    CHandlingTable::Init();
    // Loading without a file leaves a trace of its own, which is dropped here. The single trace
    // counted below then comes from model 90, which is reported afresh after the restart, though
    // again just once for two requests.
    capture.Clear();
    EXPECT_EQ(CHandlingTable::GetEntryForModel(90)->m_fMass, 0.0f);
    EXPECT_EQ(CHandlingTable::GetEntryForModel(90)->m_transmission.m_fMaxVelocity, 0.0f);
    EXPECT_EQ(capture.Traces().size(), 1u);
    test::StopModelStores();
}

// The file's bad forms. Each case reads its text and says what must hold after.
TEST_F(HandlingTableTest, BadFilesAreReadWithinTheirTextAndGiveFiniteRecords)
{
    // Builds a complete line from the default columns with one change applied. It ends without a
    // line feed, so that each case can choose its own line end.
    const auto full = [](const char* identifier, auto change) {
        HandlingColumns columns;
        columns.identifier = identifier;
        change(columns);
        return test::HandlingLine(columns);
    };
    const auto same = [](HandlingColumns&) {};
    struct Case
    {
        const char* what;
        std::string text;  // "" with noFile: no file at all
        bool noFile;
        // Null means that the traces are not looked at, not that there must be none.
        const char* trace;  // a trace that must be there, or null
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"no file", "", true, "Failed to load HANDLING.CFG",
         [] {
             for (int32_t i = 0; i < kNone; i++)
                 EXPECT_EQ(Entry(i).m_fMass, 0.0f) << i;
             EXPECT_FLOAT_EQ(CHandlingTable::m_fWheelAdhesionBase, 0.9f);
         }},
        {"no end marker and no last line feed", full("TAXI", same) + "\nPOLICE 1234", false, nullptr,
         [] {
             // 1500 is the default mass of HandlingColumns. The last line must be read up to the
             // end of the text even though no line feed closes it.
             EXPECT_FLOAT_EQ(Entry(kTaxi).m_fMass, 1500.0f);
             EXPECT_FLOAT_EQ(Entry(kPolice).m_fMass, 1234.0f);
         }},
        {"CR LF line ends, the end marker with its CR",
         full("TAXI", [](HandlingColumns& c) { c.rearLights = 3; }) + "\r\nPOLICE 1234\r\n;the end\r\nBUS 99\r\n",
         false, nullptr,
         [] {
             // The rear lights are the last column, so their number stands directly before the CR
             // and would suffer first if the CR were taken as part of the field.
             EXPECT_EQ(Entry(kTaxi).m_nRearLights, 3);
             EXPECT_EQ(Entry(kTaxi).m_transmission.m_nDriveType, 'R');
             EXPECT_FLOAT_EQ(Entry(kPolice).m_fMass, 1234.0f);
             EXPECT_EQ(Entry(kBus).m_fMass, 0.0f) << "after the end";
         }},
        {"an end marker with a blank after it is a comment", ";the end \nBUS 99\n;the end\n", false, nullptr,
         [] { EXPECT_FLOAT_EQ(Entry(kBus).m_fMass, 99.0f); }},
        {"empty lines are skipped", "\n\nTAXI 1300\n\n\nPOLICE 1400\n\n", false, nullptr,
         [] {
             EXPECT_FLOAT_EQ(Entry(kTaxi).m_fMass, 1300.0f);
             EXPECT_FLOAT_EQ(Entry(kPolice).m_fMass, 1400.0f);
         }},
        {"an overlong line is cut at the line buffer", "TAXI 1300" + std::string(260, ' ') + "2.5 4.5\nPOLICE 1400\n",
         false, "line 1 is longer than 255 characters",
         [] {
             // "TAXI 1300" and the 260 blanks make 269 characters, so the 2.5 lies beyond the 255
             // that are kept. The rest of the line has to be thrown away; read as a line of its
             // own, it would come between the taxi and the police.
             EXPECT_FLOAT_EQ(Entry(kTaxi).m_fMass, 1300.0f);
             EXPECT_EQ(Entry(kTaxi).m_vecDimensions.x, 0.0f) << "past the cut";
             EXPECT_FLOAT_EQ(Entry(kPolice).m_fMass, 1400.0f) << "the next line is the next line";
         }},
        {"fields that are not numbers read 0",
         "TAXI heavy 2 4.5 1.5 0 0 0 lots 0.8 0.85 0.5 4 160 20 R P 6 0.5 no 30 1.2 0.1 0.25 0.6 price 0.25 "
         "-0.15 0.5 zz x y\n",
         false, "TAXI has a mass of 0",
         [] {
             // A word in a number's place still uses up its column. The width after "heavy" is
             // therefore 2, and the later fields stay aligned.
             const CHandlingEntry& e = Entry(kTaxi);
             EXPECT_EQ(e.m_fMass, 0.0f);
             EXPECT_FLOAT_EQ(e.m_vecDimensions.x, 2.0f);
             EXPECT_EQ(e.m_nPercentSubmerged, 0);
             EXPECT_FALSE(e.m_bColumn19);
             EXPECT_EQ(e.m_nMonetaryValue, 0u);
             EXPECT_EQ(e.m_nModelFlags, 0u);
             EXPECT_EQ(e.m_nFrontLights, 0);
         }},
        {"an identifier that matches none skips its line", "SALOON 1300 2 4\nTAXI 1400\n", false,
         "names the handling identifier SALOON, which is none of the table's",
         [] {
             EXPECT_FLOAT_EQ(Entry(kTaxi).m_fMass, 1400.0f);
             for (int32_t i = 0; i < kNone; i++)
                 if (i != kTaxi) {
                     EXPECT_EQ(Entry(i).m_fMass, 0.0f) << i;
                 }
             // The SALOON line comes first but fills no record, so it does not count as the first
             // one read.
             EXPECT_EQ(CHandlingTable::GetDefaultEntry()->m_nIdentifier, kTaxi) << "the first record read";
         }},
        {"a mass of 0 derives nothing", full("TAXI", [](HandlingColumns& c) { c.mass = 0.0f; }), false,
         "TAXI has a mass of 0; nothing is derived from it",
         [] {
             // The inverse mass would divide by zero, so all three values derived from the mass
             // stay 0. The transmission is still set up and must come out finite.
             const CHandlingEntry& e = Entry(kTaxi);
             EXPECT_EQ(e.m_fInvMass, 0.0f);
             EXPECT_EQ(e.m_fTurnMass, 0.0f);
             EXPECT_EQ(e.m_fBuoyancyConstant, 0.0f);
             EXPECT_TRUE(std::isfinite(e.m_transmission.m_fTopSpeed));
             EXPECT_TRUE(std::isfinite(e.m_transmission.m_fMaxVelocity));
         }},
        {"a mass below 0 derives nothing", full("TAXI", [](HandlingColumns& c) { c.mass = -50.0f; }), false,
         "TAXI has a mass of -50",
         [] {
             EXPECT_EQ(Entry(kTaxi).m_fInvMass, 0.0f);
             EXPECT_EQ(Entry(kTaxi).m_fBuoyancyConstant, 0.0f);
         }},
        {"0 percent submerged gives buoyancy 0", full("TAXI", [](HandlingColumns& c) { c.percentSubmerged = 0; }),
         false, "TAXI floats 0 percent submerged",
         [] {
             // Only the buoyancy depends on the percentage, so the inverse mass is still derived
             // as usual.
             EXPECT_EQ(Entry(kTaxi).m_fBuoyancyConstant, 0.0f);
             EXPECT_FLOAT_EQ(Entry(kTaxi).m_fInvMass, 1.0f / 1500.0f);
         }},
        {"a maximum velocity of infinity", "TAXI 1500 2 4.5 1.5 0 0 0 75 0.8 0.85 0.5 4 inf 20\n", false,
         "the maximum velocity of TAXI is not a number",
         [] {
             // This case and the next two end alike. 1e39 is above the largest float, about
             // 3.4e38, and so counts as infinity; neither infinity nor NaN could ever be stepped
             // down to a top speed.
             EXPECT_EQ(Entry(kTaxi).m_transmission.m_fTopSpeed, 0.0f);
             EXPECT_EQ(Entry(kTaxi).m_transmission.m_fMaxVelocity, 0.0f);
         }},
        {"a maximum velocity beyond the float's range", "TAXI 1500 2 4.5 1.5 0 0 0 75 0.8 0.85 0.5 4 1e39 20\n", false,
         "the maximum velocity of TAXI is not a number",
         [] { EXPECT_EQ(Entry(kTaxi).m_transmission.m_fMaxVelocity, 0.0f); }},
        {"a maximum velocity that is not a number", "TAXI 1500 2 4.5 1.5 0 0 0 75 0.8 0.85 0.5 4 nan 20\n", false,
         "the maximum velocity of TAXI is not a number",
         [] { EXPECT_EQ(Entry(kTaxi).m_transmission.m_fTopSpeed, 0.0f); }},
        {"a maximum velocity too large to step down from", "TAXI 1500 2 4.5 1.5 0 0 0 75 0.8 0.85 0.5 4 1e32 0.001\n",
         false, "the top speed of TAXI is not found within 100000 passes",
         [] {
             // 1e32 converts to about 5.6e29, where taking off 0.01 no longer changes a float.
             // Without the limit on the passes the search would never end; with it, the speed
             // stays finite and the gears are still built from it.
             const CTransmission& box = Entry(kTaxi).m_transmission;
             EXPECT_TRUE(std::isfinite(box.m_fTopSpeed));
             EXPECT_GT(box.m_fTopSpeed, 0.0f);
             EXPECT_FLOAT_EQ(box.m_aGears[4].m_fMaxVelocity, box.m_fMaxVelocity);
         }},
        {"no gears", full("TAXI", [](HandlingColumns& c) { c.numberOfGears = 0; }), false, "A gearbox of 0 gears has 1",
         [] {
             // The number of gears is held between 1 and 5, here raised from 0 and in the next
             // case lowered from 9. The even split needs at least one gear to divide by, and the
             // last gear must still reach the full maximum.
             const CTransmission& box = Entry(kTaxi).m_transmission;
             EXPECT_EQ(box.m_nNumberOfGears, 1);
             EXPECT_FLOAT_EQ(box.m_aGears[1].m_fMaxVelocity, box.m_fMaxVelocity);
         }},
        {"nine gears", full("TAXI", [](HandlingColumns& c) { c.numberOfGears = 9; }), false,
         "A gearbox of 9 gears has 5",
         [] {
             const CTransmission& box = Entry(kTaxi).m_transmission;
             EXPECT_EQ(box.m_nNumberOfGears, 5);
             EXPECT_FLOAT_EQ(box.m_aGears[5].m_fMaxVelocity, box.m_fMaxVelocity);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.noFile)
            Remove();
        else
            Write(c.text);
        // The capture has to exist before Init, since the expected traces are written while the
        // file is read.
        test::TraceCapture capture;
        CHandlingTable::Init();
        if (c.trace) {
            EXPECT_TRUE(Traced(capture, c.trace)) << c.trace;
        }
        c.check();
        // Whatever the case, no entry may hold an infinity or a NaN, including the entries its
        // file never named. Gear 1 is the one checked because a gearbox that has been set up has
        // at least that gear.
        for (int32_t i = 0; i < kNone; i++) {
            const CHandlingEntry& e = Entry(i);
            for (float value : {e.m_fInvMass, e.m_fTurnMass, e.m_fBuoyancyConstant, e.m_transmission.m_fTopSpeed,
                                e.m_transmission.m_fMaxVelocity, e.m_transmission.m_aGears[1].m_fMaxVelocity})
                EXPECT_TRUE(std::isfinite(value)) << i;
        }
        // Each case expects the entries it does not name to be zero, so the records of one case
        // may not last into the next.
        CHandlingTable::Shutdown();
    }
}

}  // namespace
