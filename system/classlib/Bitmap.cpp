// TBitmap: size changes, copies, .bmp reading and writing, drawing it and the canvas on it; at the end, what it publishes to the form reader.
#include "system/classlib/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "system/classlib/Publishing.h"
#include "system/classlib/Streams.h"
#include "system/machine/Surface.h"
#include "system/win16/Gdi.h"
#include "system/win16/UserIcons.h"

namespace classlib {

// Keeps a picture either awake, as a GDI bitmap with an optional palette, or asleep, as a packed
// colour table with indices. Dormant packs the pixels and wake rebuilds the bitmap from them. New
// pictures, sizes and palettes go in through replace, which owns the handles it is given, deletes
// the old ones and reports the change last. The canvas borrows bitmap and palette by selecting
// them into a memory context, so that context has to be freed before either is deleted. Streams
// carry the picture as a .bmp file, and the form reader's data adds a length in front.
BitmapCanvas::~BitmapCanvas() { FreeContext(); }

void BitmapCanvas::CreateHandle() {
    HDC dc = CreateCompatibleDC(HDC{});
    if (dc == HDC{}) return;
    // What the selection displaces is remembered, because FreeContext must put it back before the
    // context is deleted.
    if (HBITMAP bits = bitmap_->Handle(); bits != HBITMAP{}) old_bitmap_ = SelectObject(dc, bits);
    if (bitmap_->palette_ != HPALETTE{}) {
        old_palette_ = SelectPalette(dc, bitmap_->palette_, TRUE);
        RealizePalette(dc);
    }
    SetHandle(dc);
}

void BitmapCanvas::FreeContext() {
    if (!HandleAllocated()) return;
    HDC dc = Handle();
    SetHandle(HDC{});
    // GDI does not delete a bitmap that is still selected into a context, so the original goes
    // back in before the owner deletes or hands out its own.
    if (old_bitmap_ != HBITMAP{}) SelectObject(dc, old_bitmap_);
    if (old_palette_ != HPALETTE{}) SelectPalette(dc, old_palette_, TRUE);
    old_bitmap_ = HBITMAP{};
    old_palette_ = HPALETTE{};
    DeleteDC(dc);
}

namespace {

// Makes a separate palette, so that each TBitmap can delete its own.
HPALETTE copy_palette(HPALETTE source) {
    if (source == HPALETTE{}) return HPALETTE{};
    LOGPALETTE lp;
    lp.palNumEntries = WORD(GetPaletteEntries(source, 0, 256, lp.palPalEntry));
    return CreatePalette(&lp);
}

void put_u16(std::vector<Byte>& out, unsigned v) {
    // Low byte first, as .bmp files store numbers: 0x1234 becomes 34 12.
    out.push_back(Byte(v));
    out.push_back(Byte(v >> 8));
}
void put_u32(std::vector<Byte>& out, unsigned long v) {
    for (int i = 0; i < 4; ++i) out.push_back(Byte(v >> (8 * i)));
}

// A .bmp of the pixels: 4 or 8 bits through the palette when it holds every colour, else 24 bits.
std::vector<Byte> encode_bmp(const win16::BitmapPixels& px, HPALETTE palette) {
    std::vector<machine::Pixel> table;
    std::unordered_map<machine::Pixel, int> index;
    if (palette != HPALETTE{}) {
        PALETTEENTRY entries[256];
        UINT n = GetPaletteEntries(palette, 0, 256, entries);
        for (UINT i = 0; i < n; ++i) {
            machine::Pixel p = (machine::Pixel(entries[i].peRed) << 16) | (entries[i].peGreen << 8) | entries[i].peBlue;
            table.push_back(p);
            // When the palette repeats a colour, emplace keeps the first index.
            index.emplace(p, int(i));
        }
        // One pixel outside the palette is enough to give up on it: clearing the table also ends
        // the loop, and an empty table means 24 bits below.
        for (int i = 0; i < px.width * px.height && !table.empty(); ++i)
            if (!index.count(px.pixels[i] & 0xFFFFFF)) table.clear();
    }
    int bits = table.empty() ? 24 : table.size() <= 16 ? 4 : 8;
    // Rows are padded to a multiple of four bytes. Five pixels at 24 bits are 120 bits; (120 + 31)
    // / 32 is 4, so the row takes 16 bytes.
    std::size_t stride = ((std::size_t(px.width) * std::size_t(bits) + 31) / 32) * 4;
    std::size_t colors = bits == 24 ? 0 : (bits == 4 ? 16 : 256);
    // File header, info header, then four bytes per table colour: at 4 bits 14 + 40 + 64 = 118.
    std::size_t offset = 14 + 40 + colors * 4;
    std::size_t size = offset + stride * std::size_t(px.height);
    std::vector<Byte> out;
    out.reserve(size);
    out.push_back('B');
    out.push_back('M');
    put_u32(out, size);
    put_u32(out, 0);
    put_u32(out, offset);
    put_u32(out, 40);
    put_u32(out, unsigned(px.width));
    put_u32(out, unsigned(px.height));
    put_u16(out, 1);
    put_u16(out, unsigned(bits));
    put_u32(out, 0);
    put_u32(out, stride * std::size_t(px.height));
    put_u32(out, 0);
    put_u32(out, 0);
    put_u32(out, colors);
    put_u32(out, 0);
    for (std::size_t i = 0; i < colors; ++i) {
        // The colour table is written at its full 16 or 256 entries; those past the palette's end
        // are black.
        machine::Pixel p = i < table.size() ? table[i] : 0;
        out.push_back(Byte(p));
        out.push_back(Byte(p >> 8));
        out.push_back(Byte(p >> 16));
        out.push_back(0);
    }
    // A positive height in the header means the bottom row comes first.
    for (int y = px.height - 1; y >= 0; --y) {
        std::vector<Byte> row(stride, 0);
        for (int x = 0; x < px.width; ++x) {
            machine::Pixel p = px.at(x, y) & 0xFFFFFF;
            if (bits == 24) {
                row[std::size_t(x) * 3] = Byte(p);
                row[std::size_t(x) * 3 + 1] = Byte(p >> 8);
                row[std::size_t(x) * 3 + 2] = Byte(p >> 16);
            } else if (bits == 8) {
                row[std::size_t(x)] = Byte(index[p]);
            } else {
                // The even pixel takes the high half of the byte: indices 3 and 10 give 0x3A.
                row[std::size_t(x) / 2] |= Byte(index[p] << ((x & 1) ? 0 : 4));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace
}  // namespace classlib

// Bits per pixel 4 or 8; the rows run on without padding, two pixels a byte at 4 bits.
struct TBitmap::Packed {
    int width = 0, height = 0;
    int bits = 8;
    // Whole pixel values, top byte included, in the order they first appear; at most 256, so that
    // an index fits a byte.
    std::vector<machine::Pixel> colours;
    std::vector<Byte> indices;
};

TBitmap::TBitmap() = default;

// Swaps the GDI bitmap for the packed form when that can be done, and otherwise returns with the
// picture still awake. width_ and height_ stay as they are and no change is reported, so the owner
// notices nothing.
void TBitmap::Dormant() {
    if (dormant_ || handle_ == HBITMAP{}) return;
    win16::BitmapPixels px = win16::bitmap_pixels(handle_);
    if (px.width <= 0 || px.height <= 0 || px.bits_pixel != 32) return;
    const std::size_t n = std::size_t(px.width) * std::size_t(px.height);
    auto packed = std::make_unique<Packed>();
    packed->width = px.width;
    packed->height = px.height;
    std::unordered_map<machine::Pixel, Byte> index;
    for (std::size_t i = 0; i < n; ++i) {
        if (index.count(px.pixels[i])) continue;
        // The 257th colour ends the attempt; nothing has been altered up to here.
        if (packed->colours.size() == 256) return;
        index.emplace(px.pixels[i], Byte(packed->colours.size()));
        packed->colours.push_back(px.pixels[i]);
    }
    packed->bits = packed->colours.size() <= 16 ? 4 : 8;
    // Rounded up for an odd count: five pixels at 4 bits need three bytes.
    packed->indices.assign(packed->bits == 4 ? (n + 1) / 2 : n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Byte k = index[px.pixels[i]];
        if (packed->bits == 8)
            packed->indices[i] = k;
        else
            packed->indices[i / 2] |= Byte(k << ((i & 1) ? 0 : 4));
    }
    // The canvas's own context would otherwise hold the bitmap and make DeleteObject refuse.
    if (canvas_) canvas_->FreeContext();
    // Still selected into a context of someone else's: it stays awake.
    if (!DeleteObject(handle_)) return;
    handle_ = HBITMAP{};
    // Set only once the bitmap is gone, so the pixels are never held in both forms.
    dormant_ = std::move(packed);
    machine::Surface::note_given_back(n * sizeof(machine::Pixel));
}

// Rebuilds the bitmap from the packed pixels. Call it only while dormant_ is set, since it is
// dereferenced unchecked.
void TBitmap::wake() const {
    const Packed& p = *dormant_;
    const std::size_t n = std::size_t(p.width) * std::size_t(p.height);
    std::vector<machine::Pixel> pixels(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Byte k = p.bits == 8 ? p.indices[i] : Byte((p.indices[i / 2] >> ((i & 1) ? 0 : 4)) & 0x0F);
        pixels[i] = p.colours[k];
    }
    // Without a bitmap to be had from GDI the pixels stay packed, for the next use to try again.
    HBITMAP made = win16::create_bitmap(p.width, p.height, pixels.data());
    if (made == HBITMAP{}) return;
    handle_ = made;
    // Last, because p refers to what this frees.
    dormant_.reset();
}

TBitmap::~TBitmap() {
    // The canvas goes first: its destructor frees the context that has the bitmap and palette
    // selected.
    delete canvas_;
    if (handle_ != HBITMAP{}) DeleteObject(handle_);
    if (palette_ != HPALETTE{}) DeleteObject(palette_);
}

// Takes over both handles. A handle equal to the current one is kept, which lets SetPalette pass
// the same bitmap and SetSize the same palette.
void TBitmap::replace(HBITMAP handle, HPALETTE palette, Integer width, Integer height) {
    // Sleeping pixels are the old picture's, which the new one supersedes.
    dormant_.reset();
    if (canvas_) canvas_->FreeContext();
    if (handle_ != HBITMAP{} && handle_ != handle) DeleteObject(handle_);
    if (palette_ != HPALETTE{} && palette_ != palette) DeleteObject(palette_);
    handle_ = handle;
    palette_ = palette;
    width_ = width;
    height_ = height;
    // Reported after every field is set, because a listener may ask for the new size at once.
    Changed(this);
}

void TBitmap::Assign(TPersistent* source) {
    if (!source) {
        replace(HBITMAP{}, HPALETTE{}, 0, 0);
        return;
    }
    auto* other = dynamic_cast<TBitmap*>(source);
    if (!other) {
        TGraphic::Assign(source);
        return;
    }
    if (other == this) return;
    if (other->Empty()) {
        // A source without pixels may still have a size, such as 40 by 0, and that is copied; its
        // palette is not.
        replace(HBITMAP{}, HPALETTE{}, other->width_, other->height_);
        return;
    }
    // The source's canvas may hold its bitmap; GDI reads the pixels wherever they are selected.
    win16::BitmapPixels px = win16::bitmap_pixels(other->Handle());
    HBITMAP copy = win16::create_bitmap(px.width, px.height, px.pixels);
    replace(copy, classlib::copy_palette(other->palette_), Integer(px.width), Integer(px.height));
}

TCanvas* TBitmap::Canvas() {
    if (!canvas_) {
        canvas_ = new classlib::BitmapCanvas(this);
        canvas_->SetOnChange(TNotifyEvent::bind<&TBitmap::CanvasChanged>(this));
    }
    return canvas_;
}

void TBitmap::CanvasChanged(TObject*) { Changed(this); }

void TBitmap::SetHandle(HBITMAP h) {
    // While the picture sleeps handle_ is empty, so an empty h matches it, yet the packed pixels
    // still have to be dropped.
    if (h == handle_ && !dormant_) return;
    BITMAP info;
    Integer w = 0, hgt = 0;
    // A handle GetObject cannot describe leaves the size at 0 by 0.
    if (h != HBITMAP{} && GetObject(h, sizeof info, &info)) {
        w = info.bmWidth;
        hgt = info.bmHeight;
    }
    replace(h, palette_, w, hgt);
}

// Gives the bitmap to the caller, who must delete it. The canvas lets go first, and the palette
// stays here.
HBITMAP TBitmap::ReleaseHandle() {
    if (canvas_) canvas_->FreeContext();
    HBITMAP h = Handle();
    handle_ = HBITMAP{};
    dormant_.reset();
    width_ = height_ = 0;
    Changed(this);
    return h;
}

void TBitmap::SetPalette(HPALETTE value) {
    if (value == palette_) return;
    // Handle() and not handle_, which is empty during sleep; replace discards the packed pixels,
    // so the bitmap must be in hand before it runs.
    replace(Handle(), value, width_, height_);
}

void TBitmap::SetWidth(Integer value) { SetSize(value, height_); }
void TBitmap::SetHeight(Integer value) { SetSize(width_, value); }

void TBitmap::SetSize(Integer width, Integer height) {
    width = std::max<Integer>(width, 0);
    height = std::max<Integer>(height, 0);
    if (width == width_ && height == height_) return;
    HBITMAP fresh{};
    // A zero side gives no bitmap, but the other side is remembered: on an empty picture
    // SetWidth(40) stores 40 by 0, and SetHeight(10) then makes 40 by 10 white pixels.
    if (width > 0 && height > 0) {
        std::vector<machine::Pixel> pixels(std::size_t(width) * std::size_t(height), 0xFFFFFF);
        if (Handle() != HBITMAP{}) {
            win16::BitmapPixels old = win16::bitmap_pixels(handle_);
            // Keeps the top left part common to both sizes; going from 3 by 2 to 5 by 1 copies
            // three pixels of row 0 and leaves two white.
            for (int y = 0; y < std::min<int>(height, old.height); ++y)
                for (int x = 0; x < std::min<int>(width, old.width); ++x)
                    pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = old.at(x, y);
        }
        fresh = win16::create_bitmap(width, height, pixels.data());
    }
    replace(fresh, palette_, width, height);
}

void TBitmap::LoadFromStream(TStream* stream) {
    Byte header[14];
    stream->ReadBuffer(header, sizeof header);
    if (header[0] != 'B' || header[1] != 'M') throw EInvalidGraphic("Bitmap image is not valid");
    unsigned long size = header[2] | (unsigned long)(header[3]) << 8 | (unsigned long)(header[4]) << 16 |
                         (unsigned long)(header[5]) << 24;
    // The stored size counts these 14 bytes too, so 118 leaves 104 to read. A size below 14 means
    // the rest of the stream.
    LongInt rest = size >= sizeof header ? LongInt(size - sizeof header) : stream->Size() - stream->Position();
    // Checked before the buffer grows, so a bad size cannot ask for more than 64 MiB.
    if (rest < 0 || rest > (1L << 26)) throw EInvalidGraphic("Bitmap image is not valid");
    std::vector<Byte> file(header, header + sizeof header);
    file.resize(sizeof header + std::size_t(rest));
    stream->ReadBuffer(file.data() + sizeof header, rest);
    HPALETTE palette{};
    std::string error;
    HBITMAP bitmap = win16::bitmap_from_bmp(file, &palette, &error);
    if (bitmap == HBITMAP{}) throw EInvalidGraphic("Bitmap image is not valid");
    BITMAP info;
    GetObject(bitmap, sizeof info, &info);
    // Reached only with a decoded bitmap; a load that throws earlier leaves the old picture in
    // place.
    replace(bitmap, palette, info.bmWidth, info.bmHeight);
}

void TBitmap::SaveToStream(TStream* stream) {
    if (Empty()) return;
    std::vector<Byte> file = classlib::encode_bmp(win16::bitmap_pixels(Handle()), palette_);
    stream->WriteBuffer(file.data(), LongInt(file.size()));
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
    if (Empty()) return;
    HDC dest = canvas->Handle();
    // The picture's own canvas serves as the source, since its context already has the bitmap and
    // palette selected.
    HDC src = Canvas()->Handle();
    if (palette_ != HPALETTE{}) {
        SelectPalette(dest, palette_, TRUE);
        RealizePalette(dest);
    }
    StretchBlt(dest, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, src, 0, 0,
               width_, height_, DWORD(canvas->CopyMode()));
}

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

namespace {

// A stored bitmap is its .bmp file preceded by the file's length as a 32-bit little-endian number.
void load_bitmap_data(TBitmap& bitmap, std::span<const Byte> data) {
    if (data.size() < 4) throw EInvalidGraphic("Bitmap data without its length");
    const std::uint32_t length = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                                 std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
    // The length must match exactly: 122 bytes of data must announce 118.
    if (length != data.size() - 4)
        throw EInvalidGraphic("Bitmap data of " + std::to_string(data.size() - 4) + " bytes where its length says " +
                              std::to_string(length));
    TMemoryStream stream;
    stream.WriteBuffer(data.data() + 4, LongInt(length));
    // Writing left the position at the end, and LoadFromStream reads from the current position.
    stream.SetPosition(0);
    bitmap.LoadFromStream(&stream);
}

}  // namespace

void register_bitmap_unit() {
    RegisterClass<TBitmap, TGraphic>("TBitmap").Binary("Data", &load_bitmap_data);
}

}  // namespace classlib
