// The scene editor's recorded scene "DATA\movie.dat": a townsman placed on the pavement by the
// player's start, sent up the street, and waited for.
#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "support/MovieFileWriter.h"

namespace {

constexpr int kNewActor = 1;
constexpr int kGotoWait = 11;
constexpr int kWait = 16;

void WriteMovie(sample::SampleFolder& folder)
{
    test::MovieRecord placed;
    placed.command = kNewActor;
    placed.position[0] = -50.0f;
    placed.position[1] = -222.0f;
    placed.position[2] = 1.0f;
    placed.actor = 0;
    placed.model = static_cast<int16_t>(sample::kCivilianMaleId);
    test::MovieRecord walk;
    walk.command = kGotoWait;
    walk.position[0] = -50.0f;
    walk.position[1] = -200.0f;
    walk.position[2] = 1.0f;
    walk.actor = 0;
    test::MovieRecord wait;
    wait.command = kWait;
    wait.actor = 0;
    folder.Write("DATA/movie.dat", test::WriteMovieFile({placed, walk, wait}));
}

const sample::SampleFamily gMovie("movie", 100, WriteMovie);

}  // namespace
