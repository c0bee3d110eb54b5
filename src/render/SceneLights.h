// CSceneLights: the ambient and directional lights of the scene, lit from the time cycle.
#pragma once

namespace kit {
struct World;
}

class CSceneLights
{
public:
    // Adds the scene lights to the render world; start of the render side.
    static void Create(kit::World* world);
    // Takes the scene lights out of the render world and destroys them; end of the render side.
    static void Destroy(kit::World* world);
    // Sets the scene lights from the time cycle; every drawn frame.
    static void SetFromTimeCycle();
    // The directional light stops lighting what is drawn.
    static void DirectionalOff();
    // The ambient light takes the scene's ambient colour.
    static void SetAmbientScene();
};
