// The data version stamp that the game looks for in "models\coll\peds.col" before it starts:
// character i of the text is the byte at 48 + 29 i of the file plus 0x3D, up to a character that
// comes out as zero. The text is "KRV3 DATA " followed by the version.
#pragma once

#include <cstddef>
#include <string>

namespace test {

class TempFolder;

// A file that hides `text`; without `terminated` the text has no end mark, and a non-zero `size`
// cuts or pads the file to that many bytes.
std::string VersionStampFile(const std::string& text, bool terminated = true, size_t size = 0);
// Writes "<gameFolder>/models/coll/peds.col" with a valid stamp below the temporary folder.
void WriteVersionStamp(const TempFolder& folder, const std::string& gameFolder);

}  // namespace test
