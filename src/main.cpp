// The entry point: starts the os stand-in and hands the command line to the game's WinMain.
#include <cstdio>
#include <string>

#include "core/Debug.h"
#include "platform/os/Os.h"
#include "shell/WinMain.h"

namespace {

// The command line as one text, each argument quoted when it holds a blank.
std::string JoinArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            line += ' ';
        const std::string argument = argv[i];
        const bool quote = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
        line += quote ? "\"" + argument + "\"" : argument;
    }
    return line;
}

int gInstance = 0;  // stands for the module instance: only its address is handed around

}  // namespace

int main(int argc, char** argv)
{
    if (!os::Startup()) {
        std::fprintf(stderr, "krv3: the window system could not start\n");
        return 1;
    }
    // What the game tells its debugger goes to the system's channel for it.
    SetDebugSink(os::OutputDebugString);
    const int result = WinMain(&gInstance, nullptr, JoinArguments(argc, argv).c_str(), os::SW_SHOWDEFAULT);
    os::Shutdown();
    return result;
}
