// A failure of one of the system's calls on the way to a replaced file, in the shape every
// system lists its own: the portable cases (tests/rtl/FileReplaceFailureTest.cpp) run each
// system's list.
#pragma once

#include "support/FakeState.h"

#include <ostream>

// What the fakes of a case have counted so far.
struct CallCounts {
    int writes = 0;
    int syncs = 0;
};
using FakeCallCounts = FakeState<CallCounts>;

// Calls is the system's call table with the failing entries in place; Code its error codes.
template <class Calls, class Code> struct ReplaceFailure {
    const char* name;
    Calls calls;
    const char* kind;           // the error kind raised
    Code code;                  // of a create error, whose message gives the system's text for it
    bool onlyOverAFile = false; // the call is made only when a file is replaced
};

template <class Calls, class Code>
std::ostream& operator<<(std::ostream& out, const ReplaceFailure<Calls, Code>& failure) {
    return out << failure.name;
}
