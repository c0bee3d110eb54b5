// The train ride's camera nodes, "DATA/Train.dat" and "DATA/Train2.dat": the city has no rails
// yet, so the two tracks' nodes follow the lines the trains are to run along, the first track the
// western road (x = RoadLine(0)) from south to north, the second the northern road
// (y = RoadLine(7)) from west to east. Every 100 units a node: its trigger box covers that stretch
// of the line 24 wide and 30 high, its camera stands 14 to the side of the line's middle 9 up, and
// every other node looks at a point on the line ahead instead of at the train.
#include <array>
#include <vector>

#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "support/TrainNodesWriter.h"

namespace sample {

namespace {

constexpr float kStretch = 100.0f;
constexpr float kHalfWidth = 12.0f;
constexpr float kBoxHeight = 30.0f;
constexpr float kCameraSide = 14.0f;
constexpr float kCameraHeight = 9.0f;

// The nodes of a line from `from` to `to` along x (alongX) or y, the other coordinate `across`.
std::vector<test::TrainNodeFixture> LineNodes(float from, float to, float across, bool alongX)
{
    std::vector<test::TrainNodeFixture> nodes;
    int index = 0;
    for (float start = from; start < to; start += kStretch, ++index) {
        const float middle = start + 0.5f * kStretch;
        const auto point = [&](float along, float side, float z) {
            return alongX ? std::array<float, 3>{along, across + side, z} : std::array<float, 3>{across + side, along, z};
        };
        test::TrainNodeFixture node;
        node.source = point(middle, kCameraSide, kCameraHeight);
        if (index % 2 == 1)
            node.lookAt = point(start + kStretch, 0.0f, 1.0f);
        node.corner1 = point(start, -kHalfWidth, -5.0f);
        node.corner2 = point(start + kStretch, kHalfWidth, kBoxHeight);
        node.nearClip = 0.9f;
        nodes.push_back(node);
    }
    return nodes;
}

void WriteTrainCameras(SampleFolder& folder)
{
    folder.Write("DATA/Train.dat", test::WriteTrainNodeText(LineNodes(RoadLine(0), RoadLine(7), RoadLine(0), false)));
    folder.Write("DATA/Train2.dat", test::WriteTrainNodeText(LineNodes(RoadLine(0), RoadLine(7), RoadLine(7), true)));
}

const SampleFamily gTrainCameras("train cameras", 100, WriteTrainCameras);

}  // namespace

}  // namespace sample
