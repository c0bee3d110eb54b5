/*
 * Turns a loaded vehicle clump into a template from which vehicles are cloned, and keeps the
 * paint, shine and extra parts that go with it. SetClump drives the setup in a fixed order: draw
 * callbacks and damage flags by atomic name, frame ids, components from the table of the vehicle
 * kind, paint materials, then the environment map. CreateInstance later clones that clump and fits
 * up to two of the extras that setup took out of it. Paint colours, the shared textures and the
 * forced and chosen extras are static, so they are common to all vehicle models, while the
 * material lists and colour pairs belong to one model. LoadVehicleTextures must have succeeded
 * before SetClump for a model to get its shine during setup.
 */
#include "loading/VehicleModelInfo.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/Random.h"
#include "core/TextFields.h"
#include "loading/AtomicModelInfo.h"
#include "loading/FrameNames.h"
#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Material.h"
#include "platform/kit/MaterialEffects.h"
#include "platform/kit/Raster.h"
#include "platform/kit/Texture.h"
#include "render/RenderPlugins.h"
#include "render/Weather.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"

// Indexed by the same colour number as colourTextures. LoadVehicleColours fills both together, so
// a texture always shows the table entry of its own index.
CRGBA CVehicleModelInfo::colourTable[kNumColours];
kit::Texture* CVehicleModelInfo::colourTextures[kNumColours] = {};
// Result of the latest CreateInstance on any vehicle model. A caller that wants to know which
// extras were fitted has to read both bytes before the next instance is made.
uint8_t CVehicleModelInfo::chosenComponent1 = kNoComponent;
uint8_t CVehicleModelInfo::chosenComponent2 = kNoComponent;
// A request for the next vehicle made from a model with extras. ChooseComponent1 and
// ChooseComponent2 consume these and reset them, so a request affects one vehicle;
// ClearForcedComponents drops requests not yet taken.
int8_t CVehicleModelInfo::forcedComponent1 = kNoForcedComponent;
int8_t CVehicleModelInfo::forcedComponent2 = kNoForcedComponent;

void CVehicleModelInfo::ClearForcedComponents()
{
    forcedComponent1 = kNoForcedComponent;
    forcedComponent2 = kNoForcedComponent;
}
// Created on first use by SetEnvironmentMap and then shared by the environment maps of all shiny
// vehicle materials, until ShutdownVehicleTextures destroys it.
kit::Frame* CVehicleModelInfo::sEnvironmentMapFrame = nullptr;
kit::Texture* CVehicleModelInfo::sReflectionTexture = nullptr;
kit::Texture* CVehicleModelInfo::sWhiteTexture = nullptr;

namespace {

// ---- the component tables, one per vehicle kind --------------------------------------------------

const CFrameIdRow kCarComponents[] = {
    {"wheel_rf_dummy", 1, 0x44},
    {"wheel_rm_dummy", 2, 0x44},
    {"wheel_rb_dummy", 3, 0x44},
    {"wheel_lf_dummy", 4, 0x24},
    {"wheel_lm_dummy", 5, 0x24},
    {"wheel_lb_dummy", 6, 0x24},
    {"bump_front_dummy", 7, 0x82},
    {"bonnet_dummy", 17, 0x2},
    {"wing_rf_dummy", 9, 0x2},
    {"wing_rr_dummy", 10, 0x42},
    {"door_rf_dummy", 11, 0x5052},
    {"door_rr_dummy", 12, 0x3152},
    {"wing_lf_dummy", 13, 0x2},
    {"wing_lr_dummy", 14, 0x22},
    {"door_lf_dummy", 15, 0x5032},
    {"door_lr_dummy", 16, 0x3132},
    {"boot_dummy", 18, 0x102},
    {"bump_rear_dummy", 8, 0x102},
    {"windscreen_dummy", 19, 0xc82},
    {"ped_frontseat", 2, 0x9},
    {"ped_backseat", 3, 0x9},
    {"headlights", 0, 0x9},
    {"taillights", 1, 0x9},
    {"exhaust", 9, 0x9},
    {"extra1", 0, 0x601},
    {"extra2", 0, 0x601},
    {"extra3", 0, 0x601},
    {"extra4", 0, 0x601},
    {"extra5", 0, 0x601},
    {"extra6", 0, 0x601},
    {nullptr, 0, 0},
};

// The middle number has two meanings. In rows flagged COMPONENT_DUMMY it is an index into
// dummyPositions; in the component rows of the second pass it is a frame id. That is why
// "windscreen" can be 2 while "ped_frontseat" is 0 without the two numbering schemes touching each
// other.
const CFrameIdRow kBoatComponents[] = {
    {"boat_moving_hi", 1, 0x2},
    {"boat_rudder_hi", 3, 0x2},
    {"windscreen", 2, 0x802},
    {"ped_frontseat", 0, 0x9},
    {nullptr, 0, 0},
};

const CFrameIdRow kTrainComponents[] = {
    {"door_lhs_dummy", 1, 0x22}, {"door_rhs_dummy", 2, 0x22}, {"light_front", 0, 0x9},      {"light_rear", 1, 0x9},
    {"ped_left_entry", 2, 0x19}, {"ped_mid_entry", 3, 0x19},  {"ped_right_entry", 4, 0x19}, {nullptr, 0, 0},
};

// With flags of 0 these rows do no more than name frames: ProcessComponents counts no doors,
// stores no positions, takes out no extras and gives no part flags for them.
const CFrameIdRow kHelicopterComponents[] = {
    {"chassis_dummy", 1, 0x0}, {"toprotor", 2, 0x0},  {"backrotor", 3, 0x0},  {"tail", 4, 0x0},
    {"topknot", 5, 0x0},       {"skid_left", 6, 0x0}, {"skid_right", 7, 0x0}, {nullptr, 0, 0},
};

const CFrameIdRow kPlaneComponents[] = {
    {"wheel_front_dummy", 2, 0x0}, {"wheel_rear_dummy", 3, 0x0}, {"light_tailplane", 2, 0x9},
    {"light_left", 0, 0x9},        {"light_right", 1, 0x9},      {nullptr, 0, 0},
};

// Rows of extras have id 0 because the number is not used for them. An extra's component number is
// the order in which ProcessComponents finds it, so the order of these rows matters.
const CFrameIdRow kBikeComponents[] = {
    {"chassis_dummy", 1, 0x0}, {"forks_front", 2, 0x0}, {"forks_rear", 3, 0x0},    {"wheel_front", 4, 0x0},
    {"wheel_rear", 5, 0x0},    {"mudguard", 6, 0x0},    {"ped_frontseat", 2, 0x9}, {"headlights", 0, 0x9},
    {"taillights", 1, 0x9},    {"exhaust", 9, 0x9},     {"extra1", 0, 0x601},      {"extra2", 0, 0x601},
    {"extra3", 0, 0x601},      {"extra4", 0, 0x601},    {"extra5", 0, 0x601},      {"extra6", 0, 0x601},
    {nullptr, 0, 0},
};

// Each table ends with a row whose name is null, and the loops over it rely on that row to stop.
// An unknown kind gives null, which makes ProcessComponents return after zeroing its counts.
const CFrameIdRow* ComponentTable(int32_t kind)
{
    switch (kind) {
    case VEHICLE_KIND_CAR:
        return kCarComponents;
    case VEHICLE_KIND_BOAT:
        return kBoatComponents;
    case VEHICLE_KIND_TRAIN:
        return kTrainComponents;
    case VEHICLE_KIND_HELICOPTER:
        return kHelicopterComponents;
    case VEHICLE_KIND_PLANE:
        return kPlaneComponents;
    case VEHICLE_KIND_BIKE:
        return kBikeComponents;
    default:
        return nullptr;
    }
}

// Component flags that give the atomics of a frame their part flags.
enum : uint32_t
{
    // A row may carry several facing bits at once. GetPartFlags reduces them to one facing, so
    // adding a bit to a table row does not simply add a facing to the part.
    COMPONENT_FACES_LEFT = 0x0020,
    COMPONENT_FACES_RIGHT = 0x0040,
    COMPONENT_FACES_FRONT = 0x0080,
    COMPONENT_FACES_REAR = 0x0100,
    COMPONENT_SORT_BY_DISTANCE = 0x0400,
    COMPONENT_WINDOW = 0x0800,
    COMPONENT_CULL_ANY_AWAY = 0x1000,
    COMPONENT_ADD_BACKWARD = 0x2000,
    COMPONENT_ADD_FORWARD = 0x4000,
};

// The model whose window components get no part flags at all.
constexpr int32_t kModelWithoutWindowFlags = 122;
// Passenger seats: the models with a seat count of their own.
constexpr int32_t kThreeSeatModel = 124;
constexpr int32_t kTwoSeatModel = 97;
constexpr int32_t kEightPassengerModel = 127;
constexpr int32_t kNoPassengerModel = 131;
// The rule type that applies only while it rains.
constexpr int32_t kRainRule = 2;

// The handling flag with which a rear component faces the rear even when it also faces a side.
constexpr uint32_t kHandlingRearFacing = 0x20;

// Body colours that mark a material as showing the first or the second colour.
constexpr CRGBA kFirstColourMark{60, 255, 0, 255};
constexpr CRGBA kSecondColourMark{255, 0, 175, 255};
// First character of the name of any texture that stands for paint and not for artwork.
// ApplyColourToList tests it to decide whether a texture may be replaced.
constexpr char kColourTextureMark = '@';

// Also the size of the name buffer in ReadPairLine, so the first word of any line that was read
// fits there with its terminator.
constexpr int32_t kLineSize = 1024;

// ---- small kit helpers ----------------------------------------------------------------------------

const char* NameOf(const kit::Atomic* atomic)
{
    // A frame without a name gives an empty string, which lets the callers compare names without
    // testing for null. Such an atomic matches none of the name patterns.
    const char* name = CFrameNames::GetName(kit::AtomicGetFrame(atomic));
    return name ? name : "";
}

bool BeginsWith(const char* text, const char* start)
{
    return std::strncmp(text, start, std::strlen(start)) == 0;
}

bool Contains(const char* text, const char* part)
{
    return std::strstr(text, part) != nullptr;
}

bool IsSeeThrough(kit::Atomic* atomic)
{
    // Judged by material alpha alone; an alpha channel in a texture does not count. One material
    // below 255 makes the whole atomic see-through, which selects the alpha variants of the draw
    // callbacks.
    kit::Geometry* geometry = kit::AtomicGetGeometry(atomic);
    if (!geometry)
        return false;
    for (const kit::Material* material : geometry->materials.materials)
        if (material->colour.alpha < 255)
            return true;
    return false;
}

// The clump's atomics that hang on `frame`, in clump order.
std::vector<kit::Atomic*> AtomicsOn(kit::Clump* clump, const kit::Frame* frame)
{
    // The result is a separate list, so callers may destroy atomics or take them out of the clump
    // while they walk it.
    std::vector<kit::Atomic*> found;
    for (kit::Atomic* atomic : clump->atomics)
        if (kit::AtomicGetFrame(atomic) == frame)
            found.push_back(atomic);
    return found;
}

bool IsBelow(const kit::Frame* frame, const kit::Frame* ancestor)
{
    // A frame counts as below itself, so DestroyFrameWithAtomics also catches the atomics on the
    // starting frame. MergeDescendants has to exclude that case explicitly.
    for (const kit::Frame* f = frame; f; f = f->parent)
        if (f == ancestor)
            return true;
    return false;
}

// Destroys the frame with every frame below it and the clump's atomics that hang on them.
void DestroyFrameWithAtomics(kit::Clump* clump, kit::Frame* frame)
{
    // Works on a copy because destroying atomics while walking the clump's own list could upset
    // the loop. The atomics go before the frames, otherwise they would be left pointing at
    // destroyed frames.
    const std::vector<kit::Atomic*> atomics = clump->atomics;
    for (kit::Atomic* atomic : atomics)
        if (IsBelow(kit::AtomicGetFrame(atomic), frame))
            kit::AtomicDestroy(atomic);
    kit::FrameDestroyHierarchy(frame);
}

// Moves every atomic below `frame` onto it and destroys the frames below it, deepest first.
void MergeDescendants(kit::Clump* clump, kit::Frame* frame)
{
    // The atomics must be moved before the lower frames are destroyed. The matrices of those
    // frames are not carried over: a moved atomic is placed by `frame` alone.
    for (kit::Atomic* atomic : clump->atomics) {
        kit::Frame* on = kit::AtomicGetFrame(atomic);
        if (on != frame && IsBelow(on, frame))
            kit::AtomicSetFrame(atomic, frame);
    }
    while (frame->child)
        kit::FrameDestroyHierarchy(frame->child);
    kit::FrameUpdateObjects(frame);
}

// The frame's position in the space of the clump's root: through every ancestor below the root.
CVector PositionBelowRoot(kit::Frame* frame, const kit::Frame* root)
{
    // Starts with the position in the parent's space and carries it up one ancestor at a time. For
    // example, a frame at (0, 1, 0) under an unrotated parent at (2, 0, 0) comes out as (2, 1, 0).
    // The root's own matrix is left out, so the result does not depend on where the root stands.
    kit::V3d position = kit::FrameGetMatrix(frame)->pos;
    for (kit::Frame* parent = frame->parent; parent && parent != root; parent = parent->parent)
        position = kit::TransformPoint(*kit::FrameGetMatrix(parent), position);
    return CVector(position.x, position.y, position.z);
}

bool SameColour(const kit::Rgba& colour, const CRGBA& mark)
{
    // Alpha is ignored, so a see-through material can still be marked as a paint material.
    return colour.red == mark.r && colour.green == mark.g && colour.blue == mark.b;
}

// A 2 x 2 texture of the colour, named with the colour-texture mark; null when it cannot be made.
kit::Texture* MakeColourTexture(const CRGBA& colour, int32_t index)
{
    kit::Image* image = kit::ImageCreate(2, 2, 32);
    if (!image || !kit::ImageAllocatePixels(image)) {
        kit::ImageDestroy(image);
        return nullptr;
    }
    // A pixel takes four bytes, so a 2 x 2 image has 16 and i runs over 0, 4, 8 and 12. The bound
    // i + 3 keeps the last write inside the buffer whatever its size.
    for (size_t i = 0; i + 3 < image->pixels.size(); i += 4) {
        image->pixels[i] = colour.r;
        image->pixels[i + 1] = colour.g;
        image->pixels[i + 2] = colour.b;
        image->pixels[i + 3] = 255;
    }
    kit::Raster* raster = kit::RasterCreateFromImage(image);
    kit::ImageDestroy(image);
    if (!raster)
        return nullptr;
    kit::Texture* texture = kit::TextureCreate(raster);
    char name[kit::kTextureNameSize];
    // Colour 7 becomes "@colour7". The leading mark is what lets a later repaint replace this
    // texture instead of tinting it.
    std::snprintf(name, sizeof(name), "%ccolour%d", kColourTextureMark, index);
    kit::TextureSetName(texture, name);
    return texture;
}

// Puts `colour` into the materials of a list: a material with a texture of its own takes the
// colour, one without (or with a colour texture) the colour's texture.
void ApplyColourToList(kit::Material* const* list, uint8_t colour)
{
    // The colour is used as an index without a check, so callers must pass a number below
    // kNumColours. The list has no stored length; it ends at the first null entry.
    const CRGBA& rgb = CVehicleModelInfo::colourTable[colour];
    for (kit::Material* const* entry = list; *entry; entry++) {
        kit::Material* material = *entry;
        // Artwork is tinted through the material colour, so its pattern stays visible. A material
        // without artwork shows its paint through the 2 x 2 texture, and its material colour is
        // left alone.
        if (material->texture && material->texture->name[0] != kColourTextureMark) {
            material->colour.red = rgb.r;
            material->colour.green = rgb.g;
            material->colour.blue = rgb.b;
        } else {
            kit::MaterialSetTexture(material, CVehicleModelInfo::colourTextures[colour]);
        }
    }
}

// Adds the material to the list when there is room; false when it is full.
bool AddToList(kit::Material** list, kit::Material* material)
{
    // Finds the end of the list by its null entry and moves that entry one place on. When the last
    // allowed place is filled the terminator goes to index kMaxColourMaterials, so the arrays need
    // one entry more than that constant. The caller must have put null in entry 0 before the first
    // call.
    for (int32_t i = 0; i < CVehicleModelInfo::kMaxColourMaterials; i++) {
        if (!list[i]) {
            list[i] = material;
            list[i + 1] = nullptr;
            return true;
        }
    }
    return false;
}

void FindColourMaterialsOf(kit::Atomic* atomic, kit::Material** first, kit::Material** second)
{
    kit::Geometry* geometry = kit::AtomicGetGeometry(atomic);
    if (!geometry)
        return;
    for (kit::Material* material : geometry->materials.materials) {
        kit::Material** list = SameColour(material->colour, kFirstColourMark)    ? first
                               : SameColour(material->colour, kSecondColourMark) ? second
                                                                                 : nullptr;
        if (!list)
            continue;
        // When the list is full the material keeps its mark colour and is not repainted later; the
        // trace is the sign that kMaxColourMaterials is too small.
        if (!AddToList(list, material)) {
            TraceMessage("Size of this thing:%d needs increasing", CVehicleModelInfo::kMaxColourMaterials);
            continue;
        }
        // The mark has served its purpose once the material is listed. White keeps it from tinting
        // the paint texture or artwork, and it also means a second scan would not recognise the
        // material, so the list is the lasting record.
        material->colour = kit::Rgba{255, 255, 255, 255};
    }
}

}  // namespace

// ---- render objects --------------------------------------------------------------------------------

void CVehicleModelInfo::SetClump(kit::Clump* newClump)
{
    // The base class stores the clump first, since everything after it works on the member
    // `clump`. A null clump ends the setup here.
    CHierarchyModelInfo::SetClump(newClump);
    if (!clump)
        return;

    // Each atomic's drawing by its name; low-detail car and boat parts are not kept.
    const std::vector<kit::Atomic*> atomics = clump->atomics;
    // Walks a copy because low-detail parts are destroyed on the way. The name tests run in order
    // and the first match decides; "_vlo" does not contain "_lo", so very low detail parts get
    // past the "_lo" test and are kept.
    for (kit::Atomic* atomic : atomics) {
        const char* name = NameOf(atomic);
        const bool seeThrough = IsSeeThrough(atomic);
        CRenderPlugins::RenderCallback callback = nullptr;
        bool destroy = false;
        switch (vehicleKind) {
        case VEHICLE_KIND_CAR:
        case VEHICLE_KIND_BIKE:
            if (Contains(name, "_hi") || BeginsWith(name, "extra"))
                callback = seeThrough || BeginsWith(name, "windscreen") ? CRenderPlugins::RenderVehicleHiDetailAlpha
                                                                        : CRenderPlugins::RenderVehicleHiDetail;
            else if (Contains(name, "_lo"))
                destroy = true;
            else if (Contains(name, "_vlo"))
                callback = CRenderPlugins::RenderVehicleLoDetail;
            break;
        case VEHICLE_KIND_BOAT:
            if (std::strcmp(name, "boat_hi") == 0 || BeginsWith(name, "extra"))
                callback = CRenderPlugins::RenderVehicleWithinBigLimit;
            else if (Contains(name, "_hi"))
                callback = CRenderPlugins::RenderVehicleHiDetail;
            else if (Contains(name, "_lo"))
                destroy = true;
            else if (Contains(name, "_vlo"))
                callback = CRenderPlugins::RenderBigVehicleLoDetail;
            break;
        case VEHICLE_KIND_TRAIN:
            if (Contains(name, "_hi"))
                callback = seeThrough ? CRenderPlugins::RenderBigVehicleHiDetailAlpha
                                      : CRenderPlugins::RenderBigVehicleHiDetail;
            else if (Contains(name, "_vlo"))
                callback = CRenderPlugins::RenderBigVehicleLoDetail;
            break;
        case VEHICLE_KIND_PLANE:
            if (Contains(name, "_hi") || BeginsWith(name, "extra"))
                callback =
                    seeThrough ? CRenderPlugins::RenderVehicleNearPartAlpha : CRenderPlugins::RenderVehicleNearPart;
            else if (Contains(name, "_lo"))
                callback =
                    seeThrough ? CRenderPlugins::RenderVehicleMidPartAlpha : CRenderPlugins::RenderVehicleMidPart;
            else if (Contains(name, "_vlo"))
                callback = CRenderPlugins::RenderBigVehicleLoDetail;
            break;
        default:  // helicopters draw every atomic the default way
            break;
        }
        if (destroy) {
            kit::AtomicDestroy(atomic);
            continue;
        }
        // An atomic whose name matched nothing arrives here with a null callback. Helicopters
        // reach this line with null for every atomic and then skip the damage flags.
        CRenderPlugins::SetAtomicRenderCallback(atomic, callback);
        if (vehicleKind == VEHICLE_KIND_HELICOPTER)
            continue;
        // A part may exist as an intact and a damaged version on the same component. The damaged
        // one starts hidden by clearing its render flag, while the flags set here let
        // ProcessComponents pair the two and let SetAtomicVisibleUnlessFlagged switch between
        // them.
        if (Contains(name, "_dam")) {
            CRenderPlugins::SetAtomicFlags(atomic, VEHICLE_ATOMIC_DAMAGED);
            kit::AtomicSetFlags(atomic, kit::AtomicGetFlags(atomic) & ~kit::ATOMIC_RENDER);
        } else if (Contains(name, "_ok")) {
            CRenderPlugins::SetAtomicFlags(atomic, VEHICLE_ATOMIC_INTACT);
        }
    }

    // The order matters. ProcessComponents finds components by the ids given here and pairs parts
    // by the callbacks and flags set above. The paint scan must come after it, because it looks in
    // the extras it has taken out and in the wheels it has added.
    AssignFrameIds(ComponentTable(vehicleKind));
    ProcessComponents();
    FindColourMaterials();
    // Forgetting the remembered texture forces SetEnvironmentMap to treat the new clump; otherwise
    // its test for an unchanged texture would make it return at once.
    environmentTexture = nullptr;
    SetEnvironmentMap();
}

// Translates a table row's flags into the flags the renderer reads from an atomic. The excepted
// model gets 0 for a window row, so its facing and sorting bits are dropped along with the window
// bit.
uint32_t CVehicleModelInfo::GetPartFlags(uint32_t componentFlags) const
{
    uint32_t bits = 0;
    if (componentFlags & COMPONENT_WINDOW) {
        if (CModelInfoStore::GetModelInfo(kModelWithoutWindowFlags) == this)
            return 0;
        bits |= VEHICLE_ATOMIC_WINDOW;
    }
    if (componentFlags & COMPONENT_CULL_ANY_AWAY)
        bits |= VEHICLE_ATOMIC_CULL_ANY_AWAY;
    // One facing is chosen: front wins, then rear, then left, then right. "door_rr_dummy" has
    // 0x3152, which holds both rear (0x100) and right (0x40): it faces right normally, but rear
    // when the handling entry has kHandlingRearFacing. "bump_rear_dummy" has 0x102 with no side
    // bit, so it faces rear with any handling. A missing handling entry counts as the flag being
    // off.
    const CHandlingEntry* handling = CHandlingTable::GetEntry(handlingId);
    const bool rearFacingHandling = handling && (handling->m_nModelFlags & kHandlingRearFacing);
    if (componentFlags & COMPONENT_FACES_FRONT)
        bits |= VEHICLE_ATOMIC_FACES_FRONT;
    else if ((componentFlags & COMPONENT_FACES_REAR) &&
             (rearFacingHandling || !(componentFlags & (COMPONENT_FACES_LEFT | COMPONENT_FACES_RIGHT))))
        bits |= VEHICLE_ATOMIC_FACES_REAR;
    else if (componentFlags & COMPONENT_FACES_LEFT)
        bits |= VEHICLE_ATOMIC_FACES_LEFT;
    else if (componentFlags & COMPONENT_FACES_RIGHT)
        bits |= VEHICLE_ATOMIC_FACES_RIGHT;
    // Backward is tested first, so a row with both bits would add backward only. In
    // "door_rr_dummy" the bit 0x2000 selects it, in "door_rf_dummy" the bit 0x4000 selects
    // forward.
    if (componentFlags & COMPONENT_ADD_BACKWARD)
        bits |= VEHICLE_ATOMIC_ADD_BACKWARD;
    else if (componentFlags & COMPONENT_ADD_FORWARD)
        bits |= VEHICLE_ATOMIC_ADD_FORWARD;
    if (componentFlags & COMPONENT_SORT_BY_DISTANCE)
        bits |= VEHICLE_ATOMIC_SORT_BY_DISTANCE;
    return bits;
}

// Makes two passes over the table. The first removes position dummies and extras from the clump,
// finding them by name; the second works on the parts that stay, finding them by id. SetClump must
// have assigned the ids and the damage flags before this.
void CVehicleModelInfo::ProcessComponents()
{
    doorCount = 0;
    numExtraComponents = 0;
    const CFrameIdRow* table = ComponentTable(vehicleKind);
    if (!clump || !table)
        return;
    kit::Frame* root = kit::ClumpGetFrame(clump);

    // Position dummies and extra components, by name.
    for (const CFrameIdRow* row = table; row->name; row++) {
        if (!(row->flags & (COMPONENT_DUMMY | COMPONENT_EXTRA)))
            continue;
        kit::Frame* frame = FindUnassignedFrame(row->name);
        if (!frame)
            continue;
        if (row->flags & COMPONENT_DOOR)
            doorCount++;
        if (row->flags & COMPONENT_DUMMY) {
            // The position has to be stored before the next step destroys the frame. An id outside
            // the array is not stored, but the frame is still removed.
            if (row->id >= 0 && row->id < kNumDummyPositions)
                dummyPositions[row->id] = PositionBelowRoot(frame, root);
            DestroyFrameWithAtomics(clump, frame);
        } else {
            const std::vector<kit::Atomic*> onFrame = AtomicsOn(clump, frame);
            // Nothing is taken out when the frame carries no atomic or the array is full; such a
            // frame stays in the clump.
            if (onFrame.empty() || numExtraComponents >= kMaxExtraComponents)
                continue;
            // The atomic and its frame leave the clump together, and the model now owns both until
            // DeleteRenderObject. Numbers follow the order of finding: a model with just "extra2"
            // and "extra4" has components 0 and 1, and the rules and forced choices refer to those
            // numbers.
            kit::Atomic* extra = onFrame.front();
            kit::ClumpRemoveAtomic(clump, extra);
            kit::FrameRemoveChild(frame);
            CRenderPlugins::SetAtomicFlags(extra, GetPartFlags(row->flags));
            extraComponents[numExtraComponents++] = extra;
        }
    }

    // The other components, by the ids AssignFrameIds gave them.
    for (const CFrameIdRow* row = table; row->name; row++) {
        if (row->flags & (COMPONENT_DUMMY | COMPONENT_EXTRA))
            continue;
        kit::Frame* frame = FindFrameById(row->id);
        if (!frame)
            continue;
        if (row->flags & COMPONENT_DOOR)
            doorCount++;
        // Intact and damaged versions may hang on frames below the component. Merging brings them
        // onto one frame, so that they can be compared and share the part flags.
        if (row->flags & COMPONENT_DAMAGEABLE) {
            MergeDescendants(clump, frame);
            kit::Atomic* intact = nullptr;
            kit::Atomic* damaged = nullptr;
            for (kit::Atomic* atomic : AtomicsOn(clump, frame)) {
                const CRenderPlugins::Word bits = CRenderPlugins::GetAtomicModelInfo(atomic);
                if ((bits & VEHICLE_ATOMIC_INTACT) && !intact)
                    intact = atomic;
                if ((bits & VEHICLE_ATOMIC_DAMAGED) && !damaged)
                    damaged = atomic;
            }
            // The first damaged part takes the draw callback of the first intact one, so swapping
            // them after a hit does not change how the component is drawn or at what detail.
            if (intact && damaged)
                CRenderPlugins::SetAtomicRenderCallback(damaged, intact->renderCallback);
        }
        const uint32_t partFlags = GetPartFlags(row->flags);
        for (kit::Atomic* atomic : AtomicsOn(clump, frame))
            CRenderPlugins::SetAtomicFlags(atomic, partFlags);
        // From here on the row is a wheel. With no wheel model (-1) the frame and its atomics are
        // removed, so FindFrameById no longer has a frame to find for that wheel.
        if (!(row->flags & COMPONENT_WHEEL))
            continue;
        if (wheelModelId == -1) {
            DestroyFrameWithAtomics(clump, frame);
            continue;
        }
        CModelInfo* wheelModel = CModelInfoStore::GetModelInfo(wheelModelId);
        kit::Object* instance = wheelModel ? wheelModel->CreateInstance() : nullptr;
        if (!instance)
            continue;  // the frame stays as it is, without a wheel
        // A wheel has to be a single atomic. A clump made by mistake is destroyed here because
        // nothing else would own it.
        if (instance->type != kit::ObjectType::Atomic) {
            if (instance->type == kit::ObjectType::Clump)
                kit::ClumpDestroy(static_cast<kit::Clump*>(instance));
            continue;
        }
        auto* wheel = static_cast<kit::Atomic*>(instance);
        // The placeholder atomics make way for the real wheel. The wheel is moved to the
        // component's frame before its own frame is destroyed, so it never refers to a frame that
        // is gone.
        for (kit::Atomic* atomic : AtomicsOn(clump, frame))
            kit::AtomicDestroy(atomic);
        kit::Frame* ownFrame = kit::AtomicGetFrame(wheel);
        kit::AtomicSetFrame(wheel, frame);
        kit::FrameDestroy(ownFrame);
        kit::ClumpAddAtomic(clump, wheel);
        CRenderPlugins::SetAtomicRenderCallback(wheel, CRenderPlugins::RenderWheelByDistance);
        // The scale goes on the frame, not on the wheel's geometry. The wheel model therefore
        // keeps its size for other vehicles that use it with a different wheelScale.
        kit::FrameScale(frame, kit::V3d{wheelScale, wheelScale, wheelScale}, kit::Combine::Precombine);
    }
}

// Null in entry 0 empties each list before the scan. Extras are scanned separately because they
// are no longer in the clump. Setting the current colours to kNoColour makes the next ApplyColours
// paint the new materials even if the numbers equal the earlier ones.
void CVehicleModelInfo::FindColourMaterials()
{
    firstColourMaterials[0] = nullptr;
    secondColourMaterials[0] = nullptr;
    if (clump)
        for (kit::Atomic* atomic : clump->atomics)
            FindColourMaterialsOf(atomic, firstColourMaterials, secondColourMaterials);
    for (int32_t i = 0; i < numExtraComponents; i++)
        FindColourMaterialsOf(extraComponents[i], firstColourMaterials, secondColourMaterials);
    currentPrimaryColour = kNoColour;
    currentSecondaryColour = kNoColour;
}

namespace {

// Specular materials of the atomic take the shine: their geometry's colours are modulated, the
// atomic's material effects are on, and each gets the map (untextured ones "white" first).
void ShineAtomic(kit::Atomic* atomic, kit::Texture* reflection, kit::Texture* white, kit::Frame* frame)
{
    kit::Geometry* geometry = kit::AtomicGetGeometry(atomic);
    if (!geometry)
        return;
    // The first loop decides whether the geometry is touched at all; an atomic without a specular
    // material keeps its flags and effects unchanged.
    bool shiny = false;
    for (const kit::Material* material : geometry->materials.materials)
        shiny = shiny || material->surface.specular > 0.0f;
    if (!shiny)
        return;
    geometry->flags |= kit::GEOMETRY_MODULATE_MATERIAL_COLOUR;
    kit::AtomicEnableMaterialEffects(atomic, true);
    for (kit::Material* material : geometry->materials.materials) {
        if (material->surface.specular > 0.0f) {
            // The material needs a texture before it gets the effect. The white one bears the
            // paint mark in its name, so ApplyColourToList can still replace it with a colour.
            if (!material->texture)
                kit::MaterialSetTexture(material, white);
            // The strength is half the specular value, so a material with specular 0.4 reflects at
            // 0.2.
            kit::MaterialSetEnvironmentMap(material, reflection, frame, false, material->surface.specular * 0.5f);
        } else {
            kit::MaterialClearEffect(material);
        }
    }
}

}  // namespace

void CVehicleModelInfo::SetEnvironmentMap()
{
    // Without the shared textures (LoadVehicleTextures traced which) the models do not shine.
    if (!sReflectionTexture || !sWhiteTexture || environmentTexture == sReflectionTexture)
        return;
    // The frame is made once and reused, so later models add no frames of their own for this.
    if (!sEnvironmentMapFrame)
        sEnvironmentMapFrame = kit::FrameCreate();
    environmentTexture = sReflectionTexture;
    if (clump)
        for (kit::Atomic* atomic : clump->atomics)
            ShineAtomic(atomic, sReflectionTexture, sWhiteTexture, sEnvironmentMapFrame);
    // The wheel model is treated as well as the clump, since its atomics are the source of wheels
    // made later. The kind is checked first because the cast to CAtomicModelInfo is valid for just
    // these two kinds.
    if (wheelModelId == -1)
        return;
    CModelInfo* wheel = CModelInfoStore::GetModelInfo(wheelModelId);
    if (!wheel || (wheel->kind != MODEL_KIND_ATOMIC && wheel->kind != MODEL_KIND_TIMED))
        return;
    for (kit::Atomic* atomic : static_cast<CAtomicModelInfo*>(wheel)->atomics)
        if (atomic)
            ShineAtomic(atomic, sReflectionTexture, sWhiteTexture, sEnvironmentMapFrame);
}

// Puts a copy of an extra on the cloned vehicle and returns the number fitted, or kNoComponent.
// The model keeps its own atomic, so the same extra can be fitted to any number of vehicles.
uint8_t CVehicleModelInfo::FitExtra(kit::Clump* clone, int32_t component) const
{
    // A rule or a script may name a component the model does not have: none is fitted.
    if (component < 0 || component >= numExtraComponents)
        return kNoComponent;
    kit::Atomic* extra = extraComponents[component];
    kit::Atomic* copy = kit::AtomicClone(extra);
    kit::Frame* frame = kit::FrameCreate();
    // If either half could not be made, both are given up and the clone stays as it was, a
    // complete vehicle without this extra.
    if (!copy || !frame) {
        kit::AtomicDestroy(copy);
        kit::FrameDestroy(frame);
        return kNoComponent;
    }
    // The copied matrix is then read relative to the clone's root, because the new frame is hung
    // directly under that root.
    if (kit::Frame* own = kit::AtomicGetFrame(extra)) {
        *kit::FrameGetMatrix(frame) = *kit::FrameGetMatrix(own);
        kit::FrameUpdateObjects(frame);
    }
    kit::AtomicSetFrame(copy, frame);
    kit::ClumpAddAtomic(clone, copy);
    kit::FrameAddChild(kit::ClumpGetFrame(clone), frame);
    return uint8_t(component);
}

kit::Object* CVehicleModelInfo::CreateInstance()
{
    kit::Clump* clone = clump ? kit::ClumpClone(clump) : nullptr;
    if (!clone)
        return nullptr;
    // With no extras the choosing functions are not called, so a forced component stays pending
    // for a later vehicle from a model that has some.
    if (numExtraComponents == 0) {
        chosenComponent1 = kNoComponent;
        chosenComponent2 = kNoComponent;
        return clone;
    }
    // Both choices are made before anything is fitted. They may be -1 or a number the model lacks;
    // FitExtra turns those into kNoComponent.
    const int32_t first = ChooseComponent1();
    const int32_t second = ChooseComponent2();
    chosenComponent1 = FitExtra(clone, first);
    chosenComponent2 = FitExtra(clone, second);
    return clone;
}

kit::Object* CVehicleModelInfo::CreateInstance(const kit::Matrix& matrix)
{
    kit::Object* instance = CreateInstance();
    if (instance) {
        // The cast holds because CreateInstance of this class returns either a clump or null. The
        // matrix replaces the root's placement, and the parts follow through the frames below it.
        kit::Frame* root = kit::ClumpGetFrame(static_cast<kit::Clump*>(instance));
        *kit::FrameGetMatrix(root) = matrix;
        kit::FrameUpdateObjects(root);
    }
    return instance;
}

void CVehicleModelInfo::DeleteRenderObject()
{
    for (int32_t i = 0; i < numExtraComponents; i++) {
        // The frame is fetched first, because the atomic cannot be asked for it once destroyed.
        // Extras were taken out of the clump, so the base class would not free them.
        kit::Frame* frame = kit::AtomicGetFrame(extraComponents[i]);
        kit::AtomicDestroy(extraComponents[i]);
        kit::FrameDestroyHierarchy(frame);
        extraComponents[i] = nullptr;
    }
    numExtraComponents = 0;
    CHierarchyModelInfo::DeleteRenderObject();
}

// Index 0 to 3 means, for a car, left front, left rear, right front and right rear: ids 4, 6, 1
// and 3 of the car table. The position is read live from the wheel's frame, relative to its
// parent, and not from dummyPositions. A bad index or a missing wheel gives a default vector.
CVector CVehicleModelInfo::GetDummyPosition(int32_t index) const
{
    static const int32_t kWheelIds[] = {4, 6, 1, 3};
    if (index < 0 || index >= 4)
        return CVector();
    kit::Frame* frame = FindFrameById(kWheelIds[index]);
    if (!frame)
        return CVector();
    const kit::V3d& position = kit::FrameGetMatrix(frame)->pos;
    return CVector(position.x, position.y, position.z);
}

// ---- colours ------------------------------------------------------------------------------------------

void CVehicleModelInfo::ApplyColours(uint8_t primary, uint8_t secondary)
{
    // Repainting is skipped when the colour is already on the materials. The two colours are
    // tracked separately, so changing one leaves the other list untouched.
    if (primary != currentPrimaryColour) {
        ApplyColourToList(firstColourMaterials, primary);
        currentPrimaryColour = primary;
    }
    if (secondary != currentSecondaryColour) {
        ApplyColourToList(secondColourMaterials, secondary);
        currentSecondaryColour = secondary;
    }
}

// Deals the model's pairs out in turn. With three pairs and lastPairIndex 0 the next is 1; if the
// player is in this model painted with pair 1, it is stepped over and 2 is used. With no pairs
// both colours are 0, which also avoids a modulo by zero.
void CVehicleModelInfo::ChooseNextColours(uint8_t& primary, uint8_t& secondary)
{
    if (numColourPairs == 0) {
        primary = 0;
        secondary = 0;
        return;
    }
    lastPairIndex = uint8_t((lastPairIndex + 1) % numColourPairs);
    const CVehicle* player = GetPlayerVehicle();
    if (numColourPairs >= 2 && player && CModelInfoStore::GetModelInfo(player->modelIndex) == this &&
        player->m_nPrimaryColour == primaryColours[lastPairIndex] &&
        player->m_nSecondaryColour == secondaryColours[lastPairIndex])
        lastPairIndex = uint8_t((lastPairIndex + 1) % numColourPairs);
    primary = primaryColours[lastPairIndex];
    secondary = secondaryColours[lastPairIndex];
}

// Redraws a random pair while it equals the last one passed through here, at most 8 times, so a
// repeat is unlikely but possible. With four pairs a draw of 20000 gives 4 * 20000 / 32768 = 2.
// The final pair is remembered for the next call, even when the model has too few pairs to redraw.
void CVehicleModelInfo::AvoidSameColours(uint8_t& primary, uint8_t& secondary)
{
    if (numColourPairs > 1) {
        for (int32_t tries = 0; tries < 8 && primary == lastPrimaryColour && secondary == lastSecondaryColour;
             tries++) {
            const int32_t pair = numColourPairs * GetRandomNumber() / 32768;
            primary = primaryColours[pair];
            secondary = secondaryColours[pair];
        }
    }
    lastPrimaryColour = primary;
    lastSecondaryColour = secondary;
}

namespace {

enum class ColourSection : uint8_t
{
    None,
    Colours,
    Pairs,
};

// The model's pairs from the rest of a pair line ("name p s p s ..."); pairs with a value outside
// 0..255 are left out (traced).
void ReadPairLine(const char* line)
{
    char name[kLineSize] = {};
    CTextFields fields(line, "CARCOLS.DAT");
    if (!fields.Word(name, sizeof name))
        return;
    int32_t values[2 * CVehicleModelInfo::kMaxColourPairs] = {};
    bool taken[2 * CVehicleModelInfo::kMaxColourPairs] = {};
    int read = 0;
    for (; read < 2 * CVehicleModelInfo::kMaxColourPairs; read++) {
        // A refused value still takes its place in the sequence, so the values after it stay
        // paired correctly. For "1 2 3 300" the second pair is left out and the pair 1, 2 is kept;
        // a lone value at the end is dropped by the division by two.
        const TextField field = fields.Int(values[read], 0, 255, "colour of a pair");
        if (field == TextField::Missing)
            break;
        taken[read] = field == TextField::Taken;
    }
    CModelInfo* model = CModelInfoStore::FindByName(name);
    if (!model || model->kind != MODEL_KIND_VEHICLE) {
        TraceMessage("No vehicle model %s for its colours", name);
        return;
    }
    auto* vehicle = static_cast<CVehicleModelInfo*>(model);
    const int pairs = read / 2;
    // A later line for the same model replaces its earlier pairs instead of adding to them.
    vehicle->numColourPairs = 0;
    for (int i = 0; i < pairs; i++) {
        if (!taken[2 * i] || !taken[2 * i + 1])
            continue;
        vehicle->primaryColours[vehicle->numColourPairs] = uint8_t(values[2 * i]);
        vehicle->secondaryColours[vehicle->numColourPairs] = uint8_t(values[2 * i + 1]);
        vehicle->numColourPairs++;
    }
}

}  // namespace

// Reads both kinds of section in one pass. The old textures are destroyed first, since their
// pointers are overwritten below. If the file cannot be opened, the table is left with default
// colours and no textures.
void CVehicleModelInfo::LoadVehicleColours()
{
    DeleteVehicleColours();
    for (CRGBA& colour : colourTable)
        colour = CRGBA();

    CFileAccess::SetDir("DATA");
    os::File* file = CFileAccess::OpenFile("CARCOLS.DAT", "r");
    CFileAccess::SetDir("");
    if (!file)
        return;

    char buffer[kLineSize];
    ColourSection section = ColourSection::None;
    // Counts across sections, so a second colour section continues the numbering. The order of the
    // lines in the file is therefore the colour number that the pair lines refer to.
    int32_t nextColour = 0;
    while (CFileAccess::ReadLine(file, buffer, kLineSize)) {
        char* line = buffer;
        // Skips leading blanks and control characters, the line end included, so a blank line
        // becomes empty and is passed over. Commas turn into spaces afterwards, so "12, 34, 56"
        // reads as three separate fields.
        while (*line && static_cast<unsigned char>(*line) < 33)
            line++;
        for (char* c = line; *c; c++) {
            if (*c == '\n') {
                *c = '\0';
                break;
            }
            if (*c == '\r' || *c == ',')
                *c = ' ';
        }
        if (*line == '\0' || *line == '#')
            continue;
        if (section == ColourSection::None) {
            // Only a closed section is opened: pair lines may name models beginning with "car".
            if (BeginsWith(line, "col"))
                section = ColourSection::Colours;
            else if (BeginsWith(line, "car"))
                section = ColourSection::Pairs;
            continue;
        }
        if (BeginsWith(line, "end")) {
            section = ColourSection::None;
            continue;
        }
        if (section == ColourSection::Pairs) {
            ReadPairLine(line);
            continue;
        }
        if (nextColour >= kNumColours) {
            TraceMessage("Size of this thing:%d needs increasing", kNumColours);
            continue;
        }
        // Each of red, green and blue is 0..255; one outside it is refused (traced) and is 0.
        int32_t r = 0, g = 0, b = 0;
        CTextFields fields(line, "CARCOLS.DAT");
        fields.Int(r, 0, 255, "red");
        fields.Int(g, 0, 255, "green");
        fields.Int(b, 0, 255, "blue");
        colourTable[nextColour] = CRGBA(uint8_t(r), uint8_t(g), uint8_t(b), 255);
        colourTextures[nextColour] = MakeColourTexture(colourTable[nextColour], nextColour);
        nextColour++;
    }
    CFileAccess::CloseFile(file);
}

void CVehicleModelInfo::DeleteVehicleColours()
{
    // The loop variable is a reference to the array entry, so the entry itself is cleared. That
    // lets LoadVehicleColours run again without destroying a texture twice.
    for (kit::Texture*& texture : colourTextures) {
        kit::TextureDestroy(texture);
        texture = nullptr;
    }
}

void CVehicleModelInfo::LoadVehicleTextures()
{
    const int32_t slot = CTexDictionaryStore::FindSlot("particle");
    if (slot < 0 || !CTexDictionaryStore::GetDictionary(slot)) {
        TraceMessage("No \"particle\" dictionary for the vehicle textures");
        return;
    }
    // The current dictionary is kept in a local and restored at the end. PushCurrent has a single
    // place to remember one, and using it here would overwrite what a caller had pushed.
    kit::TexDictionary* previous = kit::TexDictionaryGetCurrent();
    CTexDictionaryStore::MakeCurrent(slot);
    kit::TextureDestroy(sReflectionTexture);
    sReflectionTexture = kit::TextureRead("reflection01", nullptr);
    if (sReflectionTexture)
        kit::TextureSetFilterMode(sReflectionTexture, kit::FILTER_LINEAR);
    else
        TraceMessage("Vehicle texture %s not found", "reflection01");
    // Unlike the reflection, which is read again on every call, the white texture is read once and
    // kept until ShutdownVehicleTextures.
    if (!sWhiteTexture) {
        sWhiteTexture = kit::TextureRead("white", nullptr);
        if (sWhiteTexture) {
            kit::TextureSetFilterMode(sWhiteTexture, kit::FILTER_LINEAR);
            sWhiteTexture->name[0] = kColourTextureMark;  // ApplyColours puts colours over it
        } else {
            TraceMessage("Vehicle texture %s not found", "white");
        }
    }
    kit::TexDictionarySetCurrent(previous);
}

void CVehicleModelInfo::ShutdownVehicleTextures()
{
    kit::TextureDestroy(sWhiteTexture);
    sWhiteTexture = nullptr;
    kit::TextureDestroy(sReflectionTexture);
    sReflectionTexture = nullptr;
    kit::FrameDestroy(sEnvironmentMapFrame);
    sEnvironmentMapFrame = nullptr;
}

// ---- extra components ------------------------------------------------------------------------------

int32_t CVehicleModelInfo::RuleType(int32_t rule) const
{
    // componentRules packs two rules of 16 bits, each a 4-bit type above three 4-bit component
    // numbers. For 0x2F431F10, rule 1 has type 1 and numbers 0xF10, and rule 2 has type 2 and
    // numbers 0xF43.
    return int32_t((componentRules >> (rule == 1 ? 12 : 28)) & 0xF);
}

int32_t CVehicleModelInfo::RuleNumbers(int32_t rule) const
{
    return int32_t((componentRules >> (rule == 1 ? 0 : 16)) & 0xFFF);
}

bool CVehicleModelInfo::RuleApplies(int32_t rule) const
{
    const int32_t type = RuleType(rule);
    if (type == 0)
        return false;
    // Either end of a weather change counts, so a rain rule applies while rain is coming in and
    // while it is going out.
    return type != kRainRule || CWeather::oldWeatherType == WEATHER_RAINY || CWeather::newWeatherType == WEATHER_RAINY;
}

// Picks one of the rule's numbers at random, where 15 marks an unused place. For 0xF21 the count
// is 2, and a draw of 20000 gives k = 1 and so component 2. The used numbers must stand in the
// lowest places, because k selects by position. If all three are 15, the result is 15, which
// FitExtra refuses.
int32_t CVehicleModelInfo::ChooseFromRule(int32_t type, int32_t numbers)
{
    if (type != 1 && type != kRainRule)
        return -1;
    int32_t count = 0;
    for (int32_t rest = numbers & 0xFFF; rest != 0; rest >>= 4)
        if ((rest & 0xF) != 15)
            count++;
    const int32_t k = (count * GetRandomNumber() / 32768) & 7;
    return (numbers >> (4 * k)) & 0xF;
}

int32_t CVehicleModelInfo::ChooseAllowedComponent() const
{
    // About one vehicle in three gets no extra from a free choice: draws of 21846 and above end
    // here.
    if (3 * GetRandomNumber() / 32768 >= 2)
        return -1;
    bool allowed[kMaxExtraComponents] = {true, true, true, true, true, true};
    for (int32_t rule = 1; rule <= 2; rule++) {
        if (!RuleApplies(rule))
            continue;
        for (int32_t shift = 0; shift < 12; shift += 4) {
            // Numbers named by a rule in force are reserved for that rule, so a free choice cannot
            // repeat what the rule fitted. The unused mark 15 fails the test against
            // kMaxExtraComponents and bars nothing.
            const int32_t number = (RuleNumbers(rule) >> shift) & 0xF;
            if (number < kMaxExtraComponents)
                allowed[number] = false;
        }
    }
    int32_t list[kMaxExtraComponents];
    int32_t count = 0;
    for (int32_t component = 0; component < kMaxExtraComponents && component < numExtraComponents; component++)
        if (allowed[component])
            list[count++] = component;
    if (count == 0)
        return -1;
    // With four extras and a rule naming 0 and 1, the list is {2, 3}; a draw of 20000 gives 2 *
    // 20000 / 32768 = 1 and so component 3.
    return list[count * GetRandomNumber() / 32768];
}

namespace {

// A forced extra is taken once; the byte then lets the next vehicle choose freely.
bool TakeForcedComponent(int8_t& forced, int32_t& component)
{
    if (forced == CVehicleModelInfo::kNoForcedComponent)
        return false;
    component = forced;
    forced = CVehicleModelInfo::kNoForcedComponent;
    return true;
}

}  // namespace

int32_t CVehicleModelInfo::ChooseComponent1()
{
    int32_t component = -1;
    if (TakeForcedComponent(forcedComponent1, component))
        return component;
    // A rule in force replaces the free choice even when it yields nothing: a type other than 1
    // and 2 applies, yet ChooseFromRule returns -1 for it.
    if (RuleApplies(1))
        return ChooseFromRule(RuleType(1), RuleNumbers(1));
    return ChooseAllowedComponent();
}

int32_t CVehicleModelInfo::ChooseComponent2()
{
    int32_t component = -1;
    if (TakeForcedComponent(forcedComponent2, component))
        return component;
    if (RuleApplies(2))
        return ChooseFromRule(RuleType(2), RuleNumbers(2));
    // A free second extra is given only beside a first one ruled by rule 1. A model with no rule
    // in force gets at most one extra, unless the second is forced.
    if (RuleApplies(1))
        return ChooseAllowedComponent();
    return -1;
}

// ---- passengers and part flags ----------------------------------------------------------------------

int32_t CVehicleModelInfo::GetMaximumNumberOfPassengers(int32_t modelId)
{
    int32_t seats = 0;
    if (modelId == kThreeSeatModel)
        seats = 3;
    else if (modelId == kTwoSeatModel)
        seats = 2;
    else if (const CModelInfo* model = CModelInfoStore::GetModelInfo(modelId);
             model && model->kind == MODEL_KIND_VEHICLE)
        seats = static_cast<const CVehicleModelInfo*>(model)->doorCount;
    // One seat is the driver's, so a model with four counted doors carries 3 passengers. The
    // counts come from ProcessComponents, so they depend on the model's clump having been set up.
    if (seats != 0)
        return modelId == kEightPassengerModel ? 8 : seats - 1;
    // Reached when no doors were counted, as for models that are not vehicles: one passenger,
    // except for the model that takes none.
    return modelId == kNoPassengerModel ? 0 : 1;
}

void CVehicleModelInfo::SetAtomicVisibleUnlessFlagged(kit::Atomic* atomic, uint32_t mask)
{
    const uint32_t flags = kit::AtomicGetFlags(atomic);
    // Shows or hides one atomic by its part flags and leaves its other kit flags as they are. With
    // VEHICLE_ATOMIC_DAMAGED as the mask, damaged parts are hidden and the others shown;
    // VEHICLE_ATOMIC_INTACT does the reverse for a broken component.
    if (CRenderPlugins::GetAtomicModelInfo(atomic) & mask)
        kit::AtomicSetFlags(atomic, flags & ~kit::ATOMIC_RENDER);
    else
        kit::AtomicSetFlags(atomic, flags | kit::ATOMIC_RENDER);
}
