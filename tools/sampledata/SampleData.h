// The sample data builder: writes the game's own data folder, one family of files at a time.
// Each family lives in a source file of its own in this folder and adds itself to the builder
// with a `SampleFamily` object at namespace scope:
//
//     void WriteLevels(sample::SampleFolder& folder) { folder.Write("DATA/DEFAULT.DAT", ...); }
//     const sample::SampleFamily gLevels("levels", 900, WriteLevels);
//
// The builder runs the families in the order of their step numbers (then of their names), so a
// family that lists the files of others (the level list files) takes a later step than they do.
// Families hand each other what they made through the folder's shared notes (for example the
// lines another family wants in the level list) and its image archives, which any family may add
// entries to and which the builder writes after the last family.
//
// Folder names are matched without regard to case, as the game finds them: a file written below
// "MODELS/" goes into a folder "models" that an earlier file made, never into a twin of it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace test {
class ArchiveWriter;
}

namespace sample {

class SampleFolder
{
public:
    explicit SampleFolder(std::string root);
    ~SampleFolder();
    SampleFolder(const SampleFolder&) = delete;
    SampleFolder& operator=(const SampleFolder&) = delete;

    // Writes a file below the folder, making its folders first; `relative` uses "/". A file
    // written twice keeps the last bytes. A failure is kept and reported by Failed().
    void Write(std::string_view relative, std::string_view bytes);
    // Appends a line for a named list that a later family writes out (for example "DEFAULT.DAT"
    // lines); lines keep the order in which they were added.
    void AddLine(std::string_view list, std::string_view line);
    const std::vector<std::string>& Lines(std::string_view list) const;
    // The image archive of that path ("models/KRV3.IMG"), made on first use. Its directory goes
    // beside it under the same name with "DIR" for the three characters after the last ".".
    test::ArchiveWriter& Archive(std::string_view imagePath);
    // Writes every archive and its directory (the builder does this after the last family).
    void WriteArchives();
    // The path a file below the folder gets: its folders spelt as the first file below them spelt
    // them.
    std::string Resolve(std::string_view relative);

    const std::string& Root() const { return mRoot; }
    // Bytes written so far, over every file.
    uint64_t BytesWritten() const { return mBytesWritten; }
    bool Failed() const { return !mFailure.empty(); }
    // Marks the folder failed for a family that could not make one of its files; the first
    // failure is kept.
    void Fail(std::string_view what)
    {
        if (!Failed())
            mFailure = what;
    }
    const std::string& Failure() const { return mFailure; }

private:
    std::string mRoot;
    std::map<std::string, std::vector<std::string>, std::less<>> mLists;
    std::map<std::string, std::unique_ptr<test::ArchiveWriter>, std::less<>> mArchives;
    std::map<std::string, std::string, std::less<>> mFolderSpellings;  // upper-cased path -> first spelling
    uint64_t mBytesWritten = 0;
    std::string mFailure;
};

using SampleFamilyWriter = void (*)(SampleFolder& folder);

// A family of files of the sample folder; constructed at namespace scope, it joins the builder.
class SampleFamily
{
public:
    SampleFamily(const char* name, int step, SampleFamilyWriter writer);
};

// Writes every family into `root` (made if missing). False, with `failure` set, when a file
// could not be written.
bool BuildSampleFolder(const std::string& root, std::string* failure = nullptr);

}  // namespace sample
