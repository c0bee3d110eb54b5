// The ids of the city's transport beyond its cars: the ones the game's trains, police helicopter
// and aircraft are made with.
#pragma once

namespace sample {

constexpr int kTrainCarriageId = 124;
constexpr int kPoliceHeliId = 125;
constexpr int kAirlinerId = 140;
constexpr int kLightAircraftId = 141;

}  // namespace sample
