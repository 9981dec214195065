// The one loader of the libraries the program opens by soname, and the one line it says when one is missing.
#pragma once

#include <string>

namespace machine {

// What a user is told when the library cannot be had: the Debian package that ships it and what
// the program goes without.
struct LibraryName {
    const char* soname;   // the ABI version: "libdbus-1.so.3"
    const char* package;  // "libdbus-1-3"
    const char* without;  // "the StatusNotifierItem tray is off"
};

// A library opened only while a feature needs it, so that a program that never uses the feature
// keeps none of its pages; its calls are bound into a table of the user's, every one or none. A
// library that cannot be opened, or lacks a call, is said once on standard error as
//   brindlow: cannot load libX.so.1 (why); install libx1: <without>
// and is not tried again: the feature stays off and the program goes on. Nothing here ends the
// program. Only this loader opens libraries by name (the layer table of docs/architecture.md).
class SharedLibrary {
public:
    explicit SharedLibrary(LibraryName name) : name_(name) {}
    ~SharedLibrary() = default;  // left open at exit: objects made through it may outlive this
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens the library if it is not open and calls bind_all(*this), which binds each call with
    // bind(). True when it is open with every call bound.
    template <typename BindAll>
    bool open(BindAll&& bind_all) {
        if (handle_) return true;
        if (failed_ || !begin()) return false;
        bind_all(*this);
        return finish();
    }

    template <typename Fn>
    void bind(const char* name, Fn& slot) {
        slot = reinterpret_cast<Fn>(symbol(name));
    }

    bool is_open() const { return handle_ != nullptr; }
    // Whether it was tried and could not be had.
    bool failed() const { return failed_; }
    const LibraryName& name() const { return name_; }
    // The line said on failure, without "brindlow: " ("" while it has not failed).
    const std::string& failure() const { return failure_; }

    // Only once every object made through it has been handed back; open() loads it again.
    void close();

    // The file the loader found for the soname ("" when it is not open).
    std::string file() const;

private:
    bool begin();
    void* symbol(const char* name);
    bool finish();
    void fail(const std::string& why);

    LibraryName name_;
    void* handle_ = nullptr;
    const char* missing_ = nullptr;  // the first call bind() did not find
    bool failed_ = false;
    std::string failure_;
};

}  // namespace machine
