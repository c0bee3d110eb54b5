// CRGBA: a colour of four bytes.
#pragma once

#include <cstdint>

// Holds four 8-bit channels, all zero by default, packed without padding so that one colour takes
// exactly four bytes.
class CRGBA
{
public:
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr CRGBA() = default;
    constexpr CRGBA(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr bool operator==(const CRGBA&) const = default;
};

static_assert(sizeof(CRGBA) == 4);
