// The fixed-capacity writer at its edges: filled exactly, cut inside a piece, full, padded, and
// never writing past its buffer.
#include "run/BoundedText.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char Untouched = '#';
constexpr std::size_t Margin = 4;

// A buffer of capacity characters with a margin behind it that no writer may reach.
class GuardedBuffer {
public:
    explicit GuardedBuffer(std::size_t capacity) : storage_(capacity + Margin, Untouched) {}

    [[nodiscard]] std::span<char> Buffer() {
        return std::span<char>(storage_).first(storage_.size() - Margin);
    }

    [[nodiscard]] std::string Margins() const {
        return {storage_.end() - static_cast<std::ptrdiff_t>(Margin), storage_.end()};
    }

private:
    std::vector<char> storage_;
};

struct Pieces {
    std::size_t capacity;
    std::vector<std::string_view> pieces;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const Pieces& p) {
    return out << p.capacity << " characters for \"" << p.expected << '"';
}

class BoundedTextPieces : public testing::TestWithParam<Pieces> {};

TEST_P(BoundedTextPieces, KeepsWhatFitsAndDropsTheRest) {
    const Pieces& p = GetParam();
    GuardedBuffer storage(p.capacity);
    run::BoundedText text(storage.Buffer());
    for (const std::string_view piece : p.pieces) {
        text.Append(piece);
    }
    EXPECT_EQ(text.View(), p.expected);
    EXPECT_EQ(text.Size(), p.expected.size());
    EXPECT_EQ(storage.Margins(), std::string(Margin, Untouched));
}

INSTANTIATE_TEST_SUITE_P(Capacities, BoundedTextPieces,
                         testing::Values(Pieces{8, {}, ""}, Pieces{8, {"abc", "", "de"}, "abcde"},
                                         // Filled exactly: the last piece still goes in whole.
                                         Pieces{8, {"abcd", "efgh"}, "abcdefgh"},
                                         // Cut inside a piece, and nothing more once full.
                                         Pieces{8, {"abcdef", "ghijk", "l"}, "abcdefgh"},
                                         Pieces{8, {"abcdefgh", "x", ""}, "abcdefgh"},
                                         Pieces{0, {"a", "bc"}, ""}));

struct Number {
    std::size_t capacity;
    std::string_view before;
    std::int64_t number;
    std::size_t leastDigits;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const Number& n) {
    return out << n.number << " in " << n.leastDigits << " digits into " << n.capacity;
}

class BoundedTextNumbers : public testing::TestWithParam<Number> {};

TEST_P(BoundedTextNumbers, WritesDecimalPaddedWithZeros) {
    const Number& n = GetParam();
    GuardedBuffer storage(n.capacity);
    run::BoundedText text(storage.Buffer());
    text.Append(n.before);
    text.AppendNumber(n.number, n.leastDigits);
    EXPECT_EQ(text.View(), n.expected);
    EXPECT_EQ(storage.Margins(), std::string(Margin, Untouched));
}

constexpr std::int64_t Least = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t Most = std::numeric_limits<std::int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Paddings, BoundedTextNumbers,
    testing::Values(Number{8, "", 7, 1, "7"}, Number{8, "", 0, 1, "0"}, Number{8, "", 0, 2, "00"},
                    Number{8, "", 7, 3, "007"}, Number{8, "", 45, 2, "45"},
                    // More digits than asked for are all kept.
                    Number{8, "", 1234, 2, "1234"}, Number{8, "", -5, 1, "-5"},
                    Number{run::MostDecimalChars, "", Least, 1, "-9223372036854775808"},
                    Number{run::MostDecimalChars, "", Most, 1, "9223372036854775807"},
                    // Cut in the zeros, and in the digits, as any piece is cut.
                    Number{5, "ab", 7, 6, "ab000"}, Number{6, "ab", 7, 5, "ab0000"},
                    Number{5, "ab", 12345, 1, "ab123"}, Number{2, "ab", 9, 2, "ab"}));

} // namespace
