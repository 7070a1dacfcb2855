// Runs a fuzz target once over each input of its seed corpus, for builds without libFuzzer.
// Takes folders (every file in them, in name order) and files. A failed check of the target
// aborts the run after the input's name has been printed; no input at all is a failure too.
#include "fuzz/FuzzTarget.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <vector>

namespace {

[[nodiscard]] std::vector<std::filesystem::path> Inputs(std::span<char*> arguments) {
    std::vector<std::filesystem::path> inputs;
    for (const char* argument : arguments) {
        const std::filesystem::path path(argument);
        if (!std::filesystem::is_directory(path)) {
            inputs.push_back(path);
            continue;
        }
        std::vector<std::filesystem::path> files;
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(path)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        std::ranges::sort(files);
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    return inputs;
}

[[nodiscard]] std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "cannot read " << path << '\n';
        std::exit(EXIT_FAILURE);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::filesystem::path> inputs =
        Inputs(std::span<char*>(argv, static_cast<std::size_t>(argc)).subspan(1));
    if (inputs.empty()) {
        std::cerr << "no input to replay\n";
        return EXIT_FAILURE;
    }
    for (const std::filesystem::path& input : inputs) {
        std::cout << input.string() << std::endl;
        const std::vector<std::uint8_t> bytes = ReadBytes(input);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::cout << inputs.size() << " inputs replayed\n";
    return EXIT_SUCCESS;
}
