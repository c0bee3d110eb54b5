// "DATA\WEAPON.DAT" for tests and the sample city: one line per weapon with its 22 columns in the
// file's order (the clip times in frames), '#' comment lines (indented when asked), raw lines and
// the "ENDWEAPONDATA" line that ends the table.
#pragma once

#include <string>
#include <vector>

namespace test {

// The columns of one weapon line, in order.
struct WeaponDataColumns
{
    std::string name = "Colt45";
    std::string fireType = "INSTANT_HIT";
    float range = 30.0f;
    int firingRate = 250;
    int reloadTime = 1000;
    int clipSize = 17;
    int damage = 25;
    float speed = 0.0f;
    float radius = 0.0f;
    float lifeSpan = 0.0f;
    float spread = 0.0f;
    float fireOffsetX = 0.0f, fireOffsetY = 0.5f, fireOffsetZ = 0.6f;
    std::string clip = "WEAPON_hgun_body";
    std::string secondClip = "null";
    float clipFrames[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // in frames of 1/30 s
    int modelId = -1;
    int flags = 0;
};

// The 22 tokens of the columns, separated by `separator`.
std::string WeaponDataLine(const WeaponDataColumns& columns, const std::string& separator = " ");

class WeaponDataWriter
{
public:
    // A comment line: `indent`, '#' and the text.
    void Comment(const std::string& text, const std::string& indent = "");
    // A weapon line.
    void Weapon(const WeaponDataColumns& columns);
    // A line exactly as given.
    void Raw(const std::string& line);
    // The line "ENDWEAPONDATA".
    void End();
    // Every line followed by "\n", or by "\r\n" with `crlf`.
    std::string Text(bool crlf = false) const;

private:
    std::vector<std::string> mLines;
};

}  // namespace test
