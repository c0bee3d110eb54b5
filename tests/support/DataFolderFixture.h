// A game folder of its own for the tests of a data file's reader: the null os started, and the
// process's current folder and the file access root at a temporary folder that holds an empty
// "DATA" folder.
#pragma once

#include <gtest/gtest.h>

#include "core/FileAccess.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "support/TempFolder.h"

namespace test {

class DataFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os::StartupWith(os::BackendKind::Null));
        mFolder.MakeFolder("DATA");
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
    }
    void TearDown() override { os::Shutdown(); }

    TempFolder mFolder;
};

}  // namespace test
