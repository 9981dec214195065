// TIcon: the picture as a USER icon, its .ico data, copies and drawing; at the end, what it publishes to the form reader.
#include "system/classlib/Icon.h"

#include "system/classlib/Canvas.h"
#include "system/classlib/Publishing.h"
#include "system/classlib/Streams.h"
#include "system/win16/UserIcons.h"

// Keeps one picture in up to two forms, the USER icon in handle_ and the .ico bytes in data_, and
// it is empty when both are missing. Loading stores checked bytes and drops the old icon; Handle
// builds the icon from them at the first request, and drawing goes through Handle. A handle taken
// over from outside discards the bytes, and since saving writes only bytes, such an icon cannot be
// saved. Whatever replaces the picture ends with Changed, after both fields are set.
TIcon::TIcon() = default;

TIcon::~TIcon() { release(); }

void TIcon::release() {
    if (handle_ != HICON{}) DestroyIcon(handle_);
    handle_ = HICON{};
    data_.clear();
}

void TIcon::Assign(TPersistent* source) {
    if (!source) {
        SetHandle(HICON{});
        return;
    }
    auto* other = dynamic_cast<TIcon*>(source);
    if (!other) {
        TGraphic::Assign(source);
        return;
    }
    if (other == this) return;
    // Both forms are copied before release(), so an exception from other->Handle() leaves this
    // icon as it was.
    HICON copy = other->Empty() ? HICON{} : CopyIcon(HINSTANCE{}, other->Handle());
    std::vector<Byte> data = other->data_;
    release();
    handle_ = copy;
    data_ = std::move(data);
    Changed(this);
}

HICON TIcon::Handle() {
    if (handle_ == HICON{} && !data_.empty()) {
        win16::dib::Result r = win16::dib::read_ico(data_);
        if (!r.ok()) throw EInvalidGraphic("Icon image is not valid");
        handle_ = win16::create_icon(r.image);
    }
    return handle_;
}

void TIcon::SetHandle(HICON h) {
    // The icon's own handle passed back while bytes are kept is not destroyed, but the bytes still
    // go.
    if (h == handle_ && data_.empty()) return;
    if (h != handle_ && handle_ != HICON{}) DestroyIcon(handle_);
    handle_ = h;
    data_.clear();
    Changed(this);
}

HICON TIcon::ReleaseHandle() {
    // Handle() comes first so that a picture still held only as bytes is made before they are
    // cleared.
    HICON h = Handle();
    handle_ = HICON{};
    data_.clear();
    Changed(this);
    return h;
}

Integer TIcon::Width() const {
    // Asking for the size never creates the icon; without a handle the bytes are parsed again on
    // each call.
    if (handle_ != HICON{}) return Integer(win16::icon_image(handle_).width);
    if (!data_.empty()) return Integer(win16::dib::read_ico(data_).image.width);
    return 0;
}

Integer TIcon::Height() const {
    if (handle_ != HICON{}) return Integer(win16::icon_image(handle_).height);
    if (!data_.empty()) return Integer(win16::dib::read_ico(data_).image.height);
    return 0;
}

void TIcon::SetWidth(Integer) { throw EInvalidGraphic("Cannot change the size of an icon"); }
void TIcon::SetHeight(Integer) { throw EInvalidGraphic("Cannot change the size of an icon"); }

void TIcon::LoadFromStream(TStream* stream) {
    // Reads from the current position to the end. The check comes before anything is released, so
    // a failed load keeps the old picture.
    std::vector<Byte> data(std::size_t(std::max<LongInt>(0, stream->Size() - stream->Position())));
    if (!data.empty()) stream->ReadBuffer(data.data(), LongInt(data.size()));
    if (!win16::dib::read_ico(data).ok()) throw EInvalidGraphic("Icon image is not valid");
    if (handle_ != HICON{}) DestroyIcon(handle_);
    handle_ = HICON{};
    data_ = std::move(data);
    Changed(this);
}

void TIcon::SaveToStream(TStream* stream) {
    if (Empty()) return;
    if (data_.empty()) throw EInvalidGraphic("Icon image is not valid");
    stream->WriteBuffer(data_.data(), LongInt(data_.size()));
}

void TIcon::Draw(TCanvas* canvas, const TRect& rect) {
    if (HICON h = Handle(); h != HICON{}) DrawIcon(canvas->Handle(), rect.left, rect.top, h);
}

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

namespace {

// A stored icon is its .ico file as it stands.
void load_icon_data(TIcon& icon, std::span<const Byte> data) {
    TMemoryStream stream;
    stream.WriteBuffer(data.data(), LongInt(data.size()));
    // LoadFromStream starts at the position, which writing has left at the end.
    stream.SetPosition(0);
    icon.LoadFromStream(&stream);
}

}  // namespace

void register_icon_unit() {
    RegisterClass<TIcon, TGraphic>("TIcon").Binary("Data", &load_icon_data);
}

}  // namespace classlib
