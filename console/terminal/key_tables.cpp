#include "console/terminal/key_tables.h"

#include <array>
#include <cstddef>

namespace gd::terminal {
namespace {

using Named = pc::NamedKey;

// A row of a table: what a sequence carries (its final byte, a number, a key of the terminal's
// description) and the key it names.
template <class Code, class Meaning = Named>
struct Row {
  Code code;
  Meaning meaning;
};

template <class Code, class Meaning, std::size_t size>
std::optional<Meaning> find(const std::array<Row<Code, Meaning>, size>& table, Code code) {
  for (const Row<Code, Meaning>& row : table) {
    if (row.code == code) return row.meaning;
  }
  return std::nullopt;
}

using FinalKey = Row<char>;

// CSI 1;m X and SS3 X.
// clang-format off
constexpr std::array<FinalKey, 12> kLetterKeys{{
    {'A', Named::up},   {'B', Named::down},   {'C', Named::right}, {'D', Named::left},
    {'E', Named::centre}, {'F', Named::end},  {'G', Named::centre}, {'H', Named::home},
    {'P', Named::f1},   {'Q', Named::f2},     {'R', Named::f3},    {'S', Named::f4},
}};
// clang-format on

// rxvt's arrows: CSI a-d with Shift, SS3 a-d with Ctrl.
// clang-format off
constexpr std::array<FinalKey, 4> kRxvtArrows{{
    {'a', Named::up}, {'b', Named::down}, {'c', Named::right}, {'d', Named::left},
}};
// clang-format on

// The Linux console's F1-F5: CSI [ A..E.
// clang-format off
constexpr std::array<FinalKey, 5> kLinuxFunctionKeys{{
    {'A', Named::f1}, {'B', Named::f2}, {'C', Named::f3}, {'D', Named::f4}, {'E', Named::f5},
}};
// clang-format on

using NumberKey = Row<long>;

// CSI n ~ (with xterm's ;m, or rxvt's $ ^ @ in place of ~).
// clang-format off
constexpr std::array<NumberKey, 21> kTildeKeys{{
    {1, Named::home},   {2, Named::insert},    {3, Named::del},  {4, Named::end},
    {5, Named::page_up}, {6, Named::page_down}, {7, Named::home}, {8, Named::end},
    {11, Named::f1},    {12, Named::f2},       {13, Named::f3},  {14, Named::f4},
    {15, Named::f5},    {17, Named::f6},       {18, Named::f7},  {19, Named::f8},
    {20, Named::f9},    {21, Named::f10},      {23, Named::f11}, {24, Named::f12},
    {57427, Named::centre},  // kitty's KP_BEGIN
}};
// clang-format on

// kitty's functional keys sent as CSI code u.
// clang-format off
constexpr std::array<NumberKey, 27> kKittyNamedKeys{{
    {27, Named::escape},       {13, Named::enter},         {9, Named::tab},
    {127, Named::backspace},   {57358, Named::caps_lock},
    {57359, Named::scroll_lock}, {57360, Named::num_lock}, {57361, Named::print_screen},
    {57362, Named::pause},     {57441, Named::left_shift}, {57442, Named::ctrl},
    {57443, Named::alt},       {57447, Named::right_shift}, {57448, Named::ctrl},
    {57449, Named::alt},       {57414, Named::enter},      {57417, Named::left},
    {57418, Named::right},     {57419, Named::up},         {57420, Named::down},
    {57421, Named::page_up},   {57422, Named::page_down},  {57423, Named::home},
    {57424, Named::end},       {57425, Named::insert},     {57426, Named::del},
    {57427, Named::centre},
}};
// clang-format on

// The VT220's F13 to F20, which the Linux console and rxvt send for Shift+F3 to Shift+F10.
// clang-format off
constexpr std::array<NumberKey, 8> kShiftedFunctionKeys{{
    {25, Named::f3}, {26, Named::f4}, {28, Named::f5}, {29, Named::f6},
    {31, Named::f7}, {32, Named::f8}, {33, Named::f9}, {34, Named::f10},
}};
// clang-format on

using TerminalKeyName = Row<TerminalKey, NamedTerminalKey>;

// clang-format off
constexpr std::array<TerminalKeyName, 24> kTerminalKeys{{
    {TerminalKey::f1, {Named::f1}},           {TerminalKey::f2, {Named::f2}},
    {TerminalKey::f3, {Named::f3}},           {TerminalKey::f4, {Named::f4}},
    {TerminalKey::f5, {Named::f5}},           {TerminalKey::f6, {Named::f6}},
    {TerminalKey::f7, {Named::f7}},           {TerminalKey::f8, {Named::f8}},
    {TerminalKey::f9, {Named::f9}},           {TerminalKey::f10, {Named::f10}},
    {TerminalKey::f11, {Named::f11}},         {TerminalKey::f12, {Named::f12}},
    {TerminalKey::up, {Named::up}},           {TerminalKey::down, {Named::down}},
    {TerminalKey::left, {Named::left}},       {TerminalKey::right, {Named::right}},
    {TerminalKey::home, {Named::home}},       {TerminalKey::end, {Named::end}},
    {TerminalKey::page_up, {Named::page_up}}, {TerminalKey::page_down, {Named::page_down}},
    {TerminalKey::insert, {Named::insert}},   {TerminalKey::del, {Named::del}},
    {TerminalKey::centre, {Named::centre}},   {TerminalKey::back_tab, {Named::tab, true}},
}};
// clang-format on

}  // namespace

std::optional<pc::NamedKey> letter_key(char final) { return find(kLetterKeys, final); }
std::optional<pc::NamedKey> rxvt_arrow(char final) { return find(kRxvtArrows, final); }
std::optional<pc::NamedKey> linux_function_key(char final) {
  return find(kLinuxFunctionKeys, final);
}
std::optional<pc::NamedKey> tilde_key(long number) { return find(kTildeKeys, number); }
std::optional<pc::NamedKey> shifted_function_key(long number) {
  return find(kShiftedFunctionKeys, number);
}
std::optional<pc::NamedKey> kitty_named_key(long number) { return find(kKittyNamedKeys, number); }

std::optional<NamedTerminalKey> named_key_of(TerminalKey key) { return find(kTerminalKeys, key); }

}  // namespace gd::terminal
