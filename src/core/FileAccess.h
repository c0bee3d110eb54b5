// The game's file access: one current folder relative to the game folder (the folder the game
// was started in, "the root"), and the buffered file operations the loaders use. Paths given to
// the open operations are relative to the process's current folder, which SetDir, ChangeDir and
// SetDirToUserFiles move. Folder texts use "\" as the data files do; the os layer reads it as "/"
// and matches names without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace os {
struct File;
}

class CFileAccess
{
public:
    // ---- folders ------------------------------------------------------------------------------
    // The root becomes the process's current folder followed by "\".
    static void Initialise();
    // The root and the current folder as the program starts with them, ".\" (the user files
    // folder, which the platform layer sets, and the process's current folder stay).
    static void Shutdown();
    // Current folder := root + path, with a "\" added when path does not end in one; an empty
    // path is the root itself. The process's current folder follows.
    static void SetDir(const char* path);
    // A path beginning with "\" starts again from the root; any other is added to the current
    // folder. A trailing "\" is added when missing. The process's current folder follows.
    static void ChangeDir(const char* path);
    // The process's current folder becomes the user files folder (the folder text is kept).
    // Nothing happens before the folder has been set.
    static void SetDirToUserFiles();
    // The user files folder, set once at start-up by the platform layer that finds it.
    static void SetUserFilesFolder(const char* folder);
    static const std::string& GetRootDir() { return sRootDir; }
    static const std::string& GetCurrentDir() { return sCurrentDir; }
    // The process's current folder as the system spells it; empty when it cannot be read.
    static std::string GetProcessFolder();

    // ---- folders and names --------------------------------------------------------------------
    // Each as the os file layer does it, with the same path rules as the open operations.
    static bool FolderExists(const char* path);
    static bool CreateFolder(const char* path);
    // The names in the folder (no "." or ".."); false when it cannot be read.
    static bool ListFolder(const char* path, std::vector<std::string>& names);
    // Replaces `to` when it exists; false when the file stays where it was.
    static bool RenameFile(const char* from, const char* to);
    static bool RemoveFile(const char* path);
    // Whether the path names a link of the system, and the path the link leads to.
    static bool IsSymbolicLink(const char* path);
    static bool ResolveLink(const char* path, std::string& target);

    // ---- whole files --------------------------------------------------------------------------
    // Reads the file into buffer in blocks of 16384 bytes and stores a NUL after the data.
    // Returns the length read, or -1 when the file cannot be opened or a read fails. Never
    // writes past size bytes: a longer file is cut at size - 1 bytes (and the cut is traced).
    static int32_t LoadFile(const char* path, void* buffer, int32_t size, const char* mode);

    // ---- buffered files -----------------------------------------------------------------------
    // Null on failure. Text modes ("r", "rt") read CR LF as LF; "rb" reads bytes unchanged.
    static os::File* OpenFile(const char* path, const char* mode);
    // Opened with "wb"; null on failure.
    static os::File* OpenFileForWriting(const char* path);
    // The counts actually transferred.
    static uint32_t Read(os::File* file, void* buffer, uint32_t count);
    static uint32_t Write(os::File* file, const void* buffer, uint32_t count);
    // origin: 0 start, 1 current position, 2 end. True when the seek FAILED.
    static bool Seek(os::File* file, int32_t offset, int32_t origin);
    // One text line with its line end; false at the end of the file.
    static bool ReadLine(os::File* file, char* buffer, int32_t size);
    // 0 on success; a null file is ignored.
    static int32_t CloseFile(os::File* file);
    // Whether a read or write on the file has failed.
    static bool GetFileError(os::File* file);
    // What was written so far goes to the system; false when it cannot.
    static bool Flush(os::File* file);
    // The file's length in bytes; -1 for a null file or when it cannot be told.
    static int64_t GetFileSize(os::File* file);
    // The position in the file; -1 for a null file or when it cannot be told.
    static int64_t Tell(os::File* file);

private:
    static std::string sRootDir;
    static std::string sCurrentDir;
    static std::string sUserFilesDir;
};
