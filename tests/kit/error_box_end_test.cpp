// How the error box's end on SIGTERM and SIGINT takes signals over from SDL's
// handler, and how it meets the box's child, without a display: a plain
// function stands in for SDL's handler and a forked child for SDL's box child.
// An end once requested stays requested for the process, so each case runs in
// a process of its own and says what failed on standard error.
#include "platform/kit/error_box_end.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using kit::detail::BoxChildStarted;
using kit::detail::BoxEndOnSignal;
using kit::detail::BoxEndRequested;
using kit::detail::BoxEndWakeup;

using Handler = void (*)(int);

volatile sig_atomic_t sdlHandlerRan = 0;
void SdlHandlerStandIn(int) {
    sdlHandlerRan = 1;
}

Handler Disposition(int signal) {
    struct sigaction current = {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

void SetDisposition(int signal, Handler handler) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Ends the case's process: 0 when every check held, else 1 after saying why.
[[noreturn]] void Finish(const char* failure = nullptr) {
    if (failure != nullptr) std::fprintf(stderr, "%s\n", failure);
    std::_Exit(failure == nullptr ? 0 : 1);
}

bool WakeupReadable() {
    pollfd wakeup{BoxEndWakeup(), POLLIN, 0};
    return poll(&wakeup, 1, 0) == 1 && (wakeup.revents & POLLIN) != 0;
}

// The status of a forked box child that runs BoxChildStarted and then exits
// with 0 if that let it go on.
int ChildStatus() {
    const pid_t child = fork();
    if (child == 0) {
        BoxChildStarted();
        _exit(0);
    }
    int status = -1;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return status;
}

struct DispositionCase {
    const char* name;
    int signal;
    Handler before;  // what SDL or the shell left in place before the box
    bool takenOver;
};

const DispositionCase kDispositionCases[] = {
    {"TermCaughtBySdlIsTakenOver", SIGTERM, SdlHandlerStandIn, true},
    {"IntCaughtBySdlIsTakenOver", SIGINT, SdlHandlerStandIn, true},
    {"IntIgnoredStaysIgnored", SIGINT, SIG_IGN, false},
    {"TermIgnoredStaysIgnored", SIGTERM, SIG_IGN, false},
    {"TermByDefaultStaysDefault", SIGTERM, SIG_DFL, false},
};

void PrintTo(const DispositionCase& c, std::ostream* out) {
    *out << c.name;
}

class BoxEndDisposition : public ::testing::TestWithParam<DispositionCase> {};

// A caught signal ends the box instead of reaching SDL's handler, and SDL's
// handler is back after the box; an ignored or default one is left alone.
void CheckDisposition(const DispositionCase& c) {
    SetDisposition(c.signal, c.before);
    {
        const BoxEndOnSignal end;
        if ((Disposition(c.signal) != c.before) != c.takenOver) Finish("taken over or not, against the rule");
        // A default signal would end this process.
        if (c.before != SIG_DFL) raise(c.signal);
        if (sdlHandlerRan != 0) Finish("SDL's handler ran while the box was up");
        if (BoxEndRequested() != c.takenOver) Finish("an end requested, or not, against the rule");
    }
    if (Disposition(c.signal) != c.before) Finish("the disposition before the box is not back");
    if (c.takenOver) {
        raise(c.signal);
        if (sdlHandlerRan == 0) Finish("SDL's handler does not run after the box");
    }
    Finish();
}

TEST_P(BoxEndDisposition, OnlyACaughtSignalIsTakenOverForTheBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckDisposition(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Kit, BoxEndDisposition, ::testing::ValuesIn(kDispositionCases),
                         [](const ::testing::TestParamInfo<DispositionCase>& info) {
                             return info.param.name;
                         });

// The signal may come before SDL has forked the box's child: that child, and
// any child SDL forks to try the box again, ends at once.
void CheckChildAfterTheEnd() {
    SetDisposition(SIGTERM, SdlHandlerStandIn);
    const BoxEndOnSignal end;
    const int before = ChildStatus();
    if (!WIFEXITED(before) || WEXITSTATUS(before) != 0) Finish("a box child ended with no end requested");
    if (WakeupReadable()) Finish("the wake-up is readable with no end requested");
    raise(SIGTERM);
    if (!WakeupReadable()) Finish("the wake-up is not readable after the end was requested");
    for (int again = 0; again < 2; ++again) {
        const int after = ChildStatus();
        if (!WIFEXITED(after) || WEXITSTATUS(after) == 0) Finish("a box child forked after the end went on");
    }
    Finish();
}

TEST(BoxEnd, ABoxChildForkedAfterTheEndEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckChildAfterTheEnd(), ::testing::ExitedWithCode(0), "");
}

// The signal while the box's child runs kills that child. Closing the hold
// pipe lets a child that was not killed exit with 0 instead of hanging.
void CheckRunningChildIsKilled() {
    SetDisposition(SIGTERM, SdlHandlerStandIn);
    const BoxEndOnSignal end;
    int ready[2];
    int hold[2];
    if (pipe(ready) != 0 || pipe(hold) != 0) Finish("no pipes");
    const pid_t child = fork();
    if (child < 0) Finish("no fork");
    if (child == 0) {
        close(ready[0]);
        close(hold[1]);
        BoxChildStarted();
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        char held;
        while (read(hold[0], &held, 1) > 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    char byte;
    if (read(ready[0], &byte, 1) != 1) Finish("the child did not start");
    raise(SIGTERM);
    close(hold[1]);
    int status = -1;
    if (waitpid(child, &status, 0) != child) Finish("the child was not reaped");
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) Finish("the box child was not killed");
    Finish();
}

TEST(BoxEnd, TheEndKillsTheRunningBoxChild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckRunningChildIsKilled(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
