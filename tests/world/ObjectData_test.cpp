// The object data table: the lines of "DATA\OBJECT.DAT" that name known models give them their
// records, and the objects built for those models take the record's values.
#include <gtest/gtest.h>

#include <string>

#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "support/ObjectDataWriter.h"
#include "support/TraceCapture.h"
#include "world/Object.h"
#include "world/ObjectData.h"
#include "world/PhysicsFixture.h"
#include "world/World.h"

namespace {

using test::ObjectDataColumns;
using test::ObjectDataWriter;

constexpr int32_t kCrate = 300;
constexpr int32_t kAnvil = 301;
constexpr int32_t kBucket = 302;
constexpr int32_t kBodyCast = 303;

// The models are declared with a collision sphere and named, since the table finds its models by
// name. Each test then writes its own table and loads it.
class ObjectDataTest : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        for (const auto& [id, name] : {std::pair{kCrate, "crate"}, {kAnvil, "anvil"}, {kBucket, "bucket"},
                                       {kBodyCast, "bodycast"}})
            DeclareSphereModel(id, 0.5f);
        CModelInfoStore::GetModelInfo(kCrate)->SetName("crate");
        CModelInfoStore::GetModelInfo(kAnvil)->SetName("anvil");
        CModelInfoStore::GetModelInfo(kBucket)->SetName("bucket");
        CModelInfoStore::GetModelInfo(kBodyCast)->SetName("bodycast");
    }

    void Load(const std::string& text)
    {
        // Written with a forward slash and opened with the backslash path that the game uses; both
        // have to lead to the same file.
        mFolder.WriteFile("DATA/OBJECT.DAT", text);
        CObjectData::Load("DATA\\OBJECT.DAT");
    }

    static int16_t IndexOf(int32_t model) { return CModelInfoStore::GetModelInfo(model)->objectDataIndex; }
    // Only for a model that has a record: an index of -1 would read in front of the table.
    static const CObjectData& RecordOf(int32_t model) { return CObjectData::records[IndexOf(model)]; }
};

// The columns not set here keep the writer's defaults, and the values checked for the crate's
// record, such as a turn mass of 50, come from those.
ObjectDataColumns Line(const char* name, float mass = 10.0f)
{
    ObjectDataColumns columns;
    columns.name = name;
    columns.mass = mass;
    return columns;
}

// Records are handed out in the order of the lines that name known models, not by line number, and
// reading stops at the star. The lines use different separators, and all must be read alike.
TEST_F(ObjectDataTest, KnownModelsTakeTheRecordsInTurnUpToTheStar)
{
    ObjectDataWriter file;
    file.Comment(" name, mass, turn mass, air, elasticity, % under water, uproot, damage x, effect, kind, query");
    ObjectDataColumns crate = Line("CRATE");  // model names match whatever their case
    crate.damageEffect = 4;
    crate.collisionKind = 2;
    crate.queryFlag = 1;
    file.Object(crate);
    file.Object(Line("ghost"));  // no such model: its record goes to the next line
    ObjectDataColumns anvil = Line("anvil", 99998.0f);
    anvil.damageMultiplier = 0.5f;
    file.Object(anvil, "\t");
    // Just below 99998, the mass from which objects become fixed, so the bucket stays movable
    // while the anvil does not.
    file.Object(Line("bucket", 99997.5f), " ");
    file.Object(Line("bodycast"));
    file.End();
    file.Raw("crate 1 1 1 1 1 1 1 1 1 1");  // after the end
    test::TraceCapture traces;
    Load(file.Text(true));

    EXPECT_TRUE(traces.HasTrace("CObjectData: Cannot find object ghost\n"));
    // Index 0 also shows that the crate line after the star was ignored; had it been read, it
    // would have given the crate a later record.
    EXPECT_EQ(IndexOf(kCrate), 0);
    EXPECT_EQ(IndexOf(kAnvil), 1);
    EXPECT_EQ(IndexOf(kBucket), 2);
    EXPECT_EQ(IndexOf(kBodyCast), 3);
    const CObjectData& record = RecordOf(kCrate);
    EXPECT_FLOAT_EQ(record.mass, 10.0f);
    EXPECT_FLOAT_EQ(record.turnMass, 50.0f);
    EXPECT_FLOAT_EQ(record.airResistance, 0.99f);
    EXPECT_FLOAT_EQ(record.elasticity, 0.1f);
    EXPECT_FLOAT_EQ(record.buoyancy, 0.16f);  // 0.008 x 10 x 100 / 50
    EXPECT_FLOAT_EQ(record.uprootLimit, 100.0f);
    EXPECT_FLOAT_EQ(record.damageMultiplier, 1.0f);
    EXPECT_EQ(record.damageEffect, 4);
    EXPECT_EQ(record.collisionKind, 2);
    EXPECT_EQ(record.queryFlag, 1);
    EXPECT_FLOAT_EQ(RecordOf(kAnvil).damageMultiplier, 0.5f);

    // The objects of those models: the values of their records, and from 99998.0 up fixed.
    CObject* box = new CObject(kCrate, false);
    CObject* anvilObject = new CObject(kAnvil, false);
    CObject* bucket = new CObject(kBucket, false);
    EXPECT_FLOAT_EQ(box->mass, 10.0f);
    EXPECT_FLOAT_EQ(box->buoyancy, 0.16f);
    EXPECT_FLOAT_EQ(box->uprootLimit, 100.0f);
    EXPECT_EQ(box->damageEffect, 4);
    EXPECT_EQ(box->collisionKind, 2);
    EXPECT_EQ(box->queryFlag, 1);
    EXPECT_FALSE(CWorld::IsOrdinaryEntity(box));  // the camera's lines meet it
    EXPECT_TRUE(CWorld::IsOrdinaryEntity(bucket));
    struct
    {
        CObject* object;
        bool fixed;
    } const cases[] = {{box, false}, {anvilObject, true}, {bucket, false}};
    // A fixed object is also free of gravity and proof against explosions, so the three flags
    // follow from the mass alone. Each object is deleted once checked and must not be used after
    // the loop.
    for (const auto& c : cases) {
        EXPECT_EQ(c.object->physicalFlags.isFixed, c.fixed);
        EXPECT_EQ(c.object->physicalFlags.affectedByGravity, !c.fixed);
        EXPECT_EQ(c.object->flags.explosionProof, c.fixed);
        EXPECT_EQ(c.object->creationKind, OBJECT_KIND_MAP);
        EXPECT_TRUE(c.object->flags.isStatic);
        delete c.object;
    }
}

TEST_F(ObjectDataTest, BadFilesAreReadAsFarAsTheyMakeSense)
{
    const std::string longName(300, 'x');
    std::string full;
    // Every line takes a record, even for a model that already has one, so this text fills the
    // whole table with the bucket alone.
    for (int i = 0; i < CObjectData::kNumRecords; i++)
        full += "bucket 1 1 1 1 50 1 1 0 0 0\n";
    struct
    {
        const char* what;
        std::string text;
        int16_t crate, anvil;  // their indices afterwards
        float crateBuoyancy;
        const char* trace;
    } const cases[] = {
        {"no star: the table ends with the file", "crate 10 50 0.99 0.1 50 100 1 0 0 0\nanvil 1 1 1 1 10 1 1 0 0 0",
         0, 1, 0.16f, nullptr},
        {"a short line: the rest 0", "crate 10 50\n*\n", 0, -1, 0.0f, "CObjectData: crate has 2 of its 10 values; the rest are 0\n"},
        {"no share under water", "crate 10 50 0.99 0.1 0 100 1 0 0 0\n*", 0, -1, 0.0f,
         "CObjectData: crate floats with 0% under water; it gets no buoyancy\n"},
        {"a negative share under water", "crate 10 50 0.99 0.1 -5 100 1 0 0 0\n*", 0, -1, 0.0f,
         "CObjectData: crate floats with -5% under water; it gets no buoyancy\n"},
        {"a name too long for its field", longName + " 1 1 1 1 1 1 1 0 0 0\ncrate 10 50 0.99 0.1 50 100 1 0 0 0\n*", 0,
         -1, 0.16f, nullptr},
        {"comments and blank lines", "; a comment, crate 1 1\n\n\r\n   ;another\ncrate,10,50,0.99,0.1,50,100,1,0,0,0\n*", 0,
         -1, 0.16f, nullptr},
        {"a byte out of its range: it stays 0", "crate 10 50 0.99 0.1 50 100 1 300 0 0\n*", 0, -1, 0.16f,
         "DATA\\OBJECT.DAT, crate: damage effect 300 is outside 0..255; refused"},
        {"a mass beyond the floats: 0, and so no lift", "crate 1e39 50 0.99 0.1 50 100 1 0 0 0\n*", 0, -1, 0.0f,
         "DATA\\OBJECT.DAT, crate: mass 1e39 is not a finite number; refused"},
        {"more known lines than records", full + "crate 10 50 0.99 0.1 50 100 1 0 0 0\n*", -1, -1, 0.0f,
         "CObjectData: the table is full; crate gets no object data\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The models keep their index between loads, so it is reset here; otherwise a case could
        // pass on the result of the one before.
        for (int32_t id : {kCrate, kAnvil, kBucket})
            CModelInfoStore::GetModelInfo(id)->objectDataIndex = -1;
        test::TraceCapture traces;
        Load(c.text);
        EXPECT_EQ(IndexOf(kCrate), c.crate);
        EXPECT_EQ(IndexOf(kAnvil), c.anvil);
        // The case with the full table leaves the crate at -1, and then there is no record to look
        // at.
        if (c.crate >= 0) {
            EXPECT_FLOAT_EQ(RecordOf(kCrate).buoyancy, c.crateBuoyancy);
        }
        if (c.trace) {
            EXPECT_TRUE(traces.HasTrace(c.trace)) << c.trace;
        }
    }
    // This relies on the full table being the last case: its last line gave the bucket the last
    // record, and no later case has reset the index.
    EXPECT_EQ(IndexOf(kBucket), CObjectData::kNumRecords - 1);
}

// A missing file is reported but does no harm: objects can still be built, and they start with a
// mass and a damage effect of 0.
TEST_F(ObjectDataTest, WithoutTheFileNoModelHasObjectData)
{
    test::TraceCapture traces;
    CObjectData::Load("DATA\\NOSUCH.DAT");
    EXPECT_TRUE(traces.HasTrace("CObjectData: cannot read DATA\\NOSUCH.DAT; no model has object data\n"));
    EXPECT_EQ(IndexOf(kCrate), -1);
    CObject* object = new CObject(kCrate, false);
    EXPECT_FLOAT_EQ(object->mass, 0.0f);
    EXPECT_EQ(object->damageEffect, 0);
    delete object;
}

}  // namespace
