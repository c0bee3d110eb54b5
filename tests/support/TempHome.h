// A home folder of a test's own with a documents folder, so that a whole run of the game keeps
// its user files (the settings file, the saves) there while the object lives.
#pragma once

#include <string>

#include "support/EnvironmentScope.h"
#include "support/TempFolder.h"

namespace test {

class TempHome
{
public:
    TempHome()
    {
        mFolder.MakeFolder("Documents");
        mEnvironment.Set("HOME", mFolder.Path().c_str());
        mEnvironment.Set("XDG_CONFIG_HOME", mFolder.Path("config").c_str());
    }
    // The folder the game makes for its user files.
    std::string UserFiles() const { return mFolder.Path("Documents/KRV3 User Files"); }
    const TempFolder& Folder() const { return mFolder; }

private:
    TempFolder mFolder;
    EnvironmentScope mEnvironment;
};

}  // namespace test
