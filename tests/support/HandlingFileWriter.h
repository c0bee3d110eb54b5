// "DATA\HANDLING.CFG" for tests and the sample city: one line per vehicle with its 32 columns in
// the file's order (or only the first few of them), ';' comment lines, raw lines and the
// ";the end" line that ends the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// The columns of one vehicle line, in order, in the file's own units.
struct HandlingColumns
{
    std::string identifier = "LANDSTAL";
    float mass = 1500.0f;
    float width = 2.0f, length = 4.5f, height = 1.5f;
    float centreOfMassX = 0.0f, centreOfMassY = 0.0f, centreOfMassZ = -0.2f;
    int percentSubmerged = 75;
    float tractionMultiplier = 0.8f;
    float tractionLoss = 0.85f;
    float tractionBias = 0.5f;
    int numberOfGears = 4;
    float maxVelocity = 160.0f;
    float engineAcceleration = 20.0f;
    std::string driveType = "R";
    std::string secondType = "P";
    float brakeDeceleration = 6.0f;
    float column18 = 0.5f;
    int column19 = 0;
    float steeringLock = 30.0f;
    float suspensionForceLevel = 1.2f;
    float suspensionDamping = 0.1f;
    float seatOffsetDistance = 0.25f;
    float collisionDamageMultiplier = 0.6f;
    int64_t monetaryValue = 15000;
    float suspensionUpperLimit = 0.25f;
    float suspensionLowerLimit = -0.15f;
    float suspensionBias = 0.5f;
    uint32_t modelFlags = 0;  // written in hexadecimal
    int frontLights = 0;
    int rearLights = 0;
    int columnsWritten = 32;  // a shorter line holds only the first columns
};

// The tokens of the columns, separated by `separator`.
std::string HandlingLine(const HandlingColumns& columns, const std::string& separator = " ");

class HandlingFileWriter
{
public:
    // A comment line: ';' and the text.
    void Comment(const std::string& text);
    // A vehicle line.
    void Vehicle(const HandlingColumns& columns, const std::string& separator = " ");
    // A line exactly as given.
    void Raw(const std::string& line);
    // The line ";the end".
    void End();
    // Every line followed by "\n", or by "\r\n" with `crlf`.
    std::string Text(bool crlf = false) const;

private:
    std::vector<std::string> mLines;
};

}  // namespace test
