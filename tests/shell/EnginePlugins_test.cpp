/*
 * Checks that AttachEnginePlugins registers its plug-ins in a fixed order and gives up at the
 * first refusal, printing that plug-in's message. The expected order is held in kRegistrations,
 * and the refusal test reads it as a timeline: entries before the blocked one must be present,
 * later ones absent. Attachment needs a kit that is initialised but not yet opened and started, so
 * the tests control that state themselves. The last test goes through StartRenderEngine to show
 * that a failed attachment leaves the kit able to start again.
 */
#include <gtest/gtest.h>

#include <string>

#include "anim/ClumpClipData.h"
#include "loading/FrameNames.h"
#include "platform/kit/Hierarchy.h"
#include "platform/kit/Kit.h"
#include "platform/kit/MaterialEffects.h"
#include "platform/kit/Plugin.h"
#include "platform/kit/Skin.h"
#include "render/RenderPlugins.h"
#include "shell/AppEvents.h"
#include "shell/EnginePlugins.h"
#include "support/ShellFixture.h"

namespace {

struct Registration
{
    kit::ObjectType type;
    uint32_t id;
};

// Every registration the attachment makes, in attachment order.
const Registration kRegistrations[] = {
    {kit::ObjectType::Geometry, kit::kSkinPluginId},    {kit::ObjectType::Frame, kit::kHierarchyPluginId},
    {kit::ObjectType::Frame, kFrameNamesPluginId},      {kit::ObjectType::Atomic, kVisibilityAtomicPluginId},
    {kit::ObjectType::Clump, kVisibilityClumpPluginId}, {kit::ObjectType::Frame, kVisibilityFramePluginId},
    {kit::ObjectType::Clump, kAnimBlendPluginId},       {kit::ObjectType::Material, kit::kMaterialEffectsPluginId},
};

}  // namespace

TEST(EnginePlugins, AllAttachBeforeTheEngineOpens)
{
    test::ShellFixture shell;
    ASSERT_TRUE(kit::EngineInit(0x100000));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(AttachEnginePlugins());
    // Ending the capture hands back the text, and an empty string shows that no refusal message
    // was printed on the successful path.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (const Registration& registration : kRegistrations)
        EXPECT_GE(kit::PluginOffset(registration.type, registration.id), 0) << registration.id;
    kit::EngineTerm();
}

// Each case takes one plug-in's type and id before the attachment runs, so exactly that
// registration is refused.
TEST(EnginePlugins, TheFirstRefusalStopsTheAttachmentWithItsMessage)
{
    struct Case
    {
        kit::ObjectType blockedType;  // a clashing registration made first refuses this plug-in
        uint32_t blockedId;
        const char* message;
        int attachedBefore;  // registrations of kRegistrations made before the refused one
    };
    // The visibility plug-ins make three registrations, at indices 3 to 5. Blocking the clump one
    // at index 4 leaves the atomic one made and the frame one not, so attachedBefore is 4 although
    // the message speaks for the whole group.
    const Case cases[] = {
        {kit::ObjectType::Geometry, kit::kSkinPluginId, "Couldn't attach RpSkin plugin\n", 0},
        {kit::ObjectType::Frame, kit::kHierarchyPluginId, "Couldn't attach RpHAnim plugin\n", 1},
        {kit::ObjectType::Frame, kFrameNamesPluginId, "Couldn't attach node name plugin\n", 2},
        {kit::ObjectType::Clump, kVisibilityClumpPluginId, "Couldn't attach visibility plugins\n", 4},
        {kit::ObjectType::Clump, kAnimBlendPluginId, "Couldn't attach RpAnimBlend plugin\n", 6},
        {kit::ObjectType::Material, kit::kMaterialEffectsPluginId, "Couldn't attach RpMatFX plugin\n", 7},
    };
    for (const Case& c : cases) {
        test::ShellFixture shell;
        ASSERT_TRUE(kit::EngineInit(0x100000));
        ASSERT_GE(kit::RegisterPlugin(c.blockedType, 4000, c.blockedId, nullptr, nullptr, nullptr), 0);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(AttachEnginePlugins()) << c.message;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        for (int i = 0; i < int(std::size(kRegistrations)); ++i) {
            const Registration& registration = kRegistrations[i];
            // The clashing registration holds this type and id itself, so its offset would say
            // nothing about what the attachment did.
            if (registration.type == c.blockedType && registration.id == c.blockedId)
                continue;
            // With the visibility clump blocked, index 3 must have an offset because 3 < 4, while
            // index 5 must have none because 5 < 4 is false.
            EXPECT_EQ(kit::PluginOffset(registration.type, registration.id) >= 0, i < c.attachedBefore)
                << c.message << " registration " << i;
        }
        kit::EngineTerm();
    }
}

// The world plug-in has no entry in kRegistrations; its message being the only output shows that
// it is attached first.
TEST(EnginePlugins, WorldRefusedOnceTheEngineRuns)
{
    test::ShellFixture shell;
    ASSERT_TRUE(kit::EngineInit(0x100000));
    ASSERT_TRUE(kit::EngineOpen(nullptr));
    ASSERT_TRUE(kit::EngineStart());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(AttachEnginePlugins());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Couldn't attach world plugin\n");
}

TEST(EnginePlugins, AFailedAttachmentFailsTheEngineStart)
{
    test::ShellFixture shell;
    // The clash is made before StartRenderEngine is called, so it must still be in place when the
    // plug-ins are attached inside that call.
    ASSERT_GE(kit::RegisterPlugin(kit::ObjectType::Clump, 4000, kAnimBlendPluginId, nullptr, nullptr, nullptr), 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(StartRenderEngine(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Couldn't attach RpAnimBlend plugin\n");
    EXPECT_FALSE(kit::EngineStarted());
    // The kit was terminated, which drops the clashing registration: the next start succeeds.
    EXPECT_TRUE(StartRenderEngine(nullptr));
    EXPECT_TRUE(kit::EngineStarted());
    StopRenderEngine();
}
