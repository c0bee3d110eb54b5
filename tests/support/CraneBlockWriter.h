// The cranes' block of a saved game, written field by field at its offsets: the count, the military
// mask and 8 records of 128 bytes, the building, hook and hooked vehicle as pool slot + 1.
#pragma once

#include <cstdint>
#include <vector>

namespace test {

struct CraneBlockRecord
{
    uint32_t building = 0;  // building pool slot + 1, 0 none
    uint32_t hook = 0;      // object pool slot + 1
    int32_t audioEntity = -1;
    float zone[4] = {};     // x1, x2, y1, y2
    float drop[3] = {};
    float dropHeading = 0.0f;
    float pickupAngle = 0.0f, dropAngle = 0.0f;
    float pickupDistance = 0.0f, dropDistance = 0.0f;
    float pickupHeight = 0.0f, dropHeight = 0.0f;
    float armAngle = 0.0f;
    float hookDistance = 20.0f, hookHeight = 20.0f;
    float hookTarget[3] = {};
    float hookPosition[3] = {};
    float swing[2] = {};
    uint32_t vehicle = 0;   // vehicle pool slot + 1
    uint32_t timer = 0;
    uint8_t activity = 0, status = 0, delivered = 0, crusher = 0, military = 0, wasMilitary = 0, type = 1;
};

// The 1032 bytes; records beyond those given are zero.
std::vector<uint8_t> WriteCraneBlock(int32_t count, uint32_t mask, const std::vector<CraneBlockRecord>& records);

}  // namespace test
