/*
 * Declares five models by number and name, writes a collision file holding a model under each of
 * the same names, loads it and checks the outcome in the store. The names tie the two halves
 * together, so a name changed in one place must be changed in the other. The declarations come
 * before the load.
 */
#include "support/EffectsModels.h"

#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "support/ColFileWriter.h"
#include "support/TempFolder.h"
#include "world/ColModel.h"

namespace test {

bool DeclareEffectsModels(const TempFolder& folder)
{
    CModelInfoStore::AddAtomicModel(kEffectsFloorModel)->SetName("floorblock");
    CModelInfoStore::AddAtomicModel(kEffectsGridModel)->SetName("gridblock");
    CModelInfoStore::AddVehicleModel(kEffectsCarModel)->SetName("shadowcar");
    CModelInfoStore::AddAtomicModel(kEffectsWindowModel)->SetName("glasswindow");
    CModelInfoStore::AddAtomicModel(kEffectsBareWindowModel)->SetName("barewindow");

    ColFileWriter file;
    ColFileWriter::Model floor;
    floor.name = "floorblock";
    floor.radius = 32.0f;
    floor.boxMin = CVector(-10, -10, -1);
    floor.boxMax = CVector(30, 10, 5);
    // Vertices 0 to 3 serve the floor's two faces and 4 to 6 the slope; the wall is face 0, 7, 3,
    // which reuses two floor corners and so needs just one more vertex.
    floor.vertices = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0},  // the floor
                      {20, -5, 0},   {20, 5, 0},   {30, 0, 5},                 // the slope
                      {-10, -10, 5}};                                          // the wall's top
    // Wound clockwise seen from above, as the collision floors are.
    floor.faces = {{0, 3, 2}, {0, 2, 1}, {4, 5, 6}, {0, 7, 3}};
    file.Add(floor);
    ColFileWriter::Model grid;
    grid.name = "gridblock";
    grid.radius = 30.0f;
    grid.boxMin = CVector(-20, -20, -1);
    grid.boxMax = CVector(20, 20, 1);
    // 11 x 11 points, 4 apart from -20 to 20, stored row by row, so a point's index is row * 11 +
    // column.
    for (int row = 0; row <= 10; ++row)
        for (int column = 0; column <= 10; ++column)
            grid.vertices.push_back(CVector(-20.0f + 4.0f * float(column), -20.0f + 4.0f * float(row), 0.0f));
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            // The cell's corners, counter-clockwise from its lowest x and y. Row 2, column 3 gives
            // a = 25, b = 26, c = 37, d = 36; the two faces share the diagonal a-c and both run
            // clockwise seen from above.
            const int a = row * 11 + column, b = a + 1, c = a + 12, d = a + 11;
            grid.faces.push_back({a, d, c});
            grid.faces.push_back({a, c, b});
        }
    }
    file.Add(grid);
    // The car gets bounds alone, without vertices, faces or boxes.
    ColFileWriter::Model car;
    car.name = "shadowcar";
    car.radius = 3.0f;
    car.boxMin = CVector(-1, -2, 0);
    car.boxMax = CVector(1, 2.5f, 1.5f);
    file.Add(car);
    ColFileWriter::Model window;
    window.name = "glasswindow";
    window.radius = 2.0f;
    window.boxMin = CVector(-1.5f, -0.1f, 0);
    window.boxMax = CVector(1.5f, 0.1f, 2);
    window.vertices = {{-1.5f, 0, 0}, {1.5f, 0, 0}, {-1.5f, 0, 2}, {1.5f, 0, 2}};
    // The lower two vertices come first, then the upper two; the triangles share the edge 1-2.
    window.faces = {{0, 1, 2}, {1, 3, 2}};
    file.Add(window);
    ColFileWriter::Model bare;
    bare.name = "barewindow";
    bare.radius = 2.0f;
    bare.boxMin = CVector(-1.5f, -0.1f, 0);
    bare.boxMax = CVector(1.5f, 0.1f, 2);
    // The one box fills the bounds, which are those of the glass window.
    bare.boxes.push_back({bare.boxMin, bare.boxMax, 0, 0});
    file.Add(bare);
    folder.MakeFolder("models/coll");
    folder.WriteFile("models/coll/effects.col", file.Bytes());
    // Case and separators differ from the path written above, so finding the file depends on the
    // file access matching the two.
    CDataFileLoader::LoadCollisionFile("models\\coll\\EFFECTS.COL");
    for (int32_t id : {kEffectsFloorModel, kEffectsGridModel, kEffectsCarModel, kEffectsWindowModel,
                       kEffectsBareWindowModel})
        if (!CModelInfoStore::GetModelInfo(id)->colModel)
            return false;
    return true;
}

}  // namespace test
