/*
 * Cuts one argument out of a command-line text, scanning from the start on each call.
 * CommandLineArgument takes the program's name first, then replaces it with one argument after
 * another while it counts the index down. The Scanner's single position only moves forward, and a
 * quoted section joins the text that touches it: a"b c"d e gives ab cd, then e.
 */
#include "rtl/CommandLine.h"

namespace rtl {

namespace {

constexpr char Quote = '"';

[[nodiscard]] bool IsBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 1 && byte <= 32;
}

// Walks a command line character by character, the way the system's CharNext steps.
class Scanner {
public:
    Scanner(std::string_view text, LeadByteTest isLeadByte)
        : text_(text.substr(0, text.find('\0'))), isLeadByte_(isLeadByte) {}

    [[nodiscard]] bool AtEnd() const { return position_ >= text_.size(); }
    [[nodiscard]] char Peek(std::size_t ahead = 0) const {
        return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
    }

    // The current character, one byte or a lead byte with its trail byte; moves past it.
    std::string_view Next() {
        std::size_t length = 1;
        // A lead byte that ends the text is taken alone, so the position never passes the end.
        // Callers must not be at the end already.
        if (isLeadByte_(static_cast<unsigned char>(text_[position_])) &&
            position_ + 1 < text_.size()) {
            length = 2;
        }
        const std::string_view character = text_.substr(position_, length);
        position_ += length;
        return character;
    }

    void SkipBlanksAndEmptyPairs() {
        for (;;) {
            while (!AtEnd() && IsBlank(Peek())) {
                ++position_;
            }
            // Peek gives NUL beyond the end, so a lone final quote is no pair.
            if (Peek() != Quote || Peek(1) != Quote) {
                return;
            }
            position_ += 2;
        }
    }

    // Takes one argument from the current position.
    std::string TakeArgument() {
        SkipBlanksAndEmptyPairs();
        std::string argument;
        while (!AtEnd() && !IsBlank(Peek())) {
            if (Peek() == Quote) {
                ++position_;
                TakeQuotedSection(argument);
            } else {
                argument.append(Next());
            }
        }
        return argument;
    }

private:
    void TakeQuotedSection(std::string& argument) {
        while (!AtEnd() && Peek() != Quote) {
            argument.append(Next());
        }
        if (!AtEnd()) {
            ++position_;
        }
    }

    std::string_view text_;
    LeadByteTest isLeadByte_;
    std::size_t position_ = 0;
};

} // namespace

std::string CommandLineArgument(std::string_view commandLine, int index, LeadByteTest isLeadByte) {
    Scanner scanner(commandLine, isLeadByte);
    std::string argument = scanner.TakeArgument();
    // TakeArgument skips empty pairs first, so an empty result means the text is used up and the
    // count can stop early.
    for (; index > 0 && !argument.empty(); --index) {
        argument = scanner.TakeArgument();
    }
    return argument;
}

} // namespace rtl
