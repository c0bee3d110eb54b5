// The lifting bridge south-west of the island ("DATA/MAPS/BRIDGE.IDE" and "DATA/MAPS/BRIDGE.IPL"):
// its road section, its counterweight on a tower at the north end and a walkway that lifts with
// the road, the three models by the names the bridge's code finds them by, lying across the box
// whose road links the bridge switches. Their models and the "bridge" dictionary go into the image
// archive, their collision into "MODELS/COLL/BRIDGE.COL".
#include <string>

#include "sampledata/CityPlan.h"
#include "sampledata/Mesh.h"
#include "sampledata/ModelFiles.h"
#include "sampledata/Pictures.h"
#include "sampledata/SampleData.h"
#include "support/ArchiveWriter.h"
#include "support/ColFileWriter.h"
#include "support/SceneFileWriter.h"

namespace sample {

namespace {

constexpr const char* kArchive = "MODELS/KRV3.IMG";
constexpr uint8_t kSurfaceMetal = 10;
constexpr float kBridgeDistance = 400.0f;

struct Piece
{
    int id;
    const char* name;
    Point low, high;  // the piece's box round its origin
    Point at;         // where it stands with the bridge down
};

// The road runs north-south over x -280, y -694 .. -594; the counterweight hangs 25 above its
// lowest place while the deck is down and comes down as the deck rises.
const Piece kPieces[] = {
    {kBridgeLiftId, "bridge_liftsec", {-6.0f, -50.0f, -0.6f}, {6.0f, 50.0f, 0.0f}, {-280.0f, -644.0f, 3.0f}},
    {kBridgeWeightId, "bridge_liftweight", {-4.0f, -4.0f, 0.0f}, {4.0f, 4.0f, 6.0f}, {-280.0f, -588.5f, 28.0f}},
    {kBridgeSubLiftId, "subbridge_lift", {-1.5f, -50.0f, -0.3f}, {1.5f, 50.0f, 0.0f}, {-271.0f, -644.0f, 3.0f}},
};

test::FixtureGeometry PieceGeometry(const Piece& piece, bool deck)
{
    MeshBuilder mesh;
    const uint16_t side = mesh.Material({}, "girder");
    const uint16_t top = mesh.Material({}, deck ? "deck" : "girder");
    mesh.Box(piece.low, piece.high, side, top, 2.0f, deck ? 10.0f : 0.0f);
    return mesh.Geometry();
}

void WriteBridge(SampleFolder& folder)
{
    test::ArchiveWriter& archive = folder.Archive(kArchive);
    DictionaryBuilder textures;
    textures.Add("girder", MetalPicture(Colour{150, 60, 40, 255}));
    textures.Add("deck", RoadPicture());
    archive.Add("bridge.txd", AsText(textures.Bytes()));

    std::string objects = "# The lifting bridge.\nobjs\n";
    test::ColFileWriter collision;
    test::SceneFileWriter scene;
    for (const Piece& piece : kPieces) {
        const bool deck = piece.id != kBridgeWeightId;
        archive.Add(std::string(piece.name) + ".dff", AtomicModelBytes(piece.name, {PieceGeometry(piece, deck)}));
        objects += std::to_string(piece.id) + " " + piece.name + " bridge 1 " +
                   std::to_string(int(kBridgeDistance)) + " 0\n";
        test::ColFileWriter::Model model;
        model.name = piece.name;
        model.boxMin = CVector(piece.low[0], piece.low[1], piece.low[2]);
        model.boxMax = CVector(piece.high[0], piece.high[1], piece.high[2]);
        model.centre = (model.boxMin + model.boxMax) * 0.5f;
        model.radius = (model.boxMax - model.boxMin).Magnitude() * 0.5f;
        model.boxes.push_back({model.boxMin, model.boxMax, kSurfaceMetal, 0});
        collision.Add(model);
        scene.Instance(piece.id, piece.name, CVector(piece.at[0], piece.at[1], piece.at[2]));
    }
    objects += "end\n";
    folder.Write("DATA/MAPS/BRIDGE.IDE", objects);
    folder.Write("MODELS/COLL/BRIDGE.COL", collision.Bytes());
    folder.Write("DATA/MAPS/BRIDGE.IPL", scene.Text());
    folder.AddLine("DATA/DEFAULT.DAT", "IDE DATA\\MAPS\\BRIDGE.IDE");
    folder.AddLine("DATA/DEFAULT.DAT", "COLFILE 0 MODELS\\COLL\\BRIDGE.COL");
    folder.AddLine("DATA/KRV3.DAT", "IPL DATA\\MAPS\\BRIDGE.IPL");
}

// After the scene files: the bridge's buildings come after the city's in the Building pool, whose
// slots the cull zones name.
const SampleFamily gBridge("bridge", 450, WriteBridge);

}  // namespace

}  // namespace sample
