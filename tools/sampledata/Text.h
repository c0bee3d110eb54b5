// The texts and fonts of the sample folder: the English text table with every key the game
// looks up ("TEXT/ENGLISH.LNG") and the fonts' texture dictionary with glyphs drawn by code
// ("models/FONTS.TXD").
#pragma once

#include <cstdint>
#include <vector>

#include "support/LanguageFileWriter.h"

namespace sample {

// The English texts of the sample folder.
const std::vector<test::LanguageEntry>& SampleEnglishTexts();

// The bytes of the fonts' dictionary: "font2", "pager" and "font1" with their mask names.
std::vector<uint8_t> SampleFontDictionary();

}  // namespace sample
