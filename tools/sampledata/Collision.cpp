// The collision files: "MODELS/COLL/CITY.COL" for the island's map models (level 1),
// "MODELS/COLL/STREET.COL" for the street furniture and "MODELS/COLL/VEHICLES.COL" for the cars
// (both shared by every level). Peds and the clock keep the game's built-in models.
#include <algorithm>
#include <string>

#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "support/ColFileWriter.h"

namespace sample {

namespace {

// Surface numbers of the sample data (the surface table groups them).
constexpr uint8_t kSurfaceDefault = 0;
constexpr uint8_t kSurfaceTarmac = 1;
constexpr uint8_t kSurfaceGrass = 2;
constexpr uint8_t kSurfaceSand = 3;
constexpr uint8_t kSurfacePavement = 4;
constexpr uint8_t kSurfaceWood = 6;
constexpr uint8_t kSurfaceMetal = 10;

using Model = test::ColFileWriter::Model;

// A model whose bounds hold the box low..high.
Model Bounded(const std::string& name, const CVector& low, const CVector& high)
{
    Model model;
    model.name = name;
    model.boxMin = low;
    model.boxMax = high;
    model.centre = (low + high) * 0.5f;
    model.radius = (high - low).Magnitude() * 0.5f;
    return model;
}

Model BoxModel(const std::string& name, const CVector& low, const CVector& high, uint8_t surface)
{
    Model model = Bounded(name, low, high);
    model.boxes.push_back({low, high, surface, 0});
    return model;
}

// A flat rectangle at height z as two triangles.
Model FloorModel(const std::string& name, float halfX, float halfY, float z, uint8_t surface)
{
    Model model = Bounded(name, CVector(-halfX, -halfY, z - 0.1f), CVector(halfX, halfY, z));
    model.vertices = {CVector(-halfX, -halfY, z), CVector(halfX, -halfY, z), CVector(halfX, halfY, z),
                      CVector(-halfX, halfY, z)};
    model.faces = {{0, 1, 2, surface, 0}, {0, 2, 3, surface, 0}};
    return model;
}

std::string CityCollision()
{
    const CityPlan& city = City();
    test::ColFileWriter file;
    file.Add(FloorModel("rd_straight", kRoadWidth * 0.5f, kSlabHalf, 0.0f, kSurfaceTarmac));
    file.Add(FloorModel("rd_junction", kRoadWidth * 0.5f, kRoadWidth * 0.5f, 0.0f, kSurfaceTarmac));
    // The slab: its top as triangles for walking, and a box for what runs into its kerb.
    Model slab = FloorModel("pv_block", kSlabHalf, kSlabHalf, kKerbHeight, kSurfacePavement);
    slab.boxes.push_back({CVector(-kSlabHalf, -kSlabHalf, 0.0f), CVector(kSlabHalf, kSlabHalf, kKerbHeight),
                          kSurfacePavement, 0});
    slab.boxMin.z = 0.0f;
    file.Add(slab);
    file.Add(FloorModel("parkgrass", kLotHalf, kLotHalf, 0.01f, kSurfaceGrass));
    const float shoreHalf = (kIslandHalf - kShoreInner) * 0.5f;
    file.Add(BoxModel("shore_ns", CVector(-kIslandHalf, -shoreHalf, 0.0f), CVector(kIslandHalf, shoreHalf, 0.1f),
                      kSurfaceSand));
    file.Add(BoxModel("shore_ew", CVector(-shoreHalf, -kShoreInner, 0.0f), CVector(shoreHalf, kShoreInner, 0.1f),
                      kSurfaceSand));
    for (const Building& building : city.buildings) {
        const float w = (building.x1 - building.x0) * 0.5f, d = (building.y1 - building.y0) * 0.5f;
        file.Add(BoxModel(building.name, CVector(-w, -d, 0.0f), CVector(w, d, building.height), kSurfaceDefault));
    }
    return file.Bytes();
}

std::string StreetCollision()
{
    test::ColFileWriter file;
    // The lamp post: a box for the pole, a sphere round the lamp.
    Model lamp = BoxModel("lamppost1", CVector(-0.12f, -0.12f, 0.0f), CVector(0.12f, 0.12f, 6.2f), kSurfaceMetal);
    lamp.spheres.push_back({0.35f, CVector(1.8f, 0.0f, 5.9f), kSurfaceMetal, 0});
    lamp.boxMax = CVector(2.15f, 0.35f, 6.25f);
    lamp.centre = (lamp.boxMin + lamp.boxMax) * 0.5f;
    lamp.radius = (lamp.boxMax - lamp.boxMin).Magnitude() * 0.5f;
    file.Add(lamp);
    file.Add(BoxModel("trafficlight1", CVector(-0.2f, -0.2f, 0.0f), CVector(0.2f, 0.2f, 4.6f), kSurfaceMetal));
    for (const StreetProp& prop : StreetProps())
        file.Add(BoxModel(prop.name, CVector(-prop.halfX, -prop.halfY, 0.0f), CVector(prop.halfX, prop.halfY, prop.height),
                          kSurfaceMetal));
    for (size_t kind = 0; kind < TreeNames().size(); ++kind) {
        const float r = 0.2f + 0.05f * float(kind), h = (5.0f + 2.0f * float(kind)) * 0.6f;
        file.Add(BoxModel(TreeNames()[kind], CVector(-r, -r, 0.0f), CVector(r, r, h), kSurfaceWood));
    }
    file.Add(BoxModel("kiosk", CVector(-1.5f, -1.0f, 0.0f), CVector(1.5f, 1.0f, 2.6f), kSurfaceWood));
    file.Add(BoxModel("market_stall", CVector(0.0f, -1.0f, 0.0f), CVector(3.0f, 1.0f, 2.6f), kSurfaceWood));
    return file.Bytes();
}

std::string VehicleCollision()
{
    test::ColFileWriter file;
    for (const char* name : {"saloon", "taxi", "police"}) {
        const CVector low(kCarLow[0], kCarLow[1], kCarLow[2]), high(kCarHigh[0], kCarHigh[1], kCarHigh[2]);
        Model car = Bounded(name, CVector(low.x, low.y, kWheelHubZ - kWheelRadius), high);
        car.boxes.push_back({low, high, kSurfaceMetal, 0});
        // Spheres along the body for the softer knocks, and one line down through each wheel.
        for (float y : {-1.5f, 0.0f, 1.5f})
            car.spheres.push_back({0.8f, CVector(0.0f, y, 0.2f), kSurfaceMetal, 0});
        for (float x : {-0.8f, 0.8f})
            for (float y : {-1.3f, 1.3f})
                car.lines.push_back({CVector(x, y, 0.0f), CVector(x, y, kWheelHubZ - kWheelRadius)});
        file.Add(car);
    }
    return file.Bytes();
}

void WriteCollision(SampleFolder& folder)
{
    folder.Write("MODELS/COLL/CITY.COL", CityCollision());
    folder.Write("MODELS/COLL/STREET.COL", StreetCollision());
    folder.Write("MODELS/COLL/VEHICLES.COL", VehicleCollision());
    folder.AddLine("DATA/DEFAULT.DAT", "COLFILE 0 MODELS\\COLL\\STREET.COL");
    folder.AddLine("DATA/DEFAULT.DAT", "COLFILE 0 MODELS\\COLL\\VEHICLES.COL");
    folder.AddLine("DATA/KRV3.DAT", "COLFILE 1 MODELS\\COLL\\CITY.COL");
}

const SampleFamily gCollision("collision", 300, WriteCollision);

}  // namespace

}  // namespace sample
