// The movie player: each movie file is played by an MpegMovie, whose end becomes the EC_COMPLETE
// event. The null backend can open movies that show nothing, for tests of the player's callers.
#include "platform/os/Movie.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/MpegMovie.h"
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
    std::unique_ptr<MovieAudioSink> audio;  // before the player, which uses it until it goes
    std::unique_ptr<MpegMovie> player;      // null for a movie of the null backend that shows nothing
};

namespace {

int gComDepth = 0;
bool gNullMoviesOpen = false;
std::string gLastPath;
std::vector<std::unique_ptr<Movie>> gMovies;
MovieFrameSink* gFrameSink = nullptr;

bool Known(const Movie* movie)
{
    for (const auto& owned : gMovies) {
        if (owned.get() == movie)
            return true;
    }
    return false;
}

// The movie has played to its end: the event is queued and announced to the window.
void Complete(Movie* movie)
{
    movie->events.push_back(EC_COMPLETE);
    if (movie->notifyWindow)
        PostMessage(movie->notifyWindow, movie->notifyMessage, 0, 0);
}

MovieState StateOf(MpegMovieState state)
{
    switch (state) {
    case MpegMovieState::Running:
        return MovieState::Running;
    case MpegMovieState::Paused:
        return MovieState::Paused;
    case MpegMovieState::Stopped:
        break;
    }
    return MovieState::Stopped;
}

}  // namespace

bool ServiceMovies()
{
    bool running = false;
    for (const auto& movie : gMovies) {
        if (movie->player) {
            movie->player->Service();
            running = running || (movie->player->State() == MpegMovieState::Running && !movie->player->HasEnded());
        }
    }
    return running;
}

void ResetMovieState()
{
    gMovies.clear();
    gFrameSink = nullptr;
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
    if (!path || gComDepth == 0)
        return nullptr;
    auto movie = std::make_unique<Movie>();
    Movie* opened = movie.get();
    if (CurrentBackend() != BackendKind::Null || !gNullMoviesOpen) {
        if (CurrentBackend() == BackendKind::Sdl)
            movie->audio = CreateDeviceAudioSink();
        MpegMovieSetup setup;
        setup.frames = gFrameSink;
        setup.audio = movie->audio.get();
        setup.onEnd = [opened] { Complete(opened); };
        movie->player = MpegMovie::Open(path, std::move(setup));
        if (!movie->player)
            return nullptr;
    }
    gMovies.push_back(std::move(movie));
    return opened;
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
    return !movie->player || movie->player->Run();
}

bool PauseMovie(Movie* movie)
{
    if (!Known(movie))
        return false;
    movie->state = MovieState::Paused;
    return !movie->player || movie->player->Pause();
}

bool StopMovie(Movie* movie)
{
    if (!Known(movie))
        return false;
    movie->state = MovieState::Stopped;
    return !movie->player || movie->player->Stop();
}

// The player changes state at once, so there is never a change in progress to wait for.
MovieState GetMovieState(Movie* movie, int)
{
    if (!Known(movie))
        return MovieState::Stopped;
    return movie->player ? StateOf(movie->player->State()) : movie->state;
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

void SetMovieFrameSink(MovieFrameSink* sink)
{
    gFrameSink = sink;
}

void SetNullMoviesOpen(bool open)
{
    gNullMoviesOpen = open;
}

void EndNullMovie(Movie* movie)
{
    if (!Known(movie) || movie->player || movie->state != MovieState::Running)
        return;
    movie->state = MovieState::Stopped;
    Complete(movie);
}

const char* LastMoviePath()
{
    return gLastPath.c_str();
}

}  // namespace os
