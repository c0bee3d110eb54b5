// The test program's entry point. It sets the headless defaults of the real backends (an
// offscreen video driver, a dummy SDL audio driver, OpenAL Soft's null output) and makes the
// game's sound go to the sound stand-in's null backend unless the environment already chose, so
// the suite runs the same from CTest or by hand. Tests of the real sound backend choose it.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("KRV3_SOUND_BACKEND", "null", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
