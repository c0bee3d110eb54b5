// CCutsceneDirector: plays the cutscenes the mission script asks for, one at a time. A cutscene is
// a set of clips for the characters and props in it, a camera path and a music track, kept in the
// cutscene archive "ANIM\CUTS.IMG" (directory "ANIM\CUTS.DIR") as the entries "<name>.IFP" (the
// clip file), "<name>.DAT" (the camera's path text) and "<name>_<head>.anm" (head animations).
// The script loads one, makes its actors and gives them clips, sets the origin, starts it, asks for
// its time and whether it has finished, and deletes it; the director keeps its clock, lets the
// player skip it and takes everything down again.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CClipGroup;
class CCutsceneActor;
class CCutsceneHeadActor;
class CImageDirectory;

// A row of the cutscene track table: a cutscene's name and the streamed track of its music.
struct CCutsceneTrack
{
    const char* name;
    int32_t track;
};

class CCutsceneDirector
{
public:
    static constexpr int32_t kMaxActors = 50;
    static constexpr int32_t kDirectoryCapacity = 512;
    static constexpr int32_t kNameLength = 8;
    static constexpr int32_t kTrackRows = 78;
    static constexpr const char* kDirectoryPath = "ANIM\\CUTS.DIR";
    static constexpr const char* kImagePath = "ANIM\\CUTS.IMG";

    static CImageDirectory* directory;  // the archive's entries; made by Init
    static CClipGroup clipGroup;        // one template per clip of the loaded cutscene
    static char cutsceneName[kNameLength + 1];
    // Every object made for the cutscene (actors and heads), in the order they were made; in
    // cutscene mode the world steps only these.
    static CCutsceneActor* actors[kMaxActors];
    static int32_t actorCount;
    static uint8_t clipsLoaded;    // the cutscene's clip file was read and added a bank
    static uint8_t loaded;         // a cutscene is loaded
    static uint8_t processing;     // a cutscene is being prepared or played
    static uint8_t running;        // a cutscene plays
    static uint8_t firstCutscene;  // the loaded cutscene is "jb"
    static int32_t startState;     // 0 idle; the script sets 1; Update runs 1, 2, 3, 4, 0
    static float time;             // the cutscene clock, seconds
    static CVector origin;         // where the clips' and the camera path's coordinates start from

    // The track table, ended by a row without a name.
    static const CCutsceneTrack kTracks[kTrackRows + 1];

    // Nothing loaded or playing; the directory made and "ANIM\CUTS.DIR" read into it. Level load.
    static void Init();
    // The directory freed, nothing loaded or playing, the clip templates gone. Game shutdown.
    static void Shutdown();

    // Loads the cutscene of the name (at most 8 characters are kept): its clips, bound to the models
    // named like them, its camera path and its music; the player is hidden and without control. A
    // cutscene still loaded is deleted first.
    static void LoadCutscene(const char* name);
    // A new actor of the model, not yet in the world; null for a model that is not loaded, a full
    // list or a full pool. The special models 185..189 get their bounds from their clump first.
    static CCutsceneActor* CreateActor(int32_t model);
    // A new head of the model on the parent actor, in the world at once; null as for CreateActor
    // and without a parent.
    static CCutsceneHeadActor* CreateHeadActor(int32_t model, CCutsceneActor* parent);
    // Gives the actor the cutscene's clip of that name, at its start and not yet playing.
    static void SetActorClip(const char* clipName, CCutsceneActor* actor);
    // Loads the head animation "<cutscene>_<head name>" for the head.
    static void SetHeadAnim(const char* headName, CCutsceneHeadActor* head);
    // The camera on its path and the letterbox on, every actor with a clip in the world at the
    // origin raised by 1 plus its clip's root offset, its clip playing; the clock at 0.
    static void SetUpAndStart();
    // Per frame, after the pads: the start states, the clock and the player's skip.
    static void Update();
    // The camera to the end of its path and the clock with it; the player shown again.
    static void SkipToEnd();
    // The cutscene time in whole milliseconds.
    static int32_t GetTimeMs();
    // The camera's path has ended.
    static bool HasFinished();
    // Deletes the actors, drops the clips, gives the camera back and shows the player again;
    // nothing when no cutscene is loaded.
    static void DeleteLoadedCutscene();
    // The track of the cutscene's music (the name compared without regard to case), -1 for none.
    static int32_t FindAudioTrack(const char* name);

    // The entry of that name in the directory, as byte offset and size in the archive; false when
    // there is none, or when it runs past the archive's `imageSize` bytes (traced).
    static bool FindArchiveEntry(const char* name, int64_t imageSize, uint32_t& offset, uint32_t& size);

private:
    // Every field as before a cutscene was loaded (the objects themselves are the caller's).
    static void ForgetCutscene();
    // Appends to the actor list; false when it is full.
    static bool AddActor(CCutsceneActor* actor);
    // The collision bounds of a special cutscene model, from its clump.
    static void SetSpecialModelBounds(int32_t model);
    static bool IsNamed(const char* name);
};
