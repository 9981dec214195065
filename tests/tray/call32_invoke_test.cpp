// Calling through the bridge: the error prompt, window-handle conversion and the pointer translation.
#include "tray/Call32.h"

#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <vector>

#include "system/runtime/ExitProc.h"
#include "system/win16/KernelGlobalMemory.h"
#include "system/win16/KernelSelectors.h"
#include "system/win16/User.h"
#include "system/win16/Win32Modules.h"
#include "tests/win16/thunk_test_machine.h"

namespace {

// Runs calls through the bridge against a fake testlib whose functions record what they receive in
// seen. A test declares a function, gets an identifier, and passes it as the last argument of
// Call32Invoke, after the function's own arguments. The outcome is read from the result and seen,
// or from the boxes the display recorded when the bridge asked instead of calling. Answers are
// queued before the call, because the prompt takes one while the call is running. Unreadable is
// what ReadRecord returns for an address it cannot read.
constexpr DWORD Unreadable = 0xFFFFFFFF;

// The registered lambdas capture this fixture, so testlib may be called only while the test object
// lives. Call32Init runs before the registration and before a test's first declaration.
class Call32InvokeTest : public ::testing::Test {
protected:
    thunk_test::Machine machine;
    std::vector<DWORD> seen;

    void SetUp() override {
        Call32Init();
        win16::register_module32(
            "testlib",
            {win16::export32("TakeWindow",
                             [this](DWORD w) {
                                 // Recording the argument shows what the bridge handed over; the
                                 // fixed result 0x1234 shows that the callee's return value came
                                 // back.
                                 seen.push_back(w);
                                 return DWORD{0x1234};
                             }),
             win16::export32("ReadRecord",
                             [](DWORD count, DWORD record) {
                                 DWORD v = 0;
                                 // The record argument is used as a flat address, so the read
                                 // works only if the bridge translated the caller's far pointer.
                                 // Adding count proves that the other argument arrived too.
                                 return win16::flat_read(record, &v, 4) ? v + count : Unreadable;
                             }),
             win16::export32("Pass3", [this](DWORD a, DWORD b, DWORD c) {
                 // An empty seen after a test means Pass3 was never entered. The sum is unsigned
                 // and wraps at 32 bits.
                 seen.insert(seen.end(), {a, b, c});
                 return a + b + c;
             })});
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "Call32Probe";
        RegisterClass(&wc);
    }
    // Each call creates a further window of the class registered in SetUp and leaves destroying it
    // to the caller.
    static HWND window() {
        return CreateWindow("Call32Probe", "", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    }
};

TEST_F(Call32InvokeTest, AFailedIdentifierAsksAndYesReturnsZero) {
    machine.display.answers.push_back(IDYES);
    // Nothing has been declared and the identifier is negative, so the bridge has no function to
    // call. With Yes, the program goes on and gets 0 as the result.
    EXPECT_EQ(Call32Invoke(DWORD{1}, SEGPTR{2}, LongInt{-3}), 0);
    ASSERT_EQ(machine.display.boxes.size(), 1u);
    const machine::MessageBoxInfo& box = machine.display.boxes[0];
    EXPECT_EQ(box.text, "Error calling 32 bit function, continue?");
    EXPECT_EQ(box.caption, "Call32");
    EXPECT_EQ(box.style, 36u);
    EXPECT_EQ(box.owner, 0u);
}

TEST_F(Call32InvokeTest, NoEndsTheProgramWithCodeOneAfterTheExitProcedures) {
    // The declaration makes the bridge hold shell32, which gives the later usage check something
    // to see: the count must fall from 1 to 0.
    Call32Declare("Shell_NotifyIcon", "shell32", "ip");
    ASSERT_EQ(win16::module32_usage("shell32"), 1);
    machine.display.answers.push_back(IDNO);
    try {
        Call32Invoke(DWORD{1}, SEGPTR{2}, LongInt{-3});
        // Halt arrives here as an exception. This line is reached only if the call returned, and
        // it leaves the test at once, so the checks below are not run.
        FAIL() << "no Halt";
    } catch (const HaltRequested& halt) {
        EXPECT_EQ(halt.code, 1);
    }
    EXPECT_EQ(win16::module32_usage("shell32"), 0) << "Call32Exit ran";
    EXPECT_EQ(win16::live_block_count(), 0u);
}

TEST_F(Call32InvokeTest, AnIdentifierNoDeclarationReturnedGetsThePromptInsteadOfACall) {
    ASSERT_EQ(Call32Declare("TakeWindow", "testlib", "i"), 0);
    machine.display.answers.assign({IDYES, IDYES});
    // One declaration returned 0, so 0 is the sole valid identifier and 5 lies beyond the table.
    // After Call32Exit even 0 is refused.
    EXPECT_EQ(Call32Invoke(DWORD{5}, LongInt{1}), 0);
    Call32Exit();
    EXPECT_EQ(Call32Invoke(DWORD{5}, LongInt{0}), 0) << "the table is gone after exit";
    EXPECT_EQ(machine.display.boxes.size(), 2u);
    EXPECT_TRUE(seen.empty());
}

TEST_F(Call32InvokeTest, AFrameOfTheWrongLengthGetsThePromptInsteadOfACall) {
    ASSERT_EQ(Call32Declare("Pass3", "testlib", "iii"), 0);
    machine.display.answers.assign({IDYES, IDYES});
    // Three parameters make 12 bytes of arguments. These two calls supply 8 and 16, so both too
    // few and too many are refused before Pass3 is entered.
    EXPECT_EQ(Call32Invoke(DWORD{1}, DWORD{2}, LongInt{0}), 0);
    EXPECT_EQ(Call32Invoke(DWORD{1}, DWORD{2}, DWORD{3}, DWORD{4}, LongInt{0}), 0);
    EXPECT_EQ(machine.display.boxes.size(), 2u);
    EXPECT_TRUE(seen.empty());
}

TEST_F(Call32InvokeTest, ArgumentsArriveInParameterOrderAndTheResultUnchanged) {
    ASSERT_EQ(Call32Declare("Pass3", "testlib", "iii"), 0);
    // 1 + 20 + 0xFFFFFFFF is 0x100000014, which wraps to 0x14, or 20. Three different values also
    // reveal a swapped order.
    EXPECT_EQ(Call32Invoke(DWORD{1}, DWORD{20}, DWORD{0xFFFFFFFF}, LongInt{0}), 20);
    EXPECT_EQ(seen, (std::vector<DWORD>{1, 20, 0xFFFFFFFF}));
    EXPECT_TRUE(machine.display.boxes.empty());
}

TEST_F(Call32InvokeTest, APointerArgumentReachesTheCallersBytes) {
    std::array<Byte, 4> record{0x10, 0x20, 0x30, 0x40};
    // The alias gives the array a far pointer and has to live until both calls are done.
    win16::FarAlias far_record(record.data(), 4);
    LongInt right = Call32Declare("ReadRecord", "testlib", "ip");
    // One function may be declared twice; each identifier keeps its own parameter string. Under
    // "i" the far pointer is passed as a plain number, which is no readable flat address.
    LongInt wrong = Call32Declare("ReadRecord", "testlib", "ii");
    // The bytes read low end first give 0x40302010, and count 1 makes it 0x40302011. The cast to
    // DWORD lets the result compare as unsigned.
    EXPECT_EQ(DWORD(Call32Invoke(DWORD{1}, far_record.ptr(), right)), 0x40302011u);
    EXPECT_EQ(DWORD(Call32Invoke(DWORD{1}, far_record.ptr(), wrong)), Unreadable);
}

TEST_F(Call32InvokeTest, TheFunctionReferenceHasTheDeclaredFunctionsOwnParameters) {
    // A typed pointer to the template fixes the parameters, with the identifier still last. The
    // call below reads 1 from the record and adds 2.
    LongInt (*notify)(LongInt, SEGPTR, LongInt) = &Call32Invoke<LongInt, SEGPTR, LongInt>;
    std::array<Byte, 4> record{1, 0, 0, 0};
    win16::FarAlias far_record(record.data(), 4);
    LongInt id = Call32Declare("ReadRecord", "testlib", "ip");
    EXPECT_EQ(notify(2, far_record.ptr(), id), 3);
}

// PrintTo uses the enumerator's value as an index into names, so the two lists must keep the same
// order.
enum class WindowArg { high_word, zero, dead, live };
void PrintTo(WindowArg arg, std::ostream* os) {
    constexpr const char* names[] = {"high word set", "zero", "dead window", "live window"};
    *os << names[int(arg)];
}

class Call32WindowArg : public Call32InvokeTest, public ::testing::WithParamInterface<WindowArg> {};

TEST_P(Call32WindowArg, IsConvertedOnlyWhenItNamesALiveWindow) {
    HWND w = window();
    HWND dead = window();
    // Both windows exist before this one is destroyed, so w cannot have been given the dead
    // window's handle.
    DestroyWindow(dead);
    DWORD arg = 0, expected = 0;
    switch (GetParam()) {
        // The low word names a live window here, so only the set high word can be the reason that
        // the value passes unchanged.
        case WindowArg::high_word: arg = expected = 0x00010000u | static_cast<Word>(w); break;
        case WindowArg::zero: arg = expected = 0; break;
        case WindowArg::dead: arg = expected = static_cast<Word>(dead); break;
        case WindowArg::live:
            arg = static_cast<Word>(w);
            expected = win16::hwnd32_of(w);
            break;
    }
    LongInt id = Call32Declare("TakeWindow", "testlib", "w");
    EXPECT_EQ(Call32Invoke(arg, id), 0x1234);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], expected) << std::hex << "passed " << arg;
    // Only a value that may name a window goes as far as looking for GetCapture.
    bool looked = GetParam() == WindowArg::zero || GetParam() == WindowArg::live;
    // The address stays 0 until a lookup succeeds. Zero goes as far as the lookup although it ends
    // up unchanged; a dead handle or a set high word is turned away earlier.
    EXPECT_EQ(tray::call32_state().GetCaptureAddress != 0, looked);
    EXPECT_EQ(GetCapture(), HWND{}) << "the capture is given back";
}

INSTANTIATE_TEST_SUITE_P(Handles, Call32WindowArg,
                         ::testing::Values(WindowArg::high_word, WindowArg::zero, WindowArg::dead, WindowArg::live));

TEST_F(Call32InvokeTest, TheCaptureGoesBackToItsHolder) {
    HWND holder = window();
    HWND w = window();
    SetCapture(holder);
    LongInt id = Call32Declare("Pass3", "testlib", "wiw");
    // The same handle goes in as "w" and as "i": the first is converted, the second stays a
    // number. Converting borrows the mouse capture, and the last argument converts the very window
    // that holds it.
    Call32Invoke(DWORD{static_cast<Word>(w)}, DWORD{static_cast<Word>(w)}, DWORD{static_cast<Word>(holder)}, id);
    EXPECT_EQ(seen, (std::vector<DWORD>{win16::hwnd32_of(w), static_cast<Word>(w), win16::hwnd32_of(holder)}));
    EXPECT_EQ(GetCapture(), holder);
}

TEST_F(Call32InvokeTest, WithoutUser32GetCaptureTheHandlePassesUnchanged) {
    // This replaces user32 with a module that exports nothing. It has to precede the call, since
    // the bridge looks for GetCapture while converting the argument.
    win16::register_module32("user32", {});
    HWND w = window();
    LongInt id = Call32Declare("TakeWindow", "testlib", "w");
    Call32Invoke(DWORD{static_cast<Word>(w)}, id);
    EXPECT_EQ(seen, std::vector<DWORD>{static_cast<Word>(w)});
    EXPECT_EQ(tray::call32_state().GetCaptureAddress, 0u);
}

}  // namespace
