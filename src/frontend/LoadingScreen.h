// The screens drawn while the game loads: the loading screen with its splash and progress bar, the
// level's welcome screen and the texture archive's conversion screen. The loaders and the world
// reach them through their own seam (loading/LoadingScreen.h), which src/game connects to these;
// the frames they draw in are the game frame's, reached through the front end's links
// (CFrontendMenuLinks). Each screen is one whole frame, shown before the call returns.
#pragma once

#include <cstdint>

class CScreenSprite;

// Draws one loading screen. Neither text is drawn; a screen with a label advances the progress
// bar by one step. The splash is chosen by the language, whatever `splashName` says. Nothing is
// drawn while the program is quitting.
void ShowLoadingScreen(const char* label, const char* detail, const char* splashName);
// Progress := 0.
void ResetLoadingBar();
// Steps of the progress bar drawn since the last reset.
float GetLoadingBarProgress();
// The next loading splash name, "loadsc%d" (a static text, valid until the next call).
const char* PickLoadingSplashName();
// The splash texture name of a level: none for level 0, "splash1" to "splash3" for levels 1 to 3.
const char* GetLevelSplashName(int level);
// Makes the named texture the splash; with no name the splash stays as it is.
void LoadSplashTexture(const char* name);
// Deletes the splash texture and its dictionary slot.
void ReleaseSplashTexture();
// The splash sprite the loading screens draw (the game frame's fade to black draws it too).
CScreenSprite& GetSplashSprite();
// Begins a frame of the screens drawn while loading: cleared to black, the sprite and font batches
// and the render states reset, and the splash drawn over the whole screen in white, its texture
// clamped at the edges. False when the frame cannot begin (nothing is drawn then).
bool BeginLoadingSplashFrame();
// Draws the level's welcome screen over the current splash: "WELCOME" and the level's name (the
// text of the key, upper-cased).
void ShowWelcomeScreen(const char* levelNameKey);
// One frame of the texture archive's conversion screen over the splash: the bar at done / total
// and the text of the key in a panel above it.
void ShowConversionScreen(int32_t done, int32_t total, const char* textKey);
