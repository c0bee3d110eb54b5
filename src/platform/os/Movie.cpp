// The movie player. No decoder is behind it yet, so a movie file never opens; the null backend
// can open movies that show nothing, for tests of the player's callers.
#include "platform/os/Movie.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Os.h"
#include "platform/os/OsBackend.h"

namespace os {

struct Movie
{
    MovieState state = MovieState::Stopped;
    Window* owner = nullptr;
    uint32_t ownerStyle = 0;
    Window* notifyWindow = nullptr;
    uint32_t notifyMessage = 0;
    std::deque<int32_t> events;
};

namespace {

int gComDepth = 0;
bool gNullMoviesOpen = false;
std::string gLastPath;
std::vector<std::unique_ptr<Movie>> gMovies;

bool Known(const Movie* movie)
{
    for (const auto& owned : gMovies) {
        if (owned.get() == movie)
            return true;
    }
    return false;
}

}  // namespace

void ResetMovieState()
{
    gMovies.clear();
    gComDepth = 0;
    gNullMoviesOpen = false;
    gLastPath.clear();
}

bool CoInitialize()
{
    ++gComDepth;
    return true;
}

void CoUninitialize()
{
    if (gComDepth > 0)
        --gComDepth;
}

int CoInitializeDepth()
{
    return gComDepth;
}

Movie* OpenMovie(const char* path)
{
    gLastPath = path ? path : "";
    if (!path || gComDepth == 0 || CurrentBackend() != BackendKind::Null || !gNullMoviesOpen)
        return nullptr;
    gMovies.push_back(std::make_unique<Movie>());
    return gMovies.back().get();
}

void ReleaseMovie(Movie* movie)
{
    std::erase_if(gMovies, [movie](const std::unique_ptr<Movie>& owned) { return owned.get() == movie; });
}

bool RunMovie(Movie* movie)
{
    if (!Known(movie))
        return false;
    movie->state = MovieState::Running;
    return true;
}

bool PauseMovie(Movie* movie)
{
    if (!Known(movie))
        return false;
    movie->state = MovieState::Paused;
    return true;
}

bool StopMovie(Movie* movie)
{
    if (!Known(movie))
        return false;
    movie->state = MovieState::Stopped;
    return true;
}

MovieState GetMovieState(Movie* movie, int)
{
    return Known(movie) ? movie->state : MovieState::Stopped;
}

void SetMovieOwner(Movie* movie, Window* owner, uint32_t style)
{
    if (!Known(movie))
        return;
    movie->owner = owner;
    movie->ownerStyle = style;
}

void SetMovieNotifyWindow(Movie* movie, Window* window, uint32_t message)
{
    if (!Known(movie))
        return;
    movie->notifyWindow = window;
    movie->notifyMessage = message;
}

void FitMovieToClient(Movie*)
{
    // A movie that shows nothing has no picture to fit.
}

bool GetMovieEvent(Movie* movie, int32_t& code, int64_t& parameter1, int64_t& parameter2)
{
    if (!Known(movie) || movie->events.empty())
        return false;
    code = movie->events.front();
    movie->events.pop_front();
    parameter1 = parameter2 = 0;
    return true;
}

void SetNullMoviesOpen(bool open)
{
    gNullMoviesOpen = open;
}

void EndNullMovie(Movie* movie)
{
    if (!Known(movie) || movie->state != MovieState::Running)
        return;
    movie->state = MovieState::Stopped;
    movie->events.push_back(EC_COMPLETE);
    if (movie->notifyWindow)
        PostMessage(movie->notifyWindow, movie->notifyMessage, 0, 0);
}

const char* LastMoviePath()
{
    return gLastPath.c_str();
}

}  // namespace os
