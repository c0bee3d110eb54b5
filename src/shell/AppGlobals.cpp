#include "shell/AppGlobals.h"

AppGlobals gAppGlobals;
PlatformData gPlatform;
ShellState gShell;
