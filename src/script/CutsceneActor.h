// CCutsceneActor: a character, vehicle or prop shown in a cutscene, a world object moved by its
// clip. So far only what the cutscene's objects are to the world.
#pragma once

#include "world/Object.h"

class CCutsceneActor : public CObject
{
public:
    // An object of the cutscene creation kind, of status 2 and without collision, kept by the
    // streamer, with masses of 1.
    CCutsceneActor();
};
