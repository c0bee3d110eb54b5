// The chase paths ("data\paths\chase<slot>.dat") of the cars of the chase scene that the city
// has models for: the police car of slot 0 and the taxis of slots 4, 16 and 19. Each drives
// round a loop of the city's roads in the lane on its right, at its own pace, for the 80 s a
// path holds.
#include <cmath>
#include <string>
#include <vector>

#include "sampledata/SampleData.h"
#include "support/ChaseFileWriter.h"

namespace sample {

namespace {

// Recorded at 30 records a second: the game keeps every second one, 15 a second.
constexpr int kRecords = 2400;
constexpr float kStepsPerRecord = 50.0f / 30.0f;  // step units (1/50 s) between two records
constexpr float kCarHeight = 1.0f;               // of a car's origin above the road
constexpr float kLaneOffset = 2.5f;              // of the lane's middle from the road's

struct Corner
{
    float x, y;  // on the middles of the roads
};

struct ChaseLoop
{
    int slot;
    float pace;  // units a second
    std::vector<Corner> corners;  // driven in this order, back to the first
};

// Roads run between the blocks, at x and y = -350, -250, ... 350.
const ChaseLoop kLoops[] = {
    {0, 13.5f, {{-50, -250}, {-50, 150}, {150, 150}, {150, -250}}},
    {4, 12.0f, {{-250, -150}, {250, -150}, {250, 50}, {-250, 50}}},
    {16, 10.5f, {{50, -50}, {50, 250}, {-150, 250}, {-150, -50}}},
    {19, 11.25f, {{-250, 250}, {-250, -250}, {50, -250}, {50, 250}}},
};

// The records of a car driving round the loop from its first corner.
std::vector<test::ChaseFrameRecord> LoopRecords(const ChaseLoop& loop)
{
    const float step = loop.pace / 30.0f;  // units between two records
    std::vector<test::ChaseFrameRecord> frames(kRecords);
    size_t leg = 0;
    float along = 0.0f;  // of the current leg
    for (test::ChaseFrameRecord& frame : frames) {
        const Corner& from = loop.corners[leg];
        const Corner& to = loop.corners[(leg + 1) % loop.corners.size()];
        const float dx = to.x - from.x;
        const float dy = to.y - from.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        const float fx = dx / length;
        const float fy = dy / length;
        // The right of the heading is the forward turned a quarter clockwise.
        const float rx = fy;
        const float ry = -fx;
        frame.forward[0] = fx;
        frame.forward[1] = fy;
        frame.right[0] = rx;
        frame.right[1] = ry;
        frame.velocity[0] = fx * step / kStepsPerRecord;
        frame.velocity[1] = fy * step / kStepsPerRecord;
        frame.gas = 0.6f;
        frame.position[0] = from.x + fx * along + rx * kLaneOffset;
        frame.position[1] = from.y + fy * along + ry * kLaneOffset;
        frame.position[2] = kCarHeight;
        along += step;
        if (along >= length) {
            along -= length;
            leg = (leg + 1) % loop.corners.size();
            frame.steer = 0.4f;  // turning into the next road
        }
    }
    return frames;
}

void WriteChasePaths(SampleFolder& folder)
{
    for (const ChaseLoop& loop : kLoops)
        folder.Write("data/paths/chase" + std::to_string(loop.slot) + ".dat", test::WriteChaseRecords(LoopRecords(loop)));
}

const SampleFamily gChasePaths("chase paths", 100, WriteChasePaths);

}  // namespace

}  // namespace sample
