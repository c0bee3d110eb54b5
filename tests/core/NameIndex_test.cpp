#include "core/NameIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each look-up answers as a scan of the names in order would: the first or the last place whose
// name equals the one asked for without regard to case.
TEST(NameIndex, FindsThePlaceAScanInOrderWouldFind)
{
    const char* const names[] = {"Spine", "head", nullptr, "L_Hand", "HEAD", "r_hand", "", "spine1", "Head"};
    const CNameIndex first(names, 9, CNameIndex::Keep::First);
    const CNameIndex last(names, 9, CNameIndex::Keep::Last);
    struct Case
    {
        const char* name;
        int32_t first;
        int32_t last;
    };
    const Case cases[] = {
        {"head", 1, 8},   {"HeAd", 1, 8},   {"spine", 0, 0},  {"SPINE1", 7, 7}, {"l_hand", 3, 3},
        {"R_HAND", 5, 5}, {"", 6, 6},       {"spin", -1, -1}, {"hand", -1, -1}, {"spine12", -1, -1},
        {"zzz", -1, -1},  {nullptr, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first.Find(c.name), c.first) << (c.name ? c.name : "(null)");
        EXPECT_EQ(last.Find(c.name), c.last) << (c.name ? c.name : "(null)");
    }
}

// Many names, each given twice in another case: every one is found at its first or last place.
TEST(NameIndex, ManyNamesAreEachFoundAtTheirOwnPlace)
{
    std::vector<std::string> names;
    for (int i = 0; i < 300; i++)
        names.push_back("Bone" + std::to_string(i));
    for (int i = 0; i < 300; i++)
        names.push_back("BONE" + std::to_string(i));
    std::vector<const char*> pointers;
    for (const std::string& name : names)
        pointers.push_back(name.c_str());
    const CNameIndex first(pointers.data(), int32_t(pointers.size()), CNameIndex::Keep::First);
    const CNameIndex last(pointers.data(), int32_t(pointers.size()), CNameIndex::Keep::Last);
    for (int i = 0; i < 300; i++) {
        const std::string asked = "bone" + std::to_string(i);
        EXPECT_EQ(first.Find(asked.c_str()), i) << asked;
        EXPECT_EQ(last.Find(asked.c_str()), 300 + i) << asked;
    }
    EXPECT_EQ(first.Find("bone300"), -1);
    EXPECT_EQ(last.Find("bone"), -1);
}

TEST(NameIndex, AnEmptyListFindsNothing)
{
    EXPECT_EQ(CNameIndex().Find("head"), -1);
    EXPECT_EQ(CNameIndex(nullptr, 4, CNameIndex::Keep::First).Find("head"), -1);
    const char* const none[] = {nullptr, nullptr};
    EXPECT_EQ(CNameIndex(none, 2, CNameIndex::Keep::Last).Find(""), -1);
}

}  // namespace
