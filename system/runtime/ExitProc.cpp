// The chain of exit procedures, Halt and the normal end of the program.
#include "system/runtime/ExitProc.h"

#include <algorithm>
#include <vector>

#include "system/win16/Reset.h"

TExitProc ExitProc = nullptr;
int ExitCode = 0;

namespace runtime {
namespace {

const win16::ResetHook reset_exit{[] {
    ExitProc = nullptr;
    ExitCode = 0;
}};

// Procedures already run while the program ends; Halt called from an exit procedure goes on with
// the same chain and the same list.
std::vector<TExitProc> ran;
int depth = 0;

// The head is cleared before each procedure runs, so one that does not put its predecessor back
// ends the chain. A procedure found at the head a second time (it reinstalled itself, or a later
// one put it back) has already run: the chain stops there instead of going round forever.
void run_chain() {
    struct Depth {
        Depth() {
            if (depth++ == 0) ran.clear();
        }
        ~Depth() { --depth; }
    } nesting;
    while (TExitProc proc = ExitProc) {
        ExitProc = nullptr;
        if (std::find(ran.begin(), ran.end(), proc) != ran.end()) break;
        ran.push_back(proc);
        proc();
    }
}

}  // namespace
}  // namespace runtime

void Halt(int code) {
    ExitCode = code;
    runtime::run_chain();
    throw HaltRequested{code};
}

void RunExitProcs() { runtime::run_chain(); }
