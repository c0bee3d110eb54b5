// A fixture for the clip tests: the kit with the game's plug-ins, empty model stores, a game folder
// of its own and the clip store started around each test; and the pieces most clip tests build:
// key and track descriptions, a small skeleton, and groups made from a written clip file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <array>
#include <string>
#include <vector>

#include "anim/ClipFile.h"
#include "anim/ClipInstance.h"
#include "anim/ClipStore.h"
#include "anim/ClumpClipData.h"
#include "core/FileAccess.h"
#include "loading/FrameNames.h"
#include "loading/ModelFileTest.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/os/Files.h"
#include "support/ClipFileWriter.h"
#include "support/TempFolder.h"

namespace test {

class ClipTest : public ModelFileTest
{
protected:
    void SetUp() override
    {
        ModelFileTest::SetUp();
        ASSERT_FALSE(mTemp.Path().empty());
        mTemp.MakeFolder("game/anim");
        ASSERT_TRUE(os::SetCurrentFolder(mTemp.Path("game").c_str()));
        CFileAccess::Initialise();
        CClipStore::Init();
    }
    void TearDown() override
    {
        for (kit::Clump* clump : mClumps)
            kit::ClumpDestroy(clump);
        CClipStore::Shutdown();
        ModelFileTest::TearDown();
    }

    // Writes the bytes as "anim/<name>" of the game folder.
    void Place(const std::vector<uint8_t>& bytes, const std::string& name)
    {
        mTemp.WriteFile("game/anim/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // Writes the bytes as "anim/<name>" and reads them with LoadClipFile (packed clips).
    void Load(const std::vector<uint8_t>& bytes, const std::string& name = "test.ifp")
    {
        Place(bytes, name);
        LoadClipFile(("ANIM\\" + name).c_str());
    }
    // Reads the bytes with ReadClipFile from an open file, clips prepared at once.
    void Read(const std::vector<uint8_t>& bytes)
    {
        mTemp.WriteFile("game/anim/read.ifp", std::string(bytes.begin(), bytes.end()));
        os::File* file = CFileAccess::OpenFile("ANIM\\read.ifp", "rb");
        ASSERT_NE(file, nullptr);
        ReadClipFile(file, false);
        CFileAccess::CloseFile(file);
    }

    // A frame named `name` below `parent` (none for a root) at `position`.
    static kit::Frame* Frame(const char* name, kit::Frame* parent, CVector position = {})
    {
        kit::Frame* frame = kit::FrameCreate();
        std::snprintf(CFrameNames::GetName(frame), 24, "%s", name);
        kit::FrameGetMatrix(frame)->pos = {position.x, position.y, position.z};
        if (parent)
            kit::FrameAddChild(parent, frame);
        return frame;
    }

    // A clump with clip data whose bones are "hips" (the root, resting at hipsRest) with the
    // children "leg" and "arm"; destroyed after the test.
    kit::Clump* Skeleton(CVector hipsRest = {0.0f, 0.0f, 1.0f})
    {
        kit::Clump* clump = kit::ClumpCreate();
        kit::ClumpSetFrame(clump, Frame("body", nullptr));
        kit::Frame* hips = Frame("hips", kit::ClumpGetFrame(clump), hipsRest);
        Frame("leg", hips, {0.1f, 0.0f, -0.5f});
        Frame("arm", hips, {0.3f, 0.0f, 0.5f});
        EXPECT_TRUE(InitClumpClipData(clump));
        mClumps.push_back(clump);
        return clump;
    }

    TempFolder mTemp;
    std::vector<kit::Clump*> mClumps;
};

// A key of rotation q (x, y, z, w as in the file), translation t, at time `time`.
inline ClipKeyFixture Key(float time, std::array<float, 4> q = {0.0f, 0.0f, 0.0f, 1.0f},
                          std::array<float, 3> t = {0.0f, 0.0f, 0.0f})
{
    ClipKeyFixture key;
    std::copy(q.begin(), q.end(), key.rotation);
    std::copy(t.begin(), t.end(), key.translation);
    key.time = time;
    return key;
}

inline ClipTrackFixture Track(const std::string& bone, const std::string& tag, std::vector<ClipKeyFixture> keys)
{
    ClipTrackFixture track;
    track.bone = bone;
    track.keyTag = tag;
    track.keys = std::move(keys);
    return track;
}

}  // namespace test
