// Writes the pay phones' save block field by field: the phone count and the script phone count
// (int32), 50 records of 52 bytes (position, six 4-byte message fields, the time the repeated
// messages were last shown, the building as its pool slot + 1, the state, the near byte and 3
// bytes of padding), then, when asked, the six 8-byte message keys of each of the 50 records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct PayPhoneRecordFields
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::array<uint32_t, 6> messageFields{};  // the game writes 0
    uint32_t repeatedMessageTime = 0;
    uint32_t building = 0;  // pool slot + 1; 0 for none
    int32_t state = 0;
    uint8_t near = 0;
    std::array<std::string, 6> keys;  // written cut or padded to 8 bytes
};

struct PayPhoneBlockFields
{
    int32_t phoneCount = 0;
    int32_t scriptPhoneCount = 0;
    std::vector<PayPhoneRecordFields> records;  // the first 50 are written, the rest zeros
    bool withKeys = true;                       // the 2400 bytes of keys after the records
};

std::vector<uint8_t> WritePayPhoneBlock(const PayPhoneBlockFields& fields);

}  // namespace test
