// A hash of the game's state as a play-through leaves it, for runs that must end alike: the game
// time and clock, the player (its ped's place, speed, health, armour, state and weapons, its
// record's money and game state, its wanted record), the mission script (the script space with
// every global, the mission flags, the active threads' names and places) and every live ped,
// vehicle and object of the pools (slot, model, place, speed, health). Floats are hashed by their
// bit patterns: two runs match only where they computed every value alike. 0 before the pools
// exist.
#pragma once

#include <cstdint>

namespace test {

uint64_t HashGameState();

}  // namespace test
