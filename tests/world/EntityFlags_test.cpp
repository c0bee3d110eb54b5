/*
 * Checks how named flags map to the numbered bytes that SetByte and GetByte exchange. One test
 * sends raw bytes through and looks for lost or leaking bits, while the other sets one named flag
 * at a time and looks for its bit. The round trip would still pass if two flags of a byte changed
 * places, so the table of names pins their positions.
 */
#include <gtest/gtest.h>

#include "world/EntityFlags.h"

TEST(EntityFlags, EachFlagByteUnpacksAndPacksBackUnchanged)
{
    for (int number = 1; number <= 4; number++) {
        // An int counter lets the loop end: a uint8_t would wrap from 255 to 0 and never reach
        // 256.
        for (int value = 0; value < 256; value++) {
            EntityFlags flags;
            flags.SetByte(number, static_cast<uint8_t>(value));
            EXPECT_EQ(flags.GetByte(number), value) << "byte " << number;
            for (int other = 1; other <= 5; other++) {
                if (other != number) {
                    EXPECT_EQ(flags.GetByte(other), 0) << "byte " << number << " leaked into " << other;
                }
            }
        }
    }
    // The fifth byte holds one flag.
    EntityFlags flags;
    // The seven bits without a flag are lost in the round trip, so 0xFF reads back as 0x01.
    flags.SetByte(5, 0xFF);
    EXPECT_EQ(flags.GetByte(5), 0x01);
    EXPECT_TRUE(flags.fadeMark);
}

TEST(EntityFlags, NamedFlagsSitAtTheirBits)
{
    struct Case
    {
        const char* name;
        // Lambdas without captures convert to this plain function pointer.
        void (*set)(EntityFlags&);
        int byte;
        uint8_t bit;
    };
    const Case cases[] = {
        {"usesCollision", [](EntityFlags& f) { f.usesCollision = true; }, 1, 0x01},
        {"isStatic", [](EntityFlags& f) { f.isStatic = true; }, 1, 0x04},
        {"recordsContacts", [](EntityFlags& f) { f.recordsContacts = true; }, 1, 0x80},
        {"isVisible", [](EntityFlags& f) { f.isVisible = true; }, 2, 0x04},
        {"hadCollision", [](EntityFlags& f) { f.hadCollision = true; }, 2, 0x08},
        {"isBigBuilding", [](EntityFlags& f) { f.isBigBuilding = true; }, 2, 0x40},
        {"bulletProof", [](EntityFlags& f) { f.bulletProof = true; }, 3, 0x01},
        {"hidesWhatStandsOnIt", [](EntityFlags& f) { f.hidesWhatStandsOnIt = true; }, 3, 0x80},
        {"removeOnUpdate", [](EntityFlags& f) { f.removeOnUpdate = true; }, 4, 0x01},
        {"floats", [](EntityFlags& f) { f.floats = true; }, 4, 0x08},
        {"skipDraw", [](EntityFlags& f) { f.skipDraw = true; }, 4, 0x80},
        {"fadeMark", [](EntityFlags& f) { f.fadeMark = true; }, 5, 0x01},
    };
    for (const Case& c : cases) {
        EntityFlags flags;
        c.set(flags);
        // The bytes without the flag must read 0, so this also relies on new EntityFlags starting
        // clear.
        for (int byte = 1; byte <= 5; byte++)
            EXPECT_EQ(flags.GetByte(byte), byte == c.byte ? c.bit : 0) << c.name << " byte " << byte;
    }
}
