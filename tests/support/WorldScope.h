// Starts the world and what it stands on around a test, and stops it again: the kit engine (no
// device) with the game's plug-ins, the pools, the model stores with the built-in collision
// models, the collision tests' plane cache, the watch pool, the zones, the cull zones and the
// world. Stopping removes and deletes every entity the world's lists still hold, then takes the
// stores and the pools down.
#pragma once

namespace test {

// What the world stands on, started after the kit (with the game's plug-ins) and stopped before
// it: the pools, the model stores with the built-in collision models, the watch pool, the zones,
// the cull zones and the world, at level 0. Stopping removes and deletes every entity the world's
// lists still hold and puts the camera back to its start.
void StartWorldStores();
void StopWorldStores();

class WorldScope
{
public:
    WorldScope();
    ~WorldScope();
    WorldScope(const WorldScope&) = delete;
    WorldScope& operator=(const WorldScope&) = delete;

    // False when the kit or its plug-ins could not be started.
    bool Started() const { return mStarted; }

private:
    bool mStarted = false;
};

}  // namespace test
