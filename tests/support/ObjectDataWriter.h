// "OBJECT.DAT" for tests and the sample city: one line per object model, its name and ten values
// (mass, turn mass, air resistance, elasticity, percent under water afloat, uproot limit, damage
// multiplier, damage effect, collision kind, query flag), ";" comment lines, raw lines and the
// "*" that ends the table.
#pragma once

#include <string>
#include <vector>

namespace test {

struct ObjectDataColumns
{
    std::string name = "object";
    float mass = 10.0f;
    float turnMass = 50.0f;
    float airResistance = 0.99f;
    float elasticity = 0.1f;
    float percentSubmerged = 50.0f;
    float uprootLimit = 100.0f;
    float damageMultiplier = 1.0f;
    int damageEffect = 0;
    int collisionKind = 0;
    int queryFlag = 0;
};

class ObjectDataWriter
{
public:
    // A comment line (";" and the text).
    void Comment(const std::string& text);
    // A data line, its fields joined by the separator.
    void Object(const ObjectDataColumns& columns, const std::string& separator = ", ");
    // A line exactly as given.
    void Raw(const std::string& line);
    // The end marker "*" on a line of its own.
    void End();
    // Every line followed by "\n", or by "\r\n" with `crlf`.
    std::string Text(bool crlf = false) const;

private:
    std::vector<std::string> mLines;
};

}  // namespace test
