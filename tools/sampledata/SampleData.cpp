#include "sampledata/SampleData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <tuple>

namespace sample {

namespace {

struct FamilyEntry
{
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

void SampleFolder::Write(std::string_view relative, std::string_view bytes)
{
    if (Failed())
        return;
    const std::filesystem::path path = std::filesystem::path(mRoot) / std::filesystem::path(relative);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        mFailure = "cannot make the folder of " + std::string(relative) + ": " + error.message();
        return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
    static const std::vector<std::string> kNone;
    const auto found = mLists.find(list);
    return found == mLists.end() ? kNone : found->second;
}

SampleFamily::SampleFamily(const char* name, int step, SampleFamilyWriter writer)
{
    Families().push_back({name, step, writer});
}

bool BuildSampleFolder(const std::string& root, std::string* failure)
{
    std::vector<FamilyEntry> families = Families();
    std::sort(families.begin(), families.end(), [](const FamilyEntry& a, const FamilyEntry& b) {
        return std::tie(a.step, a.name) < std::tie(b.step, b.name);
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
    if (folder.Failed() && failure)
        *failure = folder.Failure();
    return !folder.Failed();
}

}  // namespace sample
