// The start-up movies, played into the game window by the os stand-in's movie player.
#include <cstring>

#include "platform/kit/MoviePicture.h"
#include "platform/os/Movie.h"
#include "platform/os/MpegMovie.h"
#include "platform/os/Os.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"

os::Movie* gStartupMovie = nullptr;

namespace {

constexpr uint32_t kVideoWindowStyle = os::WS_CHILD | os::WS_CLIPSIBLINGS | os::WS_CLIPCHILDREN;  // 0x46000000

// Each picture of the movie fills the game window's client area, at whatever size it has now.
class WindowPictures final : public os::MovieFrameSink
{
public:
    void ShowFrame(const os::MovieFrame& frame) override
    {
        int width = 0;
        int height = 0;
        os::GetClientSize(gPlatform.window, width, height);
        kit::ShowMoviePicture(frame.rgba, frame.width, frame.height, width, height);
    }
};

WindowPictures gWindowPictures;

}  // namespace

void PlayMovie(int32_t, const char* path)
{
    os::UpdateWindow(gPlatform.window);
    // The player takes at most 255 characters of the path.
    char limited[256] = {};
    std::strncpy(limited, path ? path : "", sizeof(limited) - 1);
    os::CoInitialize();
    os::SetMovieFrameSink(&gWindowPictures);
    gStartupMovie = os::OpenMovie(limited);
    if (!gStartupMovie)
        return;
    os::SetMovieOwner(gStartupMovie, gPlatform.window, kVideoWindowStyle);
    os::SetMovieNotifyWindow(gStartupMovie, gPlatform.window, WM_MOVIE_EVENT);
    os::FitMovieToClient(gStartupMovie);
    if (!os::RunMovie(gStartupMovie)) {
        ReleaseMovie();
        return;
    }
    os::SetFocus(gPlatform.window);
}

void StopMovie()
{
    if (gStartupMovie)
        os::StopMovie(gStartupMovie);
}

void ReleaseMovie()
{
    if (gStartupMovie)
        os::ReleaseMovie(gStartupMovie);
    gStartupMovie = nullptr;
    kit::ReleaseMoviePicture();
}

bool IsMoviePlaying()
{
    return gStartupMovie != nullptr;
}

void HandleMovieEvents()
{
    int32_t code = 0;
    int64_t parameter1 = 0;
    int64_t parameter2 = 0;
    while (gStartupMovie && os::GetMovieEvent(gStartupMovie, code, parameter1, parameter2)) {
        if (code != os::EC_COMPLETE)
            continue;
        if (gShell.startupState == 2)
            gShell.startupState = 3;
        else if (gShell.startupState == 4)
            gShell.startupState = 5;
    }
}
