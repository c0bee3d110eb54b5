// What collisions do to objects: the damage effects, the shared strength of the body casts, the
// debris and the sounds of the smashing kinds; and how an object draws: not at all while it skips
// its drawing, and a vehicle part in its vehicle's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioScriptObject.h"
#include "audio/AudioTypes.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "loading/WellKnownModels.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Material.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/EffectsWorldFixture.h"
#include "support/AudioFixture.h"
#include "support/CarColoursWriter.h"
#include "world/Object.h"

namespace {

using test::ParticleConfigWriter;
using test::ParticleTypeColumns;

// Must stay below the number of particle types, or DebrisTypes would never give it its four
// frames.
constexpr int32_t kDebris = 55;
constexpr int32_t kBodyCastModel = 320;
constexpr int32_t kPartModel = 321;
constexpr int32_t kVehicleModel = 322;

// Every type plain, but the debris with four frames so that their start frames show.
ParticleConfigWriter DebrisTypes()
{
    // The last frame is 3, so start frames run from 0 to 3 and the debris test can check them
    // modulo 4.
    ParticleConfigWriter file;
    for (int type = 0; type < CParticleMgr::kNumTypes; ++type) {
        ParticleTypeColumns columns;
        columns.name = "type" + std::to_string(type);
        if (type == kDebris)
            columns.lastFrame = 3;
        file.Type(columns);
    }
    file.End();
    return file;
}

// The world is started with the particle table written above, so the debris particles behave as
// the tests expect. The body cast model is both declared and matched by name, because objects of
// that model take damage by rules of their own.
class ObjectDamageTest : public test::EffectsWorldFixture
{
protected:
    void SetUp() override
    {
        const ParticleConfigWriter types = DebrisTypes();
        StartWorld("null", os::BackendKind::Null, &types);
        CWellKnownModels::Init();
        CModelInfoStore::AddAtomicModel(kBodyCastModel)->SetName("bodycast");
        CWellKnownModels::MatchName("bodycast", kBodyCastModel);
    }

    void TearDown() override
    {
        // The well-known models are released first, while the world that the base class takes down
        // still stands.
        CWellKnownModels::Shutdown();
        EffectsWorldFixture::TearDown();
    }

    // An object in front of the camera that takes damage by the effect and multiplier.
    CObject* Target(uint8_t effect, float multiplier = 1.0f, int32_t model = -1)
    {
        // The default model of -1 means no model, which keeps the object clear of the body cast
        // rules. Collision must be on, since an object without it ignores every hit.
        CObject* object = Keep(new CObject());
        object->modelIndex = static_cast<int16_t>(model);
        object->matrix.SetTranslate(0.0f, 10.0f, 1.0f);
        object->damageEffect = effect;
        object->damageMultiplier = multiplier;
        object->flags.usesCollision = true;
        object->flags.isVisible = true;
        return object;
    }

    // Smashing does not delete the object: it stays, but hidden, without collision, static and
    // proof against explosions. All four flags must agree, so a half-applied smash does not count.
    static bool Smashed(const CObject* object)
    {
        return !object->flags.isVisible && !object->flags.usesCollision && object->flags.isStatic &&
               object->flags.explosionProof;
    }

    // The one-shot sounds queued so far, by sound.
    static std::map<int, int> QueuedSounds()
    {
        std::map<int, int> sounds;
        for (const AudioEntity& entity : gAudioManager.entities) {
            // The owner may only be cast to a script object when the entity's type says so;
            // entities of other types, and slots not in use, are passed over.
            if (!entity.inUse || entity.type != AudioEntityScriptObject)
                continue;
            sounds[static_cast<const CAudioScriptObject*>(entity.owner)->sound]++;
        }
        return sounds;
    }
};

// The impulse times the multiplier must be strictly above 150: 75 x 2 = 150 does nothing, while
// 75.01 x 2 = 150.02 damages. Effect 1 only marks the object damaged and effect 3 smashes it
// outright. Effect 4 marks it on the first strong hit and smashes it on the second, and that
// second hit has to pass the limit as well.
TEST_F(ObjectDamageTest, OnlyAnImpulseAbove150AfterTheMultiplierDamages)
{
    struct
    {
        const char* what;
        uint8_t effect;
        float multiplier;
        std::vector<float> hits;
        bool damaged, smashed;
    } const cases[] = {
        {"exactly 150", 1, 2.0f, {75.0f}, false, false},
        {"just above 150", 1, 2.0f, {75.01f}, true, false},
        {"no multiplier", 3, 0.0f, {10000.0f}, false, false},
        {"smash", 3, 1.0f, {151.0f}, false, true},
        {"damaged, then smashed", 4, 1.0f, {151.0f}, true, false},
        {"hit twice", 4, 1.0f, {151.0f, 151.0f}, true, true},
        {"the second hit too weak", 4, 1.0f, {151.0f, 149.0f}, true, false},
        {"effect 2 does nothing", 2, 1.0f, {1000.0f}, false, false},
        {"an unknown effect does nothing", 99, 1.0f, {1000.0f}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CObject* object = Target(c.effect, c.multiplier);
        // Given a speed so that a smash can be seen to stop the object; without it the check for
        // zero speed would prove nothing.
        object->moveSpeed = CVector(1, 0, 0);
        for (float hit : c.hits)
            object->TakeCollisionDamage(hit);
        EXPECT_EQ(object->flags.isDamaged, c.damaged);
        EXPECT_EQ(Smashed(object), c.smashed);
        if (c.smashed) {
            EXPECT_EQ(object->moveSpeed, CVector());
        }
    }
    // Without collision nothing happens at all.
    CObject* ghost = Target(3);
    ghost->flags.usesCollision = false;
    ghost->TakeCollisionDamage(1000.0f);
    EXPECT_TRUE(ghost->flags.isVisible);
}

// All casts wear down one static strength, so hits on one cast weaken the next. Half the impulse
// is taken off, and only when the impulse is above 50.
TEST_F(ObjectDamageTest, BodyCastsShareAStrengthThatImpulsesAbove50WearDown)
{
    CObject* cast = Target(3, 1.0f, kBodyCastModel);
    cast->InitFromData();  // a body cast restores the shared strength
    // Set again after InitFromData, because a cast without collision would take no damage at all.
    cast->flags.usesCollision = true;
    EXPECT_EQ(CObject::bodyCastStrength, 1000);

    cast->TakeCollisionDamage(50.0f);
    EXPECT_EQ(CObject::bodyCastStrength, 1000);
    cast->TakeCollisionDamage(51.0f);
    EXPECT_EQ(CObject::bodyCastStrength, 974);  // 1000 - 25.5, its integer part
    cast->TakeCollisionDamage(10000.0f);        // the impulse itself never damages a cast
    // Half of 10000 is far more than the 974 left, and the strength stops at 0 instead of going
    // negative.
    EXPECT_EQ(CObject::bodyCastStrength, 0);
    EXPECT_TRUE(Smashed(cast));

    CObject* other = Target(3, 1.0f, kBodyCastModel);
    // A low strength alone does not smash a cast: the hit of exactly 50 leaves it whole. The next
    // one takes off 25.25, and 199 - 25.25 = 173.75 is kept as 173. That hit of 50.5 is well under
    // the 150 other objects need, yet it smashes this cast, which had hardly been touched.
    CObject::bodyCastStrength = 199;
    other->TakeCollisionDamage(50.0f);
    EXPECT_FALSE(Smashed(other));
    other->TakeCollisionDamage(50.5f);
    EXPECT_EQ(CObject::bodyCastStrength, 173);
    EXPECT_TRUE(Smashed(other));
}

TEST_F(ObjectDamageTest, TheSmashingKindsThrowTheirDebrisAndPlayTheirSound)
{
    test::ScopedAudio audio;
    // For the scaled kinds a piece's colour is the base colour darkened by some factor; the other
    // two kinds alternate between grey and red at full strength.
    struct
    {
        uint8_t effect;
        size_t pieces;
        int sound;
        CRGBA even, odd;
        bool scaled;
    } const cases[] = {
        {50, 25, 119, {96, 48, 0, 255}, {96, 48, 0, 255}, true},
        {60, 45, 118, {128, 128, 128, 255}, {128, 128, 128, 255}, true},
        {70, 10, 121, {200, 200, 200, 255}, {200, 0, 0, 255}, false},
        {80, 32, 120, {200, 200, 200, 255}, {200, 0, 0, 255}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.effect));
        // Debris of the case before is cleared away, so the count below covers only the pieces
        // thrown by this object.
        CParticle::RemoveAllOfType(kDebris);
        // Sounds queued earlier may still be in the list, so the check at the end compares against
        // this count.
        const std::map<int, int> soundsBefore = QueuedSounds();
        CObject* object = Target(c.effect);
        const float impulse = 500.0f;
        object->TakeCollisionDamage(impulse);
        EXPECT_TRUE(Smashed(object));

        std::vector<CParticle*> pieces = Live(kDebris);
        ASSERT_EQ(pieces.size(), c.pieces);
        std::reverse(pieces.begin(), pieces.end());  // in the order they were thrown
        // The frame counter runs on from one smash to the next: after 25 pieces the following
        // object starts one frame further on, as 25 leaves 1 modulo 4. The first frame is
        // therefore read from the pieces and not assumed to be 0. As there are four frames, an odd
        // frame also means an odd piece.
        const int firstFrame = pieces.front()->frame;
        for (size_t i = 0; i < pieces.size(); i++) {
            const CParticle& piece = *pieces[i];
            EXPECT_EQ(piece.frame, int(firstFrame + i) % 4) << i;
            EXPECT_EQ(piece.position, object->matrix.position);
            // An impulse of 500 adds 0.1 to the upward speed, so the pieces rise at 0.2 up to
            // 0.35.
            EXPECT_GE(piece.velocity.z, 0.1f + 0.0002f * impulse);
            EXPECT_LT(piece.velocity.z, 0.25f + 0.0002f * impulse);
            EXPECT_LE(std::abs(piece.velocity.x), 0.35f);
            EXPECT_GE(piece.size, 0.02f);
            EXPECT_LT(piece.size, 0.2f);
            EXPECT_LE(std::abs(piece.spinSpeed), 40);  // the particles may turn it the other way
            // The odd pieces (counted over every piece thrown) take the second colour.
            const CRGBA& base = piece.frame % 2 ? c.odd : c.even;
            if (c.scaled) {
                EXPECT_LE(piece.colour.r, base.r);
                // The products compare the ratio of red to green without dividing. Rounding down
                // each channel shifts it a little: brown at 0.54 gives 51 and 25, so 51 x 48 =
                // 2448 against 25 x 96 = 2400, within the 144 allowed.
                EXPECT_NEAR(piece.colour.r * base.g, piece.colour.g * base.r, base.r + base.g);
                EXPECT_EQ(piece.colour.b * base.r, piece.colour.r * base.b);
            } else {
                EXPECT_EQ(piece.colour.r, base.r);
                EXPECT_EQ(piece.colour.g, base.g);
                EXPECT_EQ(piece.colour.b, base.b);
            }
        }
        std::map<int, int> sounds = QueuedSounds();
        // Indexing the map gives 0 for a sound that was never queued, so a missing sound fails as
        // 0 against 1 or more. The earlier map is const and has to be asked with count before at.
        EXPECT_EQ(sounds[c.sound], soundsBefore.count(c.sound) ? soundsBefore.at(c.sound) + 1 : 1);
    }
}

// ---- drawing --------------------------------------------------------------------------------------

// A vehicle part in front of the camera: a square of one material (with a texture of its own, so
// that it takes the colour itself) that the vehicle model lists as its first colour's.
class ObjectDrawTest : public test::EffectsWorldFixture
{
protected:
    void SetUp() override { Start("null", os::BackendKind::Null); }

    // Shared by the fixture on the null device and the one on a real backend, so both draw exactly
    // the same part.
    void Start(const char* device, os::BackendKind backend)
    {
        StartWorld(device, backend);
        // A fatal failure inside StartWorld returns only from that function; without this check
        // the set-up would go on without a working world.
        if (HasFatalFailure())
            return;
        test::CarColoursFile colours;
        // The part's colours are indices into this table: colour 1 is the green entry {20, 200,
        // 40}.
        colours.colours = {{0, 0, 0}, {20, 200, 40}, {200, 20, 200}};
        mFolder.WriteFile("DATA/CARCOLS.DAT", test::WriteCarColours(colours));
        CVehicleModelInfo::LoadVehicleColours();
        CModelInfoStore::AddAtomicModel(kPartModel)->SetName("part");
        mVehicle = CModelInfoStore::AddVehicleModel(kVehicleModel);
        mVehicle->SetName("van");

        kit::Geometry* geometry =
            kit::GeometryCreate(4, 2, kit::GEOMETRY_POSITIONS | kit::GEOMETRY_MODULATE_MATERIAL_COLOUR);
        geometry->morphTargets[0].vertices = {{-3, 0, -3}, {3, 0, -3}, {3, 0, 3}, {-3, 0, 3}};
        geometry->triangles[0] = {{0, 1, 2}, 0};
        geometry->triangles[1] = {{0, 2, 3}, 0};
        mPaint = kit::MaterialCreate();
        kit::Texture* texture = kit::TextureCreate(nullptr);
        kit::TextureSetName(texture, "paint");
        kit::MaterialSetTexture(mPaint, texture);
        // Dropped only after the material has taken the texture, which then keeps it alive. The
        // geometry is handed to the atomic in the same order further down.
        kit::TextureDestroy(texture);
        kit::GeometryAddMaterial(geometry, mPaint);
        kit::MaterialDestroy(mPaint);  // the geometry keeps it
        // The meshes and bounds are worked out from the triangles, materials and vertices, so
        // these two calls come after all of them are filled in.
        kit::GeometryBuildMeshes(geometry);
        kit::GeometryUpdateBounds(geometry);
        kit::Atomic* atomic = kit::AtomicCreate();
        kit::AtomicSetGeometry(atomic, geometry);
        kit::GeometryDestroy(geometry);
        kit::AtomicSetFrame(atomic, kit::FrameCreate());
        // The list ends at the first null pointer, so the vehicle has one material in its first
        // colour and none in its second.
        mVehicle->firstColourMaterials[0] = mPaint;
        mVehicle->firstColourMaterials[1] = nullptr;
        mVehicle->secondColourMaterials[0] = nullptr;

        mPart = new CObject();
        mPart->AssignModelOnly(kPartModel);
        mPart->AttachRenderObject(reinterpret_cast<kit::Object*>(atomic));
        mPart->matrix.SetTranslate(0.0f, 10.0f, 0.0f);
        // The position passes from the object's matrix to the render matrix and on to the atomic's
        // frame. Leaving out a step would draw the part at its old place.
        mPart->matrix.UpdateRwMatrix();
        mPart->SyncFrame();
        // The part is painted only when it is temporary and its flag asks for the source colours;
        // the source model says whose materials and colours to use.
        mPart->creationKind = OBJECT_KIND_TEMPORARY;
        mPart->SetSourceModel(kVehicleModel);
        mPart->objectFlags |= CObject::kUseSourceColours;
        mPart->colour1 = 1;
        mPart->colour2 = 2;
        // With culling off, the square is drawn whichever way its triangles wind.
        kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);
    }

    // The vehicle model holds a plain pointer to the paint, so it is cleared before the part and
    // its atomic go. SetUp may have stopped early, which is why the vehicle can still be null
    // here.
    void TearDown() override
    {
        if (mVehicle)
            mVehicle->firstColourMaterials[0] = nullptr;
        delete mPart;  // its atomic with it
        CVehicleModelInfo::DeleteVehicleColours();
        EffectsWorldFixture::TearDown();
    }

    CVehicleModelInfo* mVehicle = nullptr;
    kit::Material* mPaint = nullptr;
    CObject* mPart = nullptr;
};

TEST_F(ObjectDrawTest, APartInItsVehiclesColoursPaintsTheVehiclesMaterialsBeforeDrawing)
{
    struct
    {
        const char* what;
        bool skip, temporary, ownColours;
        size_t meshes;
        uint8_t red;  // of the material when drawn
    } const cases[] = {
        {"not its vehicle's colours", false, true, false, 1, 255},
        {"not a temporary object", false, false, true, 1, 255},
        {"skips its drawing", true, true, true, 0, 255},
        {"a part in its vehicle's colours", false, true, true, 1, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have painted the material, and the model remembers its current
        // colour. Both are reset, so a red of 255 means unpainted and 20 means painted in this
        // case.
        mPaint->colour = {255, 255, 255, 255};
        mVehicle->currentPrimaryColour = CVehicleModelInfo::kNoColour;
        mPart->flags.skipDraw = c.skip;
        mPart->creationKind = c.temporary ? OBJECT_KIND_TEMPORARY : OBJECT_KIND_MAP;
        mPart->objectFlags = c.ownColours ? CObject::kUseSourceColours : 0;
        kit::ClearNullDeviceDraws();
        mPart->Draw();
        const auto& meshes = kit::GetNullDeviceLog().meshes;
        // An assertion, so that a wrong number of meshes stops the test; the object that skips its
        // drawing has no mesh whose colour could be read.
        ASSERT_EQ(meshes.size(), c.meshes);
        if (!meshes.empty()) {
            EXPECT_EQ(meshes[0].materialColour.red, c.red);
            EXPECT_EQ(meshes[0].materialColour.green, c.red == 20 ? 200 : 255);
        }
    }
    mPart->creationKind = OBJECT_KIND_TEMPORARY;
}

class ObjectDrawBackend : public ObjectDrawTest
{
protected:
    void SetUp() override { Start("gl", os::BackendKind::Sdl); }
};

TEST_F(ObjectDrawBackend, APartInItsVehiclesColoursShowsTheFirstColour)
{
    mPart->Draw();
    Capture();
    // The square reaches 3 units to each side of the view's axis, so the middle pixel shows the
    // paint; the tolerance of 3 allows for rounding on the way to the screen.
    const kit::Rgba centre = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(centre.red, 20, 3);
    EXPECT_NEAR(centre.green, 200, 3);
    EXPECT_NEAR(centre.blue, 40, 3);
    const kit::Rgba corner = Pixel(4, 4);  // the square does not reach the corner
    EXPECT_LT(corner.red + corner.green + corner.blue, 10);
}

}  // namespace
