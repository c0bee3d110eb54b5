// The game's own sample data folder, written through the test-support writers: the data version
// stamp, the English text table with every key the game looks up, and the fonts' texture
// dictionary with glyphs drawn by code. The same bytes on every run.
#pragma once

#include <string>
#include <vector>

#include "support/LanguageFileWriter.h"

namespace test {

// The English texts of the sample folder.
const std::vector<LanguageEntry>& SampleEnglishTexts();

// The bytes of the fonts' dictionary: "font2", "pager" and "font1" with their mask names.
std::vector<uint8_t> SampleFontDictionary();

// Writes the folder (made when missing). False, with what failed in `error`, when a file
// cannot be written.
bool WriteSampleCity(const std::string& folder, std::string* error = nullptr);

}  // namespace test
