#pragma once

// Numbers as the documents write them, for words about a panel that show its
// numbers the way its document does.

#include <string>

namespace dravel {

// The shortest text that reads back as the same value, in plain positional
// notation ("2", "-0", "NaN", "inf"), as every number of a written document
// is given.
std::string document_number_text(double value);

// The value rounded to thousandths, halves away from zero, as the documents
// round sizes.
double round_to_thousandths(double value);

}  // namespace dravel
