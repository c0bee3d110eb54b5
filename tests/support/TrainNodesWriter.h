// Writes a train ride camera node file ("data\Train.dat", "data\Train2.dat"): for each node its
// fourteen numbers (the camera's source, the point it looks at or 999 three times for the train,
// two opposite corners of the trigger box, a number not used and the near clip) separated by ",",
// the last of a node ended by ";" and a line end.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace test {

struct TrainNodeFixture
{
    std::array<float, 3> source{};
    std::array<float, 3> lookAt{999.0f, 999.0f, 999.0f};
    std::array<float, 3> corner1{};
    std::array<float, 3> corner2{};
    float unused = 0.0f;
    float nearClip = 0.9f;
};

std::string WriteTrainNodeText(const std::vector<TrainNodeFixture>& nodes);

}  // namespace test
