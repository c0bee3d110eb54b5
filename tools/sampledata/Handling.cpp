// The handling of the city's cars: a family saloon, the town's taxi, a little heavier and livelier,
// and the police car, the heaviest and fastest of the three with a fifth gear and the firmest
// springs. Every vehicle model that a family declares names one of these identifiers; a vehicle
// added later brings its line here.
#include "sampledata/Handling.h"

#include "sampledata/SampleData.h"

namespace sample {

namespace {

test::HandlingColumns Car(const char* identifier, float mass, float width, float length, float height,
                          float centreOfMassY, float centreOfMassZ, float traction, float tractionLoss, int gears,
                          float maxVelocity, float acceleration, float brake, float steeringLock, float springs,
                          float damping, float damage, int value, int frontLights, int rearLights)
{
    test::HandlingColumns car;
    car.identifier = identifier;
    car.mass = mass;
    car.width = width;
    car.length = length;
    car.height = height;
    car.centreOfMassX = 0.0f;
    car.centreOfMassY = centreOfMassY;
    car.centreOfMassZ = centreOfMassZ;
    car.percentSubmerged = 75;
    car.tractionMultiplier = traction;
    car.tractionLoss = tractionLoss;
    car.tractionBias = 0.5f;
    car.numberOfGears = gears;
    car.maxVelocity = maxVelocity;
    car.engineAcceleration = acceleration;
    car.driveType = "R";
    car.secondType = "P";
    car.brakeDeceleration = brake;
    car.column18 = 0.55f;
    car.column19 = 0;
    car.steeringLock = steeringLock;
    car.suspensionForceLevel = springs;
    car.suspensionDamping = damping;
    car.seatOffsetDistance = 0.26f;
    car.collisionDamageMultiplier = damage;
    car.monetaryValue = value;
    car.suspensionUpperLimit = 0.26f;
    car.suspensionLowerLimit = -0.16f;
    car.suspensionBias = 0.5f;
    car.modelFlags = 0;
    car.frontLights = frontLights;
    car.rearLights = rearLights;
    return car;
}

void WriteHandling(SampleFolder& folder)
{
    test::HandlingFileWriter file;
    file.Comment(" The city's cars. Columns: identifier, mass, width, length, height, centre of mass x y z,");
    file.Comment(" percent submerged, traction multiplier, loss and bias, gears, maximum velocity, engine");
    file.Comment(" acceleration, drive, second type, brake, two stored values, steering lock, springs, damping,");
    file.Comment(" seat offset, damage multiplier, value, suspension upper and lower limit and bias, model");
    file.Comment(" flags (hexadecimal), front and rear lights.");
    for (const test::HandlingColumns& car : SampleHandling())
        file.Vehicle(car, "\t");
    file.End();
    folder.Write("DATA/HANDLING.CFG", file.Text(true));
}

const SampleFamily gHandling("handling", 100, WriteHandling);

}  // namespace

const std::vector<test::HandlingColumns>& SampleHandling()
{
    static const std::vector<test::HandlingColumns> cars = {
        Car("SENTINEL", 1400.0f, 2.0f, 4.6f, 1.4f, 0.0f, -0.15f, 0.75f, 0.82f, 4, 150.0f, 22.0f, 6.5f, 32.0f, 1.3f,
            0.10f, 0.6f, 12000, 0, 0),
        Car("TAXI", 1450.0f, 2.0f, 4.8f, 1.5f, 0.1f, -0.2f, 0.8f, 0.8f, 4, 160.0f, 24.0f, 7.0f, 30.0f, 1.4f, 0.10f,
            0.55f, 14000, 0, 1),
        Car("POLICE", 1600.0f, 2.1f, 5.0f, 1.5f, 0.0f, -0.25f, 0.85f, 0.75f, 5, 190.0f, 30.0f, 8.0f, 34.0f, 1.6f,
            0.12f, 0.45f, 20000, 1, 1),
        // The transport of Transports.cpp: the trains' carriage, the police helicopter, the airliner
        // and the light aircraft.
        Car("TRAIN", 25000.0f, 2.8f, 14.0f, 3.4f, 0.0f, -0.5f, 0.9f, 0.9f, 4, 120.0f, 8.0f, 4.0f, 10.0f, 2.0f, 0.15f,
            0.1f, 60000, 1, 1),
        Car("HELI", 2500.0f, 2.6f, 8.5f, 2.9f, 0.0f, 0.0f, 0.7f, 0.9f, 1, 120.0f, 20.0f, 5.0f, 30.0f, 1.0f, 0.1f, 0.3f,
            50000, 1, 1),
        Car("AIRTRAIN", 60000.0f, 32.0f, 36.0f, 8.5f, 0.0f, 0.0f, 0.8f, 0.9f, 1, 200.0f, 10.0f, 5.0f, 15.0f, 1.5f,
            0.1f, 0.1f, 100000, 1, 1),
        Car("DODO", 1200.0f, 11.0f, 7.5f, 2.8f, 0.0f, 0.0f, 0.8f, 0.85f, 1, 140.0f, 14.0f, 5.0f, 30.0f, 1.2f, 0.1f,
            0.4f, 20000, 1, 1),
    };
    return cars;
}

}  // namespace sample
