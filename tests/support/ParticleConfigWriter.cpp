/*
 * Turns particle types into text lines, collected in call order beside comments and raw lines.
 * Type and PlainTypes both go through ParticleTypeLine, so the column order is set in one place.
 * Text adds the line ends and leaves the collected lines unchanged.
 */
#include "support/ParticleConfigWriter.h"

#include "support/TextFile.h"

namespace test {

namespace {

// The overloads let the token list treat int and float columns alike. An unsigned value would be
// ambiguous between them, which is why the flags call std::to_string directly.
std::string Number(int value)
{
    return std::to_string(value);
}

std::string Number(float value)
{
    return NumberText(value);
}

}  // namespace

std::string ParticleTypeLine(const ParticleTypeColumns& c)
{
    // The order of this list is the file's column order; the fields carry no labels, so a swapped
    // pair would still look like a well-formed line.
    const std::string tokens[] = {
        c.name,
        Number(c.startRed),
        Number(c.startGreen),
        Number(c.startBlue),
        Number(c.colourVariation),
        Number(c.endRed),
        Number(c.endGreen),
        Number(c.endBlue),
        Number(c.colourFadeTime),
        Number(c.defaultSize),
        Number(c.sizeChange),
        Number(c.intensityStart),
        Number(c.intensityDelay),
        Number(c.intensityStep),
        Number(c.alphaStart),
        Number(c.alphaDelay),
        Number(c.alphaStep),
        Number(c.swirlAngleStart),
        Number(c.swirlAngleDelay),
        Number(c.swirlAngleStep),
        Number(c.swirlRadiusStart),
        Number(c.swirlRadiusDelay),
        Number(c.swirlRadiusStep),
        Number(c.frameDelay),
        Number(c.firstFrame),
        Number(c.lastFrame),
        Number(c.spinSpeed),
        Number(c.gravity),
        Number(c.frictionCode),
        Number(c.lifeSpan),
        Number(c.positionJitter),
        Number(c.velocityJitter),
        Number(c.sizeChangeJitter),
        Number(c.spinJitter),
        Number(c.lifeJitter),
        Number(c.stretch),
        Number(c.createRange),
        std::to_string(c.flags),
    };
    std::string line;
    for (const std::string& token : tokens) {
        // The blank goes in front of every token once the line has text, so none leads or trails.
        if (!line.empty())
            line += ' ';
        line += token;
    }
    return line;
}

void ParticleConfigWriter::Comment(const std::string& text)
{
    mLines.push_back(";" + text);
}

void ParticleConfigWriter::Type(const ParticleTypeColumns& columns)
{
    mLines.push_back(ParticleTypeLine(columns));
}

// Numbers start at 0 on each call: a count of 3 gives type0, type1 and type2. A second call needs
// another prefix to keep the names distinct.
void ParticleConfigWriter::PlainTypes(int count, const std::string& prefix)
{
    for (int i = 0; i < count; ++i) {
        ParticleTypeColumns columns;
        columns.name = prefix + std::to_string(i);
        Type(columns);
    }
}

void ParticleConfigWriter::Raw(const std::string& line)
{
    mLines.push_back(line);
}

void ParticleConfigWriter::End()
{
    mLines.push_back(";the end");
}

std::string ParticleConfigWriter::Text(bool crlf) const
{
    return TextLines(mLines, crlf ? LineEnd::CrLf : LineEnd::Lf);
}

}  // namespace test
