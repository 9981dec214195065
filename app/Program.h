// The program's entry, shared by brindlow (host machine) and brindlow-sim (headless machine).
#pragma once

// Runs Brindlow on the installed machine: the units' initialisation, the application's title, the
// three forms in order, the message loop, and the end of the program. Returns the exit code; a Halt
// anywhere in the program ends up here as its code, after the exit procedures have run.
int RunBrindlow();
