// Fuzzes the form reader: the input is a form's text description, read into a throwaway root on the headless machine.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "controls/AnimImag.h"
#include "controls/ControlsRegister.h"
#include "controls/W95Meter.h"
#include "system/classlib/ClassRegistry.h"
#include "system/classlib/FormReader.h"
#include "system/classlib/Timer.h"
#include "system/drivers/headless/HeadlessMachine.h"
#include "system/win16/Gdi.h"
#include "system/win16/Reset.h"
#include "system/win16/UserIcons.h"
#include "system/win16/User.h"
#include "tray/TrayIcon.h"

namespace {

// A form in all but its window's frame: fields the reader sets by name, and methods events bind to.
class TFuzzForm : public TWinControl {
public:
    explicit TFuzzForm(TComponent* owner = nullptr) : TWinControl(owner) {
        SetControlStyle(ControlStyle() | csAcceptsControls);
    }
    const char* ClassName() const override { return "TFuzzForm"; }

    TTimer* Timer1 = nullptr;
    TW95Meter* Win95Gauge1 = nullptr;
    TAnimImage* AnimImage1 = nullptr;
    TTrayIcon* TrayIcon1 = nullptr;

    void Timer1Timer(TObject*) {}
    void ControlMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) {}

protected:
    void CreateParams(TCreateParams& params) override {
        TWinControl::CreateParams(params);
        params.Style = WS_POPUP | WS_VISIBLE;
        params.WndParent = HWND{};
    }
};

void register_classes() {
    register_controls();
    register_tray();
    RegisterClass<TFuzzForm, TWinControl>("TFuzzForm")
        .Property("Caption", &TControl::SetCaption)
        .Property("Color", &TControl::SetColor, classlib::color_names())
        .Object("Font", &TControl::Font)
        .Method<&TFuzzForm::Timer1Timer>("Timer1Timer")
        .Method<&TFuzzForm::ControlMouseDown>("ControlMouseDown")
        .Field<&TFuzzForm::Timer1>("Timer1")
        .Field<&TFuzzForm::Win95Gauge1>("Win95Gauge1")
        .Field<&TFuzzForm::AnimImage1>("AnimImage1")
        .Field<&TFuzzForm::TrayIcon1>("TrayIcon1");
}

// Made before the first input, so that what it keeps for the whole run is not charged to one.
headless::HeadlessMachine* machine_ = nullptr;

}  // namespace

// fontconfig keeps the patterns of its configuration in blocks that it reaches through offsets, not
// pointers; the leak checker, which libFuzzer runs in the middle of the run, takes them for lost.
// They are freed at exit, where the test programs' leak checks see them go.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    machine_ = new headless::HeadlessMachine;
    register_classes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Every input on a freshly booted system: what one input's tray icons left in the bridge's
    // table and the shell, or the records the machine keeps for tests, must not reach the next.
    win16::reset_system();
    machine_->tray().clear_tray_records();
    machine_->display().clear_events();
    int windows = win16::window_count(), objects = win16::gdi_object_count(), icons = win16::icon_count();
    {
        auto root = std::make_unique<TFuzzForm>();
        root->SetBounds(0, 0, 320, 140);
        try {
            classlib::read_component_text(root.get(), "TFuzzForm", text, "fuzz.dfm");
            machine_->pump();
        } catch (const EReadError&) {
        } catch (const EOutOfResources&) {
            // A description may well ask for more timers than the system has.
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s escaped the reader: %s\n", e.ClassName(), e.Message().c_str());
            __builtin_trap();
        }
    }
    machine_->pump();
    // Freeing the root must take back everything the description made.
    if (win16::window_count() != windows || win16::gdi_object_count() != objects || win16::icon_count() != icons)
        __builtin_trap();
    return 0;
}
