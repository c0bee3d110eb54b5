/*
 * Gathers the registered families, sorts them and runs each against one SampleFolder, which puts
 * files on disk and holds what the families share: line lists, archives and folder spellings.
 * Archives stay in memory until the family loop ends, then go out through the same Write as other
 * files. The first failure ends the loop, turns later writes into no-ops and becomes the result of
 * the build.
 */
#include "sampledata/SampleData.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <tuple>

#include "support/ArchiveWriter.h"

namespace sample {

namespace {

struct FamilyEntry
{
    // Only the pointer is kept, so the text must live until the build, as a string literal does.
    const char* name;
    int step;
    SampleFamilyWriter writer;
};

// Filled by the families' objects before main runs; a function-local table, so that it exists
// whatever order the families' files are started in.
std::vector<FamilyEntry>& Families()
{
    static std::vector<FamilyEntry> gFamilies;
    return gFamilies;
}

}  // namespace

SampleFolder::SampleFolder(std::string root) : mRoot(std::move(root)) {}

// Defined here, where ArchiveWriter is a complete type, because the map's unique_ptrs must be able
// to delete it.
SampleFolder::~SampleFolder() = default;

// Walks the path folder by folder, keyed by the whole upper-cased path so far, so equal names
// under different parents stay apart. After "models/a.txd", the path "MODELS/b.txd" finds the key
// "MODELS/" and becomes "models/b.txd"; the file name keeps its own case.
std::string SampleFolder::Resolve(std::string_view relative)
{
    std::string resolved;
    std::string upper;
    size_t start = 0;
    while (true) {
        const size_t slash = relative.find('/', start);
        if (slash == std::string_view::npos) {
            resolved += relative.substr(start);
            return resolved;
        }
        const std::string_view component = relative.substr(start, slash - start);
        for (char c : component)
            upper.push_back(char(std::toupper(static_cast<unsigned char>(c))));
        upper.push_back('/');
        auto known = mFolderSpellings.find(upper);
        if (known == mFolderSpellings.end())
            known = mFolderSpellings.emplace(upper, resolved + std::string(component) + "/").first;
        // Assigned, not appended: the stored spelling already holds the parent folders.
        resolved = known->second;
        start = slash + 1;
    }
}

void SampleFolder::Write(std::string_view relative, std::string_view bytes)
{
    if (Failed())
        return;
    const std::filesystem::path path = std::filesystem::path(mRoot) / std::filesystem::path(Resolve(relative));
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        mFailure = "cannot make the folder of " + std::string(relative) + ": " + error.message();
        return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the test below catches a failed open, write or flush alike.
    out.close();
    if (!out) {
        mFailure = "cannot write " + std::string(relative);
        return;
    }
    mBytesWritten += bytes.size();
}

void SampleFolder::AddLine(std::string_view list, std::string_view line)
{
    auto found = mLists.find(list);
    if (found == mLists.end())
        found = mLists.emplace(std::string(list), std::vector<std::string>()).first;
    found->second.emplace_back(line);
}

const std::vector<std::string>& SampleFolder::Lines(std::string_view list) const
{
    // Static, so the reference returned for an unknown list stays valid.
    static const std::vector<std::string> kNone;
    const auto found = mLists.find(list);
    return found == mLists.end() ? kNone : found->second;
}

test::ArchiveWriter& SampleFolder::Archive(std::string_view imagePath)
{
    auto found = mArchives.find(imagePath);
    if (found == mArchives.end())
        found = mArchives.emplace(std::string(imagePath), std::make_unique<test::ArchiveWriter>()).first;
    // The writer lives on the heap, so this reference survives archives added later.
    return *found->second;
}

void SampleFolder::WriteArchives()
{
    for (const auto& [imagePath, archive] : mArchives) {
        const size_t dot = imagePath.rfind('.');
        const std::string directoryPath = imagePath.substr(0, dot == std::string::npos ? imagePath.size() : dot) + ".DIR";
        Write(imagePath, archive->ImageBytes());
        Write(directoryPath, archive->DirectoryBytes());
    }
}

SampleFamily::SampleFamily(const char* name, int step, SampleFamilyWriter writer)
{
    Families().push_back({name, step, writer});
}

bool BuildSampleFolder(const std::string& root, std::string* failure)
{
    std::vector<FamilyEntry> families = Families();
    // Step decides first and name breaks ties, so the order doesn't depend on registration:
    // "population" (100), "scene" (400), "script" (500).
    std::sort(families.begin(), families.end(), [](const FamilyEntry& a, const FamilyEntry& b) {
        // The names compared as text, not as the places of their strings.
        return std::make_tuple(a.step, std::string_view(a.name)) < std::make_tuple(b.step, std::string_view(b.name));
    });
    SampleFolder folder(root);
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (error) {
        if (failure)
            *failure = "cannot make " + root + ": " + error.message();
        return false;
    }
    for (const FamilyEntry& family : families) {
        family.writer(folder);
        if (folder.Failed())
            break;
    }
    // Reached after a failed family too, but Write then returns at once and leaves the first
    // failure in place.
    folder.WriteArchives();
    if (folder.Failed() && failure)
        *failure = folder.Failure();
    return !folder.Failed();
}

}  // namespace sample
