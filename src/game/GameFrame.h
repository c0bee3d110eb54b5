// What one frame does: the game's processing order, the drawing passes, the front-end-only frame,
// and the beginning and end of a drawn frame (the loading screens of frontend/LoadingScreen.h
// draw in these too).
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
