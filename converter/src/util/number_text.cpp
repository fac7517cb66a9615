/*
 * Passes the library's public number formatting and rounding on to shared helpers.
 */
#include "dravel/number_text.h"

#include "util/values.h"

namespace dravel {

std::string document_number_text(double value) { return number_text(value); }

double round_to_thousandths(double value) { return round3(value); }

}  // namespace dravel
