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
//   --at-once COUNT           COUNT copies run at once, all set off together; the launcher ends
//                             with the first nonzero exit code among them, or 0
//   --rounds COUNT            the run is made COUNT times, one after another; the launcher ends
//                             with the first nonzero exit code among them, or 0
//   --kill-on-new-file DIR    the program is ended by TerminateProcess (exit code 1) as soon as
//                             a file that was not in DIR (hexadecimal) at its start holds a byte
//   --watch FILE              FILE (hexadecimal) is looked for without pause during the run; a
//                             moment it was missing is told on standard error
//   --identity FILE           before the run, FILE (hexadecimal) is made hidden and system and
//                             open only to its owner and SYSTEM; after it, each of these that FILE
//                             lost is told on standard error ("launch: FILE lost ...")
// When the launcher itself fails it says why on standard error and ends with 125.
#include "windows/WindowsApi.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int LauncherFailed = 125;

struct Options {
    bool noStandardOutput = false;
    bool noStandardError = false;
    bool brokenPipeOutput = false;
    std::optional<std::string> heldFile;
    int copies = 1;
    int rounds = 1;
    std::optional<std::string> watchedDirectory;
    std::optional<std::string> watchedFile;
    std::optional<std::string> identityFile;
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
        } else if (option == "--at-once" && index + 1 < argc) {
            options.copies = std::atoi(argv[++index]);
        } else if (option == "--rounds" && index + 1 < argc) {
            options.rounds = std::atoi(argv[++index]);
        } else if (option == "--kill-on-new-file" && index + 1 < argc) {
            options.watchedDirectory = FromHexadecimal(argv[++index]);
        } else if (option == "--watch" && index + 1 < argc) {
            options.watchedFile = FromHexadecimal(argv[++index]);
        } else if (option == "--identity" && index + 1 < argc) {
            options.identityFile = FromHexadecimal(argv[++index]);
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

// The names in directory now; with nonEmpty, only those of files that hold a byte or more.
std::set<std::string> NamesIn(const std::string& directory, bool nonEmpty) {
    std::set<std::string> names;
    WIN32_FIND_DATAA entry{};
    HANDLE search = ::FindFirstFileA((directory + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        Fail("cannot list the watched directory");
    }
    do {
        if (!nonEmpty || entry.nFileSizeLow != 0 || entry.nFileSizeHigh != 0) {
            names.insert(entry.cFileName);
        }
    } while (::FindNextFileA(search, &entry) != FALSE);
    ::FindClose(search);
    return names;
}

// Ends process as soon as a file not in before holds a byte in directory: it is being written.
void KillOnNewFile(HANDLE process, const std::string& directory,
                   const std::set<std::string>& before) {
    while (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        for (const std::string& name : NamesIn(directory, true)) {
            if (!before.contains(name)) {
                ::TerminateProcess(process, 1);
                return;
            }
        }
    }
    Fail("the program ended before a new file was written");
}

std::vector<char> SecurityOf(const std::string& path) {
    DWORD size = 0;
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    ::GetFileSecurityA(path.c_str(), parts, nullptr, 0, &size);
    std::vector<char> security(size);
    if (size == 0 || ::GetFileSecurityA(path.c_str(), parts, security.data(), size, &size) == 0) {
        Fail("cannot read the file's security");
    }
    return security;
}

struct Identity {
    DWORD attributes = 0;
    std::vector<char> security;
};

// Looks for the file at path until process ends, telling on standard error if it was missing.
void Watch(HANDLE process, const std::string& path) {
    bool missing = false;
    while (!missing && ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        missing = ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    }
    if (missing) {
        std::fprintf(stderr, "launch: %s was missing during the run\n", path.c_str());
    }
}

// Makes the file at path hidden and system, and lets its owner and SYSTEM, and nobody else, at
// it, shielded from what its directory would pass on; gives what it then has.
Identity GiveIdentity(const std::string& path) {
    const std::vector<char> owned = SecurityOf(path);
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    ::GetSecurityDescriptorOwner(const_cast<char*>(owned.data()), &owner, &defaulted);
    std::vector<char> system(SECURITY_MAX_SID_SIZE);
    DWORD systemSize = SECURITY_MAX_SID_SIZE;
    ::CreateWellKnownSid(WinLocalSystemSid, nullptr, system.data(), &systemSize);
    const DWORD aclSize = sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE);
    std::vector<char> acl(aclSize);
    auto* dacl = reinterpret_cast<PACL>(acl.data());
    SECURITY_DESCRIPTOR descriptor{};
    if (::InitializeAcl(dacl, aclSize, ACL_REVISION) == FALSE ||
        ::AddAccessAllowedAce(dacl, ACL_REVISION, FILE_ALL_ACCESS, owner) == FALSE ||
        ::AddAccessAllowedAce(dacl, ACL_REVISION, FILE_ALL_ACCESS, system.data()) == FALSE ||
        ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) == FALSE ||
        ::SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE) == FALSE ||
        ::SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) ==
            FALSE ||
        ::SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, &descriptor) == FALSE ||
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) ==
            FALSE) {
        Fail("cannot give the file its identity");
    }
    return {.attributes = ::GetFileAttributesA(path.c_str()), .security = SecurityOf(path)};
}

// Tells on standard error what of given the file at path no longer has.
void TellLostIdentity(const std::string& path, const Identity& given) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    const DWORD marks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & marks) != (given.attributes & marks)) {
        std::fprintf(stderr, "launch: %s lost its attributes %lx, has %lx\n", path.c_str(),
                     given.attributes, attributes);
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && SecurityOf(path) != given.security) {
        std::fprintf(stderr, "launch: %s lost its owner or access list\n", path.c_str());
    }
}

// Makes one copy of the program, suspended. Wine reports ERROR_INTERNAL_ERROR when the new
// process died while Wine itself was still setting it up, before any of the program ran (it
// happens now and then on a loaded machine); such a start is made again, a few times at most.
PROCESS_INFORMATION StartSuspended(const Options& options, STARTUPINFOA& startup) {
    constexpr int Attempts = 5;
    constexpr DWORD PauseBetweenAttempts = 200;
    const char* application = options.application.empty() ? nullptr : options.application.c_str();
    PROCESS_INFORMATION process{};
    for (int attempt = 1;; ++attempt) {
        std::string commandLine = options.commandLine;
        if (::CreateProcessA(application, commandLine.data(), nullptr, nullptr, TRUE,
                             CREATE_SUSPENDED, nullptr, nullptr, &startup, &process) != FALSE) {
            return process;
        }
        if (::GetLastError() != ERROR_INTERNAL_ERROR || attempt == Attempts) {
            Fail("cannot start the program");
        }
        ::Sleep(PauseBetweenAttempts);
    }
}

// One run: the copies set off, watched as the options say, and waited for. Gives the first
// nonzero exit code among them, or 0.
DWORD RunOnce(const Options& options, STARTUPINFOA& startup, const std::set<std::string>& before) {
    // Copies are made suspended and set off together, so that their saves meet.
    std::vector<PROCESS_INFORMATION> processes(static_cast<std::size_t>(options.copies));
    for (PROCESS_INFORMATION& process : processes) {
        process = StartSuspended(options, startup);
    }
    for (const PROCESS_INFORMATION& process : processes) {
        ::ResumeThread(process.hThread);
    }
    if (options.watchedDirectory) {
        KillOnNewFile(processes.front().hProcess, *options.watchedDirectory, before);
    }
    if (options.watchedFile) {
        Watch(processes.front().hProcess, *options.watchedFile);
    }
    DWORD status = 0;
    for (const PROCESS_INFORMATION& process : processes) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD copyStatus = 0;
        ::GetExitCodeProcess(process.hProcess, &copyStatus);
        status = status != 0 ? status : copyStatus;
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    Options options = ReadOptions(argc, argv);
    HANDLE held = options.heldFile ? Hold(*options.heldFile) : nullptr;
    std::optional<Identity> given;
    if (options.identityFile) {
        given = GiveIdentity(*options.identityFile);
    }
    std::set<std::string> before;
    if (options.watchedDirectory) {
        before = NamesIn(*options.watchedDirectory, false);
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Inherited(::GetStdHandle(STD_INPUT_HANDLE));
    startup.hStdOutput = StandardOutputFor(options);
    startup.hStdError =
        options.noStandardError ? nullptr : Inherited(::GetStdHandle(STD_ERROR_HANDLE));
    DWORD status = 0;
    for (int round = 0; round < options.rounds; ++round) {
        const DWORD roundStatus = RunOnce(options, startup, before);
        status = status != 0 ? status : roundStatus;
    }
    if (held != nullptr) {
        ::CloseHandle(held);
    }
    if (given) {
        TellLostIdentity(*options.identityFile, *given);
    }
    return static_cast<int>(status);
}
