// CLoadingScreen: how the loaders and the world show the screens drawn while the game loads (the
// loading screen and its splash, the level's welcome screen, the texture archive's conversion
// screen), which the front end draws (frontend/LoadingScreen.h), and what those screens need of
// the program around them: its window's messages and its quit flag. Each call goes through the
// links src/game connects at start-up; unset, nothing is shown, no messages are taken and the
// program counts as quitting, so that a screen waiting for a key does not wait.
#pragma once

#include <cstdint>

struct CLoadingScreenLinks
{
    // The loading screen: a label advances its bar; the splash is the language's.
    void (*showLoadingScreen)(const char* label, const char* detail, const char* splashName) = nullptr;
    // A new loading splash, the next of the picker's.
    void (*loadNewSplash)() = nullptr;
    // The level's splash (none for level 0).
    void (*loadLevelSplash)(int32_t level) = nullptr;
    // The welcome screen with the level's name, by its text key.
    void (*showWelcomeScreen)(const char* levelNameKey) = nullptr;
    // One frame of the conversion screen: the bar at done / total, the text of the key.
    void (*showConversionScreen)(int32_t done, int32_t total, const char* textKey) = nullptr;
    void (*processMessages)() = nullptr;  // takes the window's waiting messages
    bool (*isQuitting)() = nullptr;       // the program's quit flag is set
    void (*quit)() = nullptr;             // sets the program's quit flag
};

class CLoadingScreen
{
public:
    static void SetLinks(const CLoadingScreenLinks& links);

    static void Show(const char* label, const char* detail, const char* splashName);
    static void LoadNewSplash();
    static void LoadLevelSplash(int32_t level);
    static void ShowWelcome(const char* levelNameKey);
    static void ShowConversion(int32_t done, int32_t total, const char* textKey);
    static void ProcessMessages();
    // True while the program is quitting, and without the link.
    static bool IsQuitting();
    static void Quit();

private:
    static CLoadingScreenLinks sLinks;
};
