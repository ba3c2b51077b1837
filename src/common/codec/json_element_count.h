// How many elements the arrays of a JSON document hold, counted without building it.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmoran {

// The elements of every array of `input`, at every depth, that begin before the first token
// that the scanner refuses: each is counted once its first token has been read (a whole
// scalar, or an opening bracket within the nesting budget). Only the syntax is checked, as the
// scanner's skip checks it (no UTF-8 check of strings, no range of numbers), and arrays and
// objects nest at most 127 deep, as in every JSON read: the scan stops at a bracket that would
// open a 128th level. Nothing follows the outermost value in the count. The scan neither
// allocates, but for the text of the failure it stops at, nor recurses.
std::size_t json_array_element_count(std::string_view input);

}  // namespace velmoran
