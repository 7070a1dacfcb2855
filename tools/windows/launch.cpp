// Starts a Windows program with one exact command-line text, waits for it and ends with its exit
// code: the end-to-end tests need command lines that no argument vector carries unchanged.
//
// Usage: launch [OPTION...] APPLICATION COMMAND-LINE
//   APPLICATION   the program file, as CreateProcessA takes it; empty to have the system
//                 search for the program named first in COMMAND-LINE
//   COMMAND-LINE  the whole text the program receives, its own name first
// Both are written in hexadecimal, two digits a byte, so that their bytes arrive whatever the
// caller's quoting and code pages do. Options, for the program's run:
//   --no-stdout, --no-stderr  it gets no standard output, or no standard error
//   --stdout-broken-pipe      its standard output is a pipe whose reading end is closed
//   --hold FILE               FILE (in hexadecimal too) is held open, without sharing
// When the launcher itself fails it says why on standard error and ends with 125.
#include "windows/WindowsApi.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int LauncherFailed = 125;

struct Options {
    bool noStandardOutput = false;
    bool noStandardError = false;
    bool brokenPipeOutput = false;
    std::optional<std::string> heldFile;
    std::string application;
    std::string commandLine;
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "launch: %s (error %lu)\n", what, ::GetLastError());
    std::exit(LauncherFailed);
}

std::string FromHexadecimal(std::string_view digits) {
    const auto value = [](char digit) -> int {
        const std::string_view Digits = "0123456789abcdef";
        const std::size_t position = Digits.find(static_cast<char>(digit | 0x20));
        if (position == std::string_view::npos) {
            Fail("not a hexadecimal digit");
        }
        return static_cast<int>(position);
    };
    if (digits.size() % 2 != 0) {
        Fail("odd number of hexadecimal digits");
    }
    std::string bytes;
    for (std::size_t position = 0; position < digits.size(); position += 2) {
        bytes.push_back(
            static_cast<char>(value(digits[position]) * 16 + value(digits[position + 1])));
    }
    return bytes;
}

Options ReadOptions(int argc, char** argv) {
    Options options;
    int index = 1;
    for (; index < argc && std::string_view(argv[index]).starts_with("--"); ++index) {
        const std::string_view option = argv[index];
        if (option == "--no-stdout") {
            options.noStandardOutput = true;
        } else if (option == "--no-stderr") {
            options.noStandardError = true;
        } else if (option == "--stdout-broken-pipe") {
            options.brokenPipeOutput = true;
        } else if (option == "--hold" && index + 1 < argc) {
            options.heldFile = FromHexadecimal(argv[++index]);
        } else {
            Fail("unknown option");
        }
    }
    if (argc - index != 2) {
        Fail("usage: launch [OPTION...] APPLICATION COMMAND-LINE");
    }
    options.application = FromHexadecimal(argv[index]);
    options.commandLine = FromHexadecimal(argv[index + 1]);
    return options;
}

// The handle as one the program inherits; a missing one stays missing.
HANDLE Inherited(HANDLE handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    return handle;
}

HANDLE BrokenPipe() {
    SECURITY_ATTRIBUTES inheritable{.nLength = sizeof(SECURITY_ATTRIBUTES),
                                    .lpSecurityDescriptor = nullptr,
                                    .bInheritHandle = TRUE};
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    if (::CreatePipe(&reader, &writer, &inheritable, 0) == FALSE) {
        Fail("cannot create a pipe");
    }
    ::CloseHandle(reader);
    return writer;
}

HANDLE StandardOutputFor(const Options& options) {
    if (options.noStandardOutput) {
        return nullptr;
    }
    return options.brokenPipeOutput ? BrokenPipe() : Inherited(::GetStdHandle(STD_OUTPUT_HANDLE));
}

HANDLE Hold(const std::string& path) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail("cannot hold the file");
    }
    return file;
}

} // namespace

int main(int argc, char** argv) {
    Options options = ReadOptions(argc, argv);
    HANDLE held = options.heldFile ? Hold(*options.heldFile) : nullptr;

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Inherited(::GetStdHandle(STD_INPUT_HANDLE));
    startup.hStdOutput = StandardOutputFor(options);
    startup.hStdError =
        options.noStandardError ? nullptr : Inherited(::GetStdHandle(STD_ERROR_HANDLE));
    PROCESS_INFORMATION process{};
    const char* application = options.application.empty() ? nullptr : options.application.c_str();
    if (::CreateProcessA(application, options.commandLine.data(), nullptr, nullptr, TRUE, 0,
                         nullptr, nullptr, &startup, &process) == FALSE) {
        Fail("cannot start the program");
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    if (held != nullptr) {
        ::CloseHandle(held);
    }
    return static_cast<int>(status);
}
