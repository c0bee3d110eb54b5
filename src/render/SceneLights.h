// CSceneLights: the kit lights of the scene, one ambient light, one directional light (the sun)
// and four extra directional lights, all in the render world, and the operations with which each
// drawing path switches and tints them.
//
// SetFromTimeCycle sets the scene colours from the time cycle once a drawn frame; the drawing
// paths then choose between the scene, bright, grey or scaled colours.
#pragma once

#include <cstdint>

namespace kit {
struct Light;
struct World;
}  // namespace kit

// A light colour, each channel 0..1.
struct CSceneColour
{
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

class CSceneLights
{
public:
    static constexpr int kMaxExtraLights = 4;

    static CSceneColour sceneAmbient;      // the time cycle's ambient, dimmed by sun glare
    static CSceneColour brightAmbient;     // the scene ambient x 1.3, at most 1
    static CSceneColour sceneDirectional;  // the time cycle's directional, dimmed by sun glare

    // ---- lifetime -----------------------------------------------------------------------------
    // Creates the lights and adds them to the world; nothing without a world. Start of the render
    // side.
    static void Create(kit::World* world);
    // Takes the lights out of the world and destroys them with their frames. End of the render
    // side.
    static void Destroy(kit::World* world);

    // ---- per drawn frame ----------------------------------------------------------------------
    // The scene colours from the time cycle (white ambient during a lightning flash that is not
    // under cover), the sun's direction on the directional light, and a display brightness above
    // 256 (the menu's, which the frame hands in) raising the scene colours; the lights take the
    // colours before that raise.
    static void SetFromTimeCycle(int32_t brightness);

    // ---- switching and tinting ----------------------------------------------------------------
    // The directional light stops (or starts again) lighting what is drawn.
    static void DirectionalOff();
    static void DirectionalOn();
    // The ambient light takes the scene colour, the bright colour or a given one.
    static void SetAmbientScene();
    static void SetAmbientBright();
    static void SetAmbientColour(float red, float green, float blue);
    // Ambient (level, level, level) and the directional light off.
    static void SetFlatGrey(float level);
    // Ambient back to the scene colour and the directional light on.
    static void RestoreAmbientAndDirectional();
    // Both lights at their scene colours times the level.
    static void ScaleByLightLevel(float level);
    // Both lights back to their scene colours.
    static void RestoreColours();
    // Ambient grey 0.6; the directional light the scene colour moved toward white by `blend`
    // (0 keeps it, 1 is white).
    static void SetMarkerLighting(float blend);

    // ---- extra directional lights --------------------------------------------------------------
    // Switches on a light shining along -direction in the colour. With all four in use it replaces
    // the weakest one that is weaker than the new one (strength: the largest colour channel), or
    // does nothing.
    static void AddExtraDirectional(float directionX, float directionY, float directionZ, float red, float green,
                                    float blue);
    // Every extra light off; none in use.
    static void RemoveExtraDirectionals();

    // ---- queries ------------------------------------------------------------------------------
    static kit::Light* GetAmbientLight() { return sAmbient; }
    static kit::Light* GetDirectionalLight() { return sDirectional; }
    // Extra light 0..3, or null.
    static kit::Light* GetExtraLight(int index);
    static int32_t GetExtraLightCount() { return sExtraCount; }

private:
    static kit::Light* sAmbient;
    static kit::Light* sDirectional;
    static kit::Light* sExtra[kMaxExtraLights];
    static float sExtraStrength[kMaxExtraLights];
    static int32_t sExtraCount;
};
