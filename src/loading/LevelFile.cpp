// The shared line reader of the text data files, the level list files and loose texture
// dictionaries.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/GameLevel.h"
#include "core/TextFields.h"
#include "loading/CdStream.h"
#include "loading/DataFileLoader.h"
#include "loading/LoadingScreen.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/ImagePath.h"
#include "platform/kit/Stream.h"
#include "platform/kit/Texture.h"
#include "world/ObjectData.h"

namespace {

char gLineBuffer[CDataFileLoader::kLineBufferSize];

constexpr int32_t kNoArgument = -1;
constexpr int32_t kHighestLevel = 3;  // levels are 0 (shared) and 1..3
constexpr int32_t kColFileLevelColumn = 8;

enum eLevelKeyword
{
    KEYWORD_EXIT,
    KEYWORD_IMAGEPATH,
    KEYWORD_TEXDICTION,
    KEYWORD_COLFILE,
    KEYWORD_MODELFILE,
    KEYWORD_HIERFILE,
    KEYWORD_IDE,
    KEYWORD_IPL,
    KEYWORD_MAPZONE,
    KEYWORD_SPLASH,
    KEYWORD_CDIMAGE,
    KEYWORD_COUNT
};

struct LevelKeyword
{
    const char* word;
    int32_t argumentColumn;  // where the file name starts, counted from the line's first character
};

// Tested in this order, each against its own characters only ("IDE" also takes "IDEX").
constexpr LevelKeyword kKeywords[] = {
    {"EXIT", kNoArgument}, {"IMAGEPATH", 10},       {"TEXDICTION", 11}, {"COLFILE", 10},
    {"MODELFILE", 10},     {"HIERFILE", 9},         {"IDE", 4},         {"IPL", 4},
    {"MAPZONE", 8},        {"SPLASH", kNoArgument}, {"CDIMAGE", 8},
};
static_assert(std::size(kKeywords) == KEYWORD_COUNT);

int32_t MatchKeyword(const char* line)
{
    for (int32_t i = 0; i < KEYWORD_COUNT; i++) {
        if (std::strncmp(line, kKeywords[i].word, std::strlen(kKeywords[i].word)) == 0)
            return i;
    }
    return -1;
}

// The argument of a keyword line from its column to its last non-blank character, copied out of
// the shared line buffer. False when the line ends before the column or holds only blanks there:
// the bytes past the line's end are left over from longer lines and are no argument.
bool GetArgument(const char* line, int32_t column, std::string& argument)
{
    const size_t length = std::strlen(line);
    if (column < 0 || length <= static_cast<size_t>(column))
        return false;
    size_t end = length;
    while (end > static_cast<size_t>(column) && line[end - 1] == ' ')
        end--;
    if (end == static_cast<size_t>(column))
        return false;
    argument.assign(line + column, end - column);
    return true;
}

// The level digit of a "COLFILE" line; false when it is missing or not a level.
bool GetColFileLevel(const char* line, int32_t& level)
{
    if (std::strlen(line) <= static_cast<size_t>(kColFileLevelColumn))
        return false;
    CTextFields fields(line + kColFileLevelColumn, "the level file's COLFILE line");
    return fields.Int(level, 0, kHighestLevel, "level") == TextField::Taken;
}

void LoadTexDictionaryLine(kit::TexDictionary* target, const char* path)
{
    CDataFileLoader::ShowLoadingFile(path);
    kit::TexDictionary* loaded = CDataFileLoader::LoadTexDictionaryFile(path);
    CDataFileLoader::MergeTexDictionary(target, loaded);
    kit::TexDictionaryDestroy(loaded);
}

void LoadColFileLine(const char* line, const std::string& path, int32_t savedLevel)
{
    int32_t level = 0;
    if (!GetColFileLevel(line, level)) {
        TraceMessage("COLFILE line without a level 0..%d: %s", kHighestLevel, line);
        return;
    }
    CGameLevel::SetCurrentLevel(level);
    CDataFileLoader::ShowLoadingFile(path.c_str());
    CDataFileLoader::LoadCollisionFile(path.c_str());
    CGameLevel::SetCurrentLevel(savedLevel);
}

}  // namespace

char* CDataFileLoader::ReadLine(os::File* file)
{
    if (!CFileAccess::ReadLine(file, gLineBuffer, kLineBufferSize))
        return nullptr;
    for (char* c = gLineBuffer; *c; c++) {
        if ((*c >= 1 && *c <= 31) || *c == ',')
            *c = ' ';
    }
    char* start = gLineBuffer;
    while (*start >= 1 && *start <= ' ')
        start++;
    return start;
}

const char* CDataFileLoader::FileNamePart(const char* path)
{
    const char* slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

void CDataFileLoader::ShowLoadingFile(const char* path)
{
    char text[kLineBufferSize + 16];
    std::snprintf(text, sizeof(text), "Loading %s", FileNamePart(path));
    CLoadingScreen::Show("Loading the Game", text, nullptr);
}

void CDataFileLoader::LoadLevelFile(const char* path)
{
    kit::TexDictionary* dictionary = kit::TexDictionaryGetCurrent();
    if (!dictionary) {
        dictionary = kit::TexDictionaryCreate();
        kit::TexDictionarySetCurrent(dictionary);
    }
    const int32_t savedLevel = CGameLevel::GetCurrentLevel();

    os::File* file = CFileAccess::OpenFile(path, "r");
    if (!file)
        return;
    bool sceneFilesSeen = false;
    std::string argument;
    while (const char* line = ReadLine(file)) {
        if (line[0] == '#')
            continue;
        const int32_t keyword = MatchKeyword(line);
        if (keyword < 0) {
            if (line[0] != '\0')
                TraceMessage("Unknown level list keyword: %.*s", static_cast<int>(std::strcspn(line, " ")), line);
            continue;
        }
        if (keyword == KEYWORD_EXIT)
            break;
        const int32_t column = kKeywords[keyword].argumentColumn;
        if (column != kNoArgument && !GetArgument(line, column, argument)) {
            TraceMessage("%s line without a file name; skipped", kKeywords[keyword].word);
            continue;
        }
        // The readers called below share the line buffer, so they get the copied argument.
        switch (keyword) {
        case KEYWORD_IMAGEPATH:
            kit::ImageSetPath(argument.c_str());
            break;
        case KEYWORD_TEXDICTION:
            LoadTexDictionaryLine(dictionary, argument.c_str());
            break;
        case KEYWORD_COLFILE:
            LoadColFileLine(line, argument, savedLevel);
            break;
        case KEYWORD_MODELFILE:
            ShowLoadingFile(argument.c_str());
            LoadAtomicFile(argument.c_str());
            break;
        case KEYWORD_HIERFILE:
            ShowLoadingFile(argument.c_str());
            LoadClumpFile(argument.c_str());
            break;
        case KEYWORD_IDE:
            ShowLoadingFile(argument.c_str());
            LoadObjectTypes(argument.c_str());
            break;
        case KEYWORD_IPL:
            // The composite clumps and the object data come before the first scene file of
            // each level list, once the list's object types are all declared.
            if (!sceneFilesSeen) {
                CModelInfoStore::ForEachCompositeModel();
                CObjectData::Load("DATA\\OBJECT.DAT");
                sceneFilesSeen = true;
            }
            ShowLoadingFile(argument.c_str());
            LoadSceneFile(argument.c_str());
            break;
        case KEYWORD_MAPZONE:
            ShowLoadingFile(argument.c_str());
            LoadMapZones(argument.c_str());
            break;
        case KEYWORD_SPLASH:
            CLoadingScreen::LoadNewSplash();
            break;
        case KEYWORD_CDIMAGE:
            if (!CdStream::OpenImage(argument.c_str()))
                TraceMessage("Can't open image %s", argument.c_str());
            break;
        default:
            break;
        }
    }
    CFileAccess::CloseFile(file);
    kit::TexDictionarySetCurrent(dictionary);
}

void CDataFileLoader::LoadLevelCollision(int32_t level)
{
    os::File* file = CFileAccess::OpenFile(CGameLevel::GetFileName(), "r");
    if (!file)
        return;
    std::string argument;
    while (const char* line = ReadLine(file)) {
        if (MatchKeyword(line) != KEYWORD_COLFILE)
            continue;
        int32_t lineLevel = 0;
        if (!GetColFileLevel(line, lineLevel) || lineLevel != level)
            continue;
        if (GetArgument(line, kKeywords[KEYWORD_COLFILE].argumentColumn, argument))
            LoadCollisionFile(argument.c_str());
    }
    CFileAccess::CloseFile(file);
}

kit::TexDictionary* CDataFileLoader::LoadTexDictionaryFile(const char* path)
{
    TraceMessage("Loading texture dictionary file %s", path);
    kit::TexDictionary* dictionary = nullptr;
    if (kit::Stream* stream = kit::Stream::OpenFile(path, kit::StreamAccess::Read)) {
        kit::ChunkHeader header;
        if (stream->FindChunk(kit::CHUNK_TEX_DICTIONARY, &header))
            dictionary = kit::TexDictionaryStreamRead(*stream, header);
        kit::Stream::Close(stream);
    }
    return dictionary ? dictionary : kit::TexDictionaryCreate();
}

void CDataFileLoader::MergeTexDictionary(kit::TexDictionary* target, kit::TexDictionary* source)
{
    if (!target || !source || target == source)
        return;
    // Adding a texture takes it out of the source, so the walk goes over a copy of the list.
    const std::vector<kit::Texture*> moving = source->textures;
    for (kit::Texture* texture : moving)
        kit::TexDictionaryAddTexture(target, texture);
}
