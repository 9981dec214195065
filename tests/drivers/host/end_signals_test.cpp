// The ending signals as a wait source: each is taken as the quit message, none kills the process meanwhile, and processes forked meanwhile get the signal mask there was before.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "system/drivers/host/EndSignals.h"
#include "tests/support/HeadlessTest.h"

namespace {

bool blocked_now(int sig) {
    sigset_t now;
    sigprocmask(SIG_SETMASK, nullptr, &now);
    return sigismember(&now, sig) == 1;
}

class EndSignalsTest : public HeadlessTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndSignalsTest, TheSignalBecomesTheQuitMessageWithCodeZero) {
    const int sig = GetParam();
    ASSERT_FALSE(blocked_now(sig));
    {
        host::EndSignals signals;
        ASSERT_TRUE(signals.ok());
        machine::WaitSource::Wait w = signals.prepare_wait();
        EXPECT_GE(w.fd, 0);
        EXPECT_FALSE(w.deadline.has_value());
        signals.dispatch(true);  // nothing pending: nothing posted
        MSG msg;
        EXPECT_FALSE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
        ASSERT_EQ(kill(getpid(), sig), 0);  // pending, not delivered: the test process lives on
        signals.dispatch(true);
        EXPECT_EQ(signals.received(), sig);
        ASSERT_TRUE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, UINT(WM_QUIT));
        EXPECT_EQ(msg.wParam, WPARAM(0));
    }
    EXPECT_FALSE(blocked_now(sig)) << "the mask is put back when the source goes";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// A tray host started by a process with the signals blocked once inherited the mask, ignored
// SIGTERM and had to be killed.
TEST(EndSignals, AProcessForkedMeanwhileStartsWithTheMaskThereWasBefore) {
    host::EndSignals signals;
    ASSERT_TRUE(signals.ok());
    ASSERT_TRUE(blocked_now(SIGTERM));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(blocked_now(SIGTERM) || blocked_now(SIGINT) || blocked_now(SIGHUP) ? 1 : 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child has the ending signals blocked";
}

}  // namespace
