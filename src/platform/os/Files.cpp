#include "platform/os/Files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

// The entry of `folder` whose name equals `name` ignoring ASCII case. When several do, the
// smallest by byte order is taken so that the choice does not depend on the folder's order.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& found)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool any = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) != 0)
            continue;
        if (!any || std::strcmp(entry->d_name, found.c_str()) < 0)
            found = entry->d_name;
        any = true;
    }
    ::closedir(dir);
    return any;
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
    FILE* stream = std::fopen(ResolvePath(path).c_str(), RuntimeMode(mode).c_str());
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

bool ReadFileLine(File* file, char* buffer, int size)
{
    if (!file || !buffer || size < 2)
        return false;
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
    return path && ::chdir(ResolvePath(path).c_str()) == 0;
}

bool RenameFile(const char* from, const char* to)
{
    return from && to && std::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

bool RemoveFile(const char* path)
{
    return path && std::remove(ResolvePath(path).c_str()) == 0;
}

bool CreateFolder(const char* path)
{
    if (!path)
        return false;
    const std::string resolved = ResolvePath(path);
    return ::mkdir(resolved.c_str(), 0755) == 0 || FolderExists(resolved.c_str());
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
    DIR* dir = ::opendir(resolved.empty() ? "." : resolved.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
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
