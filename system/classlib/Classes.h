// The roots of the class library: TObject, TPersistent and TComponent, and the library's errors.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "system/classlib/Events.h"
#include "system/runtime/ShortString.h"
#include "system/win16/WinTypes.h"

// Every object of the library is zero-filled when it is allocated, before its constructor runs,
// as the platform's objects are; constructors may rely on untouched fields being 0.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;
    // Placement form for TApplication::CreateForm, which publishes the variable first.
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    // Destroys the object; a null object is ignored.
    void Free() { delete this; }
    virtual const char* ClassName() const { return "TObject"; }
};

// Frees obj (which may be null) and clears the reference, as FreeAndNil does.
template <class T>
void free_and_nil(T*& obj) {
    T* doomed = obj;
    obj = nullptr;
    delete doomed;
}

class TPersistent : public TObject {
public:
    // Copies the content of source into this object; raises EConvertError for unrelated classes.
    virtual void Assign(TPersistent* source);

protected:
    virtual void AssignTo(TPersistent* dest);
};

enum TComponentStateBit : Word {
    csLoading = 1,
    csReading = 2,
    csWriting = 4,
    csDestroying = 8,
    csDesigning = 16,
};
using TComponentState = Word;

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    const char* ClassName() const override { return "TComponent"; }

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int index) const { return components_.at(std::size_t(index)); }
    TComponent* FindComponent(std::string_view name) const;

    const ShortString& Name() const { return name_; }
    virtual void SetName(const ShortString& value);
    LongInt Tag() const { return tag_; }
    void SetTag(LongInt value) { tag_ = value; }

    TComponentState ComponentState() const { return state_; }
    void SetDesigning(bool value);

    // Called by the form reader once every property of the component has been read.
    virtual void Loaded();
    void BeginLoading() { state_ = TComponentState(state_ | csLoading | csReading); }

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

protected:
    // Owned components go before their owner, newest first, as the platform frees them.
    void DestroyComponents();
    // A component that this one refers to is about to go away.
    virtual void Notification(TComponent* component, bool removing);

private:
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    ShortString name_;
    LongInt tag_ = 0;
    TComponentState state_ = 0;
};

// The library's errors; uncaught ones reach TApplication::HandleException.
class Exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    virtual ~Exception() = default;
    const std::string& Message() const { return message_; }
    virtual const char* ClassName() const { return "Exception"; }

private:
    std::string message_;
};

#define BRINDLOW_EXCEPTION_CLASS(Name, Base)                         \
    class Name : public Base {                                       \
    public:                                                          \
        using Base::Base;                                            \
        const char* ClassName() const override { return #Name; }     \
    }

BRINDLOW_EXCEPTION_CLASS(EOutOfResources, Exception);     // "Not enough timers available", …
BRINDLOW_EXCEPTION_CLASS(EInvalidOperation, Exception);   // "Cannot make a visible window modal", …
BRINDLOW_EXCEPTION_CLASS(EComponentError, Exception);
BRINDLOW_EXCEPTION_CLASS(EConvertError, Exception);
BRINDLOW_EXCEPTION_CLASS(EInvalidGraphic, Exception);
BRINDLOW_EXCEPTION_CLASS(EReadError, Exception);          // damaged or unknown form description
BRINDLOW_EXCEPTION_CLASS(EOutOfMemory, Exception);
