// The item's D-Bus menu on a bus of the test's own, with the whole program on the headless machine: the layout of the program's menu, signals only on a change, each item clicked, and calls a host should not send.
#include <dbus/dbus.h>
#undef TRUE
#undef FALSE

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "system/drivers/sni/DbusMenu.h"
#include "system/drivers/sni/SniTray.h"
#include "tests/app/program_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

// dbus-daemon as a child of the test, on a socket in a folder of its own.
class BusDaemon {
public:
    // Returns once the socket's file exists or after 500 sleeps of 10 ms, about 5 s; up() then
    // tells which it was. The process id and a random number in the folder's name keep test runs
    // at the same time apart.
    BusDaemon() {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("brindlow-menu-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        fs::create_directories(dir_);
        address_ = "unix:path=" + (dir_ / "bus").string();
        pid_ = fork();
        if (pid_ == 0) {
            // The kernel kills the daemon if the test dies without reaching the destructor, so no
            // stray bus is left running.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0), dup2(null, 1), dup2(null, 2);
            std::string a = "--address=" + address_;
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", a.c_str(), static_cast<char*>(nullptr));
            // Reached only when execlp fails, for instance because dbus-daemon is not installed.
            // _exit ends the child without running the exit handlers it copied from the test; the
            // socket never appears and up() stays false.
            _exit(127);
        }
        for (int i = 0; i < 500 && !fs::exists(dir_ / "bus"); ++i) usleep(10000);
    }
    ~BusDaemon() {
        // A failed fork leaves -1 here, and kill() with -1 would signal every process the user may
        // reach. waitpid() collects the killed child, so the daemon is gone before its folder is
        // removed.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        // The form with an error code does not throw for a file it cannot remove, which matters in
        // a destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool up() const { return fs::exists(dir_ / "bus"); }
    const std::string& address() const { return address_; }

private:
    fs::path dir_;
    std::string address_;
    pid_t pid_ = -1;
};

// A property's value as text: strings as they are, booleans as true or false, numbers in decimal.
using Properties = std::map<std::string, std::string>;
// One menu item as the client read it from GetLayout, with the items of its submenu in children.
struct Node {
    int id = 0;
    Properties properties;
    std::vector<Node> children;
};

// The iterator stands on a variant, so the value is one level further in. A type not handled here
// becomes "?", which makes an unexpected type show up as a failed comparison in the test.
std::string value_text(DBusMessageIter* v) {
    DBusMessageIter inner;
    dbus_message_iter_recurse(v, &inner);
    switch (dbus_message_iter_get_arg_type(&inner)) {
        case DBUS_TYPE_STRING: {
            // The pointer leads into the message; returning it as a std::string copies the text,
            // so it outlives the message.
            const char* s = nullptr;
            dbus_message_iter_get_basic(&inner, &s);
            return s;
        }
        case DBUS_TYPE_BOOLEAN: {
            dbus_bool_t b = false;
            dbus_message_iter_get_basic(&inner, &b);
            return b ? "true" : "false";
        }
        case DBUS_TYPE_INT32: {
            dbus_int32_t i = 0;
            dbus_message_iter_get_basic(&inner, &i);
            return std::to_string(i);
        }
        default: return "?";
    }
}

// Expects the iterator on an array of dictionary entries, each a name followed by a variant. An
// empty array gives an empty map, and a name sent twice keeps its later value.
Properties properties_of(DBusMessageIter* dict) {
    Properties out;
    DBusMessageIter a;
    dbus_message_iter_recurse(dict, &a);
    while (dbus_message_iter_get_arg_type(&a) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter e;
        dbus_message_iter_recurse(&a, &e);
        const char* name = nullptr;
        dbus_message_iter_get_basic(&e, &name);
        dbus_message_iter_next(&e);
        out[name] = value_text(&e);
        dbus_message_iter_next(&a);
    }
    return out;
}

// The fields must be read in the order they are sent, id, properties, children, because the
// iterator only moves forward. Each child is a variant around the same structure, hence the
// recursion. Nothing is checked on the way, so layout() compares the answer's signature before
// calling this.
Node node_of(DBusMessageIter* s) {
    Node n;
    DBusMessageIter it, kids;
    dbus_message_iter_recurse(s, &it);
    dbus_int32_t id = 0;
    dbus_message_iter_get_basic(&it, &id);
    n.id = id;
    dbus_message_iter_next(&it);
    n.properties = properties_of(&it);
    dbus_message_iter_next(&it);
    dbus_message_iter_recurse(&it, &kids);
    while (dbus_message_iter_get_arg_type(&kids) == DBUS_TYPE_VARIANT) {
        DBusMessageIter v;
        dbus_message_iter_recurse(&kids, &v);
        n.children.push_back(node_of(&v));
        dbus_message_iter_next(&kids);
    }
    return n;
}

// Plays a tray host against the program's own tray item: item_ is the program's end of the bus,
// client_ the host's. A test queues its steps with wait() and then() and starts them with run().
// Inside a step, call() sends a request and pump() serves both ends until the answer is there;
// menu signals that arrive meanwhile gather in signals_.
class DbusMenuTest : public ProgramTest {
protected:
    void SetUp() override {
        // The daemon was started with bus_, before this runs. Without it the test is skipped, not
        // failed.
        if (!bus_.up()) GTEST_SKIP() << "dbus-daemon did not start (is it installed?)";
        std::string why;
        item_ = sni::SniTray::connect(bus_.address(), &why);
        ASSERT_TRUE(item_) << why;
        // The machine gets a bare pointer while item_ keeps ownership. It has to be set before a
        // test calls run(), and TearDown() clears it before item_ is destroyed.
        machine::current().tray = item_.get();
        DBusError e;
        dbus_error_init(&e);
        // Opening by address does not register with the bus, so dbus_bus_register() follows to
        // give the client its name. A private connection must also be closed, not just
        // unreferenced, as TearDown() does.
        client_ = dbus_connection_open_private(bus_.address().c_str(), &e);
        ASSERT_TRUE(client_ && dbus_bus_register(client_, &e)) << (e.message ? e.message : "");
        dbus_error_free(&e);
        // The bus delivers broadcast signals only to connections with a matching rule. With no
        // error argument the request is sent without waiting for the bus to confirm it.
        dbus_bus_add_match(client_, "type='signal',interface='com.canonical.dbusmenu'", nullptr);
        dbus_connection_add_filter(client_, collect, this, nullptr);
    }
    // Also runs when SetUp() skipped or failed halfway, so the item and the client may still be
    // null here.
    void TearDown() override {
        if (machine::installed()) machine::current().tray = nullptr;
        item_.reset();
        if (client_) {
            dbus_connection_close(client_);
            dbus_connection_unref(client_);
        }
        for (DBusMessage* m : signals_) dbus_message_unref(m);
    }

    // The item's side and the client's side in turn until done or 5 s have passed.
    bool pump(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            item_->prepare_wait();
            item_->dispatch(true);
            // Waits at most 1 ms for traffic, so the item's side gets its turn soon again. done()
            // is asked before the clock, so a condition met in the last round still counts.
            dbus_connection_read_write_dispatch(client_, 1);
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
        }
    }
    // Everything the item sent before it answers a call sent now has arrived afterwards.
    void settle() { dbus_message_unref(call(method("/MenuBar", "org.freedesktop.DBus.Peer", "Ping"))); }

    // The new message belongs to the caller until it is passed to call() or outcome(), which
    // release it; it must not be used after that.
    DBusMessage* method(const char* path, const char* interface, const char* member) {
        return dbus_message_new_method_call(item_->bus_name().c_str(), path, interface, member);
    }
    DBusMessage* menu_method(const char* member) { return method("/MenuBar", "com.canonical.dbusmenu", member); }
    // The answer, an error included; fails the test when none came.
    DBusMessage* call(DBusMessage* m) {
        DBusPendingCall* pending = nullptr;
        // On a closed connection libdbus can report success and still leave pending null, so both
        // are checked.
        EXPECT_TRUE(dbus_connection_send_with_reply(client_, m, &pending, 5000) && pending);
        dbus_message_unref(m);
        // A nameless error stands in for an answer that never came, so callers can inspect and
        // release the result without a null check. outcome() shows it as "(error)".
        if (!pending) return dbus_message_new(DBUS_MESSAGE_TYPE_ERROR);
        EXPECT_TRUE(pump([&] { return dbus_pending_call_get_completed(pending); })) << "no answer";
        DBusMessage* r = dbus_pending_call_steal_reply(pending);
        dbus_pending_call_unref(pending);
        return r ? r : dbus_message_new(DBUS_MESSAGE_TYPE_ERROR);
    }
    // "" for an answer, the error's name for an error.
    std::string outcome(DBusMessage* m) {
        DBusMessage* r = call(m);
        std::string out = dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_ERROR && dbus_message_get_error_name(r)
                              ? dbus_message_get_error_name(r)
                          : dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_ERROR ? "(error)"
                                                                                : "";
        dbus_message_unref(r);
        return out;
    }

    Node layout(std::uint32_t* revision = nullptr) {
        DBusMessage* m = menu_method("GetLayout");
        // Parent 0 with depth -1 asks for the whole tree from the root. The array is passed as an
        // address and a count, so null with 0 sends an empty list of names, which asks for all
        // properties.
        dbus_int32_t parent = 0, depth = -1;
        const char** none = nullptr;
        dbus_message_append_args(m, DBUS_TYPE_INT32, &parent, DBUS_TYPE_INT32, &depth, DBUS_TYPE_ARRAY,
                                 DBUS_TYPE_STRING, &none, 0, DBUS_TYPE_INVALID);
        DBusMessage* r = call(m);
        Node root;
        DBusMessageIter it;
        // An answer of another shape fails the test and gives an empty Node, leaving the caller's
        // revision as it was.
        if (dbus_message_has_signature(r, "u(ia{sv}av)") && dbus_message_iter_init(r, &it)) {
            dbus_uint32_t rev = 0;
            dbus_message_iter_get_basic(&it, &rev);
            if (revision) *revision = rev;
            dbus_message_iter_next(&it);
            root = node_of(&it);
        } else {
            ADD_FAILURE() << "GetLayout answered " << dbus_message_get_signature(r);
        }
        dbus_message_unref(r);
        return root;
    }
    // The id of the item whose label (as the bus has it) is given.
    int id_of(const std::string& label) {
        // Compares the bus's spelling, "E_xit" and not "E&xit". Separators have no label, so they
        // are passed over. The layout is fetched anew on each call, which means a round trip that
        // pumps both ends.
        for (const Node& n : layout().children)
            if (n.properties.count("label") && n.properties.at("label") == label) return n.id;
        ADD_FAILURE() << "no item " << label;
        return -1;
    }
    // Builds the arguments id, kind, a variant and a time. dbus_message_append_args() cannot write
    // variants, so an iterator is used, and the variant must be closed before the time can follow
    // it.
    DBusMessage* event(int id, const char* kind) {
        DBusMessage* m = menu_method("Event");
        DBusMessageIter it, v;
        dbus_message_iter_init_append(m, &it);
        dbus_int32_t i = id;
        dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &i);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &kind);
        dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "s", &v);
        const char* empty = "";
        dbus_message_iter_append_basic(&v, DBUS_TYPE_STRING, &empty);
        dbus_message_iter_close_container(&it, &v);
        dbus_uint32_t time = 0;
        dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &time);
        return m;
    }
    // An empty outcome says only that the menu accepted the click. What the click led to is
    // checked in a later step.
    void click(const std::string& label) { EXPECT_EQ(outcome(event(id_of(label), "clicked")), "") << label; }

    std::vector<std::string> signal_names() {
        std::vector<std::string> out;
        for (DBusMessage* m : signals_) out.push_back(dbus_message_get_member(m));
        return out;
    }
    void forget_signals() {
        for (DBusMessage* m : signals_) dbus_message_unref(m);
        signals_.clear();
    }

    // Declared before the other members, so the daemon is running when SetUp() connects and is
    // killed only after TearDown() has closed both ends.
    BusDaemon bus_;
    std::unique_ptr<sni::SniTray> item_;
    DBusConnection* client_ = nullptr;
    // Each entry holds a reference taken in collect(), given back by forget_signals() or
    // TearDown().
    std::vector<DBusMessage*> signals_;

private:
    // Called by libdbus while pump() dispatches the client. The message is only lent for the call,
    // so keeping it takes a reference. Returning "not yet handled" leaves it to other handlers as
    // well.
    static DBusHandlerResult collect(DBusConnection*, DBusMessage* m, void* self) {
        if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_SIGNAL &&
            dbus_message_has_interface(m, "com.canonical.dbusmenu"))
            static_cast<DbusMenuTest*>(self)->signals_.push_back(dbus_message_ref(m));
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
};

TEST_F(DbusMenuTest, TheLayoutIsTheProgramsTrayMenu) {
    wait(1000);
    then([&] {
        std::uint32_t revision = 0;
        Node root = layout(&revision);
        EXPECT_EQ(root.id, 0);
        EXPECT_EQ(root.properties, (Properties{{"children-display", "submenu"}}));
        std::vector<Properties> items;
        for (const Node& n : root.children) {
            items.push_back(n.properties);
            EXPECT_TRUE(n.children.empty());
        }
        // The comparison is exact: an item that also sent a property at its default, such as
        // enabled as true, would fail it just as a wrong label would.
        EXPECT_EQ(items, (std::vector<Properties>{{{"label", "_show info..."}},
                                                  {{"label", "_properties..."}},
                                                  {{"type", "separator"}},
                                                  {{"label", "_About..."}},
                                                  {{"type", "separator"}},
                                                  {{"label", "E_xit"}}}));
        // The ids are the items' commands, which the program's own menu chooses by.
        ASSERT_EQ(root.children.size(), 6u);
        EXPECT_EQ(root.children[5].id, int(Form1->Exit1->Command()));
    });
    then([&] {
        // Reads one property and gives it as text, so one comparison covers the type and the
        // value. Unlike value_text() it takes object paths and unsigned numbers, which Menu and
        // Version need. An error or another type becomes "(none)".
        auto get = [&](const char* path, const char* interface, const char* name) {
            DBusMessage* m = method(path, "org.freedesktop.DBus.Properties", "Get");
            dbus_message_append_args(m, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
            DBusMessage* r = call(m);
            DBusMessageIter it;
            std::string out = "(none)";
            if (dbus_message_iter_init(r, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
                DBusMessageIter v;
                dbus_message_iter_recurse(&it, &v);
                int t = dbus_message_iter_get_arg_type(&v);
                if (t == DBUS_TYPE_OBJECT_PATH || t == DBUS_TYPE_STRING) {
                    const char* s = nullptr;
                    dbus_message_iter_get_basic(&v, &s);
                    out = s;
                } else if (t == DBUS_TYPE_UINT32) {
                    dbus_uint32_t u = 0;
                    dbus_message_iter_get_basic(&v, &u);
                    out = std::to_string(u);
                } else if (t == DBUS_TYPE_BOOLEAN) {
                    dbus_bool_t b = false;
                    dbus_message_iter_get_basic(&v, &b);
                    out = b ? "true" : "false";
                }
            }
            dbus_message_unref(r);
            return out;
        };
        EXPECT_EQ(get("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Menu"), "/MenuBar");
        EXPECT_EQ(get("/StatusNotifierItem", "org.kde.StatusNotifierItem", "ItemIsMenu"), "false");
        EXPECT_EQ(get("/MenuBar", "com.canonical.dbusmenu", "Version"), "3");
        EXPECT_EQ(get("/MenuBar", "com.canonical.dbusmenu", "Status"), "normal");
        EXPECT_EQ(get("/MenuBar", "com.canonical.dbusmenu", "TextDirection"), "ltr");
    });
    EXPECT_EQ(run(), 0);
}

// Checks that change nothing send nothing; each change of the items sends one signal, of the
// kind hosts need: a new order as LayoutUpdated, a changed state as ItemsPropertiesUpdated.
TEST_F(DbusMenuTest, SignalsGoOutOnlyWhenTheMenuChanged) {
    // The steps run inside run(), after this body has queued them, so a value passed from one step
    // to another has to live here.
    std::uint32_t first = 0;
    wait(1000);
    then([&] {
        layout(&first);
        // Signals already under way must arrive before the list is emptied, or they would be
        // counted against the next step.
        settle();
        forget_signals();
    });
    wait(5000);
    then([&] {
        settle();
        EXPECT_EQ(signal_names(), std::vector<std::string>{}) << "five checks changed nothing, yet signals went out";
        // Both setters are given the value the item already has: the caption is unchanged and the
        // item is enabled.
        Form1->About1->SetCaption("&About...");
        Form1->configure1->SetEnabled(true);
        settle();
        EXPECT_EQ(signal_names(), std::vector<std::string>{}) << "writers that changed nothing sent signals";
    });
    then([&] {
        Form1->configure1->SetEnabled(false);
        Form1->Exit1->SetChecked(true);
        settle();
        ASSERT_EQ(signal_names(), std::vector<std::string>{"ItemsPropertiesUpdated"})
            << "two changes in one turn, one signal";
        // The signal's first argument is an array of structures, each an item's id and the
        // properties that changed. They are gathered by id, so the order in which the items are
        // sent does not matter.
        DBusMessageIter it, updated, s;
        ASSERT_TRUE(dbus_message_iter_init(signals_[0], &it));
        dbus_message_iter_recurse(&it, &updated);
        std::map<int, Properties> got;
        while (dbus_message_iter_get_arg_type(&updated) == DBUS_TYPE_STRUCT) {
            dbus_message_iter_recurse(&updated, &s);
            dbus_int32_t id = 0;
            dbus_message_iter_get_basic(&s, &id);
            dbus_message_iter_next(&s);
            got[id] = properties_of(&s);
            dbus_message_iter_next(&updated);
        }
        EXPECT_EQ(got, (std::map<int, Properties>{
                           {int(Form1->configure1->Command()), {{"enabled", "false"}}},
                           {int(Form1->Exit1->Command()), {{"toggle-type", "checkmark"}, {"toggle-state", "1"}}}}));
        forget_signals();
    });
    then([&] {
        // Exit1 stays checked, so this signal can only come from configure1 being enabled again.
        Form1->configure1->SetEnabled(true);
        settle();
        EXPECT_EQ(signal_names(), std::vector<std::string>{"ItemsPropertiesUpdated"}) << "the way back to the default";
        forget_signals();
        Form1->About1->SetVisible(false);
        settle();
        ASSERT_EQ(signal_names(), std::vector<std::string>{"LayoutUpdated"});
        std::uint32_t now = 0;
        Node root = layout(&now);
        // The revision counts changes of the layout only: two property signals have gone out since
        // first was read, yet one hidden item raises it by just 1.
        EXPECT_EQ(now, first + 1);
        EXPECT_EQ(root.children.size(), 5u) << "the hidden item is still in the layout";
        for (const Node& n : root.children) EXPECT_NE(n.id, int(Form1->About1->Command()));
    });
    EXPECT_EQ(run(), 0);
}

// A click takes effect after the step that sent it, so each following step checks the last click
// and then makes the next. The steps that find a dialog open run while it is modal, and close it
// with its own button before another item is chosen.
TEST_F(DbusMenuTest, ClickedChoosesEachItemAsThePopupDoes) {
    wait(1000);
    then([&] { click("_show info..."); });
    then([&] {
        EXPECT_TRUE(shown(Form1->Handle())) << "show info... did not show the information window";
        click("_About...");
    });
    then([&] {
        EXPECT_TRUE(AboutBox->Modal()) << "About... did not open the About box";
        click_control(AboutBox->Button1);
    });
    then([&] {
        EXPECT_FALSE(AboutBox->Visible());
        click("_properties...");
    });
    then([&] {
        ASSERT_TRUE(BtnBottomDlg->Modal()) << "properties... did not open the dialog";
        click_control(BtnBottomDlg->Button2);
    });
    then([&] {
        EXPECT_FALSE(BtnBottomDlg->Visible());
        click("E_xit");
    });
    // Exit has to end the program within this long wait. ended_early() then tells a real exit from
    // a run that merely used up its steps.
    wait(60000);
    expect_early_end();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ended_early()) << "the program ran on after Exit";
}

// E&xit while a dialog's loop runs: the dialog closes as cancelled, and the program ends.
class DbusMenuExitInDialog : public DbusMenuTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DbusMenuExitInDialog, ClosesTheDialogAndEnds) {
    TCustomForm* dialog = nullptr;
    bool modal_then = false;
    wait(1000);
    then([&] { click(GetParam()); });
    then([&] {
        dialog = std::string(GetParam()) == "_About..." ? static_cast<TCustomForm*>(AboutBox) : BtnBottomDlg;
        // Noted before the click on Exit and checked after the run: if no dialog had opened, the
        // program would still end and the test would prove nothing about dialogs.
        modal_then = dialog->Modal();
        click("E_xit");
    });
    wait(60000);
    expect_early_end();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(modal_then) << GetParam() << " opened no dialog";
    EXPECT_TRUE(ended_early()) << "the program ran on after Exit";
}
INSTANTIATE_TEST_SUITE_P(Dialogs, DbusMenuExitInDialog, ::testing::Values("_properties...", "_About..."),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may not contain the dots of the labels, so a plain name
                             // is chosen by the second character: 'p' in "_properties...", 'A' in
                             // "_About...".
                             return std::string(info.param)[1] == 'p' ? "properties" : "About";
                         });

// AboutToShow runs the menu's OnPopup, as the program's own pop-up does before it opens; however
// often a host asks in one turn, once.
TEST_F(DbusMenuTest, AboutToShowIsTheMenusOnPopup) {
    int popups = 0;
    wait(1000);
    then([&] {
        // The handler gets the counter's address as an untyped pointer, so popups has to live in
        // the test's body until run() returns.
        Form1->PopupMenu1->SetOnPopup(TNotifyEvent::from(&popups, [](void* n, TObject*) { ++*static_cast<int*>(n); }));
        for (int i = 0; i < 3; ++i) {
            DBusMessage* m = menu_method("AboutToShow");
            dbus_int32_t root = 0;
            dbus_message_append_args(m, DBUS_TYPE_INT32, &root, DBUS_TYPE_INVALID);
            DBusMessage* r = call(m);
            // Starts as true, so an answer that fails to set it cannot pass for the expected
            // false.
            dbus_bool_t update = true;
            EXPECT_TRUE(dbus_message_get_args(r, nullptr, DBUS_TYPE_BOOLEAN, &update, DBUS_TYPE_INVALID));
            EXPECT_FALSE(update);
            dbus_message_unref(r);
        }
    });
    // Counted one step later, when the turn that took all three calls is over.
    then([&] { EXPECT_EQ(popups, 1); });
    EXPECT_EQ(run(), 0);
}

// Calls no host sends are answered with an error, whatever their number, and change nothing.
TEST_F(DbusMenuTest, BadCallsAreRefusedAndChangeNothing) {
    wait(1000);
    then([&] {
        std::uint32_t before = 0;
        layout(&before);
        settle();
        forget_signals();
        // Taken by position, the third item of the layout, because a separator has no label for
        // id_of() to find.
        int separator = layout().children[2].id;
        // Disabling changes a property and not the layout, so before remains the right revision to
        // compare with at the end. The signal it causes is cleared below, and the item keeps its
        // label, so id_of() still finds it.
        Form1->configure1->SetEnabled(false);
        int disabled = id_of("_properties...");
        settle();
        forget_signals();
        // Each value becomes an argument of its own, so a call can be sent with fewer arguments
        // than the method takes.
        auto with_ints = [&](const char* member, std::vector<int> values) {
            DBusMessage* m = menu_method(member);
            for (int v : values) {
                dbus_int32_t x = v;
                dbus_message_append_args(m, DBUS_TYPE_INT32, &x, DBUS_TYPE_INVALID);
            }
            return m;
        };
        auto with_text = [&](const char* member, const char* text) {
            DBusMessage* m = menu_method(member);
            dbus_message_append_args(m, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
            return m;
        };
        // Holds a maker instead of a message, since a message is released after sending and each
        // case is sent once here and many times in the flood.
        struct Bad {
            const char* what;
            std::function<DBusMessage*()> make;
            std::string error;
        };
        const std::string invalid = DBUS_ERROR_INVALID_ARGS;
        const std::vector<Bad> cases = {
            {"Event on an id the menu has not", [&] { return event(9999, "clicked"); }, invalid},
            {"Event on the root", [&] { return event(0, "clicked"); }, invalid},
            {"Event on a separator", [&] { return event(separator, "clicked"); }, invalid},
            {"Event on a disabled item", [&] { return event(disabled, "clicked"); }, invalid},
            {"Event without its variant and time", [&] { return with_ints("Event", {id_of("E_xit")}); }, invalid},
            {"GetLayout with a text", [&] { return with_text("GetLayout", "0"); }, invalid},
            {"GetLayout under an unknown item",
             [&] {
                 return with_ints("GetLayout", {9999, -1});
             },
             invalid},
            {"GetProperty of an unknown item", [&] { return with_ints("GetProperty", {9999}); }, invalid},
            {"AboutToShow of an unknown item", [&] { return with_ints("AboutToShow", {9999}); }, invalid},
            {"AboutToShow with a text", [&] { return with_text("AboutToShow", "0"); }, invalid},
            {"a method the menu has not", [&] { return with_ints("Explode", {1}); }, DBUS_ERROR_UNKNOWN_METHOD},
            {"setting a property", [&] { return with_text("Set", "x"); }, DBUS_ERROR_UNKNOWN_METHOD},
        };
        for (const Bad& b : cases) EXPECT_EQ(outcome(b.make()), b.error) << b.what;
        {
            DBusMessage* m = method("/MenuBar", "org.freedesktop.DBus.Properties", "Set");
            const char* i = "com.canonical.dbusmenu";
            const char* n = "Status";
            // Only the interface and the property's name are sent, without a value; the refusal as
            // read-only has to come all the same.
            dbus_message_append_args(m, DBUS_TYPE_STRING, &i, DBUS_TYPE_STRING, &n, DBUS_TYPE_INVALID);
            EXPECT_EQ(outcome(m), DBUS_ERROR_PROPERTY_READ_ONLY);
        }

        // A flood: every case again and again, sent at once, each answered with its error.
        constexpr int flood = 10000;
        std::vector<DBusPendingCall*> pending;
        for (int k = 0; k < flood; ++k) {
            // The case that looks up "E_xit" asks for the layout whenever it is made, so both ends
            // are also served while the flood is still being sent.
            DBusMessage* m = cases[std::size_t(k) % cases.size()].make();
            DBusPendingCall* p = nullptr;
            ASSERT_TRUE(dbus_connection_send_with_reply(client_, m, &p, 60000) && p);
            dbus_message_unref(m);
            pending.push_back(p);
        }
        // Kept between calls of answered(), so calls already seen to be complete are not looked at
        // again.
        std::size_t i = 0;
        auto answered = [&] {
            while (i < pending.size() && dbus_pending_call_get_completed(pending[i])) ++i;
            return i == pending.size();
        };
        // One pump() gives up after 5 s, so 12 rounds allow 60 s, the same as the timeout given to
        // each call.
        for (int rounds = 0; rounds < 12 && !answered(); ++rounds) pump(answered);
        EXPECT_TRUE(answered()) << i << " of " << flood << " answered";
        int errors = 0;
        for (DBusPendingCall* p : pending) {
            DBusMessage* r = dbus_pending_call_steal_reply(p);
            // Adds 1 for an error and 0 for a normal or absent answer, so either of those leaves
            // the sum short of flood.
            errors += r && dbus_message_get_type(r) == DBUS_MESSAGE_TYPE_ERROR;
            if (r) dbus_message_unref(r);
            dbus_pending_call_unref(p);
        }
        EXPECT_EQ(errors, flood);
        // Lets signals caused by the flood arrive before the list is checked; otherwise an empty
        // list would prove little.
        settle();
        EXPECT_EQ(signal_names(), std::vector<std::string>{});
        std::uint32_t after = 0;
        layout(&after);
        EXPECT_EQ(after, before);
    });
    then([&] {
        // Nothing was chosen: no window, no dialog, and the program runs on.
        EXPECT_FALSE(shown(Form1->Handle()));
        EXPECT_FALSE(BtnBottomDlg->Visible());
        EXPECT_FALSE(AboutBox->Visible());
    });
    EXPECT_EQ(run(), 0);
}

TEST(DbusMenuLabel, MnemonicsAndTextAsTheBusHasThem) {
    // A single & marks the mnemonic and becomes _, && is a plain &, a real _ is doubled, and an &
    // at the end is dropped. In "&&&x" the first two give & and the third marks x, hence "&_x".
    // Bytes above 127 are read as Windows-1252 and sent as UTF-8: 0x80 is the euro sign, three
    // bytes on the bus.
    struct Case {
        const char* program;
        const char* bus;
    } cases[] = {
        {"&show info...", "_show info..."},
        {"E&xit", "E_xit"},
        {"Save && quit", "Save & quit"},
        {"&&&x", "&_x"},
        {"snake_case", "snake__case"},
        {"trailing&", "trailing"},
        {"caf\xe9 \x80", "caf\xc3\xa9 \xe2\x82\xac"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(sni::menu_label(c.program), c.bus) << c.program;
}

}  // namespace
