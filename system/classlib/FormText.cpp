// The form text's tokens (names, numbers, quoted strings with character codes, hex data) and its grammar.
#include "system/classlib/FormText.h"

#include <algorithm>
#include <cctype>

#include "system/classlib/Classes.h"

namespace classlib {

// Turns the text of a form description into a tree of FormObject nodes in one forward pass. The
// Parser holds a single current token: its constructor reads the first one, and each grammar
// method starts on the first token of its construct and leaves the current token on the one that
// follows. The Lexer alone moves through the characters and counts lines, and a token keeps the
// line it starts on so that an error can name it. Syntax errors leave through raise_read_error as
// an EReadError, so a damaged text yields no partial tree.
void raise_read_error(std::string_view file_name, int line, std::string_view what) {
    std::string message(file_name);
    message += '(';
    message += std::to_string(line);
    message += "): ";
    message += what;
    throw EReadError(std::move(message));
}

// The lengths must be compared first, because std::equal reads as many characters of b as a has.
// The casts are needed since tolower is undefined for a negative char.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

namespace {

// A sign is a symbol and not part of an integer: -5 arrives as two tokens, which value() puts
// together.
enum class Tok : Byte { end, identifier, integer, string, binary, symbol };

// The kind decides which field counts: text for identifier and string, number for integer, bytes
// for binary, symbol for symbol. A token left at its defaults is the end of the text, and next()
// returns it as such.
struct Token {
    Tok kind = Tok::end;
    int line = 1;
    char symbol = 0;
    std::string text;
    std::int64_t number = 0;
    std::vector<Byte> bytes;
};

bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The -1 serves both ways: number() and string() end their digits on it, binary() reports it as an
// error. 'b' gives 98 - 97 + 10 = 11.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// How a character is named in a message: itself when printable, else its code.
std::string shown(char c) {
    // Without the cast a byte above 127 could come out as a negative code.
    const auto u = static_cast<unsigned char>(c);
    if (u > 32 && u < 127) return std::string("'") + c + "'";
    // Appended piece by piece: gcc 12 at -O3 warns of an overlapping copy in a + b.
    std::string code = "#";
    code += std::to_string(u);
    return code;
}

// Strings and binary data are named by kind only, which keeps their contents out of the message.
// Numbers are shown in decimal, so $FF reads as 255.
std::string describe(const Token& t) {
    switch (t.kind) {
        case Tok::end: return "end of text";
        case Tok::identifier: return "'" + t.text + "'";
        case Tok::integer: return "number " + std::to_string(t.number);
        case Tok::string: return "a string";
        case Tok::binary: return "binary data";
        case Tok::symbol: return shown(t.symbol);
    }
    return "?";
}

// Keeps views of the text and the file name, not copies, so both must outlive it. The position
// only moves forward; there is no way to put a token back.
class Lexer {
public:
    Lexer(std::string_view text, std::string_view file) : s_(text), file_(file) {}

    [[noreturn]] void fail(int line, std::string_view what) const { raise_read_error(file_, line, what); }

    Token next() {
        skip_space();
        Token t;
        // The end of the text belongs to the last line that holds anything.
        t.line = pos_ >= s_.size() ? last_line_ : line_;
        if (pos_ >= s_.size()) return t;
        last_line_ = line_;
        const char c = s_[pos_];
        if (is_name_start(c)) return identifier(t);
        if (is_digit(c) || c == '$') return number(t);
        if (c == '\'' || c == '#') return string(t);
        if (c == '{') return binary(t);
        // '(' and '<' are let through although the grammar refuses them, so that value() can say
        // which construct is not supported. A zero byte in the text is not found here and is
        // reported as invalid.
        if (std::string_view(":=.[],+-()<>").find(c) != std::string_view::npos) {
            ++pos_;
            t.kind = Tok::symbol;
            t.symbol = c;
            return t;
        }
        fail(line_, "Invalid character " + shown(c));
    }

private:
    bool at_end() const { return pos_ >= s_.size(); }
    // The '\0' past the end matches no quote, '#', '$', '.' or name character, so callers can
    // compare without testing for the end first.
    char peek(std::size_t ahead = 0) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0'; }

    // Only the line feed counts as a line and the carriage return is a blank, so a CR LF pair
    // advances the count by one.
    void skip_space() {
        while (!at_end()) {
            const char c = s_[pos_];
            if (c == '\n') ++line_;
            else if (c != ' ' && c != '\t' && c != '\r') return;
            ++pos_;
        }
    }

    Token identifier(Token& t) {
        const std::size_t start = pos_;
        while (!at_end() && is_name_char(s_[pos_])) ++pos_;
        if (pos_ - start > max_identifier_length) fail(t.line, "Identifier too long");
        t.kind = Tok::identifier;
        t.text = std::string(s_.substr(start, pos_ - start));
        return t;
    }

    Token number(Token& t) {
        t.kind = Tok::integer;
        if (peek() == '$') {
            ++pos_;
            std::uint32_t v = 0;
            int digits = 0;
            while (!at_end() && hex_value(s_[pos_]) >= 0) {
                // Eight digits fill the 32 bits of v. Leading zeros count as digits, so $000000001
                // is refused too.
                if (++digits > 8) fail(t.line, "Integer value too large");
                v = (v << 4) | std::uint32_t(hex_value(s_[pos_++]));
            }
            if (digits == 0) fail(t.line, "Hex digits expected after '$'");
            // A hex constant is a bit pattern, so $FFFFFFFF is -1 as in the language.
            t.number = std::int32_t(v);
        } else {
            std::int64_t v = 0;
            while (!at_end() && is_digit(s_[pos_])) {
                v = v * 10 + (s_[pos_++] - '0');
                // Testing after each digit keeps v at 4294967295 or less, so the next v * 10 + 9
                // cannot overflow 64 bits.
                if (v > 0xFFFFFFFFLL) fail(t.line, "Integer value too large");
            }
            t.number = v;
        }
        if (peek() == '.' && is_digit(peek(1))) fail(t.line, "Floating-point values are not supported");
        // Refuses 12abc as a whole instead of splitting it into a number and a name.
        if (!at_end() && is_name_char(s_[pos_])) fail(t.line, "Invalid number");
        return t;
    }

    // Quoted pieces and #codes written side by side make one string: 'It'#39's' is "It's".
    Token string(Token& t) {
        t.kind = Tok::string;
        // Each turn takes one quoted piece or one code, and the first other character ends the
        // string. A blank ends it as well; pieces set apart are joined by '+' in value().
        for (;;) {
            if (peek() == '\'') {
                ++pos_;
                for (;;) {
                    // A quoted piece may not run over a line end, so a forgotten quote is reported
                    // on its own line instead of swallowing the rest of the text.
                    if (at_end() || s_[pos_] == '\n' || s_[pos_] == '\r') fail(t.line, "Unterminated string");
                    const char c = s_[pos_++];
                    if (c != '\'') {
                        t.text += c;
                    } else if (peek() == '\'') {
                        t.text += '\'';
                        ++pos_;
                    } else {
                        break;
                    }
                }
            } else if (peek() == '#') {
                ++pos_;
                long code = 0;
                int digits = 0;
                if (peek() == '$') {
                    ++pos_;
                    while (!at_end() && hex_value(s_[pos_]) >= 0 && digits < 8) {
                        code = code * 16 + hex_value(s_[pos_++]);
                        ++digits;
                    }
                } else {
                    // Eight digits keep the code at 99999999 or less. A ninth stays unread, and
                    // the is_name_char test below then rejects it.
                    while (!at_end() && is_digit(s_[pos_]) && digits < 8) {
                        code = code * 10 + (s_[pos_++] - '0');
                        ++digits;
                    }
                }
                if (digits == 0) fail(t.line, "Character code expected after '#'");
                if (code > 255 || is_name_char(peek()))
                    fail(t.line, "Character code out of range (0 to 255)");
                t.text += char(code);
            } else {
                return t;
            }
        }
    }

    Token binary(Token& t) {
        t.kind = Tok::binary;
        ++pos_;
        // Holds the first digit of a pair, or -1 between pairs. Blanks and line breaks may fall
        // inside a pair: "0A 1", a new line and "F" give the bytes 0A and 1F.
        int high = -1;
        std::size_t digits = 0;
        for (;;) {
            if (at_end()) fail(t.line, "Unterminated binary data");
            const char c = s_[pos_++];
            if (c == '}') break;
            if (c == '\n') {
                // These line feeds never reach skip_space, so they must be counted here or later
                // errors would name too early a line.
                ++line_;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r') continue;
            const int v = hex_value(c);
            // Reports the line of the bad character itself, since the data can run over many
            // lines; the other errors name the line where the data begins.
            if (v < 0) fail(line_, "Invalid character " + shown(c) + " in binary data");
            ++digits;
            if (high < 0) {
                high = v;
            } else {
                t.bytes.push_back(Byte(high << 4 | v));
                high = -1;
            }
        }
        last_line_ = line_;
        if (high >= 0) fail(t.line, "Odd number of hex digits (" + std::to_string(digits) + ") in binary data");
        return t;
    }

    std::string_view s_;
    std::string_view file_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int last_line_ = 1;
};

// Keywords have no token kind of their own: they are identifiers compared without case at the
// places where the grammar looks for them.
class Parser {
public:
    Parser(std::string_view text, std::string_view file) : lex_(text, file) { advance(); }

    FormObject form() {
        if (!is_keyword("object")) {
            if (is_keyword("inherited") || is_keyword("inline")) fail("Inherited forms are not supported");
            fail("'object' expected but " + describe(cur_) + " found");
        }
        FormObject root = object(1);
        if (cur_.kind != Tok::end) fail("Text after the final 'end': " + describe(cur_));
        return root;
    }

private:
    [[noreturn]] void fail(std::string_view what) const { lex_.fail(cur_.line, what); }
    void advance() { cur_ = lex_.next(); }
    bool is_keyword(std::string_view word) const {
        return cur_.kind == Tok::identifier && same_name(cur_.text, word);
    }
    bool is_symbol(char c) const { return cur_.kind == Tok::symbol && cur_.symbol == c; }
    // Accepts keywords like any other identifier, so a caller that must not swallow 'end' has to
    // test for it first. The text is moved out before advance() overwrites the current token.
    std::string take_identifier(std::string_view wanted) {
        if (cur_.kind != Tok::identifier) fail(std::string(wanted) + " expected but " + describe(cur_) + " found");
        std::string s = std::move(cur_.text);
        advance();
        return s;
    }

    // The current token is the keyword "object".
    FormObject object(int depth) {
        FormObject obj;
        obj.line = cur_.line;
        // The root has depth 1, so 32 levels pass and the 33rd is refused before it recurses
        // further.
        if (depth > max_form_depth)
            fail("Objects nested more than " + std::to_string(max_form_depth) + " deep");
        advance();
        // Whether this word is a name or a class shows only at the next token: "Button1: TButton"
        // has both, "TButton" alone leaves the name empty.
        std::string first = take_identifier("Component name");
        if (is_symbol(':')) {
            advance();
            obj.name = std::move(first);
            obj.class_name = take_identifier("Class name");
        } else {
            obj.class_name = std::move(first);
        }
        for (;;) {
            if (cur_.kind == Tok::end) fail("'end' expected but end of text found");
            // The keywords are tested before the property name, so no property can be called end
            // or object. A nested object consumes its own 'end' in its own call.
            if (is_keyword("end")) {
                advance();
                return obj;
            }
            if (is_keyword("object")) {
                obj.children.push_back(object(depth + 1));
                continue;
            }
            if (cur_.kind != Tok::identifier)
                fail("Property name expected but " + describe(cur_) + " found");
            if (!obj.children.empty()) fail("Property " + cur_.text + " after a nested object");
            obj.properties.push_back(property());
        }
    }

    FormProperty property() {
        FormProperty p;
        p.line = cur_.line;
        p.name = take_identifier("Property name");
        while (is_symbol('.')) {
            advance();
            p.name += '.';
            p.name += take_identifier("Property name");
        }
        if (!is_symbol('=')) fail("'=' expected but " + describe(cur_) + " found");
        advance();
        p.value = value();
        return p;
    }

    FormValue value() {
        FormValue v;
        v.line = cur_.line;
        if (cur_.kind == Tok::integer || is_symbol('-') || is_symbol('+')) {
            const bool negative = is_symbol('-');
            // The only symbols that can get here are the two signs. The sign was noted above
            // because advance() replaces the token.
            if (cur_.kind == Tok::symbol) advance();
            if (cur_.kind != Tok::integer) fail("Number expected but " + describe(cur_) + " found");
            v.kind = FormValue::Kind::integer;
            v.number = negative ? -cur_.number : cur_.number;
            advance();
        } else if (cur_.kind == Tok::string) {
            v.kind = FormValue::Kind::string;
            v.text = std::move(cur_.text);
            advance();
            while (is_symbol('+')) {
                advance();
                if (cur_.kind != Tok::string) fail("String expected after '+' but " + describe(cur_) + " found");
                v.text += cur_.text;
                advance();
            }
        } else if (cur_.kind == Tok::identifier && !is_keyword("end") && !is_keyword("object")) {
            v.kind = FormValue::Kind::identifier;
            v.text = take_identifier("Name");
            while (is_symbol('.')) {
                advance();
                v.text += '.';
                v.text += take_identifier("Name");
            }
        } else if (is_symbol('[')) {
            v.kind = FormValue::Kind::set;
            advance();
            // An empty set returns with no names. Past this point a name must follow each comma,
            // so "[a,]" is an error.
            if (is_symbol(']')) {
                advance();
                return v;
            }
            for (;;) {
                v.names.push_back(take_identifier("Set element"));
                if (is_symbol(']')) break;
                if (!is_symbol(',')) fail("',' or ']' expected but " + describe(cur_) + " found");
                advance();
            }
            advance();
        } else if (cur_.kind == Tok::binary) {
            v.kind = FormValue::Kind::binary;
            v.bytes = std::move(cur_.bytes);
            advance();
        } else if (is_symbol('(')) {
            fail("Lists of values are not supported");
        } else if (is_symbol('<')) {
            fail("Collections are not supported");
        } else {
            fail("Property value expected but " + describe(cur_) + " found");
        }
        return v;
    }

    Lexer lex_;
    Token cur_;
};

}  // namespace

// The tree owns its strings and bytes, so both views need to last only for this call.
FormObject parse_form_text(std::string_view text, std::string_view file_name) {
    return Parser(text, file_name).form();
}

}  // namespace classlib
