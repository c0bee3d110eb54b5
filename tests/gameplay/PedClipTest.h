// A fixture for the weapon tests that need the standard ped clips: the clip test's kit, model
// stores and game folder, with model 1 (the clip groups' skeleton) made from the ped fixture clump
// and the groups built from a ped clip file of the clips named.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "anim/ClipFixture.h"
#include "anim/ClipStore.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"

namespace test {

class PedClipTest : public ClipTest
{
protected:
    // Each clip turns the ped's mid bone a little over half a second.
    void LoadPedClips(std::initializer_list<const char*> names)
    {
        CPedModelInfo* model = CModelInfoStore::AddPedModel(1);
        model->SetName("cop");
        const std::vector<uint8_t> bytes = WriteClump(MakePedFixtureClump());
        ReadStream stream(bytes);
        ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, 1));
        ClipPackFixture pack{"ped", {}, {}};
        for (const char* name : names)
            pack.clips.push_back(ClipFixture{name, {Track("Smid", "KR00", {Key(0.0f), Key(0.5f, {0.0f, 0.0f, 0.2f, 0.98f})})}, {}});
        Place(WriteClipPackFile(pack), "PED.IFP");
        CClipStore::LoadClipGroups();
    }
};

}  // namespace test
