// Reading the tray icon component: Enabled stored false sends nothing, its mouse events bind to TMouseEvent methods only, a stored icon arrives.
#include <gtest/gtest.h>

#include "system/win16/KernelResources.h"
#include "tests/classlib/streaming_form.h"
#include "tray/Call32.h"
#include "tray/TrayIcon.h"

namespace {

using namespace streaming_test;
using Lines = std::vector<std::string>;

// Registers the tray component on top of the common fixture, so that form text can name TTrayIcon.
class StreamingTray : public StreamingTest {
protected:
    void SetUp() override {
        Call32Init();
        register_tray();
        StreamingTest::SetUp();
    }
    // Null when the form has no component of that name or it is of another class, so tests check
    // it before use.
    TTrayIcon* tray() { return dynamic_cast<TTrayIcon*>(form->FindComponent("TrayIcon1")); }
};

// Turns the icon resource's bytes into the hex text of a binary property, ready to be spliced into
// a form.
std::string stored_icon() {
    const win16::Resource* ico = win16::find_resource("ICON_1", ".ico");
    return hex_block(std::vector<Byte>(ico->bytes.begin(), ico->bytes.end()));
}

// Enabled comes first in the text, so Icon and Tip are set on an icon already switched off and
// must not reach the tray.
TEST_F(StreamingTray, StoredDisabledItSendsNothingAndItsEventsAndPictureAreInPlace) {
    read(R"(object Form1: TTestForm
  object TrayIcon1: TTrayIcon
    Enabled = False
    Icon.Data = )" + stored_icon() + R"(
    OnClick = MeterMouseDown
    OnDblClick = MeterMouseDown
    Tip = 'disk space'
  end
end
)");
    ASSERT_NE(tray(), nullptr);
    EXPECT_TRUE(machine.tray().tray_calls().empty()) << machine.tray().tray_calls().size() << " calls";
    EXPECT_EQ(tray()->Tip(), "disk space");
    EXPECT_FALSE(tray()->Icon()->Empty());
    EXPECT_EQ(tray()->Icon()->Width(), 32);
    // The handler logs the button's number, 0 for mbLeft and 2 for mbMiddle, so the two calls can
    // be told apart.
    tray()->OnClick()(tray(), mbLeft, 0, 3, 4);
    tray()->OnDblClick()(tray(), mbMiddle, 0, 5, 6);
    EXPECT_EQ(form->calls, (Lines{"MeterMouseDown TrayIcon1 0 3,4", "MeterMouseDown TrayIcon1 2 5,6"}));
    tray()->SetEnabled(true);
    // Stops the test here if nothing was sent, because the next line indexes the first call.
    ASSERT_EQ(machine.tray().tray_calls().size(), 1u);
    EXPECT_EQ(machine.tray().tray_calls()[0].message, 0u) << "NIM_ADD";
}

TEST_F(StreamingTray, ANotifyMethodDoesNotFitAMouseEvent) {
    try {
        // OnClick stands on the third line of this text, which is the 3 in the expected message.
        read("object Form1: TTestForm\n  object TrayIcon1: TTrayIcon\n    OnClick = Timer1Timer\n  end\nend\n");
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "test.dfm(3): Error reading TrayIcon1.OnClick: Method Timer1Timer is a TNotifyEvent, "
                               "not a TMouseEvent");
    }
    // After the failed read the form no longer lists the half-read component.
    EXPECT_EQ(tray(), nullptr);
}

}  // namespace
