/*
 * Assembles in two stages. Source lines are read one at a time: names are recorded, and command
 * bytes are appended to the main code or to the mission last opened. A label operand gets a zero
 * placeholder, because a label in the main code depends on the header's size, which is known only
 * after the last line. The second stage computes the layout, patches the placeholders and writes
 * the file in order. The first error stops the work, and an assembler object serves one source
 * only, as its state is not reset.
 */
#include "support/ScriptAssembler.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <tuple>
#include <optional>

#include "core/BoundedBytes.h"
#include "support/ScriptCommandTable.h"

namespace test {

namespace {

constexpr int32_t kMainPartSize = 131072;
constexpr int32_t kMissionPartSize = 32768;
constexpr int32_t kFirstGlobal = 8;
constexpr int32_t kUsedObjectSize = 24;
// The limit counts the blank entry 0, so a source can name 199 objects.
constexpr int32_t kMaxUsedObjects = 200;
constexpr int32_t kMaxMissions = 120;

// A label operand to fill in once every label is known.
struct Fixup
{
    int segment;  // -1 the main code, else the mission's number
    size_t at;    // of the int32 in its segment
    std::string label;
    int line;
};

bool IsIdentifier(std::string_view text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    for (char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    }
    return true;
}

// Takes the whole text or nothing: 12x and an empty text give no value. from_chars refuses a
// leading plus, so it is stepped over here.
std::optional<int64_t> ParseInt(std::string_view text)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data() + (text.starts_with('+') ? 1 : 0), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

// strtod needs a terminated string, which a view does not promise, so it reads a copy. It must
// stop at the copy's end, or trailing characters would pass unnoticed.
std::optional<double> ParseFloat(std::string_view text)
{
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (copy.empty() || end != copy.c_str() + copy.size())
        return std::nullopt;
    return value;
}

bool LooksNumeric(std::string_view text)
{
    return !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) ||
                             ((text[0] == '-' || text[0] == '+') && text.size() > 1));
}

// The tokens of a line up to its comment; a quoted text is one token with its quotes.
bool Tokenise(std::string_view line, std::vector<std::string>& tokens, std::string& error)
{
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ';')
            break;
        if (std::isspace(static_cast<unsigned char>(c))) {
            i++;
            continue;
        }
        size_t end = i;
        // A quote opens a text only where a token starts; inside a word it is an ordinary
        // character. A semicolon between the quotes stays in the text, because the search goes
        // straight to the closing quote.
        if (c == '"') {
            end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                error = "a text without its closing quote";
                return false;
            }
            end++;
        } else {
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != ';')
                end++;
        }
        tokens.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

class Assembler
{
public:
    bool Run(std::string_view source, AssembledScript& out, std::string& error);

private:
    bool Statement(std::vector<std::string>& tokens);
    bool Command(const std::vector<std::string>& tokens, size_t first);
    bool Operand(const std::string& token, char kind);
    // Returns false so that a caller can report and give up in one statement. A non-empty mError
    // is also what tells Run that the source failed.
    bool Fail(const std::string& what)
    {
        mError = "line " + std::to_string(mLine) + ": " + what;
        return false;
    }
    // Looked up afresh on each use, as opening a mission can move the mission vectors and leave a
    // kept reference dangling.
    std::vector<uint8_t>& Code() { return mSegment < 0 ? mMain : mMissions[static_cast<size_t>(mSegment)]; }
    void Byte(uint8_t value) { Code().push_back(value); }
    void Int16(int16_t value)
    {
        CBoundedWriter writer(Code());
        writer.I16(value);
    }
    void Int32(int32_t value)
    {
        CBoundedWriter writer(Code());
        writer.I32(value);
    }
    void Jump(CBoundedWriter& writer, int32_t target)
    {
        writer.U16(2);
        writer.U8(1);
        writer.I32(target);
    }

    std::map<std::string, int32_t, std::less<>> mGlobals;
    std::vector<std::string> mObjects{""};
    std::vector<uint8_t> mMain;
    std::vector<std::vector<uint8_t>> mMissions;
    // Goes from -1 to 0, 1 and so on with each MISSION and never back, so the main code has to
    // come before the first mission.
    int mSegment = -1;
    std::map<std::string, std::pair<int, int32_t>, std::less<>> mLabels;  // segment and position
    std::vector<Fixup> mFixups;
    int mLine = 0;
    std::string mError;
};

// Writes a type byte and a value, except for a text, which is 8 bare bytes, and a lone type byte.
// The kind says what the command accepts: 'i' takes ints, labels and variables, 'f' floats and
// variables, 'g' globals but no locals, 'x' and 'v' globals and locals, 't' texts, and '*'
// everything but a text. '?' turns the check off.
bool Assembler::Operand(const std::string& token, char kind)
{
    const auto wants = [kind](std::string_view kinds) { return kind == '?' || kinds.find(kind) != std::string_view::npos; };

    if (token.starts_with('"')) {
        if (!wants("t"))
            return Fail("a text where the command wants another kind: " + token);
        const std::string_view text = std::string_view(token).substr(1, token.size() - 2);
        if (text.size() > 8)
            return Fail("a text longer than 8 characters: " + token);
        for (size_t i = 0; i < 8; i++)
            Byte(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
        return true;
    }
    if (token.starts_with('$') || token.starts_with("g:")) {
        if (!wants("ifgxv*"))
            return Fail("a variable where the command wants a text: " + token);
        int32_t offset = 0;
        if (token.starts_with('$')) {
            const auto global = mGlobals.find(std::string_view(token).substr(1));
            if (global == mGlobals.end())
                return Fail("no global of that name: " + token);
            offset = global->second;
        } else {
            const auto value = ParseInt(std::string_view(token).substr(2));
            if (!value || *value < INT16_MIN || *value > INT16_MAX)
                return Fail("a global offset that is not a 16-bit number: " + token);
            offset = static_cast<int32_t>(*value);
        }
        Byte(2);
        Int16(static_cast<int16_t>(offset));
        return true;
    }
    if (token.starts_with('@')) {
        if (!wants("ifxv*"))
            return Fail("a local where the command wants a text or a global: " + token);
        const auto index = ParseInt(std::string_view(token).substr(1));
        if (!index || *index < INT16_MIN || *index > INT16_MAX)
            return Fail("a local index that is not a 16-bit number: " + token);
        Byte(3);
        Int16(static_cast<int16_t>(*index));
        return true;
    }
    // The kind is not consulted, so a lone type byte passes in every place and still counts as one
    // operand.
    if (token.starts_with("type:")) {
        const auto type = ParseInt(std::string_view(token).substr(5));
        if (!type || *type < 0 || *type > 255)
            return Fail("a type byte outside 0..255: " + token);
        Byte(static_cast<uint8_t>(*type));
        return true;
    }
    for (const auto& [prefix, type, size] : {std::tuple{"i8:", 4, 1}, std::tuple{"i16:", 5, 2}, std::tuple{"i32:", 1, 4}}) {
        if (!token.starts_with(prefix))
            continue;
        if (!wants("i*"))
            return Fail("an int where the command wants another kind: " + token);
        const auto value = ParseInt(std::string_view(token).substr(std::string_view(prefix).size()));
        // For size 1 this is 1 << 7 = 128, so the range is -128 to 127. By the same rule
        // i32:4294967295 is refused, though the plain number 4294967295 is taken below.
        const int64_t limit = int64_t(1) << (8 * size - 1);
        if (!value || *value < -limit || *value >= limit)
            return Fail("a number that does not fit its form: " + token);
        Byte(static_cast<uint8_t>(type));
        if (size == 1)
            Byte(static_cast<uint8_t>(*value));
        else if (size == 2)
            Int16(static_cast<int16_t>(*value));
        else
            Int32(static_cast<int32_t>(*value));
        return true;
    }
    if (LooksNumeric(token)) {
        // In an 'f' place 3 becomes a float; in a '*' or '?' place it stays an int and needs a
        // point or an exponent, as in 3.0, to be written as a float.
        const bool isFloat = token.find_first_of(".eE") != std::string::npos || kind == 'f';
        if (isFloat) {
            if (!wants("f*"))
                return Fail("a float where the command wants another kind: " + token);
            const auto value = ParseFloat(token);
            if (!value)
                return Fail("not a number: " + token);
            // 1.5 gives 24 and is kept; 0.1 gives 1.6 and is refused, not rounded. The range comes
            // to -2048 to 2047.9375, and infinities and NaN fail the test too.
            const double sixteenths = *value * 16.0;
            if (sixteenths != std::floor(sixteenths) || sixteenths < INT16_MIN || sixteenths > INT16_MAX)
                return Fail("a float that is not a 16-bit number of sixteenths: " + token);
            Byte(6);
            Int16(static_cast<int16_t>(sixteenths));
            return true;
        }
        if (!wants("i*"))
            return Fail("an int where the command wants another kind: " + token);
        const auto value = ParseInt(token);
        // The upper bound is the unsigned one, so that a 32-bit pattern can be given as a positive
        // number: 4294967295 is stored with the same bits as an int32 of -1.
        if (!value || *value < INT32_MIN || *value > UINT32_MAX)
            return Fail("not a 32-bit number: " + token);
        if (*value >= INT8_MIN && *value <= INT8_MAX) {
            Byte(4);
            Byte(static_cast<uint8_t>(*value));
        } else if (*value >= INT16_MIN && *value <= INT16_MAX) {
            Byte(5);
            Int16(static_cast<int16_t>(*value));
        } else {
            Byte(1);
            Int32(static_cast<int32_t>(static_cast<uint32_t>(*value)));
        }
        return true;
    }
    if (IsIdentifier(token)) {
        if (!wants("i*"))
            return Fail("a label where the command wants another kind: " + token);
        Byte(1);
        // Recorded after the type byte and before the zero, so that the size is the int32's own
        // position. The line is kept because an unknown label is reported only at the end of Run.
        mFixups.push_back({mSegment, Code().size(), token, mLine});
        Int32(0);
        return true;
    }
    return Fail("an operand the assembler does not know: " + token);
}

bool Assembler::Command(const std::vector<std::string>& tokens, size_t first)
{
    bool negated = false;
    if (tokens[first] == "NOT") {
        negated = true;
        if (++first == tokens.size())
            return Fail("NOT without a command");
    }
    const std::string& word = tokens[first];
    const ScriptCommandForm* form = nullptr;
    int32_t number = 0;
    if (word.starts_with('#')) {
        const auto value = ParseInt(std::string_view(word).substr(1));
        // The top bit of the command word carries NOT, so numbers stop at 0x7FFF; NOT #5 is
        // written as 0x8005.
        if (!value || *value < 0 || *value > 0x7FFF)
            return Fail("a command number outside 0..32767: " + word);
        number = static_cast<int32_t>(*value);
    } else {
        form = FindScriptCommand(word);
        if (form == nullptr)
            return Fail("no command of that name: " + word);
        number = form->number;
    }
    Int16(static_cast<int16_t>(static_cast<uint16_t>(number | (negated ? 0x8000 : 0))));

    const size_t given = tokens.size() - first - 1;
    // Without a table entry there is no count, kind or list to go by, so no closing 0 is written;
    // a source that needs one adds type:0.
    if (form == nullptr) {
        for (size_t i = first + 1; i < tokens.size(); i++) {
            if (!Operand(tokens[i], '?'))
                return false;
        }
        return true;
    }
    const std::string_view kinds = form->operands;
    const bool list = kinds.ends_with('*');
    // For kinds "ii*" two operands are fixed and each one from the third on is checked as '*'. The
    // closing 0 follows even when there is no third.
    const size_t fixed = list ? kinds.size() - 1 : kinds.size();
    if (given < fixed || (!list && given != fixed))
        return Fail(word + " takes " + std::to_string(fixed) + (list ? " or more" : "") + " operands, not " +
                    std::to_string(given));
    for (size_t i = 0; i < given; i++) {
        if (!Operand(tokens[first + 1 + i], i < fixed ? kinds[i] : '*'))
            return false;
    }
    if (list)
        Byte(0);
    return true;
}

bool Assembler::Statement(std::vector<std::string>& tokens)
{
    size_t first = 0;
    if (tokens[0].size() > 1 && tokens[0].ends_with(':') && IsIdentifier(std::string_view(tokens[0]).substr(0, tokens[0].size() - 1))) {
        const std::string name = tokens[0].substr(0, tokens[0].size() - 1);
        if (mLabels.count(name))
            return Fail("a second label " + name);
        // The position is taken before the rest of the line is assembled, so the label points at
        // that statement's first byte. The main code and the missions share one set of names,
        // which lets code in one refer to a label in another.
        mLabels[name] = {mSegment, static_cast<int32_t>(Code().size())};
        if (++first == tokens.size())
            return true;
    }
    const std::string& word = tokens[first];
    if (word == "GLOBAL") {
        if (first + 1 == tokens.size())
            return Fail("GLOBAL without a name");
        for (size_t i = first + 1; i < tokens.size(); i++) {
            if (!IsIdentifier(tokens[i]) || mGlobals.count(tokens[i]))
                return Fail("a global's name that is not new: " + tokens[i]);
            // Taken from the count before the name is added: the first global gets 8, the third
            // 16. The highest offset allowed is 32764, which keeps the whole 4-byte cell within
            // the int16 range.
            const int32_t offset = kFirstGlobal + 4 * static_cast<int32_t>(mGlobals.size());
            if (offset > INT16_MAX - 3)
                return Fail("more globals than 16-bit offsets reach");
            mGlobals[tokens[i]] = offset;
        }
        return true;
    }
    if (word == "OBJECT") {
        if (tokens.size() != first + 2 || tokens[first + 1].size() > kUsedObjectSize)
            return Fail("OBJECT takes one name of at most 24 characters");
        mObjects.push_back(tokens[first + 1]);
        return true;
    }
    if (word == "MISSION") {
        if (tokens.size() != first + 1)
            return Fail("MISSION takes nothing");
        // Such a label would already have been recorded in the segment that ends here.
        if (first != 0)
            return Fail("a label before MISSION belongs to no code");
        mMissions.emplace_back();
        mSegment = static_cast<int>(mMissions.size()) - 1;
        return true;
    }
    if (word == "RAW") {
        for (size_t i = first + 1; i < tokens.size(); i++) {
            const std::string& hex = tokens[i];
            unsigned value = 0;
            const auto result = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
            if (hex.size() > 2 || result.ec != std::errc() || result.ptr != hex.data() + hex.size())
                return Fail("RAW takes bytes in hex: " + hex);
            Byte(static_cast<uint8_t>(value));
        }
        return true;
    }
    return Command(tokens, first);
}

// The result is replaced only once the source has passed, so after a failure it holds either the
// caller's old content or an unfinished layout.
bool Assembler::Run(std::string_view source, AssembledScript& out, std::string& error)
{
    size_t at = 0;
    while (at <= source.size()) {
        size_t end = source.find('\n', at);
        if (end == std::string_view::npos)
            end = source.size();
        mLine++;
        std::vector<std::string> tokens;
        if (!Tokenise(source.substr(at, end - at), tokens, mError)) {
            // Adds the line number to the tokeniser's message. Passing mError itself works because
            // Fail builds the whole new string before it assigns.
            Fail(mError);
            break;
        }
        if (!tokens.empty() && !Statement(tokens))
            break;
        at = end + 1;
    }
    if (mError.empty() && static_cast<int32_t>(mObjects.size()) > kMaxUsedObjects)
        Fail("more than 200 used objects");
    if (mError.empty() && static_cast<int32_t>(mMissions.size()) > kMaxMissions)
        Fail("more than 120 missions");
    if (!mError.empty()) {
        error = mError;
        return false;
    }

    // The layout, now that the header's sizes are known.
    out = AssembledScript();
    // One global, no OBJECT and no mission give T1 = 8 + 4 = 12, T2 = 12 + 12 + 24 = 48 and the
    // main code at 48 + 20 = 68. The 12 and the 20 are the fixed bytes of the two segments (7 + 1
    // + 4 and 7 + 1 + 4 + 4 + 2 + 2) and must match the writes at the end.
    out.objectsSegment = kFirstGlobal + 4 * static_cast<int32_t>(mGlobals.size());
    out.missionsSegment = out.objectsSegment + 12 + kUsedObjectSize * static_cast<int32_t>(mObjects.size());
    out.mainCode = out.missionsSegment + 20 + 4 * static_cast<int32_t>(mMissions.size());
    out.mainSize = out.mainCode + static_cast<int32_t>(mMain.size());
    if (out.mainSize > kMainPartSize) {
        error = "the main part is larger than 131072 bytes";
        return false;
    }
    int32_t missionAt = out.mainSize;
    for (const std::vector<uint8_t>& mission : mMissions) {
        if (static_cast<int32_t>(mission.size()) > kMissionPartSize) {
            error = "mission " + std::to_string(out.missionOffsets.size()) + " is larger than 32768 bytes";
            return false;
        }
        out.missionOffsets.push_back(missionAt);
        out.largestMission = std::max(out.largestMission, static_cast<int32_t>(mission.size()));
        missionAt += static_cast<int32_t>(mission.size());
    }
    for (const auto& [name, where] : mLabels) {
        // With the main code at 68, a label 4 bytes into it is 72 in both maps. A label 10 bytes
        // into a mission is the operand -10 and stands at 131072 + 10 = 131082.
        out.labels[name] = where.first < 0 ? out.mainCode + where.second : -where.second;
        out.offsets[name] = where.first < 0 ? out.mainCode + where.second : kMainPartSize + where.second;
    }
    for (const Fixup& fixup : mFixups) {
        const auto label = mLabels.find(fixup.label);
        if (label == mLabels.end()) {
            error = "line " + std::to_string(fixup.line) + ": no label " + fixup.label;
            return false;
        }
        // Its value would be -0 = 0, with no sign to tell it from an offset in the main part. Only
        // the use of such a label is refused, not its declaration.
        if (label->second.first >= 0 && label->second.second == 0) {
            error = "line " + std::to_string(fixup.line) + ": a mission's first byte cannot be jumped to: " +
                    fixup.label;
            return false;
        }
        std::vector<uint8_t>& code = fixup.segment < 0 ? mMain : mMissions[static_cast<size_t>(fixup.segment)];
        // Overwrites the four zero bytes in place; the code's length does not change, so the
        // layout above still holds.
        CBoundedWriter patch(code.data(), code.size());
        patch.Seek(fixup.at);
        patch.I32(out.labels[fixup.label]);
    }
    out.globals = mGlobals;

    CBoundedWriter file(out.bytes);
    Jump(file, out.objectsSegment);
    file.Zeros(static_cast<size_t>(out.objectsSegment - 7));
    Jump(file, out.missionsSegment);
    file.U8(0);
    file.I32(static_cast<int32_t>(mObjects.size()));
    for (const std::string& name : mObjects)
        file.Name(name.c_str(), kUsedObjectSize);
    Jump(file, out.mainCode);
    file.U8(0);
    file.I32(out.mainSize);
    file.I32(out.largestMission);
    file.I16(static_cast<int16_t>(mMissions.size()));
    file.I16(0);
    // These offsets hold only if the missions follow the main code directly and in the same order,
    // as below.
    for (int32_t offset : out.missionOffsets)
        file.I32(offset);
    file.Bytes(mMain.data(), mMain.size());
    for (const std::vector<uint8_t>& mission : mMissions)
        file.Bytes(mission.data(), mission.size());
    return true;
}

}  // namespace

int32_t AssembledScript::Label(std::string_view name) const
{
    const auto label = labels.find(name);
    // 0 could not mean a missing label, as one at a mission's first byte has that value.
    return label == labels.end() ? INT32_MIN : label->second;
}

int32_t AssembledScript::Offset(std::string_view name) const
{
    const auto offset = offsets.find(name);
    return offset == offsets.end() ? INT32_MIN : offset->second;
}

int32_t AssembledScript::Global(std::string_view name) const
{
    const auto global = globals.find(name);
    return global == globals.end() ? -1 : global->second;
}

bool AssembleScript(std::string_view source, AssembledScript& out, std::string& error)
{
    Assembler assembler;
    return assembler.Run(source, out, error);
}

}  // namespace test
