// A start-up movie ("movies\Logo.mpg"): the program stream, its MPEG video and its audio decoded
// and shown for a few seconds of the movie's time.
#include "FuzzFolder.h"
#include "platform/os/MpegMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("movies/Logo.mpg", data, size);
    uint32_t now = 0;
    os::MpegMovieSetup setup;
    setup.clock = [&now] { return now; };
    std::unique_ptr<os::MpegMovie> movie = os::MpegMovie::Open("movies\\Logo.mpg", setup);
    if (!movie)
        return 0;
    movie->Run();
    for (int step = 0; step < 100 && !movie->HasEnded(); step++) {
        now += 40;
        movie->Service();
    }
    return 0;
}
