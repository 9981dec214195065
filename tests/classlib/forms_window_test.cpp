// A form's window: frame and styles as the desktop is told them, how it shows, and Visible.
#include "tests/classlib/forms_fixture.h"
#include "system/win16/UserIcons.h"

namespace {

using forms_test::FormsTest;
using forms_test::TPlainForm;

// Sets a form's properties and compares them with the state the desktop holds for its window, and
// in the other direction changes the window through the system calls and checks that the form
// follows. The fixture makes one unshown form for each test; tests that need activation or
// stacking order add a second. Several settings are tried both before the window exists and on a
// living window, because they then reach the desktop by different routes.
class FormWindow : public FormsTest {
protected:
    // Made while the fixture is constructed, so it is listed by Screen before a test body starts.
    TPlainForm* form = classlib::make_form<TPlainForm>(Application);
};

TEST_F(FormWindow, BorderStyleAndIconsReachTheDesktop) {
    using machine::Border;
    // The border style limits which icons count: bsNone drops all three, while bsDialog and
    // bsToolWindow keep only the system menu even when the other boxes are asked for.
    struct Case {
        TFormBorderStyle style;
        TBorderIcons icons;
        Border border;
        bool system_menu, minimize_box, maximize_box;
    } cases[] = {
        {bsNone, biSystemMenu | biMinimize | biMaximize, Border::none, false, false, false},
        {bsSingle, biSystemMenu | biMinimize, Border::single, true, true, false},
        {bsSizeable, biSystemMenu | biMinimize | biMaximize, Border::sizeable, true, true, true},
        {bsSizeable, biMaximize, Border::sizeable, false, false, true},
        {bsDialog, biSystemMenu | biMinimize | biMaximize, Border::dialog, true, false, false},
        {bsDialog, 0, Border::dialog, false, false, false},
        {bsToolWindow, biSystemMenu | biMinimize, Border::tool, true, false, false},
    };
    // The first round sets the properties before the window is made, the second makes the window
    // first, so the changes must reach an existing one. Both must give the same frame.
    for (bool made_first : {false, true}) {
        for (const Case& c : cases) {
            auto* f = classlib::make_form<TPlainForm>(Application);
            if (made_first) f->HandleNeeded();
            f->SetBorderStyle(c.style);
            f->SetBorderIcons(c.icons);
            f->Show();
            const machine::WindowState& s = shown(f->Handle());
            SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " icons " << int(c.icons)
                                            << (made_first ? " on a made window" : ""));
            EXPECT_EQ(s.border, c.border);
            EXPECT_EQ(s.system_menu, c.system_menu);
            EXPECT_EQ(s.minimize_box, c.minimize_box);
            EXPECT_EQ(s.maximize_box, c.maximize_box);
            delete f;
        }
    }
}

TEST_F(FormWindow, OwnedByTheApplicationWindowWithoutATaskBarEntry) {
    form->SetCaption("Brindlow");
    form->Show();
    const machine::WindowState& s = shown(form->Handle());
    // The desktop's state identifies windows by a Word, so the handle is converted for the
    // comparison.
    EXPECT_EQ(s.owner, Word(Application->Handle()));
    EXPECT_TRUE(s.owner_is_application);
    EXPECT_FALSE(s.in_task_bar);
    EXPECT_EQ(s.title, "Brindlow");
    EXPECT_EQ(s.visibility, machine::Visibility::shown);
    EXPECT_TRUE(s.active);
}

TEST_F(FormWindow, StayOnTopIsTopmostBeforeAndAfterTheWindowExists) {
    form->SetFormStyle(fsStayOnTop);
    form->Show();
    EXPECT_TRUE(shown(form->Handle()).on_top);
    auto* later = classlib::make_form<TPlainForm>(Application);
    later->Show();
    HWND order[8];
    // The order runs from the top down, and two entries are needed for the check of order[0] to
    // mean anything.
    ASSERT_GE(win16::top_level_windows(order, 8), 2);
    EXPECT_EQ(order[0], form->Handle()) << "a normal form shown later stays below";
    // From here both changes are made on windows already shown: one loses its topmost place and
    // the other gains it.
    form->SetFormStyle(fsNormal);
    EXPECT_FALSE(shown(form->Handle()).on_top);
    later->SetFormStyle(fsStayOnTop);
    EXPECT_TRUE(shown(later->Handle()).on_top);
}

TEST_F(FormWindow, MinimizedStateShowsMinimizedWithoutActivation) {
    auto* other = classlib::make_form<TPlainForm>(Application);
    // Another form is active first, so a minimized showing that took the activation would be
    // noticed.
    other->Show();
    ASSERT_EQ(GetActiveWindow(), other->Handle());
    form->SetWindowState(wsMinimized);
    form->Show();
    EXPECT_EQ(shown(form->Handle()).visibility, machine::Visibility::minimized);
    EXPECT_FALSE(shown(form->Handle()).active);
    EXPECT_EQ(GetActiveWindow(), other->Handle());
    // Restores the window directly rather than through the form, to see that WindowState is
    // updated from the window.
    ShowWindow(form->Handle(), SW_SHOWNORMAL);
    EXPECT_EQ(form->WindowState(), wsNormal) << "the state follows the window";
    // On a form already showing, the new state takes effect at once, without another Show.
    form->SetWindowState(wsMinimized);
    EXPECT_TRUE(IsIconic(form->Handle()));
}

TEST_F(FormWindow, ClientSizeIsTheWindowsSurface) {
    form->SetLeft(219);
    form->SetTop(99);
    form->SetClientWidth(288);
    form->SetClientHeight(176);
    form->Show();
    // The bounds match the client size exactly and Width equals ClientWidth, so the frame adds
    // nothing to either.
    EXPECT_EQ(shown(form->Handle()).bounds, (machine::Rect{219, 99, 219 + 288, 99 + 176}));
    EXPECT_EQ(form->Width(), 288);
}

TEST_F(FormWindow, ScreenCenterPlacesTheFormEachTimeItShows) {
    machine.display().set_screen_size({1000, 700});
    form->SetBounds(5, 5, 300, 100);
    form->SetPosition(poScreenCenter);
    form->Show();
    // (1000 - 300) / 2 = 350 across and (700 - 100) / 2 = 300 down.
    EXPECT_EQ(form->Left(), 350);
    EXPECT_EQ(form->Top(), 300);
    form->Hide();
    // Moved away while hidden, so the 350 below can only come from centring again at the second
    // showing.
    form->SetLeft(0);
    form->Show();
    EXPECT_EQ(form->Left(), 350);
}

TEST_F(FormWindow, VisibleFollowsShowWindowButNotTheOwnersMinimizing) {
    int shows = 0, hides = 0;
    form->SetOnShow(TNotifyEvent::from(&shows, [](void* n, TObject*) { ++*static_cast<int*>(n); }));
    form->SetOnHide(TNotifyEvent::from(&hides, [](void* n, TObject*) { ++*static_cast<int*>(n); }));
    form->Show();
    ShowWindow(form->Handle(), SW_HIDE);
    EXPECT_FALSE(form->Visible());
    ShowWindow(form->Handle(), SW_SHOWNORMAL);
    EXPECT_TRUE(form->Visible());
    // The owner has to be visible before it can be minimized; SW_SHOWNA shows it without
    // activating it.
    ShowWindow(Application->Handle(), SW_SHOWNA);
    ShowWindow(Application->Handle(), SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
    EXPECT_TRUE(form->Visible()) << "hidden by its owner, still meant to show";
    // Show and SW_SHOWNORMAL make two, and SW_HIDE makes the single hide. The owner's minimizing
    // adds to neither count.
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(hides, 1);
}

TEST_F(FormWindow, IconIsTheApplicationsUnlessTheFormHasOne) {
    ASSERT_FALSE(Application->Icon()->Empty()) << "MAINICON is among the resources";
    EXPECT_EQ(form->GetIconHandle(), Application->Icon()->Handle());
    form->Icon()->SetHandle(LoadIcon(HINSTANCE{}, "ICON_3"));
    // Loading the same icon again gives the same handle, which lets the two be compared directly.
    EXPECT_EQ(form->GetIconHandle(), LoadIcon(HINSTANCE{}, "ICON_3"));
}

TEST_F(FormWindow, ScreenListsTheFormsAndKnowsTheActiveOne) {
    EXPECT_EQ(Screen->FormCount(), 1);
    // A form is listed as soon as it is made, but it becomes the active one only by being shown.
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
    form->Show();
    EXPECT_EQ(Screen->ActiveForm(), form);
    EXPECT_EQ(Screen->Forms(0), form);
    delete form;
    // Deleting the form takes it off the list without a separate call.
    EXPECT_EQ(Screen->FormCount(), 0);
    machine.display().set_pixels_per_inch(96);
    // Screen was in use before the display changed, so the resolution must be the current one and
    // not a value kept from earlier.
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
}

}  // namespace
