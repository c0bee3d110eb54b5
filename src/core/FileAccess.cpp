/*
 * Keeps a root folder and a current folder as text and passes the file work to the os layer.
 * SetDir and ChangeDir build the current folder, ending it in a separator so that the next name
 * can simply be appended, then make it the process's folder. Initialise has to run before either,
 * as it captures the root from the folder the process is in at that moment.
 */
#include "core/FileAccess.h"

#include <algorithm>

#include "core/Debug.h"
#include "platform/os/Files.h"

std::string CFileAccess::sRootDir = ".\\";
std::string CFileAccess::sCurrentDir = ".\\";
std::string CFileAccess::sUserFilesDir;

namespace {

constexpr uint32_t kLoadBlockSize = 0x4000;

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

void AddTrailingSeparator(std::string& folder)
{
    if (folder.empty() || !IsSeparator(folder.back()))
        folder += '\\';
}

}  // namespace

void CFileAccess::Initialise()
{
    std::string folder = os::GetCurrentFolder();
    sRootDir = (folder.empty() ? std::string(".") : folder) + "\\";
    sCurrentDir = sRootDir;
}

void CFileAccess::Shutdown()
{
    sRootDir = ".\\";
    sCurrentDir = ".\\";
}

void CFileAccess::SetDir(const char* path)
{
    // Paths here are relative to the root, not to the current folder; null or "" goes back to the
    // root itself.
    sCurrentDir = sRootDir;
    if (path && *path) {
        sCurrentDir += path;
        AddTrailingSeparator(sCurrentDir);
    }
    os::SetCurrentFolder(sCurrentDir.c_str());
}

void CFileAccess::ChangeDir(const char* path)
{
    if (!path)
        path = "";
    if (IsSeparator(*path)) {
        sCurrentDir = sRootDir;
        path += 1;
    }
    sCurrentDir += path;
    AddTrailingSeparator(sCurrentDir);
    os::SetCurrentFolder(sCurrentDir.c_str());
}

void CFileAccess::SetDirToUserFiles()
{
    // sCurrentDir is left alone, so a later ChangeDir continues from the game folder that was
    // current before.
    if (!sUserFilesDir.empty())
        os::SetCurrentFolder(sUserFilesDir.c_str());
}

void CFileAccess::SetUserFilesFolder(const char* folder)
{
    sUserFilesDir = folder ? folder : "";
}

int32_t CFileAccess::LoadFile(const char* path, void* buffer, int32_t size, const char* mode)
{
    // Room for the NUL at the least.
    if (!buffer || size < 1)
        return -1;
    os::File* file = OpenFile(path, mode);
    if (!file)
        return -1;

    uint8_t* data = static_cast<uint8_t*>(buffer);
    // One byte is held back for the NUL, so a buffer of 100 takes at most 99 bytes of the file.
    const uint32_t room = static_cast<uint32_t>(size) - 1;
    uint32_t length = 0;
    bool cut = false;
    for (;;) {
        // A 20000-byte file in a large enough buffer arrives as 16384 bytes and then 3616; the
        // short second read ends the loop. length never exceeds room, so the subtraction can't
        // wrap.
        const uint32_t ask = std::min(kLoadBlockSize, room - length);
        if (ask == 0) {
            // The buffer is full: the file is cut if anything at all is left of it.
            uint8_t probe;
            // A file that exactly fills the room is not cut: the probe finds nothing more to read.
            cut = os::ReadFile(file, &probe, 1) == 1;
            break;
        }
        const uint32_t got = static_cast<uint32_t>(os::ReadFile(file, data + length, ask));
        length += got;
        if (got < ask)
            break;
    }
    // A short read may mean the end of the file or an error, and only this tells them apart. It
    // must be asked while the file is still open.
    const bool failed = os::GetFileError(file);
    os::CloseFile(file);
    // length is at most size - 1, so the NUL fits. It is written on a read error too, leaving the
    // partial data terminated.
    data[length] = 0;
    if (failed)
        return -1;
    // A cut file still counts as loaded: the caller gets the shortened length, and only the trace
    // reports the loss.
    if (cut)
        TraceMessage("%s is longer than its buffer of %d bytes; read only the first %u", path, size, length);
    return static_cast<int32_t>(length);
}

os::File* CFileAccess::OpenFile(const char* path, const char* mode)
{
    return os::OpenFile(path, mode);
}

os::File* CFileAccess::OpenFileForWriting(const char* path)
{
    return os::OpenFile(path, "wb");
}

uint32_t CFileAccess::Read(os::File* file, void* buffer, uint32_t count)
{
    return static_cast<uint32_t>(os::ReadFile(file, buffer, count));
}

uint32_t CFileAccess::Write(os::File* file, const void* buffer, uint32_t count)
{
    return static_cast<uint32_t>(os::WriteFile(file, buffer, count));
}

bool CFileAccess::Seek(os::File* file, int32_t offset, int32_t origin)
{
    // A zero result from the os call becomes true here.
    return !os::SeekFile(file, offset, origin);
}

bool CFileAccess::ReadLine(os::File* file, char* buffer, int32_t size)
{
    return os::ReadFileLine(file, buffer, size);
}

int32_t CFileAccess::CloseFile(os::File* file)
{
    return os::CloseFile(file);
}

bool CFileAccess::Flush(os::File* file)
{
    return os::FlushFile(file);
}

bool CFileAccess::GetFileError(os::File* file)
{
    return os::GetFileError(file);
}

int64_t CFileAccess::GetFileSize(os::File* file)
{
    // A null file gives -1 here and in Tell, without reaching the os layer.
    return file ? os::GetFileSize(file) : -1;
}

int64_t CFileAccess::Tell(os::File* file)
{
    return file ? os::TellFile(file) : -1;
}

std::string CFileAccess::GetProcessFolder()
{
    return os::GetCurrentFolder();
}

bool CFileAccess::FolderExists(const char* path)
{
    return os::FolderExists(path);
}

bool CFileAccess::CreateFolder(const char* path)
{
    return os::CreateFolder(path);
}

bool CFileAccess::ListFolder(const char* path, std::vector<std::string>& names)
{
    return os::ListFolder(path, names);
}

bool CFileAccess::RenameFile(const char* from, const char* to)
{
    return os::RenameFile(from, to);
}

bool CFileAccess::RemoveFile(const char* path)
{
    return os::RemoveFile(path);
}

bool CFileAccess::IsSymbolicLink(const char* path)
{
    return os::IsSymbolicLink(path);
}

bool CFileAccess::ResolveLink(const char* path, std::string& target)
{
    return os::ResolveLink(path, target);
}
