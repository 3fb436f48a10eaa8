#pragma once
// The About page's credits: lines of their own, one a row, joined by line
// breaks.

#include <string>

namespace samplecontent {

// The credits: who made the game and the packages it is built on, each
// with its licence, short lines that fit the page in any language.
const std::string& SampleCreditsText();

}  // namespace samplecontent
