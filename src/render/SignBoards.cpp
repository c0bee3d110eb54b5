/*
 * Runs the city's light signs: scrolling dot-matrix message boards, clocks with hands and digital
 * clocks. Init copies the fixed tables into static arrays; after that Update works out distance,
 * fading and scrolling, and Render draws what Update left visible, so Update has to come first. A
 * board picks its text at random by its type, pushes it through a window of font columns one
 * column per update, and draws the set bits as additive sprites. The digital clocks share that
 * font and sprite path, while the tower clocks draw two lines through the immediate 3D buffer. The
 * time texts live in two writable buffers shared by everything that shows them.
 */
#include "render/SignBoards.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "gameplay/Stats.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/Billboards.h"
#include "render/Coronas.h"
#include "render/Weather.h"

CMessageBoard CSignBoards::boards[kNumBoards];
CTowerClock CSignBoards::towerClocks[kNumTowerClocks];
CDigitalClock CSignBoards::digitalClocks[kNumDigitalClocks];

// Five bytes per character, one per column in reading order. Bit j of a byte lights the dot j rows
// above the bottom one, and only bits 0 to 4 are drawn. The rows must stay in character code
// order, since FontColumn computes the index from the code.
const uint8_t CSignBoards::font[(kLastChar - kFirstChar + 1) * 5] = {
    0x00, 0x00, 0x00, 0x00, 0x00,  // ' '
    0x00, 0x00, 0x1d, 0x00, 0x00,  // !
    0x00, 0x00, 0x00, 0x00, 0x00,  // "
    0x0a, 0x1f, 0x0a, 0x1f, 0x0a,  // #
    0x00, 0x09, 0x1f, 0x12, 0x00,  // $
    0x18, 0x18, 0x00, 0x03, 0x03,  // %
    0x00, 0x00, 0x00, 0x00, 0x00,  // &
    0x00, 0x00, 0x00, 0x00, 0x00,  // '
    0x01, 0x02, 0x04, 0x08, 0x10,  // (
    0x00, 0x00, 0x18, 0x00, 0x00,  // )
    0x15, 0x04, 0x1f, 0x04, 0x15,  // *
    0x00, 0x04, 0x0e, 0x04, 0x00,  // +
    0x00, 0x00, 0x03, 0x00, 0x00,  // ,
    0x00, 0x04, 0x04, 0x04, 0x00,  // -
    0x00, 0x00, 0x01, 0x00, 0x00,  // .
    0x00, 0x00, 0x00, 0x00, 0x00,  // /
    0x0e, 0x11, 0x11, 0x11, 0x0e,  // 0
    0x01, 0x09, 0x1f, 0x01, 0x01,  // 1
    0x03, 0x15, 0x15, 0x15, 0x09,  // 2
    0x11, 0x11, 0x15, 0x15, 0x0a,  // 3
    0x02, 0x06, 0x0a, 0x1f, 0x02,  // 4
    0x1d, 0x15, 0x15, 0x15, 0x12,  // 5
    0x0e, 0x15, 0x15, 0x15, 0x12,  // 6
    0x18, 0x10, 0x13, 0x14, 0x18,  // 7
    0x0a, 0x15, 0x15, 0x15, 0x0a,  // 8
    0x08, 0x15, 0x15, 0x15, 0x0e,  // 9
    0x00, 0x00, 0x0a, 0x00, 0x00,  // :
    0x18, 0x18, 0x00, 0x03, 0x03,  // ;
    0x04, 0x08, 0x1f, 0x08, 0x04,  // <
    0x00, 0x0a, 0x0a, 0x0a, 0x00,  // =
    0x04, 0x02, 0x1f, 0x02, 0x04,  // >
    0x10, 0x10, 0x15, 0x14, 0x1d,  // ?
    0x00, 0x1c, 0x14, 0x1c, 0x00,  // @
    0x0f, 0x12, 0x12, 0x12, 0x0f,  // A
    0x1f, 0x15, 0x15, 0x15, 0x0a,  // B
    0x0e, 0x11, 0x11, 0x11, 0x0a,  // C
    0x1f, 0x11, 0x11, 0x11, 0x0e,  // D
    0x1f, 0x15, 0x15, 0x11, 0x11,  // E
    0x1f, 0x14, 0x14, 0x10, 0x10,  // F
    0x0e, 0x11, 0x15, 0x15, 0x06,  // G
    0x1f, 0x04, 0x04, 0x04, 0x1f,  // H
    0x11, 0x11, 0x1f, 0x11, 0x11,  // I
    0x02, 0x01, 0x01, 0x01, 0x1e,  // J
    0x1f, 0x04, 0x0c, 0x12, 0x01,  // K
    0x1f, 0x01, 0x01, 0x01, 0x01,  // L
    0x1f, 0x08, 0x06, 0x08, 0x1f,  // M
    0x1f, 0x08, 0x04, 0x02, 0x1f,  // N
    0x0e, 0x11, 0x11, 0x11, 0x0e,  // O
    0x1f, 0x12, 0x12, 0x12, 0x0c,  // P
    0x0c, 0x12, 0x12, 0x13, 0x0d,  // Q
    0x1f, 0x14, 0x14, 0x16, 0x09,  // R
    0x09, 0x15, 0x15, 0x15, 0x02,  // S
    0x10, 0x10, 0x1f, 0x10, 0x10,  // T
    0x1e, 0x01, 0x01, 0x01, 0x1e,  // U
    0x1c, 0x02, 0x01, 0x02, 0x1c,  // V
    0x1e, 0x01, 0x06, 0x01, 0x1e,  // W
    0x11, 0x0a, 0x04, 0x0a, 0x11,  // X
    0x18, 0x04, 0x03, 0x04, 0x18,  // Y
    0x11, 0x13, 0x15, 0x19, 0x11,  // Z
    0x00, 0x2e, 0x20, 0x00, 0x00,  // [
};

namespace {

// ---- the fixed instances -------------------------------------------------------------------------

struct BoardPlace
{
    // The point of column 0 in the lowest row; columns step along the board from here and rows
    // step upwards.
    CVector position;
    // Selects the set of texts in TextOfType; several boards may share a type and still show
    // different texts.
    uint8_t type;
    // World offset from one column to the next. Its sign gives the reading direction, so a board
    // facing the other way has the steps negated.
    float stepX, stepY;
    // Height between two rows of dots: with 0.5 the five rows span 4 * 0.5 = 2 units.
    float rowStep;
    uint8_t red, green, blue;
    float dotSize;
};

const BoardPlace kBoards[CSignBoards::kNumBoards] = {
    {{228.3f, -669.0f, 39.0f}, 0, 0.0f, 0.5f, 0.5f, 255, 128, 0, 0.3f},
    {{772.0f, 164.0f, -9.5f}, 1, 0.0f, 0.5f, 0.25f, 128, 255, 0, 0.3f},
    {{-1089.61f, -584.224f, 13.246f}, 3, 0.0f, -0.1706f, 0.107f, 255, 0, 0, 0.11f},
    {{-1089.61f, -602.046f, 13.246f}, 3, 0.0f, -0.1706f, 0.107f, 0, 255, 0, 0.11f},
    {{-1089.61f, -619.817f, 13.246f}, 3, 0.0f, -0.1706f, 0.107f, 255, 128, 0, 0.11f},
    {{-754.578f, -633.509f, 18.411f}, 4, 0.0f, 0.591f, 0.52f, 100, 100, 255, 0.3f},
    {{-754.578f, -586.672f, 18.411f}, 4, 0.0f, 0.591f, 0.52f, 100, 100, 255, 0.3f},
    {{85.473f, -1069.512f, 30.5f}, 5, 0.625f, -0.3125f, 0.727f, 100, 100, 255, 0.5f},
    {{74.823f, -1086.879f, 31.495f}, 2, -0.2083f, 0.1041f, 0.5f, 255, 255, 128, 0.3f},
    {{-36.459f, -1031.237f, 32.534f}, 2, -0.1442f, 0.0721f, 0.229f, 150, 255, 50, 0.3f},
    {{1208.0f, -62.208f, 19.157f}, 6, 0.0642f, -0.20365f, 0.229f, 255, 128, 0, 0.3f},
};

// One layout for both kinds of clock; Init copies `size` to handLength for a tower clock and to
// dotSpacing for a digital one.
struct ClockPlace
{
    CVector position;
    // Horizontal direction along the face, not out of it: the hands swing towards it from the top
    // and the digits run along it.
    float faceX, faceY;
    float drawDistance;
    float size;  // hand length or dot spacing
    uint8_t red, green, blue;
};

// Black hands work because the tower clocks are alpha blended; in the additive states of the dots
// black would add nothing.
const ClockPlace kTowerClocks[CSignBoards::kNumTowerClocks] = {
    {{59.4f, -1081.3f, 54.15f}, -1.0f, 0.0f, 80.0f, 2.0f, 0, 0, 0},
    {{55.4f, -1083.6f, 54.15f}, 0.0f, -1.0f, 80.0f, 2.0f, 0, 0, 0},
};

const ClockPlace kDigitalClocks[CSignBoards::kNumDigitalClocks] = {
    {{54.5922f, -1081.96f, 32.803f}, 0.50146f, -0.865181f, 100.0f, 0.8f, 255, 0, 0},
    {{60.4568f, -1082.8f, 32.803f}, -0.501472f, 0.865174f, 100.0f, 0.8f, 0, 0, 255},
    {{57.8604f, -1079.38f, 32.803f}, -0.865171f, -0.501477f, 100.0f, 0.8f, 0, 255, 0},
};

// ---- the texts -----------------------------------------------------------------------------------
// ")" stands for an apostrophe (its glyph is a raised tick) and "@" for the degree sign.

const char kStartText[] = ". ";

const char kSharesA[] = "SHARES  UYE<10% DWD<20% NDWE>22% . . .   ";
const char kCrimeWave[] = "CRIME WAVE HITS CALVERA CITY . . .   ";
const char kSharesB[] = "SHARES  KVN>8% BTR<12% CLV>15% . . .   ";
const char kMakersNotice[] = "ASK FOR THE KRV3 CATALOGUE IN STORE . . .   ";
const char kMakersNoticeB[] = "MORE FROM THE MAKERS OF KRV3 SOON . . .   ";

const char kDriveCarefully[] = "DRIVE CAREFULLY . . .   ";
const char kCarjackings[] = "RECENT WAVE OF CARJACKINGS. KEEP YOUR DOORS LOCKED !!!  ";
const char kCheckSpeed[] = "CHECK YOUR SPEED . . .  ";
const char kEyesOnRoad[] = "KEEP YOUR EYES ON THE ROAD AND NOT ON THIS SIGN  ";
const char kPoorVisibility[] = "POOR VISIBILITY !   ";
const char kSlipperyRoads[] = "ROADS ARE SLIPPERY !   ";
const char kEnjoyTrip[] = "ENJOY YOUR TRIP   ";

// The size must match the range of choices in TextOfType, which uses 0..7 directly as the index.
const char* const kShows[8] = {
    " )69TH STREET) STILL HOLDS TOP POSITION THIS MONTH AT THE BOX-OFFICE WITH )MY FAIR LADYBOY) JUST CREEPING "
    "UP BEHIND.   ",
    " TALKING OF )FANNIE). THERE IS STILL TIME TO CATCH THIS LOVELY FAMILY MUSICAL, ABOUT THE ORPHAN WHO IS SO "
    "EASILY TAKEN IN BY ANY MAN WITH LOADS OF MONEY.  ",
    " DO NOT MISS  )KRV3, THE MUSICAL) . . . ",
    " STILL RUNNING ARE )RATS) AND )GUYS AND DOGS), BETWEEN THEN THEY SHOULD HAVE THE LEGS TO LAST TILL THE AND "
    "OF THE YEAR. . .  ALSO FOR FOUR LEGGED FANS, THE STAGE VERSION OF THE GRITTY REALISTIC )SATERDAY NIGHT "
    "BEAVER) OPENED LAST WEEKEND, AND I FOR ONE CERTAINLY ENJOYED THAT.  ",
    " )NIGHT SHIFT AT THE DOCKS) OPENS THIS FRIDAY, A THRILLER ABOUT A CRANE DRIVER WHO SEES FAR TOO MUCH FROM "
    "HIS CAB. SEE IT BEFORE THE CRITICS SPOIL THE ENDING.   ",
    " FAMILY FAVOURITE )THE LOST PARKING TICKET) IS BACK BY POPULAR DEMAND, WITH THE SAME CAST, THE SAME CAR AND "
    "THE SAME TICKET, FOR ONE MORE WEEK ONLY . . .   ",
    " STILL SHOWING: )SOLDIERS OF MISFORTUNE), ATTROCIOUS ACTING WHICH SEES BOYZ 2 GIRLZ) TRANSITION FROM THE "
    "CHARTS TO THE BIG SCREEN, AT LEAST THEY ALL DIE AT THE END. . . ",
    " )BADFELLAS) IS STILL GOING STRONG WITH CROWDS ALMOST BEING PUSHED INTO CINEMAS TO SEE THIS ONE. ANOTHER ONE "
    "WORTH LOOKING INTO IS )THE TUNNEL).    ",
};

const char kWelcomeCity[] = "WELCOME TO CALVERA CITY . . .   ";
const char kPassport[] = "PLEASE HAVE YOUR PASSPORT READY . . .   ";
const char kTray[] = "PLACE KEYS, FIREARMS, CHANGE AND OTHER METAL OBJECTS ON THE TRAY PLEASE . . .  ";

const char kWelcomeAirport[] = "WELCOME TO CALVERA AIRPORT . . .   ";
const char kLuggage[] = "PLEASE DO NOT LEAVE LUGGAGE UNATTENDED . . .  ";
const char kParking[] = "FOLLOW 1 FOR LONG AND SHORT TERM PARKING  ";

const char kOutNow[] = "KRV3   OUT NOW . . . ";
const char kCheap[] = "OUR STUFF IS  CHEAP CHEAP CHEAP      ";
const char kBuyTwelve[] = "BUY 12 CDS GET ONE FREE . . . ";
const char* const kRecordShop[5] = {
    "APPEARING IN SHOP SOON, )THE BLOODY CHOPPERS), WITH THEIR NEW ALBUM, )IS THAT MY DAUGHTER?) ",
    "THIS MONTH IS OUR CRAZY CLEAROUT MONTH, EVERYTHING MUST GO, CDS, DVDS, STAFF, EVEN OUR CARPETS!    ",
    "OUT THIS WEEK: THE THEME TUNE TO )BOYS TO GIRLS) FIRST MOVIE )SOLDIERS OF MISFORTUNE), THE SINGLE )LET ME IN "
    "YOU)RE BODY-BAG) IS TAKEN FROM THE SOUNDTRACK ALBUM, )BOOT CAMP BOYS). ALSO INCLUDES THE SMASH SINGLE, )PRAY "
    "IT GOES OK).    ",
    "NEW IN STOCK: )THE TRAFFIC CONES) WITH THEIR SECOND ALBUM )ROADWORKS AHEAD), SIGNED BY ALL FOUR OF THEM, "
    "EVEN THE DRUMMER.   ",
    "ALSO OUT THIS WEEK ON VIDEO: )THE LONG WAIT), THE FILM EVERYONE WAITED FOR, NOW WITH TWO HOURS OF EXTRA "
    "WAITING . . .   ",
};

const char* const kCarDealer[9] = {
    "QUICK, TAKE A LOOK AT OUR CURRENT STOCK )CAUSE THESE AUTOS ARE MOVIN) FAST . . .  ",
    "THAT)S RIGHT, HERE AT )CAPITAL AUTO SALES) OUR VEHICLES ARE SO GOOD THAT THEY PRACTICALLY DRIVE THEMSELVES "
    "OFF OUR LOT . . .   ",
    "EASY CREDIT ON ALL CARS . . .   ",
    "FEEL LIKE A STUD IN ONE OF OUR STALLIONS OR TEST-DRIVE OUR BANSHEE, IT)S A REAL STEAL!!!   ",
    "TRY OUR HARDY PERENNIAL, IT)LL LAST YOU THE WHOLE YEAR. OUR BOBCATS AIN)T NO PUSSIES EITHER!!!   ",
    "IF IT)S A GUARANTEE YOU'RE AFTER, GO SOMEWHERE ELSE, )CAPITAL) CARS ARE THAT GOOD THEY DON)T NEED "
    "GUARANTEES!!!   ",
    "TOP DOLLAR OFFERED FOR YOUR OLD WHEELS, NOT YOUR CAR, JUST IT)S WHEELS. . .   ",
    "THAT)S RIGHT WE)RE CAR SILLY. TEST DRIVE ANY CAR, YOU WON)T WANT TO BRING IT BACK!!!   ",
    "FREE FLUFFY DICE WITH ALL PURCHASES. . .",
};

const char kTunnelOpen[] = "CALVERA TUNNEL HAS BEEN OPENED TO ALL TRAFFIC . . .   ";
const char kTunnelFirstPhaseDone[] = "FIRST PHASE CALVERA TUNNEL HAS BEEN COMPLETED . . .   ";
const char kTunnelFirstPhaseSoon[] = "FIRST PHASE CALVERA TUNNEL ABOUT TO BE COMPLETED . . .   ";
const char kBridgeOpen[] = "CALVERA HARBOUR BRIDGE IS OPEN TO ALL TRAFFIC AGAIN . . .   ";
const char kBridgeNearlyDone[] = "REPAIRS TO CALVERA HARBOUR BRIDGE ARE NEARLY DONE . . .   ";
const char kBridgeClosed[] = "CALVERA HARBOUR BRIDGE CLOSED FOR REPAIRS . . .   ";

// Rewritten in place: the hours sit at offsets 12 and 13, the minutes at 15 and 16. The length
// stays the same, so the textLength a board has stored remains right while another board refreshes
// the digits.
char gTimeMessage[] = "THE TIME IS 12:34    ";
// Exactly five characters, the number CDigitalClock::Render draws; GetClockText overwrites all
// five each time.
char gClockText[] = "12:34";

// Texts choose again until they differ from the current one; every set holds several, so a few
// tries always do.
constexpr int32_t kMaxTextTries = 64;

// For these two language numbers the time or a car dealer line takes the place of a makers' notice
// in TextOfType.
bool LanguageShowsTime()
{
    const int32_t language = CFrontendMenu::GetLanguage();
    return language == 1 || language == 2;
}

// Writes two characters and no terminator, so the text around them is kept. The value must not be
// negative; above 99 only its last two digits show. With blankLeadingZero 7 becomes " 7",
// otherwise "07".
void PutTwoDigits(char* at, int32_t value, bool blankLeadingZero)
{
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
    if (blankLeadingZero && at[0] == '0')
        at[0] = ' ';
}

// Draws one text at random and may return the one already showing; ChooseText deals with that. The
// results point to static storage, so a board can keep the pointer. The remainders serve as
// choices and indexes, which relies on GetRandomNumber not being negative.
const char* TextOfType(uint8_t type)
{
    switch (type) {
    case 0:
        switch (GetRandomNumber() % 7) {
        case 0: return kSharesA;
        case 1: return kCrimeWave;
        case 2: return kSharesB;
        case 3: return CSignBoards::GetTunnelNews();
        case 4: return CSignBoards::GetBridgeNews();
        case 5: return CSignBoards::GetTimeMessage();
        // Where LanguageShowsTime holds, the time gets two of the seven choices instead of one.
        default: return LanguageShowsTime() ? CSignBoards::GetTimeMessage() : kMakersNotice;
        }
    case 1:
        switch (GetRandomNumber() & 7) {
        case 0: return kDriveCarefully;
        case 1: return kCarjackings;
        case 2: return kCheckSpeed;
        case 3: return kEyesOnRoad;
        case 4:
            // Fog is tested first, so when it is both foggy and wet the visibility warning wins.
            // The weather is read only when a text is chosen; a change shows with a later text.
            if (CWeather::fogAmount > 0.5f)
                return kPoorVisibility;
            return CWeather::wetRoads > 0.5f ? kSlipperyRoads : kEnjoyTrip;
        case 5: return CSignBoards::GetTunnelNews();
        case 6: return CSignBoards::GetBridgeNews();
        default: return CSignBoards::GetTimeMessage();
        }
    case 2: {
        // Eight of the twelve choices are shows, so about two texts in three come from kShows.
        const int32_t choice = GetRandomNumber() % 12;
        if (choice < 8)
            return kShows[choice];
        if (choice == 8)
            return CSignBoards::GetTunnelNews();
        if (choice == 9)
            return CSignBoards::GetBridgeNews();
        return choice == 10 ? CSignBoards::GetTimeMessage() : kMakersNotice;
    }
    case 3:
        switch (GetRandomNumber() & 3) {
        case 0: return kWelcomeCity;
        case 1: return kPassport;
        case 2: return kTray;
        default: return CSignBoards::GetTimeMessage();
        }
    case 4:
        switch (GetRandomNumber() & 3) {
        case 0: return kWelcomeAirport;
        case 1: return kLuggage;
        case 2: return kParking;
        default: return CSignBoards::GetTimeMessage();
        }
    case 5: {
        const int32_t choice = GetRandomNumber() % 10;
        if (choice == 0)
            return kMakersNotice;
        if (choice == 1)
            return kOutNow;
        if (choice == 2)
            return kCheap;
        if (choice == 3)
            return kBuyTwelve;
        // Choices 4 to 8 map to entries 0 to 4 of kRecordShop, and 9 gives the time.
        return choice < 9 ? kRecordShop[choice - 4] : CSignBoards::GetTimeMessage();
    }
    // Type 6 and any number without a case of its own end up here.
    default: {
        const int32_t choice = GetRandomNumber() % 11;
        if (choice < 9)
            return kCarDealer[choice];
        if (choice == 9)
            return LanguageShowsTime() ? kCarDealer[0] : kMakersNoticeB;
        return CSignBoards::GetTimeMessage();
    }
    }
}

// Height is left out, so a camera far above a sign still counts as near it.
float HorizontalDistanceToCamera(const CVector& point)
{
    const CVector& camera = TheCamera.GetPosition();
    const float dx = point.x - camera.x;
    const float dy = point.y - camera.y;
    return std::sqrt(dx * dx + dy * dy);
}

// A clock's range and brightness: shown within its draw distance (at it too when `edgeShown`),
// full within three quarters of it and fading beyond.
void UpdateClockRange(const CVector& position, float drawDistance, bool edgeShown, uint8_t& visible,
                      float& brightness)
{
    const float distance = HorizontalDistanceToCamera(position);
    if (edgeShown ? distance > drawDistance : distance >= drawDistance) {
        // The brightness keeps its old value here; that does no harm, as Render is skipped for
        // anything not visible.
        visible = 0;
        return;
    }
    visible = 1;
    // For a draw distance of 80 the light is full below 60, 1 - 10 * 4 / 80 = 0.5 at 70 and 0 at
    // 80. It therefore fades out before the clock is switched off and does not pop.
    brightness = distance < 0.75f * drawDistance ? 1.0f
                                                 : 1.0f - (distance - 0.75f * drawDistance) * 4.0f / drawDistance;
}

// The render states of the glowing dots: additive star sprites over the scene.
void SetDotStates()
{
    // Without depth writes overlapping dots do not cut into each other; the depth test set below
    // still hides them behind nearer geometry.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    // With both factors one, alpha has no part in the blend. Fading has to be done by scaling the
    // colour, as the callers do.
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_LINEAR);
    const kit::Texture* star = CCoronas::textures[0];
    // A missing star texture sets a null raster, so the dots do not pick up whatever texture was
    // bound before.
    kit::RenderStateSetRaster(star ? star->raster : nullptr);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
}

// One dot's sprite where the point projects in front of the far clip.
void AddDot(const CVector& point, float halfSize, uint8_t red, uint8_t green, uint8_t blue)
{
    CVector screen;
    float sizeX = 0.0f, sizeY = 0.0f;
    if (!CBillboards::ProjectToScreen(point, screen, sizeX, sizeY, true))
        return;
    // The projected size is that of one world unit at this depth, so it scales the half size. The
    // sprite is only buffered here; the caller has to flush.
    CBillboards::AddSprite(screen.x, screen.y, screen.z, sizeX * halfSize, sizeY * halfSize, red, green, blue, 255,
                           1.0f / screen.z, 255);
}

}  // namespace

// ---- lifetime --------------------------------------------------------------------------------------

void CSignBoards::Init()
{
    for (int32_t i = 0; i < kNumBoards; i++) {
        const BoardPlace& place = kBoards[i];
        CMessageBoard& board = boards[i];
        // Starts from the member defaults, so the scroll position and the columns of an earlier
        // session do not survive a second Init.
        board = CMessageBoard();
        board.text = kStartText;
        // Must equal the length of kStartText. Once these two characters have scrolled, the board
        // chooses its first real text.
        board.textLength = 2;
        board.position = place.position;
        board.columnStepX = place.stepX;
        board.columnStepY = place.stepY;
        board.rowStep = place.rowStep;
        board.boardType = place.type;
        board.red = place.red;
        board.green = place.green;
        board.blue = place.blue;
        board.dotSize = place.dotSize;
    }
    for (int32_t i = 0; i < kNumTowerClocks; i++) {
        const ClockPlace& place = kTowerClocks[i];
        towerClocks[i] = CTowerClock();
        towerClocks[i].position = place.position;
        towerClocks[i].faceX = place.faceX;
        towerClocks[i].faceY = place.faceY;
        towerClocks[i].drawDistance = place.drawDistance;
        towerClocks[i].handLength = place.size;
        towerClocks[i].red = place.red;
        towerClocks[i].green = place.green;
        towerClocks[i].blue = place.blue;
    }
    for (int32_t i = 0; i < kNumDigitalClocks; i++) {
        const ClockPlace& place = kDigitalClocks[i];
        digitalClocks[i] = CDigitalClock();
        digitalClocks[i].position = place.position;
        digitalClocks[i].faceX = place.faceX;
        digitalClocks[i].faceY = place.faceY;
        digitalClocks[i].drawDistance = place.drawDistance;
        digitalClocks[i].dotSpacing = place.size;
        digitalClocks[i].red = place.red;
        digitalClocks[i].green = place.green;
        digitalClocks[i].blue = place.blue;
    }
}

// Only hides the signs; their positions and texts stay, and a later Update would show those in
// range again.
void CSignBoards::Shutdown()
{
    for (CMessageBoard& board : boards)
        board.visible = 0;
    for (CTowerClock& clock : towerClocks)
        clock.visible = 0;
    for (CDigitalClock& clock : digitalClocks)
        clock.visible = 0;
}

// A visible sign is updated on every call, which is what scrolls a board, so its speed follows the
// frame rate. A hidden one is checked on one frame in eight, staggered by index: board 3 has its
// turn at frame 21, as (21 + 3) & 7 is 0. A sign can thus appear up to seven frames late.
void CSignBoards::Update()
{
    const uint32_t frame = CTimer::frameCounter;
    for (int32_t i = 0; i < kNumBoards; i++)
        if (boards[i].visible || ((frame + i) & 7) == 0)
            boards[i].Update();
    for (int32_t i = 0; i < kNumTowerClocks; i++)
        if (towerClocks[i].visible || ((frame + i) & 7) == 0)
            towerClocks[i].Update();
    for (int32_t i = 0; i < kNumDigitalClocks; i++)
        if (digitalClocks[i].visible || ((frame + i) & 7) == 0)
            digitalClocks[i].Update();
}

// Each sign sets its own render states before drawing, so the order of the three loops does not
// matter.
void CSignBoards::Render()
{
    for (CMessageBoard& board : boards)
        if (board.visible)
            board.Render();
    for (CTowerClock& clock : towerClocks)
        if (clock.visible)
            clock.Render();
    for (CDigitalClock& clock : digitalClocks)
        if (clock.visible)
            clock.Render();
}

// ---- texts -----------------------------------------------------------------------------------------

uint8_t CSignBoards::FontColumn(char character, int32_t column)
{
    // The cast gives codes 0 to 255 whether char is signed or not. Codes outside the table yield
    // an empty column, so an unknown character shows as a gap. For 'A', 33 places after the space,
    // column 1 is byte 33 * 5 + 1 = 166.
    const int32_t code = static_cast<unsigned char>(character);
    if (code < kFirstChar || code > kLastChar || column < 0 || column > 4)
        return 0;
    return font[(code - kFirstChar) * 5 + column];
}

const char* CSignBoards::ChooseText(uint8_t boardType, const char* current)
{
    // Texts are compared by pointer, not by content. The time message has one shared buffer, so it
    // counts as the same text even when its digits have changed. If every try hits the current
    // text, that text simply runs again.
    const char* text = TextOfType(boardType);
    for (int32_t tries = 1; text == current && tries < kMaxTextTries; tries++)
        text = TextOfType(boardType);
    return text;
}

const char* CSignBoards::GetTunnelNews()
{
    // Flag B outranks flag A, so it is tested first. GetBridgeNews reads the same flags in the
    // same order, which keeps the two stories at the same stage.
    if (CStats::mapProgressFlagB)
        return kTunnelOpen;
    return CStats::mapProgressFlagA ? kTunnelFirstPhaseDone : kTunnelFirstPhaseSoon;
}

const char* CSignBoards::GetBridgeNews()
{
    if (CStats::mapProgressFlagB)
        return kBridgeOpen;
    return CStats::mapProgressFlagA ? kBridgeNearlyDone : kBridgeClosed;
}

const char* CSignBoards::GetTimeMessage()
{
    // The colon at offset 14 is left alone. All boards showing this message see the new digits at
    // once, even in the middle of scrolling.
    PutTwoDigits(gTimeMessage + 12, CClock::gameHours, false);
    PutTwoDigits(gTimeMessage + 15, CClock::gameMinutes, false);
    return gTimeMessage;
}

const char* CSignBoards::GetClockText()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    // Each period lasts 1024 ms and eight make a cycle of 8192 ms: six periods of time, then two
    // of temperature. At 5000 ms the period is 4 and the time shows; at 7000 ms it is 6 and the
    // temperature shows.
    const uint32_t period = (now >> 10) & 7;
    if (period == 6 || period == 7) {
        const float minutes = static_cast<float>(CClock::gameHours * 60 + CClock::gameMinutes);
        // The factor turns 1440 minutes into one full circle, so the curve repeats daily. It is
        // lowest, 7, shortly before 4:00 and peaks just under 19 shortly before 16:00; noon gives
        // 13 + 3.2, cut to 16.
        const int32_t temperature = static_cast<int32_t>(13.0f - 6.0f * std::cos(minutes * 0.0043611f - 1.0f));
        PutTwoDigits(gClockText, temperature, true);
        gClockText[2] = ' ';
        gClockText[3] = '@';
        gClockText[4] = 'C';
    } else {
        PutTwoDigits(gClockText, CClock::gameHours, false);
        // Bit 512 flips every 512 ms, so the colon blinks about once a second.
        gClockText[2] = (now & 512) ? ':' : ' ';
        PutTwoDigits(gClockText + 3, CClock::gameMinutes, false);
    }
    return gClockText;
}

// ---- message boards ------------------------------------------------------------------------------

void CMessageBoard::Update()
{
    const float distance = HorizontalDistanceToCamera(position);
    // Out of range the method returns before scrolling, so the board later resumes its text where
    // it stopped.
    if (distance > kDrawDistance) {
        visible = 0;
        return;
    }
    visible = 1;
    // Full up to 75 units, then falling by 0.04 per unit: 0.4 at 90 and 0 at 100. The draw
    // distance must not exceed 100, or the brightness would turn negative and Render's casts to
    // bytes would go out of range.
    brightness = distance < 75.0f ? 1.0f : 1.0f - (distance - 75.0f) * 4.0f * 0.01f;

    updateCount++;
    // Eight updates make one character: columns 0 to 4 come from the font and 5 to 7 are the gap.
    // The character index moves on only when a new group of eight begins.
    const int32_t column = updateCount & 7;
    if (column == 0) {
        charIndex++;
        if (charIndex >= textLength) {
            text = CSignBoards::ChooseText(boardType, text);
            // Text and length must change together, since the length guards every read of the text
            // below.
            textLength = static_cast<int32_t>(std::strlen(text));
            charIndex = 0;
        }
    }

    // Moves the window one column towards index 0, dropping the oldest. A forward copy is right
    // for this overlap because the destination starts before the source.
    std::copy(columns + 1, columns + kColumns, columns);
    const bool inText = text && charIndex >= 0 && charIndex < textLength;
    columns[kColumns - 1] = column < 5 && inText ? CSignBoards::FontColumn(text[charIndex], column) : 0;

    // Three of the 256 values spoil the new column: blank, a fixed pattern or inverted. The fault
    // is stored, so it travels across the board with the text. The bits this sets above bit 4 are
    // ignored by Render.
    const int32_t glitch = GetRandomNumber() & 255;
    if (glitch == 13)
        columns[kColumns - 1] = 0;
    else if (glitch == 227)
        columns[kColumns - 1] = 227;
    else if (glitch == 100)
        columns[kColumns - 1] = static_cast<uint8_t>(~columns[kColumns - 1]);
}

void CMessageBoard::Render()
{
    // The sphere is centred on the starting end of the board, so it has to reach the far end. The
    // sum of the absolute steps is at least the true step length; a step of 0.5 gives a radius of
    // 20.
    const float radius = 2.0f * (std::fabs(columnStepX) + std::fabs(columnStepY)) * 20.0f;
    if (!TheCamera.IsSphereVisible(position, radius))
        return;
    CBillboards::StoreScreenDepthRange();
    // The fade goes into the colour because of the additive blend: 255 at brightness 0.4 becomes
    // 102.
    const uint8_t brightRed = static_cast<uint8_t>(static_cast<float>(red) * brightness);
    const uint8_t brightGreen = static_cast<uint8_t>(static_cast<float>(green) * brightness);
    const uint8_t brightBlue = static_cast<uint8_t>(static_cast<float>(blue) * brightness);
    SetDotStates();
    // Starts at 1 because the afterglow looks at column i - 1. Column 0 is not drawn itself; it
    // only feeds the glow of column 1.
    for (int32_t i = 1; i < kColumns; i++) {
        for (int32_t j = 0; j < 5; j++) {
            // The dead dots stay at fixed places while the text moves past: column 27 in row 1, 22
            // in row 2, 17 in row 3, 12 in row 4.
            if (((i + 5 * j) & 31) == 0)
                continue;  // a dead dot of the board
            const CVector dot = position + CVector(columnStepX, columnStepY, 0.0f) * static_cast<float>(i) +
                                CVector(0.0f, 0.0f, rowStep * static_cast<float>(j));
            if (columns[i] & (1 << j))
                AddDot(dot, dotSize, brightRed, brightGreen, brightBlue);
            else if (columns[i - 1] & (1 << j))  // the afterglow of a dot that has just scrolled on
                AddDot(dot, dotSize * 0.8f, brightRed / 2, brightGreen / 2, brightBlue / 2);
        }
    }
    // The buffered sprites must be drawn before the next sign changes the render states.
    CBillboards::FlushBuffer();
}

// ---- clocks ------------------------------------------------------------------------------------------

void CTowerClock::Update()
{
    // At exactly the draw distance the clock still counts as visible, with brightness 0.
    UpdateClockRange(position, drawDistance, true, visible, brightness);
}

void CTowerClock::Render()
{
    if (!TheCamera.IsSphereVisible(position, handLength))
        return;
    constexpr float kTwoPi = 6.2831855f;
    // Counts minutes over a 12-hour turn, so the hand creeps between the hours. 15:00 gives 900 /
    // 720 = 1.25 turns, which sine and cosine bring back to a quarter turn.
    const float hourAngle = static_cast<float>(CClock::gameHours * 60 + CClock::gameMinutes) * kTwoPi / 720.0f;
    // Seconds are included, so the minute hand glides instead of jumping once a minute.
    const float minuteAngle = static_cast<float>(CClock::gameMinutes * 60 + CClock::gameSeconds) * kTwoPi / 3600.0f;
    // Unlike the dots, the hands write depth and blend by alpha, so the fade goes into alpha here
    // and the colour stays as it is.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_LINEAR);
    kit::RenderStateSetRaster(nullptr);
    const uint8_t alpha = static_cast<uint8_t>(255.0f * std::clamp(brightness, 0.0f, 1.0f));
    const uint32_t colour = kit::PackColour(red, green, blue, alpha);
    // Angle 0 points straight up and a quarter turn points along the face direction.
    const auto handEnd = [&](float length, float angle) {
        return position + CVector(faceX * std::sin(angle), faceY * std::sin(angle), std::cos(angle)) * length;
    };
    // Two separate lines of two points each, so the centre appears twice: first the minute hand,
    // then the hour hand at three quarters of its length.
    const CVector ends[4] = {position, handEnd(handLength, minuteAngle), position,
                             handEnd(0.75f * handLength, hourAngle)};
    kit::Im3DVertex vertices[4];
    for (int32_t k = 0; k < 4; k++) {
        vertices[k].position = {ends[k].x, ends[k].y, ends[k].z};
        vertices[k].colour = colour;
    }
    // No matrix is passed, as the points are already in world space. When the transform fails
    // nothing is drawn, and Im3DEnd is called only after a success.
    if (kit::Im3DTransform(vertices, 4, nullptr, 0)) {
        kit::Im3DRenderLine(0, 1);
        kit::Im3DRenderLine(2, 3);
        kit::Im3DEnd();
    }
}

// A digital clock goes out of sight already at its draw distance.
void CDigitalClock::Update()
{
    UpdateClockRange(position, drawDistance, false, visible, brightness);
}

void CDigitalClock::Render()
{
    // The text runs from the position to one side. Its last dot lies (8 * 4 + 4) * 0.125 = 4.5
    // spacings along and 0.5 up, just inside the radius of 5.
    if (!TheCamera.IsSphereVisible(position, 5.0f * dotSpacing))
        return;
    CBillboards::StoreScreenDepthRange();
    SetDotStates();
    // A new factor from 768 / 1024 = 0.75 to just under 1 on every draw, the same for all dots of
    // the clock. It stays below 1, so the colours cannot overflow a byte.
    const float flicker = static_cast<float>((GetRandomNumber() & 255) + 768) * brightness / 1024.0f;
    const uint8_t dotRed = static_cast<uint8_t>(static_cast<float>(red) * flicker);
    const uint8_t dotGreen = static_cast<uint8_t>(static_cast<float>(green) * flicker);
    const uint8_t dotBlue = static_cast<uint8_t>(static_cast<float>(blue) * flicker);
    const char* text = CSignBoards::GetClockText();
    const float step = 0.125f * dotSpacing;
    // The five characters of GetClockText; a longer text there would need a larger count here and
    // a larger visibility radius.
    for (int32_t n = 0; n < 5; n++) {
        for (int32_t c = 0; c < 5; c++) {
            const uint8_t bits = CSignBoards::FontColumn(text[n], c);
            for (int32_t j = 0; j < 5; j++) {
                if (!(bits & (1 << j)))
                    continue;
                // Each character takes eight steps, five columns and a gap of three, as on the
                // message boards. With a spacing of 0.8 a step is 0.1, so column 2 of character 1
                // lies 10 * 0.1 = 1 unit along.
                const float along = static_cast<float>(8 * n + c) * step;
                const CVector dot = position + CVector(faceX * along, faceY * along, static_cast<float>(j) * step);
                // For a spacing of 0.8 the half size is 0.096, almost a whole step, so
                // neighbouring dots run together into strokes.
                AddDot(dot, dotSpacing * 0.12f, dotRed, dotGreen, dotBlue);
            }
        }
    }
    CBillboards::FlushBuffer();
}
