// The game run of GameFixture on the OpenGL device over the SDL backend with the engine's
// plug-ins, every shown frame kept so that a test can read the last one back (the Backend suites
// that draw through the game's own frame).
#pragma once

#include "platform/kit/Kit.h"
#include "shell/EnginePlugins.h"
#include "support/GameFixture.h"

namespace test {

class ShownGameFixture : public GameFixture
{
protected:
    void SetUp() override
    {
        mDevice = "gl";
        mBackend = os::BackendKind::Sdl;
        mAttachPlugins = AttachEnginePlugins;
        GameFixture::SetUp();
        if (HasFatalFailure())
            return;
        kit::KeepShownFrames(true);
    }
    void TearDown() override
    {
        kit::KeepShownFrames(false);
        GameFixture::TearDown();
    }
};

}  // namespace test
