// The run: machine set-up, the program on the virtual clock, the scenario's steps as idle steps, and the end of it.
#include "sim/Runner.h"

#include <fstream>
#include <sstream>

#include "sim/Actions.h"
#include "sim/FormWatch.h"
#include "sim/MachineSetup.h"
#include "sim/Transcript.h"
#include "system/classlib/Classes.h"
#include "system/machine/Machine.h"
#include "system/drivers/headless/HeadlessMachine.h"
#include "system/runtime/ExitProc.h"
#include "system/win16/User.h"

namespace sim {
namespace {

// Runs a program on a headless machine and feeds it the scenario's steps. go() applies the set-up
// to headless_, installs wrapped_, whose clock, display and tray pass through wrappers, and calls
// the program. When the program's message loop has nothing to do, the clock calls idle(), which
// echoes the next step and hands it to perform(), so steps run inside the program's own call.
// stop() ends the scenario by posting the quit message, and status_ keeps the worst result so far.
// The destructor puts the plain machine back.
class Run {
public:
    // Members are built in the order they are declared, so headless_ exists before the wrappers
    // that use its drivers. The lambda names watch_, which is built after clock_, so the clock
    // must not be polled during construction.
    Run(const Scenario& scenario, const RunOptions& options, std::ostream& out, std::ostream& err)
        : scenario_(scenario),
          options_(options),
          err_(err),
          transcript_(out, headless_.clock()),
          display_(headless_.display(), transcript_, icons_),
          tray_(headless_.tray(), transcript_, icons_),
          clock_(headless_.clock(), [this] { watch_.poll(); }),
          watch_(transcript_, options.watched_form) {
        plain_ = {&headless_.disk(), &headless_.clock(), &headless_.display(), &headless_.tray()};
        wrapped_ = {&headless_.disk(), &clock_, &display_, &tray_};
    }

    // The idle callback captures this, so it is taken off before the Run goes. This also happens
    // when the set-up failed and go() returned early.
    ~Run() {
        headless_.clock().set_idle(nullptr);
        machine::install(&plain_);
    }

    int go(const std::function<int()>& program);

private:
    bool idle();
    void perform(const Step& step);
    void stop(const std::string& why, int status);
    void scenario_error(const Step& step, const std::string& message);

    const Scenario& scenario_;
    const RunOptions& options_;
    std::ostream& err_;
    // The plain machine goes back in before the wrappers go, so that the headless machine's own
    // reset at the end reaches live drivers.
    machine::Machine plain_;
    headless::HeadlessMachine headless_;
    IconNames icons_;
    Transcript transcript_;
    RecordingDisplay display_;
    RecordingTray tray_;
    ObservingClock clock_;
    FormWatch watch_;
    machine::Machine wrapped_;
    std::size_t next_ = 0;
    bool quit_posted_ = false;
    int status_ = status_ok;
};

void Run::scenario_error(const Step& step, const std::string& message) {
    err_ << scenario_.file << ":" << step.line << ": " << message << "\n";
}

int Run::go(const std::function<int()>& program) {
    for (const Step& step : scenario_.setup) {
        if (const auto* a = std::get_if<Answer>(&step.action)) {
            if (a->all) display_.answer_all(a->id);
            else headless_.display().queue_answer(a->id);
            continue;
        }
        if (auto why = apply_machine_change(step.action, headless_)) {
            scenario_error(step, *why);
            return status_bad_scenario;
        }
    }
    machine::install(&wrapped_);
    headless_.clock().set_idle([this] { return idle(); });

    transcript_.line("start");
    std::optional<int> code;
    try {
        code = program();
    } catch (const HaltRequested& halt) {
        // A halt counts as a normal end: it gives an exit code, so the check for leftover steps
        // below applies to it too. After the other exceptions code stays empty.
        code = halt.code;
    } catch (const headless::LoopStalled&) {
        transcript_.line("the program waits for ever: its loop did not end on the quit message");
        status_ = status_failed;
    } catch (const Exception& e) {
        transcript_.line(std::string("uncaught ") + e.ClassName() + ": " + sim::quoted(e.Message()));
        status_ = status_failed;
    } catch (const std::exception& e) {
        transcript_.line(std::string("uncaught error: ") + sim::quoted(e.what()));
        status_ = status_failed;
    }
    if (code) transcript_.line("exit code " + std::to_string(*code));

    const auto& steps = scenario_.steps;
    // With five steps and next_ at 3, the program ended before steps[3] ran, which is a failure
    // unless that step is expect-exit. After stop(), next_ equals steps.size() and the test does
    // not apply.
    if (code && next_ < steps.size() && !std::holds_alternative<ExpectExit>(steps[next_].action)) {
        transcript_.line("the program ended before line " + std::to_string(steps[next_].line) + ": " +
                         steps[next_].text);
        status_ = status_failed;
    }
    return status_;
}

// The clock's idle step: the loop has nothing to do within the time granted, so the next step
// happens now.
bool Run::idle() {
    // The quit message is out and no step is left, so the clock is told that nothing more was
    // done.
    if (quit_posted_) return false;
    const auto& steps = scenario_.steps;
    if (next_ >= steps.size()) {
        stop("scenario done: the runner posts the quit message", status_);
        return true;
    }
    // next_ moves on before the step is performed: a step can open a box whose own loop goes idle
    // in turn, and that nested call must get the following step, not this one again.
    const Step& step = steps[next_++];
    transcript_.line("> " + step.text);
    perform(step);
    return true;
}

void Run::stop(const std::string& why, int status) {
    transcript_.line(why);
    // The statuses rise with severity (0, 1, 2), so max keeps an earlier failure whatever ends the
    // run.
    status_ = std::max(status_, status);
    next_ = scenario_.steps.size();
    quit_posted_ = true;
    PostQuitMessage(0);
}

void Run::perform(const Step& step) {
    const Action& action = step.action;
    if (is_machine_change(action)) {
        if (auto why = apply_machine_change(action, headless_)) {
            scenario_error(step, *why);
            stop("scenario stopped: " + *why, status_bad_scenario);
        }
        return;
    }
    std::optional<std::string> note;
    if (const auto* a = std::get_if<Answer>(&action)) {
        // A box that is up already is the next one to answer.
        const auto& open = headless_.display().open_boxes();
        // With a box open, the last in the list is answered on the spot and a plain answer is not
        // queued; answer-all is also set on the display for later boxes.
        if (a->all) display_.answer_all(a->id);
        if (!open.empty()) note = answer_open_box(open.back().box, a->id);
        else if (!a->all) headless_.display().queue_answer(a->id);
    } else if (const auto* w = std::get_if<Wait>(&action)) {
        headless_.clock().allow(w->ms);
    } else if (const auto* t = std::get_if<Tray>(&action)) {
        note = do_tray(*t, headless_.tray());
    } else if (std::holds_alternative<TrayHostRestart>(action)) {
        headless_.tray().replace_tray_host();
    } else if (const auto* m = std::get_if<Menu>(&action)) {
        note = do_menu(*m);
    } else if (const auto* k = std::get_if<Key>(&action)) {
        note = do_key(*k);
    } else if (const auto* ty = std::get_if<Type>(&action)) {
        note = do_type(*ty);
    } else if (const auto* c = std::get_if<Click>(&action)) {
        note = do_click(*c);
    } else if (const auto* mv = std::get_if<Move>(&action)) {
        note = do_move(*mv);
    } else if (const auto* s = std::get_if<Snapshot>(&action)) {
        SnapshotResult r = do_snapshot(*s, options_.out_dir);
        transcript_.line(r.text);
        if (!r.ok) status_ = std::max(status_, status_failed);
    } else if (const auto* l = std::get_if<Look>(&action)) {
        note = look_at(l->form, l->component);
    } else if (std::holds_alternative<ExpectExit>(action)) {
        // Reaching this step means the loop went idle again, so the program has not exited. The
        // passing case is in go(), where the program ends with this step still next.
        stop("the program is still running; the runner posts the quit message", status_failed);
    }
    if (note) transcript_.line(*note);
}

}  // namespace

int run_scenario(const Scenario& scenario, const RunOptions& options, const std::function<int()>& program,
                 std::ostream& out, std::ostream& err) {
    Run run(scenario, options, out, err);
    return run.go(program);
}

int run_scenario_file(const std::filesystem::path& file, const RunOptions& options,
                      const std::function<int()>& program, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // On some systems a folder can be opened as a stream, so it is ruled out first. The error_code
    // form does not throw; a missing path gives false and fails at the open below.
    if (std::filesystem::is_directory(file, ec)) {
        err << file.string() << ": is a folder, not a scenario file\n";
        return status_bad_scenario;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err << file.string() << ": cannot be read\n";
        return status_bad_scenario;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = parse_scenario(text.str(), file.string());
    if (const auto* e = std::get_if<ParseError>(&parsed)) {
        err << e->describe() << "\n";
        return status_bad_scenario;
    }
    return run_scenario(std::get<Scenario>(parsed), options, program, out, err);
}

}  // namespace sim
