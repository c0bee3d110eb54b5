#include "script/CutsceneActor.h"

// The actor lives in an object-pool slot.
static_assert(sizeof(CCutsceneActor) == sizeof(CObject));

// Its clip moves it, not the physics: the status that skips the physics step, no collision, kept
// by the streamer, a cutscene object of unit masses.
CCutsceneActor::CCutsceneActor()
{
    status = 2;
    flags.usesCollision = false;
    flags.streamingExempt = true;
    creationKind = OBJECT_KIND_CUTSCENE;
    mass = 1.0f;
    turnMass = 1.0f;
}
