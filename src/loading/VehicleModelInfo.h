// CVehicleModelInfo: the model kind of vehicles, a clump model with the vehicle's kind, wheels,
// component frames, optional extra components and body colours.
//
// When a vehicle's clump arrives, SetClump prepares it: each atomic gets the render callback of
// its level of detail and its part flags, the component frames get their ids, the position dummies
// are kept as positions, the extra components are taken out, the wheels are put on, damageable
// parts are merged, and the materials that show the body colours are found. CreateInstance then
// clones the clump for a new vehicle with up to two of the extras, as the model's component rules
// choose. The colour table ("CARCOLS.DAT") gives 256 colours and each model's colour pairs.
#pragma once

#include <cstdint>

#include "core/RGBA.h"
#include "core/Vector.h"
#include "loading/HierarchyModelInfo.h"

namespace kit {
struct Atomic;
struct Frame;
struct Material;
struct Texture;
}  // namespace kit

class CVehicleModelInfo : public CHierarchyModelInfo
{
public:
    static constexpr float kNoBikeValue = 999.99f;
    static constexpr int32_t kNoVehicleKind = -1;

    static constexpr int32_t kGameNameSize = 24;  // at most 23 characters and a terminator
    static constexpr int32_t kNoVehicleClass = -1;
    static constexpr int32_t kNumDummyPositions = 10;
    static constexpr int32_t kMaxColourMaterials = 25;  // of each colour, before the ending null
    static constexpr int32_t kMaxColourPairs = 8;
    static constexpr int32_t kMaxExtraComponents = 6;
    static constexpr int32_t kNumColours = 256;
    static constexpr uint8_t kNoColour = 255;         // no colour applied yet
    static constexpr uint8_t kNoComponent = 255;      // a chosen-component byte: none
    static constexpr int8_t kNoForcedComponent = -2;  // a forced-component byte: choose freely

    // Bits of a row's component flags (the tables in VehicleModelInfo.cpp).
    enum : uint32_t
    {
        COMPONENT_NOT_BY_ID = 0x0001,   // found by name; given no id
        COMPONENT_DAMAGEABLE = 0x0002,  // frames below are merged into it; the damaged look draws as the intact one
        COMPONENT_WHEEL = 0x0004,       // gets a clone of the wheel model
        COMPONENT_DUMMY = 0x0008,       // kept as a position, the frame destroyed
        COMPONENT_DOOR = 0x0010,        // counts as a door
        COMPONENT_EXTRA = 0x0200,       // taken out and kept among the extra components
    };

    uint8_t lastPrimaryColour = 0;  // the pair last chosen, so two cars in a row differ
    uint8_t lastSecondaryColour = 0;
    char gameName[kGameNameSize] = {};     // words joined by blanks
    int32_t vehicleKind = kNoVehicleKind;  // VehicleKind (the VEHICLE_KIND_ values)
    int32_t wheelModelId = -1;             // -1 none
    float wheelScale = 1.0f;
    uint8_t doorCount = 0;                   // components that count as doors
    int32_t handlingId = 0;                  // index into the handling table
    int32_t vehicleClass = kNoVehicleClass;  // 0..6, the traffic classes
    int32_t level = 0;                       // the city level the vehicle belongs to
    CVector dummyPositions[kNumDummyPositions];  // by the component id of the position dummies
    uint32_t componentRules = 0;                 // rule 1 in the low 16 bits, rule 2 in the high
    float bikeValue = kNoBikeValue;              // the wheel-model-id column of a bike line
    // The materials that show the first and the second body colour, each list ended by a null.
    kit::Material* firstColourMaterials[kMaxColourMaterials + 1] = {};
    kit::Material* secondColourMaterials[kMaxColourMaterials + 1] = {};
    uint8_t primaryColours[kMaxColourPairs] = {};  // the model's colour pairs ("CARCOLS.DAT")
    uint8_t secondaryColours[kMaxColourPairs] = {};
    uint8_t numColourPairs = 0;
    uint8_t lastPairIndex = 0;                 // of ChooseNextColours
    uint8_t currentPrimaryColour = kNoColour;  // applied to the materials
    uint8_t currentSecondaryColour = kNoColour;
    kit::Texture* environmentTexture = nullptr;  // the shine of specular materials, or none
    kit::Atomic* extraComponents[kMaxExtraComponents] = {};
    int32_t numExtraComponents = 0;

    // ---- class data ------------------------------------------------------------------------------
    static CRGBA colourTable[kNumColours];             // a is 255 where the file gave a colour
    static kit::Texture* colourTextures[kNumColours];  // 2 x 2 of the colour; null where none
    // The extras CreateInstance fitted to the vehicle it made (kNoComponent for none), and the
    // extras a script forces on the next one (kNoForcedComponent to choose freely).
    static uint8_t chosenComponent1;
    static uint8_t chosenComponent2;
    static int8_t forcedComponent1;
    static int8_t forcedComponent2;
    // Neither extra forced, as the program starts (a script forces them for the next vehicle).
    static void ClearForcedComponents();

    CVehicleModelInfo() : CHierarchyModelInfo(MODEL_KIND_VEHICLE) {}

    // ---- render objects ------------------------------------------------------------------------
    void SetClump(kit::Clump* newClump) override;
    // A clone of the clump with up to two extra components; the choices go to the chosen bytes.
    kit::Object* CreateInstance() override;
    kit::Object* CreateInstance(const kit::Matrix& matrix) override;
    // The extra components go with the clump.
    void DeleteRenderObject() override;
    // The component frames' parts of SetClump.
    void ProcessComponents();
    // Lists the materials of the two body colours and turns them white.
    void FindColourMaterials();
    // Gives the atomics' specular materials (and those of the wheel model) the shine of
    // "reflection01"; nothing while the shared vehicle textures are missing.
    void SetEnvironmentMap();
    // The position in its parent frame of wheel frame `index`: 0 left front, 1 left back, 2 right
    // front, 3 right back; zero when the clump has no such frame.
    CVector GetDummyPosition(int32_t index) const;

    // ---- colours ---------------------------------------------------------------------------------
    // Puts the colours into the listed materials: textured materials take the colour, untextured
    // (or colour-textured) ones the colour's texture. A colour already applied is left.
    void ApplyColours(uint8_t primary, uint8_t secondary);
    // The model's next colour pair in turn (0 and 0 without pairs); the player's vehicle of this
    // model does not get its own pair again.
    void ChooseNextColours(uint8_t& primary, uint8_t& secondary);
    // Draws another of the model's pairs (at most 8 times) while the pair is the one last chosen.
    void AvoidSameColours(uint8_t& primary, uint8_t& secondary);
    // Reads "CARCOLS.DAT" from the data folder; level load.
    static void LoadVehicleColours();
    // Frees the colour textures; game shutdown.
    static void DeleteVehicleColours();
    // Reads "reflection01" and "white" from the "particle" dictionary; level load.
    static void LoadVehicleTextures();
    // Releases the shared vehicle textures and the environment map's frame; game shutdown.
    static void ShutdownVehicleTextures();

    // ---- extra components ------------------------------------------------------------------------
    // An extra for a new vehicle (-1 none): the forced byte, else rule 1 (rule 2 for the second),
    // else two times in three one of the allowed extras.
    int32_t ChooseComponent1();
    int32_t ChooseComponent2();
    // One of the rule's component numbers (its 4-bit groups) for rule types 1 and 2; -1 otherwise.
    static int32_t ChooseFromRule(int32_t type, int32_t numbers);

    // ---- passengers ------------------------------------------------------------------------------
    static int32_t GetMaximumNumberOfPassengers(int32_t modelId);

    // ---- part flags of atomics -------------------------------------------------------------------
    // Invisible when the atomic's part flags share a bit with `mask`, visible otherwise. (The part
    // flags themselves are set and cleared with CRenderPlugins::SetAtomicFlags and ClearAtomicFlags.)
    static void SetAtomicVisibleUnlessFlagged(kit::Atomic* atomic, uint32_t mask);
    // The part flags the atomics of a component frame get from the row's component flags.
    uint32_t GetPartFlags(uint32_t componentFlags) const;

private:
    // The rule of the low (1) or high (2) half of the component rules: its type and numbers.
    int32_t RuleType(int32_t rule) const;
    int32_t RuleNumbers(int32_t rule) const;
    // A rule of a type other than 0, that applies now (type 2 only in rainy weather).
    bool RuleApplies(int32_t rule) const;
    // Two times in three one of the extras no applying rule lists; -1 otherwise.
    int32_t ChooseAllowedComponent() const;
    // The extra of number `component` cloned onto the clone's root; kNoComponent when there is none.
    uint8_t FitExtra(kit::Clump* clone, int32_t component) const;

    static kit::Frame* sEnvironmentMapFrame;
    static kit::Texture* sReflectionTexture;
    static kit::Texture* sWhiteTexture;
};
