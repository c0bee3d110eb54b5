// The cutscene ("ANIM/CUTS.IMG" with its directory): one short scene, "B1_STAKE", in which the
// player walks up to a police officer on a stake-out and talks while the officer turns to look.
// Its clip file holds a clip for each of the two ped models (named like them, so that each binds
// to its model's skeleton), its camera path pushes in on the pair over six seconds, and the
// player's talking face is a head model of its own ("DATA/CUTSCENE.IDE", in the models archive)
// moved by a head animation. The mission script places the scene and plays it.
#include <cmath>
#include <string>
#include <vector>

#include "sampledata/CityPlan.h"
#include "sampledata/ModelFiles.h"
#include "sampledata/SampleData.h"
#include "support/ArchiveWriter.h"
#include "support/CutsceneArchiveWriter.h"

namespace sample {

namespace {

constexpr const char* kCutsceneName = "B1_STAKE";
constexpr const char* kHeadName = "PLAYER";  // the head animation "B1_STAKE_PLAYER.anm"
constexpr float kLength = 6.0f;              // seconds
constexpr double kPi = 3.14159265358979323846;

// A quaternion of a turn about one axis (0 x, 1 y, 2 z), in degrees.
std::array<float, 4> Turn(int axis, float degrees)
{
    const double half = double(degrees) * kPi / 360.0;
    std::array<float, 4> q{0.0f, 0.0f, 0.0f, float(std::cos(half))};
    q[size_t(axis)] = float(std::sin(half));
    return q;
}

test::ClipKeyFixture Key(float time, std::array<float, 4> rotation, std::array<float, 3> translation = {})
{
    test::ClipKeyFixture key;
    key.time = time;
    for (int i = 0; i < 4; i++)
        key.rotation[i] = rotation[size_t(i)];
    for (int i = 0; i < 3; i++)
        key.translation[i] = translation[size_t(i)];
    return key;
}

test::ClipTrackFixture Track(const std::string& bone, const char* tag, std::vector<test::ClipKeyFixture> keys)
{
    test::ClipTrackFixture track;
    track.bone = bone;
    track.keyTag = tag;
    track.keys = std::move(keys);
    return track;
}

// The player: walks from 4 units south of the officer to 1.2 units, facing north, the legs
// swinging for the three seconds of the walk; then stands and nods while talking.
test::ClipFixture PlayerClip()
{
    std::vector<test::ClipKeyFixture> hips, left, right, head;
    for (int step = 0; step <= 6; step++) {
        const float t = 0.5f * float(step);
        const float y = -4.0f + 2.8f * float(step) / 6.0f;
        hips.push_back(Key(t, Turn(2, 0.0f), {0.0f, y, 0.0f}));
        const float swing = step == 6 ? 0.0f : (step % 2 ? 25.0f : -25.0f);
        left.push_back(Key(t, Turn(0, swing)));
        right.push_back(Key(t, Turn(0, -swing)));
    }
    hips.push_back(Key(kLength, Turn(2, 0.0f), {0.0f, -1.2f, 0.0f}));
    left.push_back(Key(kLength, Turn(0, 0.0f)));
    right.push_back(Key(kLength, Turn(0, 0.0f)));
    for (int beat = 0; beat <= 6; beat++)
        head.push_back(Key(3.0f + 0.5f * float(beat), Turn(0, beat % 2 ? 8.0f : 0.0f)));
    return test::ClipFixture{"player",
                             {Track("Smid", "KRT0", hips), Track("Supperlegl", "KR00", left),
                              Track("Supperlegr", "KR00", right), Track("Shead", "KR00", head)},
                             {}};
}

// The officer: stands at the origin facing south, and turns the head toward the player as the
// player comes near.
test::ClipFixture CopClip()
{
    const std::vector<test::ClipKeyFixture> hips = {Key(0.0f, Turn(2, 180.0f)), Key(kLength, Turn(2, 180.0f))};
    const std::vector<test::ClipKeyFixture> head = {Key(0.0f, Turn(2, 40.0f)), Key(2.0f, Turn(2, 40.0f)),
                                                    Key(3.0f, Turn(2, 0.0f)), Key(kLength, Turn(2, 0.0f))};
    return test::ClipFixture{"cop", {Track("Smid", "KRT0", hips), Track("Shead", "KR00", head)}, {}};
}

// The camera: from the side of the pair, pushing in and narrowing a little, turning to keep
// both in the picture. Positions are relative to the scene's origin (the officer's feet).
test::CutscenePathsFixture CameraPaths()
{
    test::CutscenePathsFixture paths;
    paths.fov = {test::ScalarKey(0.0f, 60.0f), {3.0f, 52.0f, 54.0f, 50.0f}, test::ScalarKey(kLength, 45.0f)};
    paths.roll = {test::ScalarKey(0.0f, 0.0f), test::ScalarKey(kLength, 0.0f)};
    paths.position = {{0.0f, {5.0f, -6.0f, 2.2f}, {5.0f, -6.0f, 2.2f}, {4.6f, -5.2f, 2.1f}},
                      {3.0f, {3.6f, -3.6f, 2.0f}, {4.0f, -4.4f, 2.05f}, {3.2f, -2.8f, 1.95f}},
                      {kLength, {2.6f, -1.8f, 1.9f}, {2.8f, -2.2f, 1.9f}, {2.6f, -1.8f, 1.9f}}};
    paths.lookAt = {test::VectorKey(0.0f, 0.0f, -2.0f, 1.4f), test::VectorKey(3.0f, 0.0f, -1.0f, 1.6f),
                    test::VectorKey(kLength, 0.0f, -0.6f, 1.7f)};
    return paths;
}

// The talk: the face bone bobs and tips a little, twice a second.
test::FixtureHierarchyAnimation Talk()
{
    test::FixtureHierarchyAnimation talk;
    talk.duration = 1.0f;
    std::vector<test::FixtureHierarchyKey> face;
    for (int beat = 0; beat <= 4; beat++) {
        const bool open = beat % 2 == 1;
        face.push_back({0.25f * float(beat), Turn(1, open ? 6.0f : 0.0f), {open ? -0.02f : 0.0f, 0.0f, 0.0f}});
    }
    talk.tracks = {face};
    return talk;
}

// The player's face for the cutscene: a box of the player's skin on a one-bone skeleton, skinned
// by it. It sits on the head bone turned a quarter about y, so its top lies along -x.
std::string HeadBytes()
{
    MeshBuilder mesh;
    const uint16_t skin = mesh.Material({222, 180, 150, 255});
    mesh.Box({-0.26f, -0.11f, -0.1f}, {0.0f, 0.11f, 0.1f}, skin, skin, 1.0f);
    test::FixtureGeometry geometry = mesh.Geometry();
    geometry.skinBones = 1;
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    clump.frames = {NamedFrame("plyrhead", -1, 0, 0, 0), NamedFrame("face", 0, 0, 0, 0)};
    clump.frames[1].boneId = 0;
    clump.frames[1].hierarchyBones = 1;
    clump.geometries = {geometry};
    clump.atomics = {test::FixtureAtomic{1, 0, 0x05, false}};
    return AsText(test::WriteClump(clump));
}

void WriteCutscene(SampleFolder& folder)
{
    test::CutsceneFixture scene;
    scene.name = kCutsceneName;
    scene.clips = {PlayerClip(), CopClip()};
    scene.paths = CameraPaths();
    scene.heads = {{kHeadName, Talk()}};
    test::AddCutscene(folder.Archive(test::kCutsceneImage), scene);

    folder.Archive("MODELS/KRV3.IMG").Add("plyrhead.dff", HeadBytes());
    folder.Write("DATA/CUTSCENE.IDE",
                 "# The player's talking face in the cutscene.\nhier\n" + std::to_string(kCutsceneHeadId) +
                     " plyrhead generic\nend\n");
    folder.AddLine("DATA/DEFAULT.DAT", "IDE DATA\\CUTSCENE.IDE");
}

const SampleFamily gCutscene("cutscene", 230, WriteCutscene);

}  // namespace

}  // namespace sample
