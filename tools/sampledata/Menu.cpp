/*
 * Draws the front end's sprites by arithmetic, packs them into two dictionaries and holds the
 * menu's words as a table of keys and texts. The painters in the first unnamed namespace work from
 * sizes and colours alone and keep no state between calls, so the same arguments lead to the same
 * drawing steps. The two dictionary functions hand each finished picture to a DictionaryBuilder
 * under its sprite name and return the builder's bytes. WriteMenu puts both results in the folder,
 * and the family object at the end carries WriteMenu. The text table takes no part in that path:
 * callers fetch it through SampleMenuTexts.
 */
#include "sampledata/Menu.h"

#include <string>

#include "sampledata/ModelFiles.h"
#include "sampledata/Pictures.h"
#include "sampledata/SampleData.h"

namespace sample {

// Hands out a reference to one shared table, so a caller that wants to change or extend the
// entries must copy them first.
const std::vector<test::LanguageEntry>& SampleMenuTexts()
{
    // Being static, the table is built on the first call and lives until the program ends, which
    // is what keeps the returned reference valid. The keys are what ties an entry to its use, so a
    // text can be reworded freely while a key cannot. The ~1~ in the unreadable slot's text is a
    // placeholder and has to survive rewording.
    static const std::vector<test::LanguageEntry> texts = {
        // Titles.
        {"FEM_MM", u"KEROVANE 3"},
        {"FET_PAU", u"PAUSED"},
        {"FET_STA", u"STATISTICS"},
        {"FET_SGA", u"GAME"},
        {"FET_BRE", u"BRIEFS"},
        {"FET_AUD", u"SOUND"},
        {"FET_DIS", u"DISPLAY"},
        {"FET_LAN", u"LANGUAGE"},
        {"FET_LG", u"LOAD"},
        {"FET_DG", u"DELETE"},
        {"FET_NG", u"NEW GAME"},
        {"FET_SG", u"SAVE"},
        {"FET_CTL", u"CONTROLS"},
        {"FET_OPT", u"OPTIONS"},
        {"FET_QG", u"QUIT"},
        {"FET_PSU", u"PLAYER"},  // also the entry of the options screen
        {"FET_PS", u"PLAYER"},
        {"FET_STI", u"KEYS"},
        {"FET_CTI", u"KEYS"},
        {"FET_MTI", u"MOUSE"},
        // The root screens.
        {"FEN_STA", u"Play"},
        {"FEM_QT", u"Quit"},
        {"FEM_RES", u"Carry on"},
        {"FEP_STA", u"Statistics"},
        {"FEP_BRI", u"Briefs"},
        // The game screen and the slots.
        {"FES_SNG", u"Start a new game"},
        {"GMLOAD", u"Load a game"},
        {"FES_DGA", u"Delete a game"},
        {"FEDS_TB", u"Back"},
        {"FESZ_CA", u"Cancel"},
        {"FEM_SL1", u"Slot 1 (empty)"},
        {"FEM_SL2", u"Slot 2 (empty)"},
        {"FEM_SL3", u"Slot 3 (empty)"},
        {"FEM_SL4", u"Slot 4 (empty)"},
        {"FEM_SL5", u"Slot 5 (empty)"},
        {"FEM_SL6", u"Slot 6 (empty)"},
        {"FEM_SL7", u"Slot 7 (empty)"},
        {"FEM_SL8", u"Slot 8 (empty)"},
        {"FEC_SLC", u"Slot ~1~ cannot be read"},
        {"FEM_YES", u"Yes"},
        {"FEM_NO", u"No"},
        {"FEC_OKK", u"OK"},
        {"FESZ_QR", u"Leave this game and start from the beginning?"},
        {"FESZ_QL", u"Leave this game and load the one in this slot?"},
        {"FES_LCG", u"Load the game in this slot?"},
        {"FESZ_QD", u"Delete the game in this slot for good?"},
        {"FESZ_QO", u"Save over the game in this slot?"},
        {"FESZ_QZ", u"Save the game in this slot?"},
        {"FED_LDW", u"Loading the game..."},
        {"FED_DLW", u"Deleting the game..."},
        {"DEL_FNM", u"The game is deleted."},
        {"FES_DEE", u"The game could not be deleted."},
        {"FES_WAR", u"Saving the game..."},
        {"FES_SSC", u"The game is saved."},
        {"FEC_SVU", u"The game could not be saved."},
        {"FEC_LUN", u"The game in this slot could not be loaded."},
        {"FED_LFL", u"The saved game could not be loaded. A new game starts instead."},
        // Quitting.
        {"FEQ_SRE", u"Leave the city? The game since the last save is lost."},
        {"FEQ_SRW", u"Leave the city?"},
        // Options.
        {"FET_DEF", u"Back to the starting values"},
        {"FEA_MUS", u"Music"},
        {"FEA_SFX", u"Effects"},
        {"FEA_3DH", u"3D sound"},
        {"FEA_SPK", u"Speakers"},
        {"FET_DAM", u"Room echo"},
        {"FEA_RSS", u"Radio"},
        {"FED_BRI", u"Brightness"},
        {"FEM_LOD", u"Draw distance"},
        {"FEM_VSC", u"Wait for the screen"},
        {"FEM_FRM", u"Steady frame rate"},
        {"FED_TRA", u"Trails"},
        {"FED_SUB", u"Subtitles"},
        {"FED_WIS", u"Wide screen"},
        {"FED_RES", u"Screen size"},
        {"FEL_ENG", u"English"},
        {"FEL_FRE", u"French"},
        {"FEL_GER", u"German"},
        {"FEL_ITA", u"Italian"},
        {"FEL_SPA", u"Spanish"},
        {"FET_CME", u"Control style"},
        {"FET_RDK", u"Change the keys"},
        {"FET_AMS", u"Mouse"},
        {"FEC_MSH", u"Mouse speed"},
        {"FEC_IVV", u"Turn the mouse round"},
        {"FET_MST", u"Steer with the mouse"},
        {"FET_DSN", u"The usual look"},
        // The skin page.
        {"FES_SKN", u"SKIN"},
        {"FES_DAT", u"DATE"},
        {"FES_SET", u"Wear it"},
        {"FET_APL", u"NOT WORN YET"},
        // The keys page.
        {"FET_CAC", u"ACTION"},
        {"FET_CFT", u"ON FOOT"},
        {"FET_CCR", u"IN A CAR"},
        {"FEC_NUS", u"-"},
        {"FEC_CMP", u"both look keys"},
        {"FEC_IBT", u", "},
        {"FEC_UNB", u"NOT SET"},
        {"FEC_QUE", u"???"},
        {"FET_CIG", u"Return to change the key, Backspace to clear it"},
        {"FET_RIG", u"Press the new key, Esc to keep the old one"},
        {"FET_EIG", u"This one cannot be changed"},
        {"FEC_FIR", u"Fire"},
        {"FEC_NWE", u"Next weapon"},
        {"FEC_PWE", u"Previous weapon"},
        {"FEC_FOR", u"Forward"},
        {"FEC_BAC", u"Back"},
        {"FEC_LEF", u"Left"},
        {"FEC_RIG", u"Right"},
        {"FEC_ZIN", u"Zoom in"},
        {"FEC_ZOT", u"Zoom out"},
        {"FEC_EEX", u"Get in and out"},
        {"FEC_RAD", u"Radio"},
        {"FEC_HRN", u"Horn"},
        {"FEC_SUB", u"Side jobs"},
        {"FEC_CMR", u"Camera"},
        {"FEC_JMP", u"Jump"},
        {"FEC_SPN", u"Run"},
        {"FEC_HND", u"Handbrake"},
        {"FEC_TAR", u"Aim"},
        {"FEC_TFL", u"Turret left"},
        {"FEC_TFR", u"Turret right"},
        {"FEC_TFU", u"Turret up"},
        {"FEC_TFD", u"Turret down"},
        {"FEC_LBA", u"Look behind"},
        {"FEC_LOL", u"Look left"},
        {"FEC_LOR", u"Look right"},
        {"FEC_LUD", u"Look up"},
        {"FEC_LDU", u"Look down"},
        {"FEC_NTR", u"Next target"},
        {"FEC_PTT", u"Previous target"},
        {"FEC_CEN", u"Camera behind"},
        // The statistics page.
        {"CRIMRA", u"STANDING:"},
        {"FEST_OO", u"of"},
        {"PL_STAT", u"THE RECORD SO FAR"},
        {"PER_COM", u"Done so far (per cent)"},
        {"NMISON", u"Jobs tried"},
        {"FEST_MP", u"Jobs done"},
        {"FEST_RP", u"Rampages done"},
        {"PERPIC", u"Lost parcels found"},
        {"NOUNIF", u"Long jumps found"},
        {"DAYSPS", u"Days gone by"},
        {"PE_WAST", u"People you hurt badly"},
        {"PE_WSOT", u"People others hurt badly"},
        {"CAR_EXP", u"Cars wrecked"},
        {"TM_BUST", u"Times arrested"},
        {"TM_DED", u"Times in hospital"},
        {"GNG_WST", u"Gang members seen off"},
        {"DED_CRI", u"Crooks seen off"},
        {"HEL_DST", u"Helicopters brought down"},
        {"KGS_EXP", u"Explosives used (kg)"},
        {"ACCURA", u"Aim (per cent)"},
        {"FEST_CH", u"Quayside challenge best time"},
        {"FEST_R1", u"Race 1 best time"},
        {"FEST_R2", u"Race 2 best time"},
        {"FEST_R3", u"Race 3 best time"},
        {"FEST_RM", u"Harbour race best time"},
        {"FEST_LF", u"Longest ferry dash"},
        {"FEST_BD", u"Best delivery time"},
        {"CAR_CRU", u"Cars crushed"},
        {"FEST_BB", u"BEST SCORES"},
        {"FEST_H0", u"Dock run"},
        {"FEST_GC", u"THE ARCADE"},
        {"FEST_H1", u"Arcade 1"},
        {"FEST_H2", u"Arcade 2"},
        {"FEST_H3", u"Arcade 3"},
        {"FEST_H4", u"Arcade 4"},
        {"FEST_DF", u"Miles on foot"},
        {"FEST_DC", u"Miles by car"},
        {"MMRAIN", u"Rain (mm)"},
        {"MXCARD", u"Longest jump (ft)"},
        {"MXCARJ", u"Highest jump (ft)"},
        {"FESTDFM", u"Metres on foot"},
        {"FESTDCM", u"Metres by car"},
        {"MXCARDM", u"Longest jump (m)"},
        {"MXCARJM", u"Highest jump (m)"},
        {"MXFLIP", u"Most flips"},
        {"MXJUMP", u"Most turn (degrees)"},
        {"BSTSTU", u"Best stunt"},
        {"INSTUN", u"Stunt"},
        {"PRINST", u"Clean stunt"},
        {"DBINST", u"Double stunt"},
        {"DBPINS", u"Clean double stunt"},
        {"TRINST", u"Triple stunt"},
        {"PRTRST", u"Clean triple stunt"},
        {"QUINST", u"Four-way stunt"},
        {"PQUINS", u"Clean four-way stunt"},
        {"NOSTUC", u"None yet"},
        {"PASDRO", u"Passengers dropped off"},
        {"MONTAX", u"Fares taken"},
        {"FEST_LS", u"Lives saved"},
        {"FEST_HA", u"Most fires out in one go"},
        {"FEST_CC", u"Crooks caught"},
        {"FEST_FE", u"Fires put out"},
        {"DAYPLC", u"Days of the harbour feast"},
        {"RATNG1", u"Nobody"},
        {"RATNG2", u"Errand runner"},
        {"RATNG3", u"Corner lookout"},
        {"RATNG4", u"Small fry"},
        {"RATNG5", u"Street hustler"},
        {"RATNG6", u"Wheelman"},
        {"RATNG7", u"Enforcer"},
        {"RATNG8", u"Fixer"},
        {"RATNG9", u"Crew chief"},
        {"RATNG10", u"Racketeer"},
        {"RATNG11", u"Underboss"},
        {"RATNG12", u"Harbour name"},
        {"RATNG13", u"City name"},
        {"RATNG14", u"Kingpin"},
        {"RATNG15", u"Legend of the quays"},
        // Values.
        {"FEM_ON", u"ON"},
        {"FEM_OFF", u"OFF"},
        {"FEA_NAH", u"NONE"},
        {"FEA_2SP", u"TWO SPEAKERS"},
        {"FEA_EAR", u"HEADPHONES"},
        {"FEA_4SP", u"FOUR SPEAKERS"},
        {"FET_SCN", u"STANDARD"},
        {"FET_CCN", u"CLASSIC"},
        {"FEA_FM0", u"HARBOUR FM"},
        {"FEA_FM1", u"GLASSHILL GOLD"},
        {"FEA_FM2", u"RADIO TOLLGATE"},
        {"FEA_FM3", u"THE QUAYSIDE"},
        {"FEA_FM4", u"NORTHBANK BEATS"},
        {"FEA_FM5", u"WESTMOOR TALK"},
        {"FEA_FM6", u"STALL GREEN SOUL"},
        {"FEA_FM7", u"EASTFIELD ROCK"},
        {"FEA_FM8", u"NIGHT TRAM"},
        {"FEA_FM9", u"YOUR OWN MUSIC"},
        // The status line.
        {"FET_MIG", u"Up and down to choose, left and right to change"},
        {"FET_APP", u"Choose this entry to put the change to use"},
        {"FET_HRD", u"The starting values are back"},
        {"FET_RSO", u"The change was not put to use"},
        {"FET_RSC", u"That sound could not be opened; the old one stays"},
        // Months of the save dates.
        {"JAN", u"JAN"},
        {"FEB", u"FEB"},
        {"MAR", u"MAR"},
        {"APR", u"APR"},
        {"MAY", u"MAY"},
        {"JUN", u"JUN"},
        {"JUL", u"JUL"},
        {"AUG", u"AUG"},
        {"SEP", u"SEP"},
        {"OCT", u"OCT"},
        {"NOV", u"NOV"},
        {"DEC", u"DEC"},
    };
    return texts;
}

namespace {

// ---- small painters ---------------------------------------------------------------------------------------

// A top-to-bottom blend of two colours with faint diagonal bands.
Picture GradientPicture(int width, int height, Colour top, Colour bottom, uint32_t seed)
{
    // Every pixel is set in the loops below, so the picture needs no ground colour. The height
    // must not be zero, because the blend divides by it.
    Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        // The weight climbs from 0 in the first row towards 256 without reaching it: with a height
        // of 64 the last row gets 63 * 256 / 64 = 252. The multiplication comes first because y /
        // height alone would be 0 in whole numbers.
        const Colour row = Mix(top, bottom, y * 256 / height);
        for (int x = 0; x < width; ++x) {
            // Pixels with the same x + y lie on one diagonal. Of every 24 diagonals the first six
            // are lightened: sums 0 to 5 are in a band, 6 to 23 are not, and 24 starts the next
            // band.
            const bool band = ((x + y) / 6) % 4 == 0;
            picture.Set(x, y, band ? Mix(row, Colour{255, 255, 255, 255}, 20) : row);
        }
    }
    // The grain goes on last, over the blend and the bands alike. The seed comes from the caller
    // so that pictures of the same size need not share one pattern.
    picture.Grain(seed, 6);
    return picture;
}

// Paints each pixel whose centre distance is at most the radius, edge included, so a disc is 2 *
// radius + 1 pixels across. Comparing squares keeps the test in whole numbers. The bounds are
// tested before Set, so a disc that hangs over the picture's border is cut off there. It paints
// over what is already there, which the badge and the ring icon use to turn a disc into a rim.
void FillDisc(Picture& picture, int cx, int cy, int radius, Colour colour)
{
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius && x >= 0 && y >= 0 &&
                x < picture.Width() && y < picture.Height())
                picture.Set(x, y, colour);
}

// A triangle pointing up or down filling a square picture, on a clear ground.
Picture ArrowPicture(int size, bool up, Colour colour)
{
    // The ground has alpha 0, so only the triangle shows.
    Picture picture(size, size, Colour{0, 0, 0, 0});
    // Two rows stay clear above and below the triangle; a size of 16 draws rows 2 to 13.
    for (int y = 2; y < size - 2; ++y) {
        // Counts rows away from the point, so one widening rule serves both directions. At size 16
        // an upward arrow has row 0 at y = 2, a downward one at y = 13, since 16 - 3 - 13 = 0.
        const int row = up ? y - 2 : size - 3 - y;  // 0 at the point
        // Halving makes both sides step outwards once every two rows. At size 16 the point is 2
        // pixels wide (x 7 and 8), and the base, with row 11 and half 5, is 12 wide (x 2 to 13).
        const int half = row / 2;
        picture.Fill(size / 2 - half - 1, y, size / 2 + half + 1, y + 1, colour);
    }
    return picture;
}

// The mouse pointer: an arrow from the top left corner with a dark edge.
Picture PointerPicture(int size, bool waiting)
{
    // The tip lies at pixel (0, 0), with no margin to the left or above. The waiting pointer has
    // the same outline as the plain one and differs only in the body's colour.
    Picture picture(size, size, Colour{0, 0, 0, 0});
    const Colour edge{20, 20, 30, 255};
    const Colour body = waiting ? Colour{250, 200, 80, 255} : Colour{250, 250, 250, 255};
    // Only the upper three quarters are used: at size 32 the arrow covers rows 0 to 23, widening
    // from 1 pixel to 23 * 2 / 3 + 1 = 16.
    for (int y = 0; y < size * 3 / 4; ++y) {
        const int width = y * 2 / 3 + 1;
        // The whole row is painted in the edge colour first; the body then covers all but its
        // first and last pixel, and what remains is the outline.
        picture.Fill(0, y, width, y + 1, edge);
        // Narrow rows stay all edge. The first row with a body is y = 5, where the width is 4 and
        // two pixels are left inside; at y = 4 the width is still 3.
        if (y > 1 && width > 3)
            picture.Fill(1, y, width - 1, y + 1, body);
    }
    return picture;
}

// A square badge: a rim of the colour round a dark face with `marks` short bars.
Picture BadgePicture(int size, Colour colour, int marks)
{
    // The corners outside the disc keep alpha 0, so the badge looks round although its picture is
    // square.
    Picture picture(size, size, Colour{0, 0, 0, 0});
    FillDisc(picture, size / 2, size / 2, size / 2 - 1, colour);
    // The smaller disc must come second: it covers the middle of the first and leaves a rim 3
    // pixels thick. At size 32 the radii are 15 and 12.
    FillDisc(picture, size / 2, size / 2, size / 2 - 4, Colour{30, 30, 40, 255});
    for (int i = 0; i < marks; ++i) {
        // Bars are 2 pixels wide and start 4 apart, and moving back 2 pixels for each mark keeps
        // the row near the middle. At size 32 four marks start at x 8, 12, 16 and 20, while a
        // single one starts at 14.
        const int x = size / 2 - marks * 2 + i * 4;
        picture.Fill(x, size / 2 - 5, x + 2, size / 2 + 5, colour);
    }
    return picture;
}

// A logo: a rounded plate with two block letters cut out of it, clear outside.
Picture LogoPicture(int width, int height, Colour plate, Colour letters)
{
    // The letters are painted over the plate in their own colour, so they are opaque; only the
    // margin round the plate stays clear. Sideways measures and the stroke come from the width,
    // upright ones from the height, which lets the same code fill pictures that are not square.
    Picture picture(width, height, Colour{0, 0, 0, 0});
    const int inset = width / 16;
    picture.Fill(inset, inset, width - inset, height - inset, plate);
    // "K": an upright and two slants.
    const int top = height / 4;
    const int bottom = height * 3 / 4;
    // The added 1 keeps a stroke visible even when the width is below 16. A width of 128 gives 9
    // pixels, a width of 64 gives 5.
    const int stroke = width / 16 + 1;
    const int kLeft = width / 6;
    picture.Fill(kLeft, top, kLeft + stroke, bottom, letters);
    for (int y = top; y < bottom; ++y) {
        // The offset is half the distance from the middle row, so the slants meet the upright at
        // mid height and spread towards both ends. It depends on the height alone: in a logo 64
        // wide and 128 high it reaches 16, the slant ends before x = 36 and the "3" begins at x =
        // 37. A taller or narrower picture would make the two letters run into each other.
        const int off = (y < (top + bottom) / 2 ? (top + bottom) / 2 - y : y - (top + bottom) / 2) / 2;
        picture.Fill(kLeft + stroke + off, y, kLeft + stroke * 2 + off, y + 1, letters);
    }
    // "3": three bars and a right side.
    const int threeLeft = width / 2 + width / 12;
    const int threeRight = width - width / 6;
    for (int bar = 0; bar < 3; ++bar) {
        // Multiplying before halving puts the last bar exactly on the bottom edge. For a height of
        // 128 and a stroke of 9 the bars start at 32, 59 and 87, and 87 + 9 is the bottom, 96.
        const int y = top + bar * (bottom - top - stroke) / 2;
        picture.Fill(threeLeft, y, threeRight, y + stroke, letters);
    }
    picture.Fill(threeRight - stroke, top, threeRight, bottom, letters);
    return picture;
}

// Paints an opaque square with a light strip two pixels high along the top and, if asked for, a
// darker 4 by 4 patch in the lower right corner.
Picture PanelPicture(int size, Colour colour, bool corner)
{
    Picture picture(size, size, colour);
    picture.Fill(0, 0, size, 2, Mix(colour, Colour{255, 255, 255, 255}, 90));
    if (corner)
        picture.Fill(size - 4, size - 4, size, size, Mix(colour, Colour{0, 0, 0, 255}, 120));
    // The seed is made from the size and the red value, so panels of equal size and red share
    // their grain: the four main panel quarters all use 32 + 40 = 72.
    picture.Grain(size + colour.r, 8);
    return picture;
}

// An icon: a coloured tile with a simple sign of its own.
Picture IconPicture(int size, Colour colour, int sign)
{
    Picture picture(size, size, Colour{0, 0, 0, 0});
    picture.Fill(2, 2, size - 2, size - 2, colour);
    const Colour ink{250, 245, 230, 255};
    // There are four signs, and higher numbers start again with the first. Seven icons therefore
    // share them, number 4 repeating the page of number 0, and it is the tile colour that tells
    // such a pair apart.
    switch (sign % 4) {
    case 0:  // lines of a page
        for (int y = 8; y < size - 8; y += 5)
            picture.Fill(7, y, size - 7, y + 2, ink);
        break;
    case 1:  // a bar chart
        // Bars stand on one base line and grow by 4 pixels each: at size 32 they end at y = 25 and
        // are 4, 8, 12 and 16 high. Their x positions are fixed from the left, so a larger tile
        // would leave space on the right.
        for (int i = 0; i < 4; ++i)
            picture.Fill(7 + i * 5, size - 7 - (i + 1) * 4, 10 + i * 5, size - 7, ink);
        break;
    case 2:  // a cross of keys
        picture.Fill(size / 2 - 2, 7, size / 2 + 2, size - 7, ink);
        picture.Fill(7, size / 2 - 2, size - 7, size / 2 + 2, ink);
        break;
    default:  // a ring
        FillDisc(picture, size / 2, size / 2, size / 2 - 7, ink);
        // The inner disc repeats the tile's colour, not a clear one, so the tile shows through the
        // ring without a hole.
        FillDisc(picture, size / 2, size / 2, size / 2 - 10, colour);
        break;
    }
    return picture;
}

// ---- the dictionaries -----------------------------------------------------------------------------------------

// The stations' badge colours, in the order of their sprites "fe_radio1" .. "fe_radio9".
constexpr Colour kStationColours[9] = {
    {230, 80, 60, 255},  {240, 180, 40, 255}, {90, 190, 90, 255},  {60, 150, 220, 255}, {170, 90, 210, 255},
    {230, 120, 170, 255}, {120, 210, 200, 255}, {210, 210, 80, 255}, {150, 150, 160, 255},
};

}  // namespace

// Builds the dictionary afresh on each call and returns its bytes. The pictures painted on a clear
// ground are added with true as the third argument, while the opaque panels leave it out; a new
// sprite should follow the same split.
std::vector<uint8_t> SampleFrontendDictionary()
{
    DictionaryBuilder frontend;
    const Colour panel{40, 46, 70, 255};
    frontend.Add("fe2_mainpanel_ul", PanelPicture(32, panel, false));
    frontend.Add("fe2_mainpanel_ur", PanelPicture(32, panel, false));
    frontend.Add("fe2_mainpanel_dl", PanelPicture(32, panel, false));
    frontend.Add("fe2_mainpanel_dr", PanelPicture(32, panel, true));
    // The same panel a little lighter, from mixing in white with weight 30.
    frontend.Add("fe2_mainpanel_dr2", PanelPicture(32, Mix(panel, Colour{255, 255, 255, 255}, 30), true));
    frontend.Add("fe2_tabactive", PanelPicture(32, Colour{200, 140, 40, 255}, false));
    // An icon's position decides both its sign and its tile colour, so reordering the names
    // changes how the icons look. The loop's 7 must match the number of names.
    const char* icons[] = {"fe_iconbrief", "fe_iconstats", "fe_iconcontrols", "fe_iconsave",
                           "fe_iconaudio", "fe_icondisplay", "fe_iconlanguage"};
    // The mixing weight goes from 0 for the first icon to 6 * 36 = 216 for the last, which gives
    // each tile its own step between blue and orange.
    for (int i = 0; i < 7; ++i)
        frontend.Add(icons[i], IconPicture(32, Mix(Colour{60, 100, 160, 255}, Colour{200, 120, 40, 255}, i * 36), i),
                     true);
    // The pad is a bar with a disc low on either side as the grips, all in one colour so that the
    // overlaps do not show. The discs reach from x 2 to 22 and from 42 to 62, and down to y = 30,
    // just inside the picture.
    Picture pad(64, 32, Colour{0, 0, 0, 0});
    pad.Fill(8, 8, 56, 24, Colour{70, 70, 80, 255});
    FillDisc(pad, 12, 20, 10, Colour{70, 70, 80, 255});
    FillDisc(pad, 52, 20, 10, Colour{70, 70, 80, 255});
    frontend.Add("fe_controller", pad, true);
    // The shadow is the bar alone, in black with alpha 120, so what lies beneath it can still be
    // seen.
    Picture padShadow(64, 32, Colour{0, 0, 0, 0});
    padShadow.Fill(8, 8, 56, 24, Colour{0, 0, 0, 120});
    frontend.Add("fe_controllersh", padShadow, true);
    // Odd sprite numbers point up and even ones down: "fe_arrows1" and "fe_arrows3" are the same
    // picture, as are 2 and 4.
    for (int i = 0; i < 4; ++i)
        frontend.Add("fe_arrows" + std::to_string(i + 1), ArrowPicture(16, i % 2 == 0, Colour{235, 170, 50, 255}),
                     true);
    // The marks run 1, 2, 3, 4 and then begin again, so stations 1, 5 and 9 all have one bar and
    // differ by colour. The count of 9 is also the size of kStationColours and must not exceed it.
    for (int i = 0; i < 9; ++i)
        frontend.Add("fe_radio" + std::to_string(i + 1), BadgePicture(32, kStationColours[i], i % 4 + 1), true);
    return frontend.Bytes();
}

// Some sprites are added with a second name as the last argument. That name need not be unique:
// both pointers pass the same one, and so do all four scroll buttons.
std::vector<uint8_t> SampleMenuDictionary()
{
    DictionaryBuilder menu;
    // The backgrounds, one colour pair each.
    const struct
    {
        const char* name;
        // The colours of the first and last rows of the blend.
        Colour top, bottom;
    } backgrounds[] = {
        {"connection24", {30, 60, 90, 255}, {10, 20, 30, 255}},    {"findgame24", {50, 40, 90, 255}, {15, 10, 35, 255}},
        {"hostgame24", {90, 50, 40, 255}, {30, 15, 10, 255}},      {"mainmenu24", {40, 70, 110, 255}, {200, 130, 60, 255}},
        {"Playersetup24", {40, 90, 60, 255}, {10, 30, 20, 255}},   {"singleplayer24", {110, 50, 50, 255}, {220, 160, 80, 255}},
        {"multiplayer24", {60, 60, 60, 255}, {20, 20, 20, 255}},
    };
    // Each background takes the next seed, 300 to 306 in table order, so inserting one in the
    // middle changes the seed of all that follow.
    uint32_t seed = 300;
    for (const auto& background : backgrounds)
        menu.Add(background.name, GradientPicture(64, 64, background.top, background.bottom, seed++));
    menu.Add("vorlogo128", LogoPicture(128, 128, Colour{60, 60, 70, 255}, Colour{230, 230, 230, 255}), true,
             "vorlogo128m");
    menu.Add("krvLogo128", LogoPicture(128, 128, Colour{180, 40, 40, 255}, Colour{250, 220, 120, 255}), true,
             "krvLogo128m");
    menu.Add("tallmarkLogo128", LogoPicture(128, 128, Colour{30, 90, 130, 255}, Colour{240, 240, 250, 255}), true,
             "tallmarklogo128m");
    // The number in a sprite's name does not fix its size: this picture is 64 by 64, and
    // "krv3logo256" is 64 by 128.
    menu.Add("listing128", LogoPicture(64, 64, Colour{90, 90, 90, 255}, Colour{200, 200, 200, 255}), true,
             "listing128m");
    menu.Add("mouse", PointerPicture(32, false), true, "mousetimera");
    menu.Add("mousetimer", PointerPicture(32, true), true, "mousetimera");
    // A note made of a disc for the head, a stem on its right side and a flag along the top. The
    // stem starts at x = 15, inside the disc's reach of 5 to 17, so the parts join.
    Picture note(32, 32, Colour{0, 0, 0, 0});
    FillDisc(note, 11, 23, 6, Colour{240, 240, 240, 255});
    note.Fill(15, 4, 18, 23, Colour{240, 240, 240, 255});
    note.Fill(15, 4, 26, 8, Colour{240, 240, 240, 255});
    menu.Add("mp3logo", note, true, "mp3logoA");
    // Each scroll direction has a grey picture for off and a yellow one for on, alike in shape.
    // The names differ in case, "upOff" beside "downOFF", and are kept exactly so.
    menu.Add("downOFF", ArrowPicture(16, false, Colour{150, 150, 150, 255}), true, "buttonA");
    menu.Add("downON", ArrowPicture(16, false, Colour{255, 217, 106, 255}), true, "buttonA");
    menu.Add("upOff", ArrowPicture(16, true, Colour{150, 150, 150, 255}), true, "buttonA");
    menu.Add("upON", ArrowPicture(16, true, Colour{255, 217, 106, 255}), true, "buttonA");
    menu.Add("krv3logo256", LogoPicture(64, 128, Colour{180, 40, 40, 255}, Colour{250, 220, 120, 255}), true,
             "krv3logo256m");
    return menu.Bytes();
}

namespace {

// Both dictionaries go through AsText, because they are bytes while the folder's other files, such
// as the level lists, are written as strings. The menu's texts are not written here.
void WriteMenu(SampleFolder& folder)
{
    folder.Write("MODELS/FRONTEND.TXD", AsText(SampleFrontendDictionary()));
    folder.Write("MODELS/MENU.TXD", AsText(SampleMenuDictionary()));
}

// Nothing else here refers to WriteMenu, so without this object the function would never be
// reached.
const SampleFamily gMenu("menu", 160, WriteMenu);

}  // namespace

}  // namespace sample
