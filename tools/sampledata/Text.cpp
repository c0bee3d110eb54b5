/*
 * Builds the sample folder's English language file and its font texture dictionary. The texts come
 * from two lists, the one kept here and the menu's, which are joined once into a table that lives
 * as long as the program. The fonts are drawn in memory as three textures, each with a mask name,
 * and packed into one dictionary. WriteText writes both results, and the family object at the end
 * hands that function to the sample data's generator.
 */
#include "sampledata/Text.h"

#include <string>

#include "sampledata/Menu.h"
#include "sampledata/SampleData.h"
#include "support/FontGlyphs.h"
#include "support/KitStreamWriter.h"

namespace sample {

namespace {

// Every text but the menu's, which the menu family keeps beside its pictures.
const std::vector<test::LanguageEntry>& GameTexts()
{
    // Built on the first call, so it does not depend on the order in which other files' globals
    // are set up. No key appears twice here, and none is longer than seven characters.
    static const std::vector<test::LanguageEntry> texts = {
        // Start-up refusals and the window.
        {"WIN_TTL", u"Kerovane 3"},
        {"WIN_95", u"Kerovane 3 needs a newer operating system than this one."},
        {"WIN_DX", u"Kerovane 3 needs newer graphics drivers than these."},
        {"WIN_VDM", u"Kerovane 3 needs a graphics card with at least 12 MB of memory."},
        {"WIN_RSZ", u"The screen could not be set to that size. Kerovane 3 will close now."},
        // The disc brief of the streamer.
        {"CDERROR", u"The game data could not be read."},
        {"NOCD", u"The game data is not there."},
        {"OPENCD", u"The game data cannot be opened."},
        {"WRONGCD", u"This is not the game data of Kerovane 3."},
        // The texture archive's conversion for the video card.
        {"CVT_MSG", u"Preparing the city's textures for this graphics card..."},
        {"CVT_ERR", u"The texture archive could not be written. Press Esc to leave the game."},
        // The welcome screen and the names of the three levels.
        {"WELCOME", u"WELCOME TO"},
        {"IND_ZON", u"Saltmarsh Docks"},
        {"COM_ZON", u"Glasshill"},
        {"SUB_ZON", u"Thornbury Heights"},
        // The districts of the sample city's island.
        {"DOWNTWN", u"Tollgate Centre"},
        {"NORTHSD", u"Northbank"},
        {"SOUTHSD", u"Quayside"},
        {"WESTSD", u"Westmoor"},
        {"EASTSD", u"Eastfield"},
        {"MARKET", u"Stall Green"},
        // The names of keys, buttons and bindings.
        {"FEC_ORR", u"or"},
        {"FEC_SPC", u"SPACE"},
        {"FEC_FNC", u"F~1~"},
        {"FEC_NMN", u"NUM~1~"},
        {"FEC_IRT", u"INS"},
        {"FEC_DLL", u"DEL"},
        {"FEC_HME", u"HOME"},
        {"FEC_END", u"END"},
        {"FEC_PGU", u"PGUP"},
        {"FEC_PGD", u"PGDN"},
        {"FEC_UPA", u"UP"},
        {"FEC_DWA", u"DOWN"},
        {"FEC_LFA", u"LEFT"},
        {"FEC_RFA", u"RIGHT"},
        {"FEC_FWS", u"NUM /"},
        {"FEC_STR", u"NUM *"},
        {"FEC_PLS", u"NUM +"},
        {"FEC_MIN", u"NUM -"},
        {"FEC_DOT", u"NUM ."},
        {"FEC_NLK", u"NUMLOCK"},
        {"FEC_ETR", u"NUM ENTER"},
        {"FEC_SLK", u"SCROLL LOCK"},
        {"FEC_PSB", u"PAUSE"},
        {"FEC_BSP", u"BACKSPACE"},
        {"FEC_TAB", u"TAB"},
        {"FEC_CLK", u"CAPS LOCK"},
        {"FEC_RTN", u"RETURN"},
        {"FEC_LSF", u"LEFT SHIFT"},
        {"FEC_RSF", u"RIGHT SHIFT"},
        {"FEC_SFT", u"SHIFT"},
        {"FEC_LCT", u"LEFT CTRL"},
        {"FEC_RCT", u"RIGHT CTRL"},
        {"FEC_LAL", u"LEFT ALT"},
        {"FEC_RAL", u"RIGHT ALT"},
        {"FEC_LWD", u"LEFT WIN"},
        {"FEC_RWD", u"RIGHT WIN"},
        {"FEC_WRC", u"MENU KEY"},
        {"FEC_MSL", u"LEFT BUTTON"},
        {"FEC_MSM", u"MIDDLE BUTTON"},
        {"FEC_MSR", u"RIGHT BUTTON"},
        {"FEC_MWF", u"WHEEL UP"},
        {"FEC_MWB", u"WHEEL DOWN"},
        {"FEC_MXO", u"SIDE BUTTON 1"},
        {"FEC_MXT", u"SIDE BUTTON 2"},
        {"FEC_LBC", u"LOOK LEFT + LOOK RIGHT"},
        {"FEC_PTL", u"AIM + LOOK LEFT"},
        {"FEC_PTR", u"AIM + LOOK RIGHT"},
    };
    return texts;
}

}  // namespace

const std::vector<test::LanguageEntry>& SampleEnglishTexts()
{
    static const std::vector<test::LanguageEntry> texts = [] {
        // A copy, since the list behind GameTexts is shared and const and the menu's entries are
        // appended to it. The join does not look for duplicates: a key present in both lists would
        // end up in the table twice.
        std::vector<test::LanguageEntry> all = GameTexts();
        const std::vector<test::LanguageEntry>& menu = SampleMenuTexts();
        all.insert(all.end(), menu.begin(), menu.end());
        return all;
    }();
    return texts;
}

std::vector<uint8_t> SampleFontDictionary()
{
    // Fonts 0 and 2 have 16 x 12.8 cells of 32 x 20 pixels, the pager font 16 x 16 of 32 x 16;
    // font 2 is drawn with bolder strokes.
    // Each style's glyphs fill the widths the game gives its characters.
    const test::FontLook normal{32, 20, 1.2f, 0};
    const test::FontLook pager{32, 16, 1.0f, 1};
    const test::FontLook bold{32, 20, 1.7f, 2};
    // The textures and their pixel buffers are matched by index, so both counts must equal the
    // number of rows in the fonts table below.
    std::vector<test::FixtureTexture> textures(3);
    std::vector<std::vector<uint8_t>> pixels(3);
    // The row order follows the last number of each look (0, 1, 2), not the names: "font2" comes
    // first and "font1" last. The looks are held by reference, so they must outlive this table.
    const struct
    {
        const char* name;
        const char* mask;
        const test::FontLook& look;
    } fonts[] = {{"font2", "font2_mask", normal}, {"pager", "pager_mask", pager}, {"font1", "font1_mask", bold}};
    for (size_t i = 0; i < textures.size(); ++i) {
        test::FixtureTexture& texture = textures[i];
        texture.name = fonts[i].name;
        texture.mask = fonts[i].mask;
        // At 512 x 256, cells of 32 x 20 give 16 columns and 12 full rows with 16 pixels left
        // over; the pager's 32 x 16 cells give exactly 16 rows.
        texture.width = 512;
        texture.height = 256;
        pixels[i] = test::DrawFontTexture(texture.width, texture.height, fonts[i].look);
    }
    return test::WriteTexDictionary(textures, pixels);
}

namespace {

void WriteText(SampleFolder& folder)
{
    folder.Write("TEXT/ENGLISH.LNG", test::WriteLanguageFile(SampleEnglishTexts()));
    const std::vector<uint8_t> fonts = SampleFontDictionary();
    // The length is passed explicitly because the dictionary is binary and may hold zero bytes.
    // The view only borrows them, so the vector is kept in a local until the write is done.
    folder.Write("models/FONTS.TXD", std::string_view(reinterpret_cast<const char*>(fonts.data()), fonts.size()));
}

// Nothing here calls WriteText directly; it is reached through this object. The number is not
// unique to this family, as the sound and surfaces families use 100 too.
const SampleFamily gText("text", 100, WriteText);

}  // namespace

}  // namespace sample
