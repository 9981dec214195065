// brindlow on the host: its options and variables, the host's disks, the desktop (or the console), and the program.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "launcher/HostDisks.h"
#include "launcher/HostMachine.h"
#include "launcher/HostSetup.h"
#include "launcher/Options.h"
#include "system/machine/Trace.h"

namespace {

// Kept in step with the manual page, packaging/brindlow.1.
constexpr const char* Help = R"(Usage: brindlow [OPTION]...

Brindlow shows in the notification area how much disk space the Windows swap
file win386.swp takes: a pie-chart tray icon of its share of the space it
could occupy (its size against the free space of its drive) with the figures
in its tip. A left click on the icon shows a window with a meter of the share;
a right click opens a menu (show info, properties: the check interval, About,
Exit); a middle or a double click ends it. It checks once a second.

Where it looks:
  The Windows directory is BRINDLOW_WINDOWS, else $XDG_CONFIG_HOME/brindlow,
  else ~/.config/brindlow. The swap file is win386.swp there (often a symbolic
  link to a real swap file), else in the folder that PagingDrive in section
  [386enh] of the Windows directory's system.ini names. Drive letters are host
  folders: C: is / unless BRINDLOW_DRIVE_C says otherwise. With none set and no
  such folder, a Windows directory held in memory (C:\WINDOWS) shows the swap
  in use as its win386.swp; a Windows directory that is set must be there.

Options, each beside the variable it stands for (an option wins):
  --windows DIR             BRINDLOW_WINDOWS=DIR
                            the Windows directory
  --drive L=DIR             BRINDLOW_DRIVE_<L>=DIR
                            the host folder of drive L: (C to Z); the option
                            may be given for each letter
  --swap file|in-use        BRINDLOW_SWAP=file|in-use
                            file (the default with a Windows directory): the
                            win386.swp of the Windows directory; in-use (the
                            default without one): the swap in use (SwapTotal -
                            SwapFree of /proc/meminfo) is shown as the swap
                            file and the swap still free as its drive's free
                            space
  --tray auto|sni|xembed|console
                            BRINDLOW_TRAY=auto|sni|xembed|console
                            where the icon is shown: auto (the default) picks
                            a StatusNotifierItem host, else the X11 system
                            tray, else the console (standard output)
  --debug TOPICS            BRINDLOW_DEBUG=TOPICS
                            traces on standard error, a comma-separated list
                            of tray, x11, disk, fonts, sni, memory, or all
  --display NAME            DISPLAY=NAME
                            the X display; without one, each change of the
                            tray icon is printed on standard output
  -h, --help                this text
  -V, --version             the version

The figures pass through DOS, as every figure of the program does, by the
calls of the later DOS that carry sizes and free space past 2 GiB whole.

Brindlow writes nothing: it saves no settings and creates no files; every start
begins with the default interval and looks for the swap file anew.

Exit status: 0 when the program ends, also when it locates nothing; 1 when it
cannot go on, as with a Windows directory that is set but cannot be used; 2 for
an unknown option or a value outside its choices.
)";

}  // namespace

// Turns the command line and the environment into settings, makes the host's disks from them and
// hands over to RunBrindlow, whose result becomes the exit status. Help, version and a reading
// that stopped return before a disk or a machine is made. Help and version text goes to standard
// output, while notes and failures go to standard error behind the program's name. The order
// counts: the notes come first, then the trace topics, then the disks, which must have a Windows
// directory before HostMachine takes them over.
int main(int argc, char** argv) {
    // The program itself reads no arguments: the launcher turns them into the host's settings.
    launcher::Environment env = launcher::process_environment();
    // The range starts after the program's name: for "brindlow --tray sni" argc is 3 and the
    // vector holds "--tray" and "sni".
    launcher::OptionsRead read = launcher::read_options(std::vector<std::string>(argv + 1, argv + argc), env);
    switch (read.then) {
        case launcher::OptionsRead::Then::help:
            std::fputs(Help, stdout);
            // Standard output is buffered, so a failed write, as on a full disk, may show only
            // when it is flushed; the status then becomes 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        case launcher::OptionsRead::Then::version:
            // BRINDLOW_VERSION has to be a string literal, since it is joined to the text before
            // it at compile time; puts adds the line's end.
            std::puts("brindlow " BRINDLOW_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case launcher::OptionsRead::Then::stop:
            for (const std::string& line : read.said) std::fprintf(stderr, "brindlow: %s\n", line.c_str());
            // The reader chooses the status, so main needs no knowledge of what was wrong with the
            // command line.
            return read.status;
        case launcher::OptionsRead::Then::run:
            break;
    }
    // Unlike the same loop under stop, this one does not end the start. It runs before the disks
    // are looked at, so the notes are seen even when the start then fails with status 1.
    for (const std::string& line : read.said) std::fprintf(stderr, "brindlow: %s\n", line.c_str());
    // Before the disks are made, so that their set-up is traced too.
    machine::set_trace_topics(read.settings.debug);
    // The environment goes along with the settings because Settings has no field for
    // XDG_CONFIG_HOME, on which the help text bases the default directory.
    launcher::HostSetup setup = launcher::host_setup(read.settings, env);
    // Held by pointer because HostMachine takes the disks over further down; whatever main wants
    // to ask of them has to be asked before that move.
    auto disks = std::make_unique<launcher::HostDisks>(setup);
    // A Windows directory that was asked for (or is the user's own) and cannot be used is the
    // host's failure, before the desktop is reached; one in which the program itself locates
    // nothing is the program's to end.
    if (disks->disk().windows_directory().empty()) {
        std::fprintf(stderr, "brindlow: %s\n", disks->problem().c_str());
        return 1;
    }
    // A problem that still leaves a Windows directory is only reported, and the start goes on; an
    // empty text means there is nothing to say.
    if (std::string problem = disks->problem(); !problem.empty())
        std::fprintf(stderr, "brindlow: %s\n", problem.c_str());
    if (std::string first = launcher::first_run_words(setup); !first.empty())
        std::fprintf(stderr, "brindlow: %s\n", first.c_str());
    // RunBrindlow takes no arguments and nothing here uses this object by name again, yet it must
    // stay a named local: that keeps it alive until RunBrindlow has returned.
    launcher::HostMachine machine(std::move(disks), setup);
    return RunBrindlow();
}
