// The reader tests' form: a windowed root with component fields and handlers, a panel to nest on, and probes that log writes and Loaded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/AnimImag.h"
#include "controls/ControlsRegister.h"
#include "controls/W95Meter.h"
#include "system/classlib/ClassRegistry.h"
#include "system/classlib/FormReader.h"
#include "system/classlib/Timer.h"
#include "system/win16/User.h"
#include "tests/support/HeadlessTest.h"

namespace streaming_test {

// What the probes saw, in order.
inline std::vector<std::string>& journal() {
    // One list for the whole process, so entries outlive the form that caused them;
    // StreamingTest::SetUp empties it before each test.
    static std::vector<std::string> entries;
    return entries;
}

// Starts with a space so that it can be put straight after an entry, giving for example
// "Probe1.Mark=5 loading" for a write during a read.
inline std::string loading_mark(const TComponent& c) { return (c.ComponentState() & csLoading) ? " loading" : ""; }

// A component that logs each write of its properties and its Loaded.
class TProbe : public TComponent {
public:
    explicit TProbe(TComponent* owner) : TComponent(owner) {}
    const char* ClassName() const override { return "TProbe"; }

    // The value goes to the journal and is not kept. The name is the one the probe has at the
    // moment of the write.
    void SetMark(Integer value) { journal().push_back(Name().str() + ".Mark=" + std::to_string(value) + loading_mark(*this)); }
    TProbe* Partner() const { return partner_; }
    // A null partner is logged as "nil". Unlike Mark, the entry has no loading mark, so it does
    // not tell whether the read was still going on.
    void SetPartner(TProbe* value) {
        partner_ = value;
        journal().push_back(Name().str() + ".Partner=" + (value ? value->Name().str() : "nil"));
    }
    void Loaded() override {
        // Logged before the inherited Loaded runs, so the entry shows the loading state the
        // component was in when it was called.
        journal().push_back(Name().str() + ".Loaded" + loading_mark(*this));
        TComponent::Loaded();
    }

private:
    // Refers to another probe without owning it; a probe's lifetime is its owner's business.
    TProbe* partner_ = nullptr;
};

// An animated image that reports, when its Probe is written, how far the earlier writes got.
class TProbeImage : public TAnimImage {
public:
    explicit TProbeImage(TComponent* owner) : TAnimImage(owner) {}
    const char* ClassName() const override { return "TProbeImage"; }
    // The value is ignored, as the write is just the trigger. Where Probe stands in a description
    // decides which earlier properties the entry can show, for example "timer 100 due 250, 32x16",
    // or "timer none, 32x16" while there is no frame timer.
    void SetProbe(Integer) {
        std::string s = "timer ";
        s += FrameTimer() ? std::to_string(FrameTimer()->Interval()) + " due " + std::to_string(win16::next_timer_deadline())
                          : "none";
        s += ", " + std::to_string(Width()) + "x" + std::to_string(Height());
        journal().push_back(s);
    }
};

class TTestPanel : public TWinControl {
public:
    // Adds the flag to the inherited style instead of replacing it, so that controls can be nested
    // on the panel and the other style bits stay.
    explicit TTestPanel(TComponent* owner) : TWinControl(owner) { SetControlStyle(ControlStyle() | csAcceptsControls); }
    const char* ClassName() const override { return "TTestPanel"; }
};

class TTestForm : public TWinControl {
public:
    explicit TTestForm(TComponent* owner = nullptr) : TWinControl(owner) {
        SetControlStyle(ControlStyle() | csAcceptsControls);
    }
    const char* ClassName() const override { return "TTestForm"; }

    // The reader fills these by name through the Field registrations below, and a component of
    // another class under such a name is an error. They must start as null, because the tests tell
    // by that whether a component was made or undone.
    TTimer* Timer1 = nullptr;
    TTestPanel* Panel1 = nullptr;
    TW95Meter* Meter1 = nullptr;
    TProbeImage* Anim1 = nullptr;
    TProbe* Probe1 = nullptr;
    TProbe* Probe2 = nullptr;

    // Kept in the form and not in the journal, so the handler calls go away with the form.
    std::vector<std::string> calls;
    void Timer1Timer(TObject* Sender) { calls.push_back("Timer1Timer " + name_of(Sender)); }
    // A press of button 0 at 5,7 on Meter1 gives "MeterMouseDown Meter1 0 5,7"; the shift state is
    // left out.
    void MeterMouseDown(TObject* Sender, TMouseButton Button, TShiftState, Integer X, Integer Y) {
        calls.push_back("MeterMouseDown " + name_of(Sender) + " " + std::to_string(int(Button)) + " " +
                        std::to_string(X) + "," + std::to_string(Y));
    }
    void Loaded() override {
        journal().push_back(Name().str() + ".Loaded" + loading_mark(*this));
        TWinControl::Loaded();
    }

protected:
    // The inherited version runs first, or it could overwrite these values. The style is assigned
    // whole, which makes a top-level window with no border or caption, so the form's pixels start
    // at its corner.
    void CreateParams(TCreateParams& params) override {
        TWinControl::CreateParams(params);
        params.Style = WS_POPUP | WS_VISIBLE;
        params.WndParent = HWND{};
    }

private:
    static std::string name_of(TObject* o) {
        // A null sender or one that is not a component gives a null pointer here, and "?" as its
        // name.
        auto* c = dynamic_cast<TComponent*>(o);
        return c ? c->Name().str() : "?";
    }
};

// Runs before each StreamingTest, so registering a class again must do no harm. The controls come
// first, since TAnimImage is the parent of TProbeImage.
inline void register_test_classes() {
    register_controls();
    RegisterClass<TProbe, TComponent>("TProbe").Property("Mark", &TProbe::SetMark).Property("Partner", &TProbe::SetPartner);
    RegisterClass<TProbeImage, TAnimImage>("TProbeImage").Property("Probe", &TProbeImage::SetProbe);
    RegisterClass<TTestPanel, TWinControl>("TTestPanel").Property("Caption", &TControl::SetCaption);
    // Just the names listed here or in a parent class can be read. Visible is left out, and the
    // UnpublishedRootProperty row of the error tests depends on that.
    RegisterClass<TTestForm, TWinControl>("TTestForm")
        .Property("Caption", &TControl::SetCaption)
        .Property("Color", &TControl::SetColor, classlib::color_names())
        .Object("Font", &TControl::Font)
        .Method<&TTestForm::Timer1Timer>("Timer1Timer")
        .Method<&TTestForm::MeterMouseDown>("MeterMouseDown")
        .Field<&TTestForm::Timer1>("Timer1")
        .Field<&TTestForm::Panel1>("Panel1")
        .Field<&TTestForm::Meter1>("Meter1")
        .Field<&TTestForm::Anim1>("Anim1")
        .Field<&TTestForm::Probe1>("Probe1")
        .Field<&TTestForm::Probe2>("Probe2");
}

// A .bmp file of 24 bits per pixel; pixel(x, y) gives 0xRRGGBB.
inline std::vector<Byte> bmp_file(int width, int height, const std::function<std::uint32_t(int, int)>& pixel) {
    // Rows are padded to a multiple of 4 bytes: a width of 3 gives 9 bytes, rounded up to 12,
    // while a width of 4 gives 12 and stays.
    const int row = (width * 3 + 3) & ~3;
    std::vector<Byte> f;
    // Writes the low byte first, as the format wants: put(54, 4) adds 54, 0, 0, 0.
    auto put = [&f](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) f.push_back(Byte(v >> (8 * i)));
    };
    f.push_back('B');
    f.push_back('M');
    // The two headers take 14 and 40 bytes, so the pixels start at byte 54; a 3 by 2 image makes
    // 54 + 12 * 2 = 78 bytes.
    put(std::uint32_t(54 + row * height), 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(std::uint32_t(width), 4);
    put(std::uint32_t(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(std::uint32_t(row * height), 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    // A positive height in the header means that the bottom row is stored first, hence the loop
    // from the last row up.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) put(pixel(x, y), 3);  // blue, green, red
        for (int pad = width * 3; pad < row; ++pad) f.push_back(0);
    }
    return f;
}

// The bytes as the text form stores them: hex in braces, 16 bytes a line.
inline std::string hex_block(const std::vector<Byte>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Also true for the first byte, so the digits start on a line of their own; no bytes at
        // all give "{}".
        if (i % 16 == 0) s += "\n      ";
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s + "}";
}

// A stored bitmap: the file's length as 32-bit little-endian, then the file.
inline std::vector<Byte> with_length(const std::vector<Byte>& file) {
    // Reserved at once: gcc 12 at -O3 warns of an overread when the vector grows in between.
    std::vector<Byte> data;
    data.reserve(4 + file.size());
    // A file of 78 bytes gets 78, 0, 0, 0 in front. This length must equal the number of bytes
    // that follow, or the reader refuses the data.
    for (int i = 0; i < 4; ++i) data.push_back(Byte(file.size() >> (8 * i)));
    data.insert(data.end(), file.begin(), file.end());
    return data;
}

// Gives each test a form that already has its window, ready for one or more calls of read.
class StreamingTest : public HeadlessTest {
protected:
    void SetUp() override {
        register_test_classes();
        journal().clear();
        form.reset(new TTestForm);
        form->SetBounds(0, 0, 320, 140);
        // Set before the window is made, so that its first painting already uses the sentinel and
        // a pixel still in that colour was left alone by the controls.
        form->SetColor(sentinel);
        form->HandleNeeded();
        machine.pump();
    }
    // Frees the form, and with it the components it owns, while the rest of the fixture still
    // stands.
    void TearDown() override { form.reset(); }

    // The file name given here is the one that the error tests expect in front of each message.
    void read(std::string_view text) { classlib::read_component_text(form.get(), "TTestForm", text, "test.dfm"); }
    machine::Pixel at(int x, int y) { return win16::surface_of(form->Handle())->at(x, y); }

    // Magenta: no control of these forms paints it.
    static constexpr TColor sentinel = classlib::rgb(255, 0, 255);
    std::unique_ptr<TTestForm> form;
};

}  // namespace streaming_test
