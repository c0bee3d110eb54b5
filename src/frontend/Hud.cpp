/*
 * Owns the HUD's static state, loads and releases its textures, and takes in the texts that others
 * want shown. Texts are copied into fixed, zero-filled fields, which the two drawing passes read
 * on later frames; place and vehicle names are kept as bare pointers. Setting a text draws nothing
 * itself: it changes the fields that the fade and slide machines of the drawing passes react to.
 * Initialise must come before the sprites are drawn and Shutdown gives back what it took. The
 * reset calls nest: ReInitialise runs ClearStates, which runs ClearTexts first.
 */
#include "frontend/Hud.h"

#include <cstring>

#include "frontend/Messages.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Texture.h"
#include "save/Replay.h"

CScreenSprite CHud::sprites[kNumSprites];
kit::Texture* CHud::siteSniperTexture = nullptr;
kit::Texture* CHud::siteRocketTexture = nullptr;
int16_t CHud::itemToFlash = ITEM_NONE;
char16_t CHud::helpText[kHelpLength] = {};
char16_t CHud::lastHelpText[kHelpLength] = {};
char16_t CHud::helpDisplay[kHelpLength] = {};
uint8_t CHud::helpQuick = 0;
int32_t CHud::helpState = NAME_NONE;
int32_t CHud::helpFade = 0;
int32_t CHud::helpShownMs = 0;
float CHud::helpDuration = 0.0f;
uint8_t CHud::helpAlpha = 0;
char16_t CHud::brief[kBriefLength] = {};
char16_t CHud::bigMessages[kNumBigMessageStyles][kBigMessageLength] = {};
char16_t CHud::style5PreviousText[kNumBigMessageStyles][kBigMessageLength] = {};
char16_t CHud::pagerText[kPagerTextLength] = {};
int16_t CHud::pagerState = 0;
float CHud::pagerOffset = kPagerOut;
int16_t CHud::pagerBeeped = 0;
const char16_t* CHud::zoneName = nullptr;
const char16_t* CHud::vehicleName = nullptr;
CHudNameMachine CHud::zoneNameMachine;
CHudNameMachine CHud::vehicleNameMachine;
CHudBigMessageFade CHud::bigMessageFades[2];
float CHud::style2Timer = 0.0f;
float CHud::style2Alpha = 0.0f;
int16_t CHud::style5State = 0;
int16_t CHud::style5ShownMs = 0;
float CHud::style5Slide = 0.0f;
float CHud::style5Pause = 0.0f;
int16_t CHud::timerFlash = 0;
int16_t CHud::counterFlash = 0;
uint8_t CHud::timerWasVisible = 0;
uint8_t CHud::counterWasVisible = 0;
int16_t CHud::sightFade = 0;
bool CHud::sHudOn = true;

namespace {

constexpr const char* kHudSlotName = "hud";
constexpr const char* kHudDictionaryFile = "MODELS/HUD.TXD";
constexpr const char* kSiteSniperName = "sitesniper";
constexpr const char* kSiteRocketName = "siterocket";

struct SpriteName
{
    const char* name;  // null: the row stays empty
    const char* mask;  // null: no mask
};
// The row number is the sprite index, so the order must agree with the HUD_SPRITE_ values and, for
// rows 0 to 12, with the weapon types. Rows 13, 14, 17 and 18 are placeholders that keep the later
// indices in place.
constexpr SpriteName kSpriteNames[CHud::kNumSprites] = {
    {"fist", "fistm"},
    {"bat", "batm"},
    {"pistol", "pistolm"},
    {"uzi", "uzim"},
    {"shotgun", "shotgunm"},
    {"ak47", "ak47m"},
    {"m16", "m16m"},
    {"sniper", "sniperm"},
    {"rocket", "rocketm"},
    {"flame", "flamem"},
    {"molotov", "molotovm"},
    {"grenade", "grenadem"},
    {"detonator", "detonator_mask"},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"radardisc", "radardisc"},
    {"pager", "pagerm"},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"bleeder", nullptr},
    {"sitesniper", "sitesniperm"},
    {"siteM16", "siteM16m"},
    {"siterocket", "siterocket"},
};

bool ValidStyle(int32_t style)
{
    return style >= 0 && style < CHud::kNumBigMessageStyles;
}

// Takes the array by reference so that sizeof covers the whole field; a plain pointer does not
// compile here.
template <size_t N> void Clear(char16_t (&field)[N])
{
    std::memset(field, 0, sizeof field);
}

// The text cut to the field with its terminator, the rest of the field zero, so that two copies
// compare unit by unit over the whole field.
template <size_t N> void Copy(char16_t (&field)[N], const char16_t* text)
{
    // The field is zeroed before the text is read, so the text must not point into that same
    // field.
    Clear(field);
    CMessages::WideCopyLimited(field, text ? text : u"", static_cast<uint16_t>(N));
}

int32_t gHudSlot = -1;

}  // namespace

// ---- life -----------------------------------------------------------------------------------------------

void CHud::Initialise()
{
    gHudSlot = CTexDictionaryStore::AddSlot(kHudSlotName);
    if (gHudSlot >= 0) {
        CTexDictionaryStore::LoadFromFile(gHudSlot, kHudDictionaryFile);
        CTexDictionaryStore::AddRef(gHudSlot);
    }
    // The names below are looked up without naming a slot, so the HUD's dictionary is made current
    // for the reads and PopCurrent restores the caller's at the end.
    CTexDictionaryStore::PushCurrent();
    CTexDictionaryStore::MakeCurrent(gHudSlot);
    sHudOn = true;
    for (int i = 0; i < kNumSprites; ++i) {
        const SpriteName& sprite = kSpriteNames[i];
        if (!sprite.name)
            continue;
        if (sprite.mask)
            sprites[i].SetTextureWithMask(sprite.name, sprite.mask);
        else
            sprites[i].SetTexture(sprite.name);
    }
    ClearStates();
    // A sight texture already held is kept, so a repeated call does not overwrite an owned
    // pointer.
    if (!siteSniperTexture)
        siteSniperTexture = kit::TextureRead(kSiteSniperName, nullptr);
    if (!siteRocketTexture)
        siteRocketTexture = kit::TextureRead(kSiteRocketName, nullptr);
    CTexDictionaryStore::PopCurrent();
}

void CHud::Shutdown()
{
    // Sprites and loose textures go before the slot they came from. The pointers are then nulled,
    // which is what lets a later Initialise read them again.
    for (CScreenSprite& sprite : sprites)
        sprite.ReleaseTexture();
    kit::TextureDestroy(siteSniperTexture);
    siteSniperTexture = nullptr;
    kit::TextureDestroy(siteRocketTexture);
    siteRocketTexture = nullptr;
    if (gHudSlot >= 0)
        CTexDictionaryStore::RemoveSlot(gHudSlot);
    gHudSlot = -1;
    ClearStates();
    sHudOn = true;
}

void CHud::ReInitialise()
{
    ClearStates();
}

// Leaves sHudOn and the textures alone, so ReInitialise keeps the player's choice of a hidden HUD.
void CHud::ClearStates()
{
    ClearTexts();
    itemToFlash = ITEM_NONE;
    // With the remembered text gone, the next non-empty style 5 text counts as changed and starts
    // its cycle.
    Clear(style5PreviousText[5]);
    pagerState = 0;
    pagerOffset = kPagerOut;
    pagerBeeped = 0;
    for (CHudBigMessageFade& fade : bigMessageFades)
        fade = CHudBigMessageFade();
    style2Timer = 0.0f;
    style2Alpha = 0.0f;
    style5State = 0;
    style5ShownMs = 0;
    style5Slide = 0.0f;
    style5Pause = 0.0f;
    timerFlash = 0;
    counterFlash = 0;
    timerWasVisible = 0;
    counterWasVisible = 0;
    sightFade = 0;
}

// The pager's state is left as it is: if the pager is in, DrawPager finds its text empty and
// slides it out.
void CHud::ClearTexts()
{
    Clear(helpText);
    Clear(lastHelpText);
    Clear(helpDisplay);
    helpQuick = 0;
    helpState = NAME_NONE;
    helpFade = 0;
    helpShownMs = 0;
    helpDuration = 0.0f;
    helpAlpha = 0;
    Clear(brief);
    for (char16_t(&message)[kBigMessageLength] : bigMessages)
        Clear(message);
    Clear(pagerText);
    zoneName = nullptr;
    vehicleName = nullptr;
    // The machines hold name pointers of their own in last and current, so they are reset together
    // with the names; otherwise they could go on printing from the old text table.
    zoneNameMachine = CHudNameMachine();
    vehicleNameMachine = CHudNameMachine();
}

// ---- texts ----------------------------------------------------------------------------------------------

void CHud::ShowHelp(const char16_t* text, bool quick)
{
    if (CReplay::Mode == CReplay::MODE_PLAYBACK)
        return;
    Copy(helpText, text);
    CMessages::ExpandKeyMarkers(helpText);
    // An empty last text differs from any non-empty help text, so DrawHelpBox sees a change, and
    // NAME_NONE makes it open the box afresh instead of fading out the old text first. An empty
    // text equals the cleared one, so it simply removes the box.
    Clear(lastHelpText);
    helpState = NAME_NONE;
    helpQuick = quick ? 1 : 0;
}

void CHud::ShowBrief(const char16_t* text)
{
    Copy(brief, text);
}

void CHud::ShowPagerText(const char16_t* text)
{
    Copy(pagerText, text);
}

void CHud::ShowBigMessage(const char16_t* text, int32_t style)
{
    if (!ValidStyle(style))
        return;
    Copy(bigMessages[style], text);
    // Handing over the same text again leaves the running cycle alone. The compare covers the
    // whole field and relies on Copy zeroing the tail. An empty text is remembered too, so the old
    // text shown after it starts from the beginning.
    if (style == 5 && std::memcmp(bigMessages[5], style5PreviousText[5], sizeof bigMessages[5]) != 0) {
        style5State = 0;
        style5Pause = 0.0f;
        std::memcpy(style5PreviousText[5], bigMessages[5], sizeof bigMessages[5]);
    }
}

void CHud::ShowZoneName(const char16_t* text)
{
    // StepNameMachine compares addresses, not letters, so the text must stay alive and keep its
    // address while it is shown.
    zoneName = text;
}

void CHud::ShowVehicleName(const char16_t* text)
{
    vehicleName = text;
}

const char16_t* CHud::GetBrief()
{
    return brief;
}

const char16_t* CHud::GetPagerText()
{
    return pagerText;
}

const char16_t* CHud::GetBigMessage(int32_t style)
{
    // A bad style gives an empty text instead of null, so the result can be read without a check.
    return ValidStyle(style) ? bigMessages[style] : u"";
}

bool CHud::IsOn()
{
    return sHudOn;
}
