// The three form descriptions as the program loads them: the main window's layout, the dialogs' settings, and the About strip stored byte for byte.
#include <fstream>
#include <iterator>

#include "system/classlib/FormText.h"
#include "system/win16/KernelResources.h"
#include "tests/app/program_fixture.h"

namespace program_test {
namespace {

using Forms = ProgramTest;

// One expected position and size. The name is looked up at run time with FindComponent, so a
// renamed component fails its row instead of breaking the build.
struct Placed {
    const char* name;
    int left, top, width, height;
};

// At 120 pixels per inch with a text height of 20 nothing is rescaled.
TEST_F(Forms, MainWindowIsLaidOutAsDesigned) {
    // The forms exist only while run() is executing, so the checks are queued as a step. With no
    // wait before it the step runs at 0 ms, ahead of the first tick at 1000 ms, and sees the
    // captions as designed.
    then([&] {
        EXPECT_EQ(Form1->Left(), 219);
        EXPECT_EQ(Form1->Top(), 99);
        EXPECT_EQ(Form1->ClientWidth(), 288);
        EXPECT_EQ(Form1->ClientHeight(), 176);
        EXPECT_EQ(Form1->BorderStyle(), bsDialog);
        EXPECT_EQ(Form1->BorderIcons(), 0);
        EXPECT_EQ(Form1->FormStyle(), fsStayOnTop);
        // Minimized from the start, yet the position and client size checked above are those of
        // the restored window.
        EXPECT_EQ(Form1->WindowState(), wsMinimized);
        EXPECT_EQ(Form1->Font()->Name().str(), "System");
        EXPECT_EQ(Form1->Font()->Height(), -18);
        const Placed table[] = {{"Panel1", 0, 0, 288, 126},
                                {"Win95Gauge1", 25, 50, 230, 21},
                                {"Label3", 25, 90, 230, 16},
                                {"BitBtn1", 115, 135, 70, 31}};
        for (const Placed& p : table) {
            auto* c = dynamic_cast<TControl*>(Form1->FindComponent(p.name));
            // The cast gives null for a missing component and for one that is no control. The
            // assertion leaves only this lambda: later checks are skipped, but the script still
            // ends the program.
            ASSERT_NE(c, nullptr) << p.name;
            EXPECT_EQ((std::vector<int>{c->Left(), c->Top(), c->Width(), c->Height()}),
                      (std::vector<int>{p.left, p.top, p.width, p.height}))
                << p.name;
        }
        // Children of Panel1 count Left and Top from the panel's corner. As the panel sits at 0,
        // 0, these are also places in the form.
        for (TControl* c : std::vector<TControl*>{Form1->Win95Gauge1, Form1->Label1, Form1->Label2, Form1->Label3,
                                                  Form1->Label4, Form1->Label5, Form1->Label6})
            EXPECT_EQ(c->Parent(), Form1->Panel1) << c->Name().str();
        // The other labels take their text's size and keep their place.
        EXPECT_EQ((std::vector<int>{Form1->Label2->Left(), Form1->Label2->Top()}), (std::vector<int>{50, 10}));
        EXPECT_EQ((std::vector<int>{Form1->Label4->Left(), Form1->Label4->Top()}), (std::vector<int>{16, 75}));
        EXPECT_EQ(Form1->Win95Gauge1->SegmentWidth(), 6);
        EXPECT_EQ(Form1->Win95Gauge1->Percent(), 100);
        EXPECT_EQ(Form1->Label3->Caption().str(), "available disk space / MB");
        EXPECT_FALSE(Form1->Label3->AutoSize());
        EXPECT_TRUE(Form1->Label1->Transparent());
        EXPECT_EQ(Form1->Label1->Font()->Name().str(), "MS Sans Serif");
        EXPECT_EQ(Form1->Label1->Font()->Height(), -15);
        EXPECT_EQ(Form1->Label1->Font()->Color(), clBlack);
        EXPECT_EQ(Form1->BitBtn1->Caption().str(), "&Hide");
        EXPECT_TRUE(Form1->BitBtn1->Default());
        EXPECT_EQ(Form1->BitBtn1->ModalResult(), 1);
        // The button's bitmap holds two images side by side, so the count must match or both would
        // be drawn as one.
        EXPECT_EQ(Form1->BitBtn1->NumGlyphs(), 2);
        // With AutoPopup off, a right click on the form does not open the menu by itself; code has
        // to pop it up.
        EXPECT_FALSE(Form1->PopupMenu1->AutoPopup());
        EXPECT_EQ(Form1->Timer1->Interval(), 1000);
    });
    EXPECT_EQ(run(), 0);
}

TEST_F(Forms, PropertiesFieldStartsAt1000Within0To10000By500) {
    // Both dialogs can be read without being opened, since they already exist when the first step
    // runs.
    then([&] {
        TSpinEdit* field = BtnBottomDlg->SpinEdit1;
        EXPECT_EQ(field->Value(), 1000);
        EXPECT_EQ(field->MinValue(), 0);
        EXPECT_EQ(field->MaxValue(), 10000);
        EXPECT_EQ(field->Increment(), 500);
        // Five characters are just enough for the largest value, 10000.
        EXPECT_EQ(field->MaxLength(), 5);
        EXPECT_EQ(BtnBottomDlg->Button1->ModalResult(), mrOk);
        EXPECT_EQ(BtnBottomDlg->Button2->ModalResult(), mrCancel);
        // Neither button is tied to a key: Enter does not press the first by default, nor Esc the
        // second.
        EXPECT_FALSE(BtnBottomDlg->Button1->Default());
        EXPECT_FALSE(BtnBottomDlg->Button2->Cancel());
        EXPECT_EQ(BtnBottomDlg->Panel1->Align(), alTop);
        EXPECT_EQ(BtnBottomDlg->Position(), poScreenCenter);
        EXPECT_EQ(AboutBox->Position(), poScreenCenter);
        EXPECT_EQ(AboutBox->AnimImage1->Direction(), DForward);
        EXPECT_TRUE(AboutBox->AnimImage1->Stretch());
        EXPECT_EQ(AboutBox->AnimImage1->Picture()->Width(), 512);
        EXPECT_EQ(AboutBox->AnimImage1->Picture()->Height(), 32);
        EXPECT_EQ(AboutBox->Label1->Font()->Color(), clBlue);
        EXPECT_TRUE(AboutBox->Label1->Transparent());
    });
    EXPECT_EQ(run(), 0);
}

// Searches depth first, the object itself before its children, and gives null when nothing
// matches. The result points into the tree passed in, so that tree must outlive it.
const classlib::FormObject* find_object(const classlib::FormObject& in, std::string_view name) {
    if (classlib::same_name(in.name, name)) return &in;
    for (const auto& child : in.children)
        if (const auto* found = find_object(child, name)) return found;
    return nullptr;
}

TEST(AboutStrip, TheStoredStripIsTheBitmapFileByteForByte) {
    const win16::Resource* form = win16::find_resource("TAboutBox", ".dfm");
    ASSERT_NE(form, nullptr);
    // The view carries its length, so the resource needs no closing zero.
    classlib::FormObject root = classlib::parse_form_text(
        std::string_view(reinterpret_cast<const char*>(form->bytes.data()), form->bytes.size()), "TAboutBox.dfm");
    const classlib::FormObject* image = find_object(root, "AnimImage1");
    ASSERT_NE(image, nullptr);
    const classlib::FormProperty* data = nullptr;
    for (const auto& p : image->properties)
        if (p.name == "Picture.Data") data = &p;
    ASSERT_NE(data, nullptr);
    const std::vector<Byte>& stored = data->value.bytes;

    // Binary mode keeps line-end translation from altering the bytes. A file that cannot be opened
    // reads as empty and stops at the size check.
    std::ifstream in(BRINDLOW_SOURCE_DIR "/resources/AboutStrip.bmp", std::ios::binary);
    std::vector<Byte> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 8310u);
    // The stored data is the file behind a four-byte length. This check must come first, as the
    // indexing and std::equal below rely on the size.
    ASSERT_EQ(stored.size(), file.size() + 4);
    // The length is stored low byte first: 8310 is 118 + 32 * 256, so the bytes are 118, 32, 0, 0.
    EXPECT_EQ(stored[0] | stored[1] << 8 | stored[2] << 16 | stored[3] << 24, 8310);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), stored.begin() + 4)) << "the strip differs from AboutStrip.bmp";
}

}  // namespace
}  // namespace program_test
