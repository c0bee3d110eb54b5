// The os stand-in's files and folders: buffered files over the C run-time, the process's current
// folder and folder creation.
//
// The game's data folders were made on a system whose paths use "\" and ignore case. Every path
// given here is therefore resolved first: "\" reads as "/", and a component that does not exist
// under its exact name is matched without regard to (ASCII) case against the names in its folder,
// so "DATA\DEFAULT.DAT" opens data/default.dat. A name that matches nothing stays as given (a file
// about to be written keeps the caller's spelling).
//
// Files opened in a text mode (no "b" in the mode) read each CR LF pair as LF; binary files read
// their bytes unchanged. Writes are never translated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace os {

struct File;  // opaque; owned by whoever opened it until CloseFile

// ---- paths ------------------------------------------------------------------------------------

// The one normal form of a path: every "\" becomes "/" and runs of separators become one.
// Case is kept; "." and ".." are kept.
std::string NormalisePath(std::string_view path);
// The normal form with each component matched on disc as described above.
std::string ResolvePath(std::string_view path);

// ---- files ------------------------------------------------------------------------------------

// Opens with a C mode text ("r", "rt", "rb", "wb", "r+b", ...). Null on failure.
File* OpenFile(const char* path, const char* mode);
// Closes the file; a null file is ignored. 0 on success, -1 when the close failed.
int CloseFile(File* file);
// The count actually transferred; 0 for a null file.
size_t ReadFile(File* file, void* buffer, size_t count);
size_t WriteFile(File* file, const void* buffer, size_t count);
// Hands what the file still buffers of its writes to the system. False when that fails, and for a
// null file.
bool FlushFile(File* file);
// Reads one line, keeping its line end, NUL-terminated in size bytes. False at the end of the
// file (nothing read), on a null file or when size leaves no room for a character.
bool ReadFileLine(File* file, char* buffer, int size);
// origin: 0 start, 1 current position, 2 end. True when the position was moved.
bool SeekFile(File* file, int64_t offset, int origin);
// The position in bytes from the start, or -1.
int64_t TellFile(File* file);
// The file's length in bytes, or -1.
int64_t GetFileSize(File* file);
// Whether a read or write on the file has failed.
bool GetFileError(File* file);
// Whether the file is a regular file (not a folder, a device or a pipe); false for a null file.
bool IsRegularFile(File* file);

// When the (resolved) file was last written, in seconds since the start of 1970 (UTC). False when
// it cannot be told.
bool GetFileWriteTime(const char* path, int64_t& seconds);

// Gives the file `from` the name `to`, replacing a file of that name at once (a reader sees the
// old file or the new one, never a mixture). False when it cannot.
bool RenameFile(const char* from, const char* to);
// Removes the file. False when it cannot (also when there is none).
bool RemoveFile(const char* path);

// ---- folders ----------------------------------------------------------------------------------

// The process's current folder as an absolute path; empty when it cannot be read.
std::string GetCurrentFolder();
// Makes the (resolved) folder the process's current folder. False when it cannot.
bool SetCurrentFolder(const char* path);
// Creates the folder (its parent must exist). True when it exists afterwards.
bool CreateFolder(const char* path);
// Whether the (resolved) path names an existing folder.
bool FolderExists(const char* path);
// The names of the entries of a folder ("." and ".." left out), in the order the system lists
// them. False, with `names` empty, when the folder cannot be read.
bool ListFolder(const char* path, std::vector<std::string>& names);

// ---- links ------------------------------------------------------------------------------------

// Whether the (resolved) path is a symbolic link, whatever it points at.
bool IsSymbolicLink(const char* path);
// The absolute path of the file a symbolic link leads to, through every link on the way. False
// when the path is no link or leads nowhere.
bool ResolveLink(const char* path, std::string& target);

}  // namespace os
