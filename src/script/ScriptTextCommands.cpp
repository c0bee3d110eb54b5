// The text, HUD and blip commands: briefs, big messages, pager messages and help looked up by key,
// the on-screen timer and counter, the script's own text lines, rectangles and sprites (kept in the
// scripts' lists for the HUD to draw) and the radar's blips.
#include <bit>
#include <cstdio>
#include <cstring>

#include "core/Debug.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "frontend/Hud.h"
#include "frontend/Messages.h"
#include "frontend/Pager.h"
#include "frontend/Radar.h"
#include "frontend/ScreenCountdown.h"
#include "frontend/TextTable.h"
#include "gameplay/Pickups.h"
#include "loading/TexDictionaryStore.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "world/World.h"

namespace {

// The blips the short forms make: the colour by kind, shown on the radar and as a marker, size 3.
constexpr int32_t kVehicleBlipColour = 0;
constexpr int32_t kPedBlipColour = 1;
constexpr int32_t kObjectBlipColour = 6;
// A point's blip stands apart from the vehicles', peds' and objects' in the one colour none of
// them takes.
constexpr int32_t kPointBlipColour = 5;
constexpr int16_t kDefaultBlipDisplay = BLIP_DISPLAY_BOTH;
constexpr int16_t kShortRangeBlipDisplay = BLIP_DISPLAY_BLIP_ONLY;
constexpr int16_t kDefaultBlipSize = 3;

// The help keys that speak of one controller layout's buttons, shown only with layout 0.
constexpr const char* kFirstLayoutHelp[] = {"HELP15", "GUN_2A", "GUN_3A", "GUN_4A"};

int32_t* Args()
{
    return CTheScripts::scriptArgs;
}

float FloatArg(int i)
{
    return std::bit_cast<float>(CTheScripts::scriptArgs[i]);
}

// A key operand with its terminator, so that it is never read past its 8 bytes.
struct Key
{
    char name[9] = {};

    explicit Key(const char (&operand)[8]) { std::memcpy(name, operand, sizeof(operand)); }
    const char16_t* Text() const { return CTextTable::Get(name); }
};

// What a print form does with its text.
enum class PrintKind : uint8_t
{
    QueueBrief,
    BriefNow,
    BriefNext,
    BigNow,
    BigQueued,
};

struct PrintForm
{
    int16_t command;
    int8_t numbers;  // operands between the key and the time
    PrintKind kind;
};

// Every print of a key: the key, its numbers, the time in ms, then the brief's flag or the big
// message's style (1..6 by the script, 0..5 by the messages).
constexpr PrintForm kPrintForms[] = {
    {186, 0, PrintKind::BigNow},     {187, 0, PrintKind::QueueBrief}, {188, 0, PrintKind::BriefNow},
    {189, 0, PrintKind::BriefNext},  {483, 1, PrintKind::BigNow},     {484, 1, PrintKind::QueueBrief},
    {485, 1, PrintKind::BriefNow},   {535, 0, PrintKind::BigQueued},  {536, 1, PrintKind::BigQueued},
    {764, 2, PrintKind::QueueBrief}, {765, 2, PrintKind::BriefNow},   {766, 2, PrintKind::BriefNext},
    {767, 3, PrintKind::QueueBrief}, {768, 3, PrintKind::BriefNow},   {770, 4, PrintKind::QueueBrief},
    {771, 4, PrintKind::BriefNow},   {773, 5, PrintKind::QueueBrief}, {774, 5, PrintKind::BriefNow},
    {776, 6, PrintKind::QueueBrief}, {777, 6, PrintKind::BriefNow},   {877, 2, PrintKind::BigNow},
    {878, 3, PrintKind::BigNow},     {879, 4, PrintKind::BigNow},     {880, 5, PrintKind::BigNow},
    {881, 6, PrintKind::BigNow},
};

const PrintForm* FindPrintForm(int32_t command)
{
    for (const PrintForm& form : kPrintForms) {
        if (form.command == command)
            return &form;
    }
    return nullptr;
}

// The record the style commands write: the one the next DISPLAY_TEXT fills; null while both are
// taken.
CScriptText* CurrentText()
{
    return CTheScripts::numScriptTexts < CTheScripts::kNumScriptTexts
               ? &CTheScripts::scriptTexts[CTheScripts::numScriptTexts]
               : nullptr;
}

CScriptRect* CurrentRect()
{
    return CTheScripts::numScriptRects < CTheScripts::kNumScriptRects
               ? &CTheScripts::scriptRects[CTheScripts::numScriptRects]
               : nullptr;
}

CRGBA ColourArgs(int first)
{
    return CRGBA(static_cast<uint8_t>(Args()[first]), static_cast<uint8_t>(Args()[first + 1]),
                 static_cast<uint8_t>(Args()[first + 2]), static_cast<uint8_t>(Args()[first + 3]));
}

// Whether a script handle of the blip's kind names a vehicle, ped or object.
bool NamesEntity(int32_t kind, int32_t handle)
{
    const PoolHandle poolHandle = static_cast<PoolHandle>(handle);
    switch (kind) {
    case BLIP_CAR: return CPools::GetVehicle(poolHandle) != nullptr;
    case BLIP_CHAR: return CPools::GetPed(poolHandle) != nullptr;
    case BLIP_OBJECT: return CPools::GetObject(poolHandle) != nullptr;
    default: return false;
    }
}

// A pickup's object as an object handle; false for a stale handle or a pickup without an object.
bool ResolvePickupObject(int32_t pickup, int32_t& entityHandle)
{
    const int32_t slot = CPickups::IndexFromHandle(pickup);
    if (slot < 0 || CPickups::pickups[slot].object == nullptr)
        return false;
    entityHandle = static_cast<int32_t>(CPools::GetObjectHandle(CPickups::pickups[slot].object));
    return true;
}

int32_t DefaultColourOf(int32_t kind)
{
    return kind == BLIP_CAR ? kVehicleBlipColour : kind == BLIP_CHAR ? kPedBlipColour : kObjectBlipColour;
}

// Whether an 8-byte dictionary name is a plain file name within the models folder.
bool IsPlainFileName(const char* name)
{
    for (const char* c = name; *c != 0; c++) {
        if (*c == '\\' || *c == '/' || (c[0] == '.' && c[1] == '.'))
            return false;
    }
    return true;
}

// Reads a key operand; false when the script is bad.
bool ReadKey(CScriptThread& thread, char (&key)[8])
{
    thread.ReadTextOperand(key);
    return !thread.Faulted();
}

// The print forms: the key, its numbers, the time and the flag or style.
void Print(CScriptThread& thread, const PrintForm& form)
{
    char operand[8];
    if (!ReadKey(thread, operand))
        return;
    thread.CollectArguments(static_cast<int16_t>(form.numbers + 2));
    if (thread.Faulted())
        return;
    const char16_t* text = Key(operand).Text();
    int32_t n[6] = {-1, -1, -1, -1, -1, -1};
    for (int i = 0; i < form.numbers; i++)
        n[i] = Args()[i];
    const int32_t time = Args()[form.numbers];
    const int32_t last = Args()[form.numbers + 1];
    const int16_t flag = static_cast<int16_t>(last);

    const bool big = form.kind == PrintKind::BigNow || form.kind == PrintKind::BigQueued;
    if (big && (last < 1 || last > CMessages::kNumBigMessageStyles)) {
        thread.Refuse("a big message style outside 1..6");
        return;
    }
    const int16_t style = static_cast<int16_t>(last - 1);
    const bool numbers = form.numbers > 0;
    switch (form.kind) {
    case PrintKind::QueueBrief:
        if (numbers)
            CMessages::QueueBriefWithNumbers(text, n[0], n[1], n[2], n[3], n[4], n[5], time, flag);
        else
            CMessages::QueueBrief(text, time, flag);
        break;
    case PrintKind::BriefNow:
        if (numbers)
            CMessages::ShowBriefNowWithNumbers(text, n[0], n[1], n[2], n[3], n[4], n[5], time, flag);
        else
            CMessages::ShowBriefNow(text, time, flag);
        break;
    case PrintKind::BriefNext:
        if (numbers)
            CMessages::InsertBriefNextWithNumbers(text, n[0], n[1], n[2], n[3], n[4], n[5], time, flag);
        else
            CMessages::InsertBriefNext(text, time, flag);
        break;
    case PrintKind::BigNow:
        if (numbers)
            CMessages::ShowBigMessageNowWithNumbers(text, n[0], n[1], n[2], n[3], n[4], n[5], time, style);
        else
            CMessages::ShowBigMessageNow(text, time, style);
        break;
    case PrintKind::BigQueued:
        if (numbers)
            CMessages::QueueBigMessageWithNumbers(text, n[0], n[1], n[2], n[3], n[4], n[5], time, style);
        else
            CMessages::QueueBigMessage(text, time, style);
        break;
    }
}

// DISPLAY_TEXT and its number forms: the next text record gets the point and the text (cut to
// 499 units), and the count moves on; a third line in one pass is ignored.
void DisplayText(CScriptThread& thread, int numbers)
{
    thread.CollectArguments(2);
    char operand[8];
    if (thread.Faulted() || !ReadKey(thread, operand))
        return;
    const float x = FloatArg(0);
    const float y = FloatArg(1);
    int32_t n[2] = {-1, -1};
    if (numbers > 0) {
        thread.CollectArguments(static_cast<int16_t>(numbers));
        if (thread.Faulted())
            return;
        for (int i = 0; i < numbers; i++)
            n[i] = Args()[i];
    }
    CScriptText* record = CurrentText();
    if (record == nullptr)
        return;
    const char16_t* text = Key(operand).Text();
    char16_t withNumbers[CMessages::kInsertBufferLength];
    if (numbers > 0) {
        CMessages::InsertNumbers(text, n[0], n[1], -1, -1, -1, -1, withNumbers);
        text = withNumbers;
    }
    record->x = x;
    record->y = y;
    std::memset(record->text, 0, sizeof(record->text));
    CMessages::WideCopyLimited(record->text, text, CScriptText::kTextLength);
    CTheScripts::numScriptTexts++;
}

// The style commands: one operand (a colour four) written into the record the next line fills,
// nothing while both records are taken.
void TextStyle(CScriptThread& thread, int32_t command)
{
    const int16_t count = command == 831 ? 2 : command == 832 || command == 838 ? 4 : 1;
    thread.CollectArguments(count);
    CScriptText* record = CurrentText();
    if (thread.Faulted() || record == nullptr)
        return;
    const uint8_t on = static_cast<uint8_t>(Args()[0]);
    switch (command) {
    case 831:  // SET_TEXT_SCALE
        record->scaleX = FloatArg(0);
        record->scaleY = FloatArg(1);
        break;
    case 832: record->colour = ColourArgs(0); break;            // SET_TEXT_COLOUR
    case 833: record->justify = on; break;                      // SET_TEXT_JUSTIFY
    case 834: record->centre = on; break;                       // SET_TEXT_CENTRE
    case 835: record->wrapX = FloatArg(0); break;               // SET_TEXT_WRAPX
    case 836: record->centreSize = FloatArg(0); break;          // SET_TEXT_CENTRE_SIZE
    case 837: record->background = on; break;                   // SET_TEXT_BACKGROUND
    case 838: record->backgroundColour = ColourArgs(0); break;  // SET_TEXT_BACKGROUND_COLOUR
    case 839: record->backgroundOnlyText = on; break;           // SET_TEXT_BACKGROUND_ONLY_TEXT
    case 840: record->proportional = on; break;                 // SET_TEXT_PROPORTIONAL
    case 841: record->font = Args()[0]; break;                  // SET_TEXT_FONT
    case 992: record->drawBeforeFade = on; break;               // SET_TEXT_DRAW_BEFORE_FADE
    case 996: record->rightJustify = on; break;                 // SET_TEXT_RIGHT_JUSTIFY
    default: break;
    }
}

// DRAW_RECT and DRAW_SPRITE: the next rectangle record from (x, y) to (x + width, y + height); a
// 17th in one pass is ignored, and so is a sprite outside 1..16.
void DrawRectangle(CScriptThread& thread, bool sprite)
{
    const int first = sprite ? 1 : 0;
    thread.CollectArguments(static_cast<int16_t>(first + 8));
    if (thread.Faulted())
        return;
    const int32_t number = sprite ? Args()[0] : 0;
    if (sprite && (number < 1 || number > CTheScripts::kNumScriptSprites)) {
        thread.Refuse("DRAW_SPRITE of a sprite outside 1..16");
        return;
    }
    CScriptRect* record = CurrentRect();
    if (record == nullptr)
        return;
    const float x = FloatArg(first);
    const float y = FloatArg(first + 1);
    record->inUse = 1;
    record->sprite = static_cast<int16_t>(sprite ? number - 1 : -1);
    record->rect = CRect(x, y, x + FloatArg(first + 2), y + FloatArg(first + 3));
    record->colour = ColourArgs(first + 4);
    CTheScripts::numScriptRects++;
}

// LOAD_TEXTURE_DICTIONARY: "models\<name>.txd" into the slot "script", made when there is none.
// The name must be a plain file name, so that a script cannot reach outside the folder.
void LoadTextureDictionary(CScriptThread& thread)
{
    char operand[8];
    if (!ReadKey(thread, operand))
        return;
    const Key name(operand);
    if (!IsPlainFileName(name.name)) {
        thread.Refuse("LOAD_TEXTURE_DICTIONARY of a name with a folder in it");
        return;
    }
    char path[32];
    std::snprintf(path, sizeof(path), "models\\%s.txd", name.name);
    int32_t slot = CTexDictionaryStore::FindSlot(CTheScripts::kScriptTextureSlot);
    if (slot < 0)
        slot = CTexDictionaryStore::AddSlot(CTheScripts::kScriptTextureSlot);
    if (slot < 0) {
        thread.Refuse("LOAD_TEXTURE_DICTIONARY with every texture dictionary slot in use");
        return;
    }
    if (!CTexDictionaryStore::LoadFromFile(slot, path))
        TraceMessage("Failed to load the script's texture dictionary %s\n", path);
    CTexDictionaryStore::AddRef(slot);
}

// LOAD_SPRITE: the sprite's texture by its lower-case name from the script's dictionary.
void LoadSprite(CScriptThread& thread)
{
    thread.CollectArguments(1);
    char operand[8];
    if (thread.Faulted() || !ReadKey(thread, operand))
        return;
    const int32_t number = Args()[0];
    if (number < 1 || number > CTheScripts::kNumScriptSprites) {
        thread.Refuse("LOAD_SPRITE of a sprite outside 1..16");
        return;
    }
    Key name(operand);
    for (char& c : name.name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    CTexDictionaryStore::PushCurrent();
    CTexDictionaryStore::MakeCurrent(CTexDictionaryStore::FindSlot(CTheScripts::kScriptTextureSlot));
    CTheScripts::scriptSprites[number - 1].SetTexture(name.name);
    CTexDictionaryStore::PopCurrent();
}

// PRINT_HELP: the four keys that name the first layout's buttons show nothing with another one.
void PrintHelp(CScriptThread& thread)
{
    char operand[8];
    if (!ReadKey(thread, operand))
        return;
    const Key key(operand);
    if (CPad::ForIndex(0)->Mode != 0) {
        for (const char* skipped : kFirstLayoutHelp) {
            if (std::strcmp(key.name, skipped) == 0)
                return;
        }
    }
    CHud::ShowHelp(key.Text(), false);
}

// The on-screen timer and counter, bound to a global; the label's key for the forms with one.
void OnScreenCountdown(CScriptThread& thread, int32_t command)
{
    const int32_t variable = thread.GetGlobalOperand();
    if (thread.Faulted())
        return;
    const bool counter = command == 336 || command == 964;
    if (counter) {
        thread.CollectArguments(1);
        if (thread.Faulted())
            return;
    }
    const int16_t kind = static_cast<int16_t>(Args()[0]);
    char operand[8] = {};
    const bool labelled = command == 963 || command == 964;
    if (labelled && !ReadKey(thread, operand))
        return;
    const Key label(operand);
    const char* key = labelled ? label.name : nullptr;
    switch (command) {
    case 334:  // DISPLAY_ONSCREEN_TIMER
    case 963:  // DISPLAY_ONSCREEN_TIMER_WITH_STRING
        CScreenCountdown::AddTimer(variable, key);
        break;
    case 335: CScreenCountdown::ClearTimer(variable); break;    // CLEAR_ONSCREEN_TIMER
    case 336:                                                 // DISPLAY_ONSCREEN_COUNTER
    case 964:                                                 // DISPLAY_ONSCREEN_COUNTER_WITH_STRING
        CScreenCountdown::AddCounter(variable, kind, key);
        break;
    case 337: CScreenCountdown::ClearCounter(variable); break;  // CLEAR_ONSCREEN_COUNTER
    default: break;
    }
}

// What a blip command marks and how.
struct BlipForm
{
    int16_t command;
    int8_t kind;       // BLIP_...; a pickup's blip marks its object
    bool pickup;
    bool point;        // x, y, z in place of a handle
    bool colourGiven;  // colour and display operands (the old forms)
    bool sprite;       // a sprite operand
    bool sized;        // the default size set
    int16_t display;   // of the forms without a display operand
};

constexpr BlipForm kBlipForms[] = {
    {353, BLIP_CAR, false, false, true, false, false, 0},
    {354, BLIP_CHAR, false, false, true, false, false, 0},
    {355, BLIP_OBJECT, false, false, true, false, false, 0},
    {359, BLIP_COORD, false, true, true, false, false, 0},
    {390, BLIP_CAR, false, false, false, false, true, kDefaultBlipDisplay},
    {391, BLIP_CHAR, false, false, false, false, true, kDefaultBlipDisplay},
    {392, BLIP_OBJECT, false, false, false, false, true, kDefaultBlipDisplay},
    {393, BLIP_COORD, false, true, false, false, true, kDefaultBlipDisplay},
    {394, BLIP_COORD, false, true, false, false, true, kShortRangeBlipDisplay},
    {676, BLIP_CAR, false, false, false, true, false, kDefaultBlipDisplay},
    {677, BLIP_CHAR, false, false, false, true, false, kDefaultBlipDisplay},
    {678, BLIP_OBJECT, false, false, false, true, false, kDefaultBlipDisplay},
    {679, BLIP_CONTACT_POINT, false, true, false, true, false, kDefaultBlipDisplay},
    {680, BLIP_COORD, false, true, false, true, false, kDefaultBlipDisplay},
    {987, BLIP_OBJECT, true, false, true, false, false, 0},
    {988, BLIP_OBJECT, true, false, false, false, true, kDefaultBlipDisplay},
    {989, BLIP_OBJECT, true, false, false, true, false, kDefaultBlipDisplay},
};

const BlipForm* FindBlipForm(int32_t command)
{
    for (const BlipForm& form : kBlipForms) {
        if (form.command == command)
            return &form;
    }
    return nullptr;
}

// A blip command: the new blip's handle into the result; -1 when its handle names nothing or
// every blip is in use. A blip the result held before stays.
void AddBlip(CScriptThread& thread, const BlipForm& form)
{
    const int16_t count = static_cast<int16_t>((form.point ? 3 : 1) + (form.colourGiven ? 2 : 0) + (form.sprite ? 1 : 0));
    thread.CollectArguments(count);
    if (thread.Faulted())
        return;
    const int at = form.point ? 3 : 1;
    const int32_t colour = form.colourGiven ? Args()[at] : form.point ? kPointBlipColour : DefaultColourOf(form.kind);
    const int16_t display = form.colourGiven ? static_cast<int16_t>(Args()[at + 1]) : form.display;
    const int16_t sprite = form.sprite ? static_cast<int16_t>(Args()[at]) : 0;

    int32_t blip = -1;
    if (form.point) {
        // The old form alone takes a height of -100 or less for the ground's.
        float z = FloatArg(2);
        if (form.command == 359 && z <= -100.0f)
            z = CWorld::GroundHeightAt(FloatArg(0), FloatArg(1));
        blip = CRadar::AddPositionBlip(form.kind, FloatArg(0), FloatArg(1), z, colour, display);
    } else {
        int32_t entity = Args()[0];
        const bool found = form.pickup ? ResolvePickupObject(Args()[0], entity) : NamesEntity(form.kind, entity);
        if (found)
            blip = CRadar::AddEntityBlip(form.kind, entity, colour, display);
    }
    if (blip != -1 && form.sized)
        CRadar::SetBlipSize(blip, kDefaultBlipSize);
    if (blip != -1 && form.sprite)
        CRadar::SetBlipSprite(blip, sprite);
    Args()[0] = blip;
    thread.StoreResults(1);
}

// The commands on a blip by its handle; a stale handle does nothing.
void ChangeBlip(CScriptThread& thread, int32_t command)
{
    thread.CollectArguments(command == 356 ? 1 : 2);
    if (thread.Faulted())
        return;
    const int32_t blip = Args()[0];
    const int32_t value = Args()[1];
    switch (command) {
    case 356: CRadar::RemoveBlip(blip); break;                                    // REMOVE_BLIP
    case 357: CRadar::SetBlipColour(blip, value); break;                          // CHANGE_BLIP_COLOUR
    case 358: CRadar::SetBlipDim(blip, value); break;                             // DIM_BLIP
    case 360: CRadar::SetBlipSize(blip, static_cast<int16_t>(value)); break;      // CHANGE_BLIP_SCALE
    case 395: CRadar::SetBlipDisplay(blip, static_cast<int16_t>(value)); break;   // CHANGE_BLIP_DISPLAY
    default: break;
    }
}

}  // namespace

int8_t CScriptThread::ProcessTextCommand(int32_t command)
{
    if (const PrintForm* form = FindPrintForm(command)) {
        Print(*this, *form);
        return 0;
    }
    if (const BlipForm* form = FindBlipForm(command)) {
        AddBlip(*this, *form);
        return 0;
    }
    switch (command) {
    case 190:  // CLEAR_PRINTS
        CMessages::ClearAll();
        return 0;
    case 333:    // ADD_PAGER_MESSAGE
    case 504: {  // ADD_PAGER_MESSAGE_WITH_NUMBER
        char operand[8];
        if (!ReadKey(*this, operand))
            return 0;
        const int first = command == 504 ? 1 : 0;
        CollectArguments(static_cast<int16_t>(first + 3));
        if (mFaulted)
            return 0;
        const char16_t* text = Key(operand).Text();
        const int16_t speed = static_cast<int16_t>(Args()[first]);
        const uint16_t priority = static_cast<uint16_t>(Args()[first + 1]);
        const int16_t flag = static_cast<int16_t>(Args()[first + 2]);
        if (command == 504)
            CPager::QueueWithNumbers(text, Args()[0], -1, -1, -1, -1, -1, speed, priority, flag);
        else
            CPager::Queue(text, speed, priority, flag);
        return 0;
    }
    case 334:  // DISPLAY_ONSCREEN_TIMER
    case 335:  // CLEAR_ONSCREEN_TIMER
    case 336:  // DISPLAY_ONSCREEN_COUNTER
    case 337:  // CLEAR_ONSCREEN_COUNTER
    case 963:  // DISPLAY_ONSCREEN_TIMER_WITH_STRING
    case 964:  // DISPLAY_ONSCREEN_COUNTER_WITH_STRING
        OnScreenCountdown(*this, command);
        return 0;
    case 356:  // REMOVE_BLIP
    case 357:  // CHANGE_BLIP_COLOUR
    case 358:  // DIM_BLIP
    case 360:  // CHANGE_BLIP_SCALE
    case 395:  // CHANGE_BLIP_DISPLAY
        ChangeBlip(*this, command);
        return 0;
    case 830:  // DISPLAY_TEXT
        DisplayText(*this, 0);
        return 0;
    case 1114:  // DISPLAY_TEXT_WITH_NUMBER
        DisplayText(*this, 1);
        return 0;
    case 1115:  // DISPLAY_TEXT_WITH_2_NUMBERS
        DisplayText(*this, 2);
        return 0;
    case 831:  // SET_TEXT_SCALE .. SET_TEXT_FONT
    case 832:
    case 833:
    case 834:
    case 835:
    case 836:
    case 837:
    case 838:
    case 839:
    case 840:
    case 841:
    case 992:  // SET_TEXT_DRAW_BEFORE_FADE
    case 996:  // SET_TEXT_RIGHT_JUSTIFY
        TextStyle(*this, command);
        return 0;
    case 885:    // PRINT_STRING_IN_STRING
    case 900: {  // PRINT_STRING_IN_STRING_NOW
        char operand[8];
        char inner[8];
        if (!ReadKey(*this, operand) || !ReadKey(*this, inner))
            return 0;
        CollectArguments(2);
        if (mFaulted)
            return 0;
        const char16_t* text = Key(operand).Text();
        const char16_t* string = Key(inner).Text();
        const int16_t flag = static_cast<int16_t>(Args()[1]);
        if (command == 885)
            CMessages::QueueBriefWithString(text, string, Args()[0], flag);
        else
            CMessages::ShowBriefNowWithString(text, string, Args()[0], flag);
        return 0;
    }
    case 909:  // DRAW_SPRITE
        DrawRectangle(*this, true);
        return 0;
    case 910:  // DRAW_RECT
        DrawRectangle(*this, false);
        return 0;
    case 911:  // LOAD_SPRITE
        LoadSprite(*this);
        return 0;
    case 912:  // LOAD_TEXTURE_DICTIONARY
        LoadTextureDictionary(*this);
        return 0;
    case 913:  // REMOVE_TEXTURE_DICTIONARY
        CTheScripts::RemoveScriptTextures();
        return 0;
    case 918:  // FREEZE_ONSCREEN_TIMER
        CollectArguments(1);
        if (!mFaulted)
            CScreenCountdown::timerFrozen = static_cast<uint8_t>(Args()[0]);
        return 0;
    case 981:    // CLEAR_THIS_PRINT
    case 982: {  // CLEAR_THIS_BIG_PRINT
        char operand[8];
        if (!ReadKey(*this, operand))
            return 0;
        if (command == 981)
            CMessages::RemoveBriefsWithText(Key(operand).Text());
        else
            CMessages::RemoveBigMessagesWithText(Key(operand).Text());
        return 0;
    }
    case 995:  // SET_SPRITES_DRAW_BEFORE_FADE
        CollectArguments(1);
        if (!mFaulted) {
            if (CScriptRect* record = CurrentRect())
                record->drawBeforeFade = static_cast<uint8_t>(Args()[0]);
        }
        return 0;
    case 997:  // PRINT_HELP
        PrintHelp(*this);
        return 0;
    case 998:  // CLEAR_HELP
        CHud::ShowHelp(nullptr, false);
        return 0;
    case 999:  // FLASH_HUD_ITEM
        CollectArguments(1);
        if (!mFaulted)
            CHud::itemToFlash = static_cast<int16_t>(Args()[0]);
        return 0;
    case 1003:  // CLEAR_SMALL_PRINTS
        CMessages::ClearBriefs();
        return 0;
    case 1008:  // USE_TEXT_COMMANDS
        CollectArguments(1);
        if (!mFaulted)
            CTheScripts::textListClearMode = Args()[0] != 0 ? 2 : 1;
        return 0;
    default:
        return -1;
    }
}
