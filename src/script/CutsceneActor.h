// CCutsceneActor: a character, vehicle or prop shown in a cutscene, a world object whose position
// and movement come from its clip alone: the clip's root motion is taken out of the root bone into
// the actor's move speed, and the actor moves by it. CCutsceneHeadActor: a talking face, a second
// object that sits on its character's head bone and plays a head animation of the cutscene archive.
// Both live in the Objects pool; the cutscene director makes and deletes them.
#pragma once

#include "world/Object.h"

namespace kit {
struct Frame;
}

class CCutsceneActor : public CObject
{
public:
    // An object of the cutscene creation kind, of status 2 (no physics step) and without
    // collision, kept by the streamer, with masses of 1.
    CCutsceneActor();

    // The model's clump, made ready for clips: the root bone's movement on all three axes goes
    // into the move speed instead of moving the bone.
    void AssignModel(int32_t model) override;
    // The base step, then the root movement the clip gave this frame becomes a speed (by 1 / the
    // time step, or 100 while the step is below 0.01) and the actor moves by it.
    void StepLogic() override;
    // A ped model (0..89) stores a ped shadow with the time cycle's shadow values.
    void PrepareDraw() override;
    // Lit as peds and vehicles are.
    bool ApplyDrawLighting() override { return ApplyBodyLighting(); }
    void ClearDrawLighting(bool lit) override { ClearBodyLighting(lit); }
};

class CCutsceneHeadActor : public CCutsceneActor
{
public:
    // Sits on the frame of the parent's bone "Shead", whose own head (the first object on that
    // frame) is hidden. A parent without that bone is followed as a whole (traced).
    explicit CCutsceneHeadActor(CCutsceneActor* parent);

    // The render object, its first atomic skinned by the hierarchy of the clump's first child
    // frame.
    void BuildRenderObject() override;
    // The base step, the head placed and its animation moved on by the unclipped time step.
    void StepLogic() override;
    // The head placed, written to its render object, its bones posed by the animation, drawn.
    void Draw() override;

    // Reads the head animation "<name>.anm" from the cutscene archive and plays it from its start;
    // nothing when the archive has no such entry.
    void LoadAnim(const char* name);

    kit::Frame* headFrame = nullptr;  // the frame the head sits on; null with nothing to follow

private:
    // The matrix := the head frame's world matrix after a quarter turn about y.
    void PlaceOnHead();
};
