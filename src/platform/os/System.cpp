// The system's facts as the game asks for them: language identifiers from the environment's
// locale, short dates in the user's locale, the memory figures, and the user's documents folder.
#include <locale.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/os/Files.h"
#include "platform/os/Os.h"

namespace os {

namespace {

// Ties a locale's language code to the primary number that goes in the low ten bits of a language
// identifier.
struct LanguageEntry
{
    const char* code;
    uint16_t primary;
};

// Primary language numbers of the locale names that may turn up.
constexpr LanguageEntry kLanguages[] = {
    {"zh", 4},  {"cs", 5},  {"da", 6},  {"de", 7},  {"el", 8},  {"en", 9},  {"es", 10}, {"fi", 11},
    {"fr", 12}, {"hu", 14}, {"it", 16}, {"ja", 17}, {"ko", 18}, {"nl", 19}, {"nb", 20}, {"no", 20},
    {"pl", 21}, {"pt", 22}, {"ro", 24}, {"ru", 25}, {"sv", 29}, {"tr", 31},
};

// One region of one language. The same region code can stand under several languages with
// different numbers, so a match needs both primary and region.
struct RegionEntry
{
    uint16_t primary;
    const char* region;
    uint16_t sub;
};

// Sub-languages other than the default (1) of the regions that have one.
constexpr RegionEntry kRegions[] = {
    {9, "GB", 2},  {9, "AU", 3},  {9, "CA", 4},  {9, "NZ", 5}, {9, "IE", 6}, {12, "BE", 2}, {12, "CA", 3},
    {12, "CH", 4}, {12, "LU", 5}, {7, "CH", 2},  {7, "AT", 3}, {7, "LU", 4}, {10, "ES", 3}, {10, "MX", 2},
    {16, "CH", 2}, {22, "PT", 2}, {19, "BE", 2}, {4, "TW", 1}, {4, "CN", 2},
};

// An identifier holds the sub-language from bit 10 up and the primary language below it, so this
// is 1024 + 9 = 1033.
constexpr uint16_t kEnglishUnitedStates = (1 << 10) | 9;

// The first variable that is set and not empty decides alone, so callers list them in order of
// precedence. An empty value counts as unset, and with none left the answer is US English.
uint16_t LangIdFromEnvironment(std::initializer_list<const char*> variables)
{
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return LangIdFromLocaleName(value);
    }
    return kEnglishUnitedStates;
}

// Returns a figure of /proc/meminfo in bytes, or 0 when the file or the key is missing. The kernel
// writes these in kB, hence the factor 1024.
uint64_t MemInfoValue(const char* key)
{
    File* file = OpenFile("/proc/meminfo", "r");
    if (!file)
        return 0;
    char line[256];
    uint64_t value = 0;
    const size_t keyLength = std::strlen(key);
    while (ReadFileLine(file, line, sizeof(line))) {
        // The colon makes the key match as a whole name and not as the start of a longer one.
        // Reading line[keyLength] stays inside the string because all characters before it
        // matched.
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            value = std::strtoull(line + keyLength + 1, nullptr, 10) * 1024;
            break;
        }
    }
    CloseFile(file);
    return value;
}

// The address space this process has mapped, in bytes. 0 means it could not be read, and
// GetMemoryStatus then counts nothing as used.
uint64_t ProcessVirtualSize()
{
    File* file = OpenFile("/proc/self/status", "r");
    if (!file)
        return 0;
    char line[256];
    uint64_t value = 0;
    while (ReadFileLine(file, line, sizeof(line))) {
        if (std::strncmp(line, "VmSize:", 7) == 0) {
            value = std::strtoull(line + 7, nullptr, 10) * 1024;
            break;
        }
    }
    CloseFile(file);
    return value;
}

// The documents folder named in the XDG user-dirs file, with $HOME expanded.
std::string XdgDocumentsFolder(const std::string& home)
{
    // An exported variable wins over the file and is returned as it stands, without $HOME
    // expansion.
    if (const char* exported = std::getenv("XDG_DOCUMENTS_DIR"); exported && *exported)
        return exported;
    std::string config;
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome && *configHome)
        config = configHome;
    else if (!home.empty())
        config = home + "/.config";
    else
        return {};
    File* file = OpenFile((config + "/user-dirs.dirs").c_str(), "r");
    if (!file)
        return {};
    char line[1024];
    std::string folder;
    while (ReadFileLine(file, line, sizeof(line))) {
        const char* key = "XDG_DOCUMENTS_DIR=\"";
        if (std::strncmp(line, key, std::strlen(key)) != 0)
            continue;
        std::string value = line + std::strlen(key);
        const size_t end = value.find('"');
        if (end == std::string::npos)
            break;
        // Drops the closing quote and whatever follows it, such as the line end.
        value.resize(end);
        // With home "/home/u", "$HOME/Papers" loses its first five characters and becomes
        // "/home/u/Papers". A value that does not start with $HOME is kept unchanged.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        folder = value;
        break;
    }
    CloseFile(file);
    return folder;
}

}  // namespace

// Builds the identifier from a name such as "de_CH.UTF-8": "de" gives primary 7, "CH" under 7
// gives sub-language 2, and (2 << 10) | 7 is 2055. A missing or unlisted region leaves the default
// sub-language 1, so "de" gives 1031.
uint16_t LangIdFromLocaleName(const char* name)
{
    if (!name || !*name || std::strcmp(name, "C") == 0 || std::strncmp(name, "C.", 2) == 0 ||
        std::strcmp(name, "POSIX") == 0)
        return kEnglishUnitedStates;
    char language[4] = {};
    size_t length = 0;
    // Takes at most three letters, so the zeroed fourth byte always ends the string. Reading a
    // third letter keeps a longer code from passing for the two-letter code it begins with.
    while (length < 3 && name[length] >= 'a' && name[length] <= 'z') {
        language[length] = name[length];
        ++length;
    }
    uint16_t primary = 0;
    for (const LanguageEntry& entry : kLanguages) {
        if (std::strcmp(entry.code, language) == 0)
            primary = entry.primary;
    }
    uint16_t sub = 1;
    if (name[length] == '_' && primary != 0) {
        const char* region = name + length + 1;
        for (const RegionEntry& entry : kRegions) {
            // The region must end after two letters, at the end of the name, a codeset or a
            // modifier. region[2] is read only once both letters matched, so it never lies past
            // the terminator.
            if (entry.primary == primary && std::strncmp(entry.region, region, 2) == 0 &&
                (region[2] == '\0' || region[2] == '.' || region[2] == '@'))
                sub = entry.sub;
        }
    }
    return static_cast<uint16_t>((sub << 10) | primary);
}

// Leaves LC_MESSAGES out, so a user who changes only the message language gets a different answer
// here than from GetUserDefaultLangId.
uint16_t GetSystemDefaultLangId()
{
    return LangIdFromEnvironment({"LC_ALL", "LANG"});
}

uint16_t GetUserDefaultLangId()
{
    return LangIdFromEnvironment({"LC_ALL", "LC_MESSAGES", "LANG"});
}

uint16_t GetKeyboardLayoutLangId()
{
    return LangIdFromEnvironment({"LC_ALL", "LC_MESSAGES", "LANG"});
}

// Formats a Unix time as a date in local time. The text is empty when the time cannot be converted
// or the result does not fit.
std::string FormatShortDate(int64_t seconds)
{
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    // A locale object of its own leaves the process-wide locale untouched. newlocale gives null
    // for a locale that is not installed, and the "C" locale then takes over.
    locale_t locale = name ? newlocale(LC_TIME_MASK, name, locale_t(0)) : locale_t(0);
    if (!locale)
        locale = newlocale(LC_TIME_MASK, "C", locale_t(0));
    const time_t moment = static_cast<time_t>(seconds);
    struct tm local
    {};
    char text[64] = {};
    // strftime_l returns 0 when the text does not fit and leaves the buffer's contents undefined,
    // so it is emptied again.
    if (locale && localtime_r(&moment, &local) && strftime_l(text, sizeof text, "%x", &local, locale) == 0)
        text[0] = '\0';
    if (locale)
        freelocale(locale);
    return text;
}

MemoryStatus GetMemoryStatus()
{
    MemoryStatus status;
    status.totalPhysical = MemInfoValue("MemTotal");
    status.availablePhysical = MemInfoValue("MemAvailable");
    // A total of 0 means /proc/meminfo gave nothing, so both figures come from sysinfo instead. It
    // counts in units of mem_unit bytes, and widening before the multiplication keeps large sizes
    // from overflowing.
    if (status.totalPhysical == 0) {
        struct sysinfo info
        {};
        if (sysinfo(&info) == 0) {
            status.totalPhysical = uint64_t(info.totalram) * info.mem_unit;
            status.availablePhysical = uint64_t(info.freeram + info.bufferram) * info.mem_unit;
        }
    }
    // The address space: the process's limit when it has one, else the 47 bits user code gets.
    status.totalVirtual = uint64_t(1) << 47;
    struct rlimit limit
    {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        status.totalVirtual = limit.rlim_cur;
    const uint64_t used = ProcessVirtualSize();
    // These are unsigned, so a plain subtraction would wrap to a huge figure if use ever exceeded
    // the limit.
    status.availableVirtual = used < status.totalVirtual ? status.totalVirtual - used : 0;
    return status;
}

// Tries the configured folder first, then Documents under HOME, and accepts either only if it
// exists. On failure the caller's string is cleared.
bool GetDocumentsFolder(std::string& folder)
{
    const char* homeValue = std::getenv("HOME");
    const std::string home = homeValue ? homeValue : "";
    const std::string xdg = XdgDocumentsFolder(home);
    if (!xdg.empty() && FolderExists(xdg.c_str())) {
        folder = xdg;
        return true;
    }
    if (!home.empty() && FolderExists((home + "/Documents").c_str())) {
        folder = home + "/Documents";
        return true;
    }
    folder.clear();
    return false;
}

}  // namespace os
