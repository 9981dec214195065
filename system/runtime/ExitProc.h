// The run time's chain of exit procedures and Halt.
#pragma once

// The head of the chain. An exit procedure saves the value it replaced when it is installed and
// puts that value back here when it runs, so the chain goes on after it.
using TExitProc = void (*)();
extern TExitProc ExitProc;

// The code the program ends with.
extern int ExitCode;

// What Halt throws after the chain has run: main() turns it into the process's exit code, and a
// test catches it instead of losing the test process.
struct HaltRequested {
    int code;
};

// Runs the exit procedures (each once, newest first) and ends the program with code. A procedure
// that comes back to the head of the chain after it has run ends the chain. Halt called from an
// exit procedure goes on with the rest of the chain and ends with its own code.
[[noreturn]] void Halt(int code);

// Runs what is left of the chain; main() calls it when the program ends normally.
void RunExitProcs();
