#include "platform/os/Files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace os {

struct File
{
    FILE* stream = nullptr;
    bool text = false;  // CR LF reads as LF
};

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool Exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The names of a folder ("." and ".." left out); false when it cannot be read.
bool ReadFolderNames(const char* folder, std::vector<std::string>& names)
{
    DIR* dir = ::opendir(folder);
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return true;
}

// The names of the folders read for matching without regard to case, kept while the folder
// stays as it was: a folder is known by its device and node (so a relative path read from
// another current folder is another folder), and its listing holds only while the folder's
// modification and change times are those it had when it was read. A folder changed shortly
// before it was read is read again every time: a change made within the same tick of the
// file system's clock could leave its times as they were. Every create, rename and removal
// through this layer forgets them all as well.
class FolderListings
{
public:
    // Calls `use` with the folder's names, read now or kept from before; false when the folder
    // cannot be read.
    template <class Use> bool With(const char* folder, Use&& use)
    {
        struct stat before;
        if (::stat(folder, &before) != 0 || !S_ISDIR(before.st_mode)) {
            std::vector<std::string> names;
            return ReadFolderNames(folder, names) && (use(names), true);
        }
        {
            std::lock_guard<std::mutex> hold(mLock);
            for (const Listing& listing : mListings) {
                if (listing.device == before.st_dev && listing.node == before.st_ino &&
                    Same(listing.modified, before.st_mtim) && Same(listing.changed, before.st_ctim)) {
                    use(listing.names);
                    return true;
                }
            }
        }
        timespec readAt{};
        ::clock_gettime(CLOCK_REALTIME, &readAt);
        Listing listing{before.st_dev, before.st_ino, before.st_mtim, before.st_ctim, {}};
        if (!ReadFolderNames(folder, listing.names))
            return false;
        use(listing.names);
        if (SettledBefore(before, readAt)) {
            std::lock_guard<std::mutex> hold(mLock);
            if (mListings.size() >= kMaxListings)
                mListings.clear();
            mListings.push_back(std::move(listing));
        }
        return true;
    }

    void ForgetAll()
    {
        std::lock_guard<std::mutex> hold(mLock);
        mListings.clear();
    }

private:
    struct Listing
    {
        dev_t device;
        ino_t node;
        timespec modified;
        timespec changed;
        std::vector<std::string> names;
    };

    static constexpr size_t kMaxListings = 64;

    static bool Same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

    // Nanoseconds from `from` to `to`.
    static int64_t Between(const timespec& from, const timespec& to)
    {
        return (int64_t(to.tv_sec) - int64_t(from.tv_sec)) * 1000000000 + (int64_t(to.tv_nsec) - int64_t(from.tv_nsec));
    }

    // Whether the folder's last change lies far enough before it was read that a later change
    // must give it other times: a tenth of a second on file systems that keep fractions of a
    // second, three seconds on those whose times are whole seconds (or two).
    static bool SettledBefore(const struct stat& folder, const timespec& readAt)
    {
        const bool wholeSeconds = folder.st_mtim.tv_nsec == 0 && folder.st_ctim.tv_nsec == 0;
        const int64_t settle = wholeSeconds ? 3000000000 : 100000000;
        return Between(folder.st_mtim, readAt) > settle && Between(folder.st_ctim, readAt) > settle;
    }

    std::mutex mLock;
    std::vector<Listing> mListings;
};

// Made at the first use and never destroyed, so that files opened while the program ends still
// find it.
FolderListings& Listings()
{
    static FolderListings* listings = new FolderListings;
    return *listings;
}

// The entry of `folder` whose name equals `name` ignoring ASCII case. When several do, the
// smallest by byte order is taken so that the choice does not depend on the folder's order.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& found)
{
    bool any = false;
    Listings().With(folder.empty() ? "." : folder.c_str(), [&](const std::vector<std::string>& names) {
        for (const std::string& entry : names) {
            if (::strcasecmp(entry.c_str(), name.c_str()) != 0)
                continue;
            if (!any || entry < found)
                found = entry;
            any = true;
        }
    });
    return any;
}

// Whether opening with the C mode leaves the folders as they were (reading only).
bool ReadsOnly(const char* mode)
{
    return mode[0] == 'r' && !std::strchr(mode, '+');
}

// The C run-time mode without the text flag "t", which only this layer understands.
std::string RuntimeMode(const char* mode)
{
    std::string runtime;
    for (const char* c = mode; *c; ++c)
        if (*c != 't')
            runtime += *c;
    return runtime;
}

// The next character of the file, with CR LF read as LF in text mode; EOF at the end. The
// caller holds the stream's lock (a File is used by one thread at a time; the lock is taken once
// a read rather than once a character).
int GetChar(File* file)
{
    const int c = getc_unlocked(file->stream);
    if (c != '\r' || !file->text)
        return c;
    const int next = getc_unlocked(file->stream);
    if (next == '\n')
        return '\n';
    if (next != EOF)
        std::ungetc(next, file->stream);
    return c;
}

// Holds a stream's lock for one read.
class StreamLock
{
public:
    explicit StreamLock(FILE* stream) : mStream(stream) { flockfile(mStream); }
    ~StreamLock() { funlockfile(mStream); }
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

private:
    FILE* mStream;
};

}  // namespace

std::string NormalisePath(std::string_view path)
{
    std::string normal;
    normal.reserve(path.size());
    for (char c : path) {
        if (IsSeparator(c)) {
            if (!normal.empty() && normal.back() == '/')
                continue;
            c = '/';
        }
        normal += c;
    }
    return normal;
}

std::string ResolvePath(std::string_view path)
{
    const std::string normal = NormalisePath(path);
    std::string resolved;
    size_t at = 0;
    if (!normal.empty() && normal[0] == '/') {
        resolved = "/";
        at = 1;
    }
    // Once a component is missing, nothing below it can exist, so the rest is copied as given.
    bool matching = true;
    while (at < normal.size()) {
        size_t end = normal.find('/', at);
        if (end == std::string::npos)
            end = normal.size();
        const std::string name = normal.substr(at, end - at);
        const std::string folder = resolved;
        std::string component = name;
        if (matching && name != "." && name != ".." && !Exists(folder + name)) {
            std::string found;
            if (FindIgnoringCase(folder, name, found))
                component = found;
            else
                matching = false;
        }
        resolved += component;
        if (end < normal.size())
            resolved += '/';
        at = end + 1;
    }
    return resolved;
}

File* OpenFile(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    const std::string runtimeMode = RuntimeMode(mode);
    FILE* stream = nullptr;
    if (ReadsOnly(mode)) {
        // A path that opens as it is spelt resolves to itself (every component exists under its
        // exact name), so it is looked for in its folders only when it does not.
        stream = std::fopen(NormalisePath(path).c_str(), runtimeMode.c_str());
        if (!stream)
            stream = std::fopen(ResolvePath(path).c_str(), runtimeMode.c_str());
    } else {
        // A file written may be a new name in its folder.
        stream = std::fopen(ResolvePath(path).c_str(), runtimeMode.c_str());
        Listings().ForgetAll();
    }
    if (!stream)
        return nullptr;
    File* file = new File;
    file->stream = stream;
    file->text = std::strchr(mode, 'b') == nullptr;
    return file;
}

int CloseFile(File* file)
{
    if (!file)
        return 0;
    const int result = std::fclose(file->stream);
    delete file;
    return result == 0 ? 0 : -1;
}

size_t ReadFile(File* file, void* buffer, size_t count)
{
    if (!file || !buffer)
        return 0;
    if (!file->text)
        return std::fread(buffer, 1, count, file->stream);
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    StreamLock lock(file->stream);
    while (done < count) {
        const int c = GetChar(file);
        if (c == EOF)
            break;
        out[done++] = static_cast<char>(c);
    }
    return done;
}

size_t WriteFile(File* file, const void* buffer, size_t count)
{
    if (!file || !buffer)
        return 0;
    return std::fwrite(buffer, 1, count, file->stream);
}

bool FlushFile(File* file)
{
    return file && std::fflush(file->stream) == 0;
}

bool ReadFileLine(File* file, char* buffer, int size)
{
    if (!file || !buffer || size < 2)
        return false;
    // A binary file's line is its bytes up to the line end, as the C run-time reads a line.
    if (!file->text) {
        if (std::fgets(buffer, size, file->stream))
            return true;
        buffer[0] = '\0';
        return false;
    }
    int done = 0;
    StreamLock lock(file->stream);
    while (done < size - 1) {
        const int c = GetChar(file);
        if (c == EOF)
            break;
        buffer[done++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[done] = '\0';
    return done > 0;
}

bool SeekFile(File* file, int64_t offset, int origin)
{
    static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!file || origin < 0 || origin > 2)
        return false;
    return ::fseeko(file->stream, static_cast<off_t>(offset), kOrigins[origin]) == 0;
}

int64_t TellFile(File* file)
{
    if (!file)
        return -1;
    return ::ftello(file->stream);
}

int64_t GetFileSize(File* file)
{
    if (!file)
        return -1;
    std::fflush(file->stream);
    struct stat info;
    if (::fstat(::fileno(file->stream), &info) != 0)
        return -1;
    return info.st_size;
}

bool GetFileError(File* file)
{
    return file && std::ferror(file->stream) != 0;
}

bool IsRegularFile(File* file)
{
    struct stat info;
    return file && ::fstat(::fileno(file->stream), &info) == 0 && S_ISREG(info.st_mode);
}

std::string GetCurrentFolder()
{
    std::string folder(256, '\0');
    while (!::getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE)
            return std::string();
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

bool SetCurrentFolder(const char* path)
{
    // As with a file opened for reading: a folder reached as it is spelt resolves to itself, so
    // it is looked for without regard to case only when it is not.
    return path && (::chdir(NormalisePath(path).c_str()) == 0 || ::chdir(ResolvePath(path).c_str()) == 0);
}

bool RenameFile(const char* from, const char* to)
{
    if (!from || !to)
        return false;
    const bool renamed = std::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
    Listings().ForgetAll();
    return renamed;
}

bool RemoveFile(const char* path)
{
    if (!path)
        return false;
    const bool removed = std::remove(ResolvePath(path).c_str()) == 0;
    Listings().ForgetAll();
    return removed;
}

bool CreateFolder(const char* path)
{
    if (!path)
        return false;
    const std::string resolved = ResolvePath(path);
    const bool made = ::mkdir(resolved.c_str(), 0755) == 0;
    Listings().ForgetAll();
    return made || FolderExists(resolved.c_str());
}

bool FolderExists(const char* path)
{
    struct stat info;
    return path && ::stat(ResolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ListFolder(const char* path, std::vector<std::string>& names)
{
    names.clear();
    if (!path)
        return false;
    const std::string resolved = ResolvePath(path);
    if (ReadFolderNames(resolved.empty() ? "." : resolved.c_str(), names))
        return true;
    names.clear();
    return false;
}

bool GetFileWriteTime(const char* path, int64_t& seconds)
{
    struct stat info;
    if (!path || ::stat(ResolvePath(path).c_str(), &info) != 0)
        return false;
    seconds = static_cast<int64_t>(info.st_mtime);
    return true;
}

bool IsSymbolicLink(const char* path)
{
    struct stat info;
    return path && ::lstat(ResolvePath(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool ResolveLink(const char* path, std::string& target)
{
    if (!IsSymbolicLink(path))
        return false;
    char resolved[PATH_MAX];
    if (!::realpath(ResolvePath(path).c_str(), resolved))
        return false;
    target = resolved;
    return true;
}

}  // namespace os
