// The forms of terminfo's parameter language (terminfo(5), "Parameterized Strings"):
//   %%                     a percent sign
//   %[[:]flags][width[.precision]][doxXcs]
//                          print the top of the stack; flags are - + # and blank, and - and
//                          + only after the colon (without it they are the operators); %s
//                          prints a string
//   %p1..%p9               push a parameter
//   %Pa %ga (a-z, A-Z)     pop into, push from a variable
//   %'c'  %{nn}            push a character's code, a decimal number
//   %l                     push the length of a string popped
//   %+ %- %* %/ %m         arithmetic; %& %| %^ bitwise; %= %> %< compare; %A %O logic;
//   %! %~                  unary logic and bitwise not
//   %i                     add 1 to %p1 and %p2
//   %? c %t b %e c %t b %e b %;
//                          if-then-else, with else-if chains
// tiparm decides which parameters are strings from the %s and %l that follow their %p, and
// then takes them from its arguments as pointers: a number passed there is followed as one.
// Its division takes a zero divisor for 0 but not INT_MIN / -1, which traps.
#include "console/terminal/parameters.h"

#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace gd::terminal {
namespace {

// Where a %? ... %; stands: its condition (before %t), a then-branch (before %e or %;), or
// after %e, which is either the else-branch or the next condition of a chain.
enum class Branch : std::uint8_t { condition, then_part, else_or_condition };

// Widths and precisions beyond three digits are no terminal's, and tiparm refuses some of them
// in ways of its own.
constexpr std::size_t kMostDigits = 3;
// Deeper nesting is no terminal's either.
constexpr std::size_t kMostNesting = 16;

bool is_conversion(char c) { return c == 'd' || c == 'o' || c == 'x' || c == 'X' || c == 'c'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_variable(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_operator(char c) {
  constexpr std::string_view kOperators = "+-*&|^=<>AO!~i";
  return kOperators.find(c) != std::string_view::npos;
}

class Reader {
 public:
  Reader(std::string_view text, int count) : text_(text), count_(count) {}

  bool read_all() {
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '\0') return false;  // tiparm would stop there, in the middle of a form
      if (c == '%' && !read_form()) return false;
    }
    return branches_.empty();
  }

 private:
  // The form after a '%'. A '%' that ends the sequence is ignored, as tiparm ignores it.
  bool read_form() {
    if (at_ == text_.size()) return true;
    const char c = text_[at_++];
    const bool divisor_pushed = std::exchange(positive_pushed_, false);
    if (is_conversion(c) || is_operator(c)) return true;
    switch (c) {
      case '%': positive_pushed_ = divisor_pushed; return true;  // prints; the stack is as it was
      case 'p': return read_parameter();
      case 'P':
      case 'g': return at_ < text_.size() && is_variable(text_[at_++]);
      case '\'': return read_character();
      case '{': return read_number();
      case '/':
      case 'm': return divisor_pushed;
      case '?': return open_conditional();
      case 't': return close_branch(Branch::condition, Branch::then_part);
      case 'e': return close_branch(Branch::then_part, Branch::else_or_condition);
      case ';': return end_conditional();
      case ':': return read_format(true);
      case '#':
      case ' ':
      case '.': --at_; return read_format(false);
      default: break;
    }
    if (is_digit(c)) {
      --at_;
      return read_format(false);
    }
    return false;  // %s, %l and forms tiparm does not know
  }

  bool read_parameter() {
    if (at_ == text_.size()) return false;
    const char number = text_[at_++];
    return number >= '1' && number < '1' + count_;
  }

  // %'c': any character but the NUL that would end the sequence for tiparm.
  bool read_character() {
    if (at_ + 2 > text_.size() || text_[at_] == '\0' || text_[at_ + 1] != '\'') return false;
    at_ += 2;
    positive_pushed_ = true;  // a character's code is at least 1
    return true;
  }

  // %{nn}: decimal digits that fit an int, which is what tiparm pushes.
  bool read_number() {
    std::int64_t value = 0;
    const std::size_t start = at_;
    while (at_ < text_.size() && is_digit(text_[at_])) {
      value = value * 10 + (text_[at_++] - '0');
      if (value > std::numeric_limits<int>::max()) return false;
    }
    if (at_ == start || at_ == text_.size() || text_[at_++] != '}') return false;
    positive_pushed_ = value > 0;
    return true;
  }

  // [[:]flags][width[.precision]]conversion, from just after the '%' and the colon. Without
  // the colon only # and blank are flags; - and + would be read as the operators.
  bool read_format(bool colon) {
    const std::string_view flags = colon ? "-+# " : "# ";
    while (at_ < text_.size() && flags.find(text_[at_]) != std::string_view::npos) ++at_;
    if (!read_digits()) return false;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!read_digits()) return false;
    }
    return at_ < text_.size() && is_conversion(text_[at_++]);
  }

  bool read_digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
    return at_ - start <= kMostDigits;
  }

  bool open_conditional() {
    if (branches_.size() == kMostNesting) return false;
    branches_.push_back(Branch::condition);
    return true;
  }

  // %t ends a condition (the first, or one after %e); %e ends a then-branch.
  bool close_branch(Branch from, Branch to) {
    if (branches_.empty()) return false;
    Branch& branch = branches_.back();
    const bool condition_after_else =
        from == Branch::condition && branch == Branch::else_or_condition;
    if (branch != from && !condition_after_else) return false;
    branch = to;
    return true;
  }

  bool end_conditional() {
    if (branches_.empty() || branches_.back() == Branch::condition) return false;
    branches_.pop_back();
    return true;
  }

  std::string_view text_;
  int count_;
  std::size_t at_ = 0;
  std::vector<Branch> branches_;
  // The form just before pushed a constant above 0: the one divisor that can't trap.
  bool positive_pushed_ = false;
};

}  // namespace

bool takes_only_numbers(std::string_view sequence, int count) {
  return Reader(sequence, count).read_all();
}

}  // namespace gd::terminal
