// The exit chain: order, reinstalling the predecessor, each procedure once, and Halt's code.
#include "system/runtime/ExitProc.h"

#include <gtest/gtest.h>

#include <string>

#include "system/runtime/Numbers.h"
#include "system/win16/Reset.h"

namespace {

// Exit procedures append their letter to this shared string, so its text shows the order in which
// the chain ran. Installing saves the current head and puts the new procedure in front; running
// puts the saved head back, which leads on to the next one. The fixture resets the runtime and
// empties the string before each test, since both outlive a single test.
std::string ran;

// Each procedure installs itself the way a unit does: it keeps the head it replaced and puts it
// back when it runs.
template <char Name>
struct Proc {
    // One slot per Name: installing the same letter twice in a row would save its own address and
    // lose the older chain.
    static inline TExitProc saved = nullptr;
    static void install() {
        saved = ExitProc;
        ExitProc = &run;
    }
    static void run() {
        ran += Name;
        ExitProc = saved;
    }
};

void reinstalls_itself() {
    ran += 'S';
    ExitProc = &reinstalls_itself;
}

void reinstalls_itself_and_halts() {
    ran += 'R';
    ExitProc = &reinstalls_itself_and_halts;
    Halt(2);
}

TExitProc before_halting = nullptr;
void halts_again() {
    ran += 'H';
    ExitProc = before_halting;
    Halt(7);
}

class ExitChain : public ::testing::Test {
protected:
    void SetUp() override {
        win16::reset_system();
        ran.clear();
    }
    void TearDown() override { win16::reset_system(); }

    // Halt ends by throwing, so the code is read from the exception; -1 matches no code the tests
    // expect.
    static int halt(int code) {
        try {
            Halt(code);
        } catch (const HaltRequested& h) {
            return h.code;
        }
        ADD_FAILURE() << "Halt returned";
        return -1;
    }
};

TEST_F(ExitChain, HaltRunsTheChainNewestFirstOnceThenReportsTheCode) {
    Proc<'A'>::install();
    Proc<'B'>::install();
    Proc<'C'>::install();
    EXPECT_EQ(halt(1), 1);
    EXPECT_EQ(ran, "CBA");
    EXPECT_EQ(ExitCode, 1);
    EXPECT_EQ(ExitProc, nullptr);
    RunExitProcs();
    EXPECT_EQ(ran, "CBA");
}

TEST_F(ExitChain, NormalEndRunsTheChainAndKeepsTheExitCode) {
    Proc<'A'>::install();
    Proc<'B'>::install();
    RunExitProcs();
    EXPECT_EQ(ran, "BA");
    EXPECT_EQ(ExitCode, 0);
    EXPECT_EQ(halt(0), 0);
    EXPECT_EQ(ran, "BA");
}

TEST_F(ExitChain, AProcedureThatReinstallsItselfRunsOnce) {
    Proc<'A'>::install();
    // Overwriting the head without saving it drops A, so S is the only letter expected.
    ExitProc = &reinstalls_itself;
    EXPECT_EQ(halt(0), 0);
    EXPECT_EQ(ran, "S");
    EXPECT_EQ(ExitProc, nullptr);

    ran.clear();
    ExitProc = &reinstalls_itself_and_halts;
    EXPECT_EQ(halt(1), 2);
    EXPECT_EQ(ran, "R");
}

TEST_F(ExitChain, HaltInsideAnExitProcedureFinishesTheChainWithTheNewCode) {
    Proc<'A'>::install();
    Proc<'B'>::install();
    before_halting = ExitProc;
    ExitProc = &halts_again;
    // H puts B back before halting again, so B and A still follow, and 7 replaces 1.
    EXPECT_EQ(halt(1), 7);
    EXPECT_EQ(ran, "HBA");
    EXPECT_EQ(ExitCode, 7);
}

TEST_F(ExitChain, ResetRestoresTheLoadTimeState) {
    Proc<'A'>::install();
    ExitCode = 3;
    DecimalSeparator = ',';
    win16::reset_system();
    EXPECT_EQ(ExitProc, nullptr);
    EXPECT_EQ(ExitCode, 0);
    EXPECT_EQ(DecimalSeparator, '.');
}

}  // namespace
