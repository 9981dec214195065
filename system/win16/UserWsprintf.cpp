// lstrlen and the word-packed wvsprintf.
#include "system/win16/UserWsprintf.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "system/win16/KernelSelectors.h"

namespace {

// Formats text from arguments packed into 16-bit words. wvsprintf walks the format once, fills a
// Conversion for each percent sign, takes the words it needs from Words and hands the digits or
// text to emit, which pads them into Output. Words are consumed strictly in order, so a size
// prefix that does not match the packing shifts all later arguments. Output stops at
// WvsprintfMaxBytes, terminator included, so the buffer must hold that many bytes.
class Words {
public:
    explicit Words(std::span<const WORD> args) : args_(args) {}
    // Reading past the end yields zeros.
    WORD word() { return next_ < args_.size() ? args_[next_++] : (++next_, WORD{0}); }
    DWORD dword() {
        // The low word comes first: 0x5678 then 0x1234 gives 0x12345678. Separate statements fix
        // that order.
        DWORD low = word();
        return low | (DWORD(word()) << 16);
    }

private:
    std::span<const WORD> args_;
    std::size_t next_ = 0;
};

struct Conversion {
    bool left = false;
    bool zero = false;
    bool prefix = false;
    bool is_long = false;
    int width = 0;
    // -1 means no precision was given, which differs from an explicit 0.
    int precision = -1;
};

std::string digits(DWORD value, unsigned base, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // Runs at least once, so zero prints as "0".
    do {
        out.insert(out.begin(), set[value % base]);
        value /= base;
    } while (value);
    return out;
}

class Output {
public:
    explicit Output(char* buffer) : buffer_(buffer) {}
    void put(char c) {
        if (used_ < WvsprintfMaxBytes - 1) buffer_[used_++] = c;
    }
    void put(std::string_view text) {
        for (char c : text) put(c);
    }
    int finish() {
        buffer_[used_] = '\0';
        return used_;
    }

private:
    char* buffer_;
    int used_ = 0;
};

// sign and prefix stay in front of zero padding: "-0042", "0x00ff".
void emit(Output& out, const Conversion& conv, std::string_view sign, std::string body) {
    // Precision pads the digits themselves: 42 with precision 4 becomes "0042", and width 6 then
    // adds two blanks. A given precision also turns off zero padding to the width.
    if (conv.precision >= 0 && int(body.size()) < conv.precision)
        body.insert(0, std::size_t(conv.precision) - body.size(), '0');
    int len = int(sign.size() + body.size());
    int pad = conv.width > len ? conv.width - len : 0;
    if (conv.left) {
        out.put(sign);
        out.put(body);
        for (int i = 0; i < pad; ++i) out.put(' ');
    } else if (conv.zero && conv.precision < 0) {
        out.put(sign);
        for (int i = 0; i < pad; ++i) out.put('0');
        out.put(body);
    } else {
        for (int i = 0; i < pad; ++i) out.put(' ');
        out.put(sign);
        out.put(body);
    }
}

std::string_view far_text(SEGPTR p) {
    Word selector = SELECTOROF(p);
    if (!win16::selector_live(selector)) return {};
    DWORD offset = OFFSETOF(p);
    DWORD limit = win16::selector_limit(selector);
    if (offset >= limit) return {};
    // The search for the terminator is bounded by the segment: offset 0x10 under limit 0x20 reads
    // at most 16 bytes. Without a terminator the text ends at the limit.
    auto* text = static_cast<const char*>(win16::host_ptr(p, limit - offset));
    const void* nul = std::memchr(text, 0, limit - offset);
    return {text, nul ? std::size_t(static_cast<const char*>(nul) - text) : limit - offset};
}

}  // namespace

int lstrlen(LPCSTR text) { return text ? int(std::strlen(text)) : 0; }

int wvsprintf(LPSTR buffer, LPCSTR format, std::span<const WORD> args) {
    Output out(buffer);
    Words words(args);
    for (const char* f = format; f && *f; ++f) {
        if (*f != '%') {
            out.put(*f);
            continue;
        }
        Conversion conv;
        for (++f;; ++f) {
            if (*f == '-') conv.left = true;
            else if (*f == '0') conv.zero = true;
            else if (*f == '#') conv.prefix = true;
            else break;
        }
        // The cap keeps a long run of digits from overflowing int.
        for (; *f >= '0' && *f <= '9'; ++f) conv.width = std::min(conv.width * 10 + (*f - '0'), 9999);
        if (*f == '.') {
            conv.precision = 0;
            for (++f; *f >= '0' && *f <= '9'; ++f)
                conv.precision = std::min(conv.precision * 10 + (*f - '0'), 9999);
        }
        if (*f == 'l' || *f == 'h') conv.is_long = *f++ == 'l';
        switch (*f) {
            case '\0':
                // Returns here because the loop's own increment would step past the terminator.
                return out.finish();
            case 'd':
            case 'i': {
                LONG v = conv.is_long ? LONG(words.dword()) : LONG(Integer(words.word()));
                // Negating as unsigned also works for the lowest LONG, whose magnitude 0x80000000
                // does not fit in a LONG.
                DWORD magnitude = v < 0 ? DWORD(0) - DWORD(v) : DWORD(v);
                emit(out, conv, v < 0 ? "-" : "", digits(magnitude, 10, false));
                break;
            }
            case 'u':
                emit(out, conv, "", digits(conv.is_long ? words.dword() : words.word(), 10, false));
                break;
            case 'x':
            case 'X': {
                DWORD v = conv.is_long ? words.dword() : words.word();
                bool upper = *f == 'X';
                // Zero gets no prefix, so "%#x" prints it as "0".
                emit(out, conv, conv.prefix && v ? (upper ? "0X" : "0x") : "", digits(v, 16, upper));
                break;
            }
            case 'c': {
                Conversion plain = conv;
                // Otherwise emit would fill the character up to the precision with zeros.
                plain.precision = -1;
                emit(out, plain, "", std::string(1, char(words.word() & 0xFF)));
                break;
            }
            case 's': {
                std::string_view text = far_text(words.dword());
                // For strings the precision is a maximum length, applied here and then cleared.
                if (conv.precision >= 0 && std::size_t(conv.precision) < text.size())
                    text = text.substr(0, std::size_t(conv.precision));
                Conversion plain = conv;
                plain.precision = -1;
                plain.zero = false;
                emit(out, plain, "", std::string(text));
                break;
            }
            default:
                // An unknown letter is printed as it stands and takes no argument, which is also
                // how "%%" yields one percent sign.
                out.put(*f);
                break;
        }
    }
    return out.finish();
}
