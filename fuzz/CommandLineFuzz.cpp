// Fuzz target: splitting a command line into arguments. The first input byte chooses the code
// page: a value of 0x80 or more is the lead byte of its double-byte characters, any other
// value (such as the '|' of the seeds) means a single-byte code page. The rest of the input is
// the command line. Every argument is checked against a reading of the splitting rules by
// quote parity: outside the arguments double quotes only stand in pairs, so a character lies
// in a quoted section exactly when an odd number of double quotes stands before it.
#include "fuzz/FuzzTarget.h"
#include "rtl/CommandLine.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Every index rescans the command line from its start, so the cost of an input grows with the
// square of its length; the splitter has no part that depends on the length, and longer
// inputs are left out to keep the fuzzer fast.
constexpr std::size_t LongestCommandLine = 512;

unsigned char chosenLeadByte = 0;

bool IsChosenLeadByte(unsigned char byte) {
    return chosenLeadByte >= 0x80 && byte == chosenLeadByte;
}

// The characters of text: a lead byte with the byte after it, or one byte.
[[nodiscard]] std::vector<std::string_view> Characters(std::string_view text) {
    std::vector<std::string_view> characters;
    for (std::size_t position = 0; position < text.size();) {
        const bool pair = IsChosenLeadByte(static_cast<unsigned char>(text[position])) &&
                          position + 1 < text.size();
        const std::size_t length = pair ? 2 : 1;
        characters.push_back(text.substr(position, length));
        position += length;
    }
    return characters;
}

[[nodiscard]] bool IsBlank(std::string_view character) {
    return character.size() == 1 && static_cast<unsigned char>(character[0]) <= 32;
}

[[nodiscard]] bool IsQuote(std::string_view character) {
    return character == "\"";
}

// The arguments the rules give, the program's name first: the runs of characters between
// blanks outside quoted sections, double quotes dropped, empty runs left out.
[[nodiscard]] std::vector<std::string> ExpectedArguments(std::string_view line) {
    std::vector<std::string> arguments(1);
    bool quoted = false;
    for (const std::string_view character : Characters(line)) {
        if (IsQuote(character)) {
            quoted = !quoted;
        } else if (IsBlank(character) && !quoted) {
            if (!arguments.back().empty()) {
                arguments.emplace_back();
            }
        } else {
            arguments.back().append(character);
        }
    }
    if (arguments.back().empty()) {
        arguments.pop_back();
    }
    return arguments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > LongestCommandLine + 1) {
        return 0;
    }
    chosenLeadByte = data[0];
    const std::string_view commandLine = fuzz::AsText(data + 1, size - 1);
    // A NUL byte ends the command line.
    const std::string_view line = commandLine.substr(0, commandLine.find('\0'));
    const bool holdsQuote = std::ranges::any_of(Characters(line), IsQuote);

    const std::vector<std::string> expected = ExpectedArguments(line);
    int index = 0;
    for (;; ++index) {
        const std::string argument = rtl::CommandLineArgument(commandLine, index, IsChosenLeadByte);
        if (argument.empty()) {
            break;
        }
        for (const std::string_view character : Characters(argument)) {
            fuzz::Require(!IsQuote(character),
                          "an argument holds no double quote but a trail byte");
            fuzz::Require(holdsQuote || !IsBlank(character),
                          "an argument holds no blank unless it came from a quoted section");
        }
        fuzz::Require(static_cast<std::size_t>(index) < expected.size() &&
                          argument == expected[static_cast<std::size_t>(index)],
                      "each argument is the run of characters the rules give");
    }
    fuzz::Require(static_cast<std::size_t>(index) == expected.size(),
                  "the arguments end where the command line's characters run out");
    for (const int later : {index + 1, index + 2, std::numeric_limits<int>::max()}) {
        fuzz::Require(rtl::CommandLineArgument(commandLine, later, IsChosenLeadByte).empty(),
                      "every index after the first empty argument gives empty text");
    }
    return 0;
}
