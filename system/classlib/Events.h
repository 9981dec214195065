// Method references of the class library: an object and a member function, copied by value like
// the platform's two-pointer method records, so that a handler may free its sender safely.
#pragma once

#include <cstdint>

#include "system/win16/WinTypes.h"

class TObject;

// The untyped form: code and data, as the form reader stores a method found by name.
struct TMethod {
    void* Code = nullptr;
    void* Data = nullptr;
};

template <class... Args>
class TEvent {
public:
    using Thunk = void (*)(void*, Args...);

    TEvent() = default;

    // TEvent<...>::bind<&TForm1::Timer1Timer>(form)
    template <auto Method, class C>
    static TEvent bind(C* object) {
        TEvent e;
        e.data_ = object;
        e.code_ = [](void* self, Args... args) { (static_cast<C*>(self)->*Method)(args...); };
        return e;
    }

    // Any callable with static storage and the object it works on (tests use free functions).
    static TEvent from(void* data, Thunk code) {
        TEvent e;
        e.data_ = data;
        e.code_ = code;
        return e;
    }

    // A handler counts as assigned when its code part is not null.
    explicit operator bool() const { return code_ != nullptr; }

    // Call through a copy: the handler may destroy the object that held this event.
    void operator()(Args... args) const {
        const TEvent self = *this;
        if (self.code_) self.code_(self.data_, args...);
    }

    TMethod method() const { return {reinterpret_cast<void*>(code_), data_}; }
    static TEvent from_method(const TMethod& m) {
        return from(m.Data, reinterpret_cast<Thunk>(m.Code));
    }

    friend bool operator==(const TEvent& a, const TEvent& b) {
        return a.code_ == b.code_ && a.data_ == b.data_;
    }

private:
    void* data_ = nullptr;
    Thunk code_ = nullptr;
};

enum TMouseButton : Byte { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

// A set of shift keys and buttons, one bit each.
enum TShiftStateBit : Byte { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = Byte;

enum TCloseAction : Byte { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

using TNotifyEvent = TEvent<TObject*>;
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, Integer, Integer>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, Integer, Integer>;
using TKeyEvent = TEvent<TObject*, Word&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, char&>;
using TCloseEvent = TEvent<TObject*, TCloseAction&>;

// Where the pointer of a drag is for the control it is over: it came in, it left, or it moved on it.
enum TDragState : Byte { dsDragEnter = 0, dsDragLeave = 1, dsDragMove = 2 };
// Sender, Source (the control dragged), X, Y (Sender's client coordinates), State, Accept.
using TDragOverEvent = TEvent<TObject*, TObject*, Integer, Integer, TDragState, bool&>;
// Sender, Source, X, Y: the drop on Sender.
using TDragDropEvent = TEvent<TObject*, TObject*, Integer, Integer>;
// Sender (the control dragged), Target (null when nothing took the drop), X, Y.
using TEndDragEvent = TEvent<TObject*, TObject*, Integer, Integer>;
using TCloseQueryEvent = TEvent<TObject*, bool&>;
