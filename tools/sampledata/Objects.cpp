// The object data table: the street props are loose objects of the city, each with the weight,
// the grip on the ground and the damage it takes of its kind. The bins fall over, the meter and
// the newsstand break and the cones and the barriers shatter into their coloured pieces. The phone
// booth has no line: it stands as a map building, where the pay phones look for their booths.
#include <string>

#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "support/ObjectDataWriter.h"

namespace sample {

namespace {

struct PropPhysics
{
    const char* name;
    float mass, turnMass, airResistance, elasticity, percentSubmerged, uprootLimit, damageMultiplier;
    int damageEffect, collisionKind, queryFlag;
};

constexpr PropPhysics kPropPhysics[] = {
    {"bin1", 40.0f, 60.0f, 0.99f, 0.2f, 80.0f, 150.0f, 1.0f, 1, 0, 0},
    {"wastebin", 60.0f, 90.0f, 0.99f, 0.1f, 85.0f, 200.0f, 1.0f, 1, 0, 0},
    {"fire_hydrant", 300.0f, 400.0f, 0.99f, 0.05f, 100.0f, 400.0f, 0.0f, 0, 0, 0},
    {"postbox1", 200.0f, 300.0f, 0.99f, 0.05f, 100.0f, 500.0f, 0.5f, 1, 0, 0},
    {"parkingmeter", 30.0f, 20.0f, 0.99f, 0.1f, 90.0f, 150.0f, 1.0f, 4, 0, 0},
    {"newsstand1", 50.0f, 80.0f, 0.99f, 0.1f, 70.0f, 120.0f, 1.0f, 60, 0, 0},
    {"trafficcone", 5.0f, 3.0f, 0.99f, 0.3f, 30.0f, 10.0f, 2.0f, 70, 1, 0},
    {"roadworkbarrier1", 25.0f, 40.0f, 0.99f, 0.1f, 40.0f, 60.0f, 1.5f, 80, 0, 0},
};

void WriteObjects(SampleFolder& folder)
{
    test::ObjectDataWriter file;
    file.Comment(" the city's loose objects");
    file.Comment(" name, mass, turn mass, air resistance, elasticity, % under water afloat, uproot limit,");
    file.Comment(" damage multiplier, damage effect, collision kind, camera obstacle");
    for (const StreetProp& prop : StreetProps()) {
        for (const PropPhysics& physics : kPropPhysics) {
            if (std::string(physics.name) != prop.name)
                continue;
            test::ObjectDataColumns columns;
            columns.name = physics.name;
            columns.mass = physics.mass;
            columns.turnMass = physics.turnMass;
            columns.airResistance = physics.airResistance;
            columns.elasticity = physics.elasticity;
            columns.percentSubmerged = physics.percentSubmerged;
            columns.uprootLimit = physics.uprootLimit;
            columns.damageMultiplier = physics.damageMultiplier;
            columns.damageEffect = physics.damageEffect;
            columns.collisionKind = physics.collisionKind;
            columns.queryFlag = physics.queryFlag;
            file.Object(columns);
        }
    }
    file.End();
    folder.Write("DATA/OBJECT.DAT", file.Text(true));
}

const SampleFamily gObjects("objects", 100, WriteObjects);

}  // namespace

}  // namespace sample
