// A font dictionary for pixel tests: the three fonts ("font2", "pager", "font1" with their mask
// names), 512 x 256, solid white in every cell, so that a printed character fills its quad.
#pragma once

#include <string>

namespace test {

std::string SolidFontDictionary();

}  // namespace test
