// terminfo's parameter language, read as libtinfo's tiparm reads it, to tell the sequences
// that can be expanded with numbers alone from those that would make tiparm read a number
// as a string (and follow it as a pointer) or trap in its arithmetic.
#pragma once

#include <string_view>

namespace gd::terminal {

// Whether `sequence` is well formed and takes at most the `count` numbers %p1..%p`count`
// and nothing else: no string parameter (%s, %l, in any of printf's forms), no division
// that could trap, no form tiparm does not know. A sequence this refuses may well be
// harmless; one it takes is safe for any numbers passed (see parameters_fuzzer.cpp).
bool takes_only_numbers(std::string_view sequence, int count);

}  // namespace gd::terminal
