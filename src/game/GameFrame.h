// What one frame does: the game's processing order, the drawing passes, the front-end-only frame,
// the beginning and end of a drawn frame, and the loading screen with its splash and progress bar.
#pragma once

// Set by the saved-game reader: the fade after a load starts timing from the next drawn frame, and
// the screen stays black for a while before it fades in.
extern bool gStartFadeTimerRequest;
extern bool PostLoadFadeFlag;

// ---- frames ----------------------------------------------------------------------------------------
// One game frame: timer, processing, audio, and the drawing when `draw` is set.
void RunGameFrame(bool draw);
// One front-end frame.
void RunMenuFrame();
// Sets up the render camera and begins its update; with a non-zero alpha the screen is then
// filled with a gradient from the top colour to the bottom colour. False when the camera cannot
// begin an update (nothing is drawn then).
bool BeginRenderFrame(int r1, int g1, int b1, int r2, int g2, int b2, int a);
// BeginRenderFrame up to the camera update, then the sky background from the seven values.
bool BeginSkyRenderFrame(int r1, int g1, int b1, int r2, int g2, int b2, int a);
// Ends the camera update and shows the frame.
void EndRenderFrame();

// ---- loading screen ------------------------------------------------------------------------------
// Draws one loading screen. Neither text is drawn; a screen with a label advances the progress
// bar by one step. The splash is chosen by the language, whatever `splashName` says.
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
// Begins a frame of the screens drawn while loading: cleared to black, the sprite and font batches
// and the render states reset, and the splash drawn over the whole screen in white, its texture
// clamped at the edges. False when the frame cannot begin (nothing is drawn then).
bool BeginLoadingSplashFrame();
// Draws the level's welcome screen over the current splash: "WELCOME" and the level's name (the
// text of the key, upper-cased).
void ShowWelcomeScreen(const char* levelNameKey);
