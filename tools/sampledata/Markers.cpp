// The two marker models of the world markers: an arrow that points down at what it marks (an
// eight-sided shaft over a four-sided head whose tip is the model's origin) and the upright ring
// that marks an area on the ground, one unit across and high. Both are white, so that the markers'
// colours paint them.
#include "sampledata/Mesh.h"
#include "sampledata/ModelFiles.h"
#include "sampledata/SampleData.h"

namespace sample {

namespace {

test::FixtureGeometry ArrowGeometry()
{
    MeshBuilder mesh;
    const uint16_t white = mesh.Material({});
    mesh.Pillar(0.0f, 0.0f, 0.6f, 1.4f, 0.12f, white);
    const Point tip{0.0f, 0.0f, 0.0f};
    const Point corners[4] = {{-0.35f, -0.35f, 0.6f}, {0.35f, -0.35f, 0.6f}, {0.35f, 0.35f, 0.6f}, {-0.35f, 0.35f, 0.6f}};
    for (int i = 0; i < 4; i++)
        mesh.Quad(tip, corners[(i + 1) % 4], corners[i], tip, white);
    mesh.Quad(corners[0], corners[1], corners[2], corners[3], white);  // the head's top
    return mesh.Geometry();
}

test::FixtureGeometry CylinderGeometry()
{
    MeshBuilder mesh;
    mesh.Pillar(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, mesh.Material({}));
    return mesh.Geometry();
}

void WriteMarkers(SampleFolder& folder)
{
    folder.Write("models/generic/arrow.dff", AtomicModelBytes("arrow", {ArrowGeometry()}));
    folder.Write("models/generic/zonecylb.dff", AtomicModelBytes("zonecylb", {CylinderGeometry()}));
}

const SampleFamily gMarkers("markers", 210, WriteMarkers);

}  // namespace

}  // namespace sample
