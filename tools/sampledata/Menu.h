// The front-end menu of the sample folder: its two sprite dictionaries, drawn by code
// ("MODELS/FRONTEND.TXD": panels, icons, arrows and the radio station badges; "MODELS/MENU.TXD":
// the screens' backgrounds, the logos, the cursor and the scroll buttons), and the menu's texts,
// which the text family puts in the English table.
#pragma once

#include <cstdint>
#include <vector>

#include "support/LanguageFileWriter.h"

namespace sample {

const std::vector<test::LanguageEntry>& SampleMenuTexts();
std::vector<uint8_t> SampleFrontendDictionary();
std::vector<uint8_t> SampleMenuDictionary();

}  // namespace sample
