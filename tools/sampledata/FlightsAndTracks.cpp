// The aircraft's flight paths ("data\paths\flight.dat" to "flight4.dat") and the trains' tracks
// ("data\paths\tracks.dat", "tracks2.dat").
//
// The airport circuit starts on the south shore, taxis east and up the east shore, takes off to
// the north, flies a wide loop over the sea and comes down onto the west shore, which it taxis
// down and back east to the start: its ground points lie below the shore strips, so the game puts
// them on the ground (their z becomes the strip's) and finds the take-off after 1470 units and
// the landing where the west shore begins, each with 600 units of ground run beside it. The light
// aircraft circle the island 600 out; the script's incoming aircraft comes in from the north-east
// sea to the east shore, the drop-off one leaves from over the city to the south-west.
//
// The first track runs round the island on the shore strip, 3080 long, so its stations (873, 1522
// and 2481 units along) all lie on it; its east side is in the area in which the camera keeps the
// first track's trains moving. The second track runs round the island out on the sea, 4240 long,
// for its four stations (the last at 3989).
#include <vector>

#include "core/Vector.h"
#include "sampledata/SampleData.h"
#include "support/PathFileWriter.h"

namespace sample {

namespace {

constexpr float kUnderGround = -2.0f;  // below the shore strips: the game finds the ground above

std::vector<CVector> AirportCircuit()
{
    return {
        {0.0f, -385.0f, kUnderGround},    {385.0f, -385.0f, kUnderGround}, {385.0f, 0.0f, kUnderGround},
        {385.0f, 300.0f, kUnderGround},   {385.0f, 700.0f, 40.0f},         {385.0f, 1100.0f, 120.0f},
        {0.0f, 1400.0f, 150.0f},          {-700.0f, 1400.0f, 150.0f},      {-1000.0f, 1100.0f, 150.0f},
        {-385.0f, 900.0f, 60.0f},         {-385.0f, 600.0f, 20.0f},        {-385.0f, 380.0f, kUnderGround},
        {-385.0f, 0.0f, kUnderGround},    {-385.0f, -385.0f, kUnderGround},
    };
}

// A square loop of the half side at the height, anticlockwise from its south-west corner, with
// `between` points on each side between the corners.
std::vector<CVector> SquareLoop(float half, float z, int between)
{
    const CVector corners[4] = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
    std::vector<CVector> points;
    for (int side = 0; side < 4; side++) {
        const CVector& from = corners[side];
        const CVector& to = corners[(side + 1) % 4];
        for (int i = 0; i <= between; i++) {
            const float f = static_cast<float>(i) / static_cast<float>(between + 1);
            points.push_back(from + (to - from) * f);
        }
    }
    return points;
}

void WriteFlightsAndTracks(SampleFolder& folder)
{
    folder.Write("data/paths/flight.dat", test::WritePathFileText(AirportCircuit()));
    folder.Write("data/paths/flight2.dat", test::WritePathFileText(test::CirclePath(0.0f, 0.0f, 120.0f, 600.0f, 16)));
    folder.Write("data/paths/flight3.dat", test::WritePathFileText({{2400.0f, 2200.0f, 220.0f},
                                                                    {1500.0f, 1300.0f, 160.0f},
                                                                    {800.0f, 600.0f, 80.0f},
                                                                    {385.0f, 200.0f, 20.0f},
                                                                    {385.0f, -200.0f, 5.0f}}));
    folder.Write("data/paths/flight4.dat", test::WritePathFileText({{0.0f, 0.0f, 80.0f},
                                                                    {-600.0f, -500.0f, 140.0f},
                                                                    {-1500.0f, -1300.0f, 200.0f},
                                                                    {-2600.0f, -2200.0f, 260.0f}}));
    folder.Write("data/paths/tracks.dat", test::WritePathFileText(SquareLoop(385.0f, 0.0f, 3)));
    folder.Write("data/paths/tracks2.dat", test::WritePathFileText(SquareLoop(530.0f, 0.0f, 4)));
}

const SampleFamily gFlightsAndTracks("flights and tracks", 100, WriteFlightsAndTracks);

}  // namespace

}  // namespace sample
