// The street furniture ("DATA/MAPS/STREET.IDE", shared by every level): lamp posts with their
// lights, traffic lights, trees, the street props, the kiosk read from a loose model file and the
// market stall made of it, and the clock read from a loose clump file. Their models and the
// "props" and "trees" dictionaries go into the image archive; the kiosk and the clock take their
// textures from the generic dictionary.
#include <string>
#include <utility>

#include "sampledata/CityPlan.h"
#include "sampledata/ModelFiles.h"
#include "sampledata/Pictures.h"
#include "sampledata/SampleData.h"
#include "sampledata/SampleTextures.h"
#include "support/ArchiveWriter.h"

namespace sample {

namespace {

constexpr const char* kArchive = "MODELS/KRV3.IMG";

// A lamp post: the pole, an arm along +x and the lamp at its end; 6.3 units high.
test::FixtureGeometry LampGeometry(bool detailed)
{
    MeshBuilder mesh;
    const uint16_t metal = mesh.Material({}, "metal");
    const uint16_t glow = mesh.Material({}, "lampglow");
    if (detailed)
        mesh.Pillar(0.0f, 0.0f, 0.0f, 6.2f, 0.12f, metal);
    else
        mesh.Box({-0.1f, -0.1f, 0.0f}, {0.1f, 0.1f, 6.2f}, metal, metal, 1.0f);
    mesh.Box({0.0f, -0.06f, 6.0f}, {1.8f, 0.06f, 6.12f}, metal, metal, 1.0f);
    mesh.Box({1.5f, -0.2f, 5.8f}, {2.1f, 0.2f, 6.0f}, glow, metal, 1.0f);
    return mesh.Geometry();
}

test::FixtureGeometry TrafficLightGeometry()
{
    MeshBuilder mesh;
    const uint16_t metal = mesh.Material({}, "metal");
    const uint16_t lights = mesh.Material({}, "signals");
    mesh.Pillar(0.0f, 0.0f, 0.0f, 3.4f, 0.1f, metal);
    mesh.Box({-0.2f, -0.2f, 3.4f}, {0.2f, 0.2f, 4.6f}, lights, metal, 1.2f);
    return mesh.Geometry();
}

test::FixtureGeometry TreeGeometry(int kind)
{
    MeshBuilder mesh;
    const uint16_t bark = mesh.Material({}, "bark");
    const uint16_t leaves = mesh.Material({}, "leaves" + std::to_string(kind));
    const float height = 5.0f + 2.0f * float(kind);
    mesh.Pillar(0.0f, 0.0f, 0.0f, height * 0.6f, 0.2f + 0.05f * float(kind), bark);
    mesh.CrossedQuads(0.0f, 0.0f, height * 0.35f, height, 2.2f + 0.4f * float(kind), leaves);
    return mesh.Geometry();
}

test::FixtureGeometry PropGeometry(int index)
{
    const StreetProp& prop = StreetProps()[size_t(index)];
    MeshBuilder mesh;
    const uint16_t paint = mesh.Material({}, "prop" + std::to_string(index));
    mesh.Box({-prop.halfX, -prop.halfY, 0.0f}, {prop.halfX, prop.halfY, prop.height}, paint, paint, 1.0f);
    return mesh.Geometry();
}

test::FixtureGeometry KioskGeometry()
{
    MeshBuilder mesh;
    const uint16_t walls = mesh.Material({}, kKioskTexture);
    const uint16_t roof = mesh.Material({}, kAwningTexture);
    mesh.Box({-1.5f, -1.0f, 0.0f}, {1.5f, 1.0f, 2.4f}, walls, roof, 3.0f);
    mesh.Box({-1.8f, -1.4f, 2.4f}, {1.8f, 1.4f, 2.6f}, roof, roof, 1.0f);
    return mesh.Geometry();
}

// The clock: a post with the face on a frame of its own at the top.
std::string ClockBytes()
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    clump.frames = {NamedFrame("cityclock", -1, 0.0f, 0.0f, 0.0f), NamedFrame("clockface", 0, 0.0f, 0.0f, 4.0f)};
    MeshBuilder post;
    const uint16_t metal = post.Material({}, kClockPostTexture);
    post.Pillar(0.0f, 0.0f, 0.0f, 4.0f, 0.15f, metal);
    MeshBuilder face;
    const uint16_t dial = face.Material({}, kClockFaceTexture);
    face.Quad({-0.6f, -0.16f, -0.6f}, {0.6f, -0.16f, -0.6f}, {0.6f, -0.16f, 0.6f}, {-0.6f, -0.16f, 0.6f}, dial);
    face.Quad({0.6f, 0.16f, -0.6f}, {-0.6f, 0.16f, -0.6f}, {-0.6f, 0.16f, 0.6f}, {0.6f, 0.16f, 0.6f}, dial);
    clump.geometries = {post.Geometry(), face.Geometry()};
    clump.atomics = {test::FixtureAtomic{0, 0, 0x05, false}, test::FixtureAtomic{1, 1, 0x05, false}};
    return AsText(test::WriteClump(clump));
}

void WriteStreet(SampleFolder& folder)
{
    test::ArchiveWriter& archive = folder.Archive(kArchive);

    DictionaryBuilder props;
    props.Add("metal", MetalPicture(Colour{84, 88, 92, 255}));
    props.Add("lampglow", GlowPicture(Colour{250, 236, 180, 255}));
    Picture signals(16, 48, Colour{30, 30, 30, 255});
    signals.Fill(4, 4, 12, 12, Colour{220, 40, 30, 255});
    signals.Fill(4, 20, 12, 28, Colour{230, 180, 30, 255});
    signals.Fill(4, 36, 12, 44, Colour{40, 200, 70, 255});
    props.Add("signals", signals);
    for (size_t i = 0; i < StreetProps().size(); ++i)
        props.Add("prop" + std::to_string(i), PaintPicture(StreetProps()[i].colour, uint32_t(i)));
    archive.Add("props.txd", AsText(props.Bytes()));
    archive.Add("lamppost1.dff", AtomicModelBytes("lamppost1", {LampGeometry(true), LampGeometry(false)}));
    archive.Add("trafficlight1.dff", AtomicModelBytes("trafficlight1", {TrafficLightGeometry()}));
    for (size_t i = 0; i < StreetProps().size(); ++i)
        archive.Add(std::string(StreetProps()[i].name) + ".dff",
                    AtomicModelBytes(StreetProps()[i].name, {PropGeometry(int(i))}));

    DictionaryBuilder trees;
    trees.Add("bark", BarkPicture());
    const Colour leafColours[] = {{60, 120, 48, 255}, {88, 132, 40, 255}, {46, 100, 64, 255}};
    for (size_t kind = 0; kind < TreeNames().size(); ++kind)
        trees.Add("leaves" + std::to_string(kind), LeavesPicture(leafColours[kind], uint32_t(kind) + 30), true);
    archive.Add("trees.txd", AsText(trees.Bytes()));
    for (size_t kind = 0; kind < TreeNames().size(); ++kind)
        archive.Add(TreeNames()[kind] + ".dff", AtomicModelBytes(TreeNames()[kind], {TreeGeometry(int(kind))}));

    // Loose files, read while the level lists are: their textures are the generic ones.
    folder.Write("MODELS/GENERIC/KIOSK.DFF", AtomicModelBytes("kiosk", {KioskGeometry()}));
    folder.Write("MODELS/GENERIC/CITYCLOCK.DFF", ClockBytes());

    std::string objects = "# Street furniture of every level.\nobjs\n";
    // The lamp posts have a near and a far look: 60 and 150 units.
    objects += std::to_string(kLampPostId) + " lamppost1 props 2 60 150 0\n";
    objects += std::to_string(kTrafficLightId) + " trafficlight1 props 1 120 0\n";
    for (size_t i = 0; i < StreetProps().size(); ++i)
        objects += std::to_string(kFirstPropId + int(i)) + " " + StreetProps()[i].name + " props 1 80 0\n";
    // Leaves are see-through: drawn last.
    for (size_t kind = 0; kind < TreeNames().size(); ++kind)
        objects += std::to_string(kFirstTreeId + int(kind)) + " " + TreeNames()[kind] + " trees 1 150 4\n";
    objects += std::to_string(kKioskId) + " kiosk generic 1 120 0\n";
    // The market stall is built of the kiosk standing a little off its middle.
    objects += "sta market_stall " + std::to_string(kMarketStallId) + " 120\n";
    objects += std::to_string(kKioskId) + " kiosk 1.5 0 0 1 1 1 0 0 1 1\n";
    objects += "end\n";
    objects += "end\n";
    objects += "hier\n" + std::to_string(kClockId) + " cityclock generic\nend\n";
    // The lamps' lights, lit at night only (flash mode 1); a wisp of steam off the kiosk and the
    // stall; peds drawn to the phone booth.
    objects += "2dfx\n";
    objects += std::to_string(kLampPostId) +
               " 1.8 0 5.8 255 236 190 200 0 \"coronastar\" \"lamp_shad_64\" 60 8 1.4 5 80 1 1 0 0\n";
    // The traffic light's six lamps, green lowest and red highest on the signal box's front and back
    // faces: the traffic lights light them by their phase (flash mode 12: never by the model's own
    // light effects).
    for (const float y : {0.21f, -0.21f})
        for (const auto& [z, lamp] : {std::pair<float, const char*>{3.6f, "40 230 60"}, {4.0f, "240 170 20"},
                                      {4.4f, "240 30 20"}})
            objects += std::to_string(kTrafficLightId) + " 0 " + Number(y) + " " + Number(z) + " " + lamp +
                       " 200 0 \"coronastar\" \"lamp_shad_64\" 50 4 0.6 2 0 12 0 0 0\n";
    objects += std::to_string(kKioskId) + " 0.8 0 2.7 220 220 220 255 1 4 0 0 1 0.4\n";
    // The stall's kiosk stands 1.5 off its middle: the stall steams from there.
    objects += std::to_string(kMarketStallId) + " 2.3 0 2.7 220 220 220 255 1 4 0 0 1 0.4\n";
    objects += std::to_string(kFirstPropId + 5) + " 0 -0.9 0 255 255 255 255 2 0 0 -1 0 40\n";
    objects += "end\n";
    folder.Write("DATA/MAPS/STREET.IDE", objects);

    folder.AddLine("DATA/DEFAULT.DAT", "IDE DATA\\MAPS\\STREET.IDE");
    folder.AddLine("DATA/DEFAULT.DAT", "MODELFILE MODELS\\GENERIC\\KIOSK.DFF");
    folder.AddLine("DATA/DEFAULT.DAT", "HIERFILE MODELS\\GENERIC\\CITYCLOCK.DFF");
}

const SampleFamily gStreet("street", 210, WriteStreet);

}  // namespace

}  // namespace sample
