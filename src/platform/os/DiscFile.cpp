#include "platform/os/DiscFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/os/Files.h"

namespace os {

struct DiscFile
{
    int descriptor = -1;
};

namespace {

std::atomic<DiscReadHook> gReadHook{nullptr};
std::atomic<void*> gReadHookContext{nullptr};

bool HookAllowsRead()
{
    const DiscReadHook hook = gReadHook.load();
    return !hook || hook(gReadHookContext.load());
}

// Repeats the transfer until count bytes have come, the file ends or a real error occurs.
// `positioned` reads at offset onwards without moving the file's position.
int64_t ReadFully(DiscFile* file, void* buffer, size_t count, uint64_t offset, bool positioned)
{
    if (!file || file->descriptor < 0 || !HookAllowsRead())
        return -1;
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t got =
            positioned ? ::pread(file->descriptor, bytes + done, count - done, static_cast<off_t>(offset + done))
                       : ::read(file->descriptor, bytes + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

}  // namespace

DiscFile* OpenDiscFile(const char* path)
{
    if (!path)
        return nullptr;
    const std::string resolved = ResolvePath(path);
    const int descriptor = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    return new DiscFile{descriptor};
}

void CloseDiscFile(DiscFile* file)
{
    if (!file)
        return;
    if (file->descriptor >= 0)
        ::close(file->descriptor);
    delete file;
}

int64_t GetDiscFileSize(DiscFile* file)
{
    struct stat info;
    if (!file || ::fstat(file->descriptor, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

int64_t ReadDiscFileAt(DiscFile* file, void* buffer, size_t count, uint64_t offset)
{
    return ReadFully(file, buffer, count, offset, true);
}

bool SeekDiscFile(DiscFile* file, uint64_t offset)
{
    return file && ::lseek(file->descriptor, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

int64_t ReadDiscFile(DiscFile* file, void* buffer, size_t count)
{
    return ReadFully(file, buffer, count, 0, false);
}

void SetDiscReadHook(DiscReadHook hook, void* context)
{
    gReadHookContext.store(context);
    gReadHook.store(hook);
}

}  // namespace os
