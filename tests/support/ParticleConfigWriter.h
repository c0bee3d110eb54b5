// "PARTICLE.CFG" for tests and the sample city: one data line per particle type with its 38
// columns in the file's order, comment lines, raw lines and the end marker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// The columns of one data line, in order (column 0 is the name).
struct ParticleTypeColumns
{
    std::string name = "type";
    int startRed = 255, startGreen = 255, startBlue = 255;
    int colourVariation = 0;
    int endRed = 255, endGreen = 255, endBlue = 255;
    int colourFadeTime = 0;
    float defaultSize = 0.5f;
    float sizeChange = 0.0f;
    int intensityStart = 255, intensityDelay = 0, intensityStep = 0;
    int alphaStart = 255, alphaDelay = 0, alphaStep = 0;
    int swirlAngleStart = 0, swirlAngleDelay = 0, swirlAngleStep = 0;
    float swirlRadiusStart = 0.0f;
    int swirlRadiusDelay = 0;
    float swirlRadiusStep = 0.0f;
    int frameDelay = 0, firstFrame = 0, lastFrame = 0;
    int spinSpeed = 0;
    float gravity = 0.0f;
    int frictionCode = 1;
    int lifeSpan = 1000;
    float positionJitter = 0.0f, velocityJitter = 0.0f, sizeChangeJitter = 0.0f;
    int spinJitter = 0, lifeJitter = 0;
    float stretch = 0.0f;
    float createRange = 0.0f;
    uint32_t flags = 0;
};

// The 38 tokens of the columns, separated by single blanks.
std::string ParticleTypeLine(const ParticleTypeColumns& columns);

class ParticleConfigWriter
{
public:
    // A comment line (";" and the text).
    void Comment(const std::string& text);
    // A data line.
    void Type(const ParticleTypeColumns& columns);
    // `count` data lines of a plain type named "<prefix><number>".
    void PlainTypes(int count, const std::string& prefix = "type");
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
