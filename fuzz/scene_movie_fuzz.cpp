// The scene editor's recorded scene "DATA\movie.dat": its 20 records and count, refused whole when
// short, over-counted or naming slots the editor does not have.
#include "FuzzFolder.h"
#include "core/FileAccess.h"
#include "script/MovieEditor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/movie.dat", data, size);
    MovieCommand records[CMovieEditor::kMaxCommands];
    int16_t count = 0;
    CFileAccess::SetDir("DATA");
    CMovieEditor::ReadMovieFile(CMovieEditor::kFileName, records, count);
    CFileAccess::SetDir("");
    return 0;
}
