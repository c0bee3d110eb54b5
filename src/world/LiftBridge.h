// CLiftBridge: the one lifting bridge of the map. Its road section (and a second lifting piece,
// when the map has one) goes up and down on a fixed 65,536 ms cycle while its counterweight moves
// the other way; the car links on the bridge are off whenever it is not down and open. Until the
// statistics' progress value becomes nonzero the bridge is held up.
#pragma once

#include <cstdint>

class CBuilding;

class CLiftBridge
{
public:
    static constexpr float kFullLift = 25.0f;
    // The car-path box on the bridge, both bounds exclusive.
    static constexpr float kBoxMinX = -330.0f;
    static constexpr float kBoxMaxX = -230.0f;
    static constexpr float kBoxMinY = -700.0f;
    static constexpr float kBoxMaxY = -588.0f;

    // States: 0 held up, 1 up, 2 lowering, 3 down and open, 4 down and closing, 5 rising.
    static CBuilding* liftSection;    // "bridge_liftsec", or null
    static CBuilding* counterweight;  // "bridge_liftweight", or null
    static CBuilding* subLift;        // "subbridge_lift", or null
    static float liftBaseZ;
    static float subLiftBaseZ;
    static float weightBaseZ;
    static float lastOffset;  // -1.0 after Init
    static int32_t state;
    static int32_t previousState;
    static uint32_t cycleStart;  // game time the cycle run started; 0 = not started

    // Level load: finds the pieces, remembers their heights and switches the bridge's car links
    // off; held up, with no cycle started.
    static void Init();
    // Level end: the pieces go with the world's buildings, so the bridge forgets them and its
    // cycle, and does nothing until the next Init.
    static void Shutdown();
    // Per frame: runs the cycle, moves the pieces when the offset changed and switches the links
    // as the state enters or leaves 3. Nothing without the road section and the counterweight.
    static void Update();
    // The three pieces from the Building pool, walked from the last slot down: the lowest slot of
    // each model wins.
    static void FindPieces();

    // True unless the bridge is down and open (state 3); the light effects of the map read it.
    static bool IsNotInState3() { return state != 3; }
    // True for "subbridge_lift" and "bridge_liftsec" while the bridge closes or rises (4 or 5).
    static bool IsPieceRaised(int32_t model);
};
