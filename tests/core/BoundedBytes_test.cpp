#include "core/BoundedBytes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/Vector.h"

namespace {

TEST(BoundedBytes, ValuesRoundTripLittleEndian)
{
    std::string bytes;
    CBoundedWriter writer(bytes);
    writer.U8(0xAB);
    writer.I16(-2);
    writer.U32(0x01020304u);
    writer.I32(-7);
    writer.U64(0x1122334455667788ull);
    writer.F32(1.5f);
    writer.Vector(CVector(1.0f, -2.0f, 3.0f));
    writer.Name("plane", 8);
    ASSERT_FALSE(writer.Failed());
    ASSERT_EQ(bytes.size(), 1u + 2 + 4 + 4 + 8 + 4 + 12 + 8);
    // Little-endian whatever the machine.
    EXPECT_EQ(static_cast<uint8_t>(bytes[3]), 0x04);
    EXPECT_EQ(static_cast<uint8_t>(bytes[6]), 0x01);

    CBoundedReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.U8(), 0xAB);
    EXPECT_EQ(reader.I16(), -2);
    EXPECT_EQ(reader.U32(), 0x01020304u);
    EXPECT_EQ(reader.I32(), -7);
    EXPECT_EQ(reader.U64(), 0x1122334455667788ull);
    EXPECT_EQ(reader.F32(), 1.5f);
    const CVector v = reader.Vector();
    EXPECT_EQ(v.y, -2.0f);
    char name[16];
    EXPECT_TRUE(reader.Name(name, sizeof(name), 8));
    EXPECT_STREQ(name, "plane");
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_FALSE(reader.Failed());
}

TEST(BoundedBytes, AReadPastTheEndFailsAndStaysFailed)
{
    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    CBoundedReader reader(data, sizeof(data));
    EXPECT_EQ(reader.U32(), 0x04030201u);
    EXPECT_EQ(reader.U32(), 0u);  // only two bytes left
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(reader.U8(), 0u);  // failed for good, though a byte remains
    EXPECT_EQ(reader.Position(), 4u);

    CBoundedReader skipper(data, sizeof(data));
    EXPECT_FALSE(skipper.Skip(UINT64_MAX));
    EXPECT_TRUE(skipper.Failed());

    CBoundedReader sub(data, sizeof(data));
    CBoundedReader part = sub.Sub(4);
    EXPECT_EQ(part.Size(), 4u);
    EXPECT_EQ(part.U32(), 0x04030201u);
    EXPECT_TRUE(sub.Sub(3).Failed());
    EXPECT_TRUE(sub.Failed());

    uint8_t out[4] = {9, 9, 9, 9};
    CBoundedReader shortRead(data, 3);
    EXPECT_FALSE(shortRead.Bytes(out, 4));
    EXPECT_EQ(out[0], 0);
}

TEST(BoundedBytes, NamesAreCutAtTheirField)
{
    struct Case
    {
        const char* stored;  // written into an 8-byte field
        size_t capacity;
        const char* read;
    };
    const Case cases[] = {
        {"abc", 16, "abc"},
        {"abcdefgh", 16, "abcdefgh"},     // fills the field: no terminator stored
        {"abcdefghijk", 16, "abcdefgh"},  // longer than the field: cut by the writer
        {"abcdefgh", 4, "abc"},           // longer than the reader's buffer
        {"", 16, ""},
    };
    for (const Case& c : cases) {
        std::string bytes;
        CBoundedWriter writer(bytes);
        writer.Name(c.stored, 8);
        writer.U8(0x7F);  // a byte after the field that must not be read as part of the name
        ASSERT_EQ(bytes.size(), 9u);
        CBoundedReader reader(bytes.data(), bytes.size());
        char name[16];
        EXPECT_TRUE(reader.Name(name, c.capacity, 8));
        EXPECT_STREQ(name, c.read) << c.stored;
        EXPECT_EQ(reader.U8(), 0x7F);
    }
}

TEST(BoundedBytes, AWritePastTheCapacityIsRefused)
{
    uint8_t buffer[6] = {};
    CBoundedWriter writer(buffer, sizeof(buffer));
    writer.U32(0xFFFFFFFFu);
    writer.U32(0x11111111u);  // two bytes left: refused, nothing written
    EXPECT_TRUE(writer.Failed());
    EXPECT_EQ(buffer[4], 0);
    writer.U8(1);  // failed for good
    EXPECT_EQ(buffer[4], 0);

    std::string bytes = "xy";
    CBoundedWriter limited(bytes, 3);
    limited.U16(0x0102);
    limited.U16(0x0304);
    EXPECT_TRUE(limited.Failed());
    EXPECT_EQ(bytes.size(), 4u);  // the existing bytes and the one value that fitted
}

TEST(BoundedBytes, SizesArePatchedAfterwards)
{
    std::vector<uint8_t> bytes;
    CBoundedWriter writer(bytes);
    writer.U32(0);
    writer.Zeros(10);
    writer.PatchU32(0, static_cast<uint32_t>(writer.Position()));
    EXPECT_FALSE(writer.Failed());
    CBoundedReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.U32(), 14u);
    writer.PatchU32(12, 1);  // runs past what was written
    EXPECT_TRUE(writer.Failed());
}

}  // namespace
