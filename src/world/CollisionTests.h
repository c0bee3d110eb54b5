// CCollisionTests: the collision questions asked of collision models, and the models built into
// the game that code refers to directly.
#pragma once

#include <cstdint>

class CColModel;

class CCollisionTests
{
public:
    // ---- built-in models (level 0, static arrays, spheres only) --------------------------------
    static constexpr int32_t kNumCutsceneModels = 5;  // for the special models 185..189
    static constexpr int32_t kNumGenericModels = 8;   // models 190..197
    static constexpr int32_t kFirstGenericModelId = 190;

    static CColModel hierarchyBoundsModel;                // every hierarchy model
    static CColModel cutsceneModels[kNumCutsceneModels];  // bounds set from the clump later
    static CColModel pedModel;                            // every ped model, standing
    static CColModel lyingModel;                          // a ped lying down
    static CColModel fallenPedModel;                      // lines and melee against peds on the ground
    static CColModel genericModels[kNumGenericModels];    // A..H for the models 190..197

    // Fills the built-in models; run once during the core set-up at program start (and harmless
    // when run again).
    static void BuildBuiltInModels();
    // The built-in model of a generic model id 190..197; null for any other id.
    static CColModel* GetGenericModel(int32_t id);

    // ---- the triangle-plane cache and the level switch -----------------------------------------
    // Builds the cache and sets the collision level to 0; level load.
    static void Init();
    // Frees the cache; game shutdown.
    static void Shutdown();
    // The per-frame level switch.
    static void Update();
};

// Brings the collision data and the splash in line with the current level; after a saved game was
// loaded.
void SwitchActiveLevel();
