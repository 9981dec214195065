// The classes the form reader knows by name: factories, published properties with their writers, a form class's methods and fields.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "system/classlib/Classes.h"
#include "system/classlib/Events.h"

// A root may be read from the constructor of its base class, before the form class itself is
// built; the casts to the form class that set its fields and bind its methods cannot be checked
// against the object's dynamic type then.
#define CLASSLIB_UNBUILT_ROOT __attribute__((no_sanitize("vptr")))

namespace classlib {

// Names a stored value may use in place of a number: the values of an enumeration, the elements
// of a set (each with its bit), or named constants of an integer type (colours, cursors).
class NameTable {
public:
    enum class Kind : Byte { enumeration, set, constants };
    using Entry = std::pair<std::string, LongInt>;

    NameTable(std::string type_name, Kind kind, std::vector<Entry> entries)
        : type_name_(std::move(type_name)), kind_(kind), entries_(std::move(entries)) {}

    const std::string& type_name() const { return type_name_; }
    Kind kind() const { return kind_; }
    const std::vector<Entry>& entries() const { return entries_; }
    // Without regard to case, as the language compares names; null when there is no such name.
    const LongInt* find(std::string_view name) const;

private:
    friend const NameTable& register_names(std::string, Kind, std::vector<Entry>);
    std::string type_name_;
    Kind kind_;
    std::vector<Entry> entries_;
};

// Registers (or replaces the entries of) the table of that type name; the table lives as long as
// the program.
const NameTable& register_names(std::string type_name, NameTable::Kind kind, std::vector<NameTable::Entry> entries);

// An enumeration's names, found again by the enumeration's type when a writer takes it.
template <class E>
const NameTable& register_enum(std::string type_name, std::vector<std::pair<std::string, E>> values);
const NameTable* enum_names(std::type_index type);

// The colour constants (clBlack … clInfoBk) and cursor constants (crDefault … crMultiDrag).
const NameTable& color_names();
const NameTable& cursor_names();

// The names of the event types, for messages about a method of the wrong type.
void register_event_type(std::type_index type, std::string name);
std::string event_type_name(std::type_index type);

void register_enum_type(std::type_index type, const NameTable& names);

enum class PropertyKind : Byte { integer, boolean, enumeration, set, string, binary, event, reference, object };

// One published property and the writer it is stored through.
struct PropertyInfo {
    std::string name;
    PropertyKind kind = PropertyKind::integer;
    std::int64_t min = 0, max = 0;      // integer
    const NameTable* names = nullptr;   // enumeration, set; for an integer, its named constants
    std::size_t max_length = ShortString::MaxLength;  // string
    // event: the event type; reference: pointer to the referenced class; object: its class.
    std::type_index type = typeid(void);
    using OrdinalWriter = std::function<void(TObject*, std::int64_t)>;  // integer, boolean, enumeration, set
    using StringWriter = std::function<void(TObject*, std::string_view)>;
    using BinaryLoader = std::function<void(TObject*, std::span<const Byte>)>;
    using MethodWriter = std::function<void(TObject*, const TMethod&)>;
    using ReferenceWriter = std::function<void(TObject*, void*)>;  // the component as ClassInfo::cast gives it
    using ObjectReader = std::function<TPersistent*(TObject*)>;
    // A property has one way in, the one its kind takes: held alone, every class's list of
    // properties stays a fraction of what six slots side by side would keep for the whole run.
    std::variant<std::monostate, OrdinalWriter, StringWriter, BinaryLoader, MethodWriter, ReferenceWriter, ObjectReader>
        access;

    void write_ordinal(TObject* o, std::int64_t v) const { std::get<OrdinalWriter>(access)(o, v); }
    void write_string(TObject* o, std::string_view s) const { std::get<StringWriter>(access)(o, s); }
    void load_binary(TObject* o, std::span<const Byte> data) const { std::get<BinaryLoader>(access)(o, data); }
    void write_method(TObject* o, const TMethod& m) const { std::get<MethodWriter>(access)(o, m); }
    void write_reference(TObject* o, void* c) const { std::get<ReferenceWriter>(access)(o, c); }
    TPersistent* read_object(TObject* o) const { return std::get<ObjectReader>(access)(o); }
};

// A method of a form class that an event property may name.
struct MethodInfo {
    std::string name;
    std::type_index type = typeid(void);  // the event type that fits the method's parameters
    TMethod (*bind)(TObject* root) = nullptr;
};

// A field of a form class that the reader sets to the component of the same name.
struct FieldInfo {
    std::string name;
    std::type_index type = typeid(void);  // pointer to the field's class
    // False when the component is not of the field's class; null clears the field.
    bool (*assign)(TObject* root, TComponent* component) = nullptr;
};

// What the registry keeps of a class's type.
struct ClassHooks {
    std::type_index type = typeid(void);
    std::type_index pointer_type = typeid(void);
    TComponent* (*create)(TComponent* owner) = nullptr;  // null: not made by the reader
    bool (*is_instance)(const TObject*) = nullptr;
    void* (*cast)(TComponent*) = nullptr;
};

class ClassInfo {
public:
    const std::string& name() const { return name_; }
    const ClassInfo* parent() const { return parent_; }
    std::type_index type() const { return type_; }
    bool creatable() const { return create_ != nullptr; }
    TComponent* create(TComponent* owner) const { return create_(owner); }
    bool is_instance(const TObject* object) const { return is_instance_(object); }
    // The component as a pointer to this class, null when it is not one.
    void* cast(TComponent* component) const { return cast_(component); }
    // This class or one derived from other.
    bool inherits_from(const ClassInfo* other) const;

    // Its own, in declaration order.
    const std::vector<PropertyInfo>& properties() const { return properties_; }
    // Looked up through the parents, without regard to case; null when no class of the line has it.
    const PropertyInfo* find_property(std::string_view name) const;
    const MethodInfo* find_method(std::string_view name) const;
    const FieldInfo* find_field(std::string_view name) const;
    // Joins a component read inside another one to it, as the nearest class of the line says
    // (a control takes a windowed control as its parent); false when it cannot join it.
    bool place(TComponent* child, TComponent* enclosing) const;

private:
    template <class>
    friend class ClassBuilder;
    friend ClassInfo& register_class_info(std::string_view, const ClassHooks&, const ClassInfo*);

    void add_property(PropertyInfo info);
    void add_method(MethodInfo info);
    void add_field(FieldInfo info);
    // The lists grew by doubling while the class was registered; they are kept for the whole run.
    void fit();

    std::string name_;
    const ClassInfo* parent_ = nullptr;
    std::type_index type_ = typeid(void);
    TComponent* (*create_)(TComponent*) = nullptr;
    bool (*is_instance_)(const TObject*) = nullptr;
    void* (*cast_)(TComponent*) = nullptr;
    std::function<bool(TComponent*, TComponent*)> place_;
    std::vector<PropertyInfo> properties_;
    std::vector<MethodInfo> methods_;
    std::vector<FieldInfo> fields_;
};

// By name without regard to case, or by the class's type or the type of a pointer to it.
const ClassInfo* find_class(std::string_view name);
const ClassInfo* find_class(std::type_index type);

// The entry of that name (a new one, or the existing one of the same class, so registering twice
// is harmless); raises std::logic_error for a name or a type registered for another class.
ClassInfo& register_class_info(std::string_view name, const ClassHooks& hooks, const ClassInfo* parent);

template <class T>
ClassHooks hooks_of() {
    ClassHooks h;
    h.type = typeid(T);
    h.pointer_type = typeid(T*);
    if constexpr (std::is_base_of_v<TComponent, T> && std::is_constructible_v<T, TComponent*> &&
                  !std::is_abstract_v<T>)
        h.create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    h.is_instance = [](const TObject* o) { return dynamic_cast<const T*>(o) != nullptr; };
    h.cast = [](TComponent* c) -> void* { return dynamic_cast<T*>(c); };
    return h;
}

// The classes of the class library itself: TComponent, the control bases, TTimer, the drawing
// tools and pictures. Idempotent; RegisterClass and the reader call it before they need it.
void register_standard_classes();

template <class>
inline constexpr bool always_false = false;

template <class T>
struct is_event : std::false_type {};
template <class... Args>
struct is_event<TEvent<Args...>> : std::true_type {};

template <class M>
struct member_traits;
template <class C, class U>
struct member_traits<U* C::*> {
    using object = C;
    using target = U;
};
template <class C, class... Args>
struct member_traits<void (C::*)(Args...)> {
    using object = C;
    using event = TEvent<Args...>;
};

template <auto M>
CLASSLIB_UNBUILT_ROOT TMethod bind_root_method(TObject* root) {
    using Traits = member_traits<decltype(M)>;
    return Traits::event::template bind<M>(static_cast<typename Traits::object*>(root)).method();
}

template <auto F>
CLASSLIB_UNBUILT_ROOT bool assign_root_field(TObject* root, TComponent* component) {
    using Traits = member_traits<decltype(F)>;
    typename Traits::target* typed = nullptr;
    if (component) {
        typed = dynamic_cast<typename Traits::target*>(component);
        if (!typed) return false;
    }
    static_cast<typename Traits::object*>(root)->*F = typed;
    return true;
}

// Adds the published face of class T, in declaration order. Writers are the class's own public
// setters (or an ancestor's), so loading runs exactly the logic that a program's write runs.
template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}
    // A registration is one chain of calls on the builder RegisterClass gives: when it ends, the
    // class has all it publishes.
    ~ClassBuilder() { info_.fit(); }
    ClassInfo& info() const { return info_; }

    // The kind follows the writer's parameter: bool, an enumeration with registered names, an
    // integer type (its range, or Range's when given: Property<Integer>("Left", &TControl::SetLeft)),
    // ShortString, an event type, or a pointer to a component class (a reference, resolved once
    // the whole form is read).
    template <class Range = void, class B, class V>
    ClassBuilder& Property(std::string_view name, void (B::*writer)(V));
    // An integer with named constants (colours, cursors), an enumeration or a set of names.
    template <class B, class V>
    ClassBuilder& Property(std::string_view name, void (B::*writer)(V), const NameTable& names);
    // A sub-object (Font, Picture) whose own properties are stored dotted: Font.Height = -18.
    template <class B, class U>
    ClassBuilder& Object(std::string_view name, U* (B::*reader)() const);
    // Data the class reads itself (Picture.Data = {…}); the loader raises EInvalidGraphic or
    // EReadError for data that is not what it should be.
    ClassBuilder& Binary(std::string_view name, void (*loader)(T&, std::span<const Byte>));

    // For a form class: a method an event may name, its event type taken from its parameters.
    template <auto M>
    ClassBuilder& Method(std::string_view name);
    // For a form class: a component field, set when the component of that name is created. The
    // reader may run in a base class's constructor, so the field must have no initializer of its
    // own (the zero-filled allocation already makes it null).
    template <auto F>
    ClassBuilder& Field(std::string_view name);

    // A run of properties that several classes publish alike, in its order: group(*this) adds it.
    template <class Group>
    ClassBuilder& Properties(const Group& group) {
        group(*this);
        return *this;
    }

    // How a component of this class joins the component it is read inside.
    ClassBuilder& Placement(bool (*place)(T& child, TComponent* enclosing));

private:
    template <class B>
    static B* as(TObject* object) {
        static_assert(std::is_base_of_v<B, T>, "the writer belongs to another class");
        return static_cast<B*>(object);
    }
    ClassInfo& info_;
};

}  // namespace classlib

// Registers class T under name with the published properties of Parent's line (none for a class
// without a registered parent); a component class gets a factory that takes the owner.
template <class T, class Parent = void>
classlib::ClassBuilder<T> RegisterClass(std::string_view name) {
    static_assert(std::is_base_of_v<TPersistent, T>, "only persistent classes are published");
    const classlib::ClassInfo* parent = nullptr;
    if constexpr (!std::is_void_v<Parent>) {
        static_assert(std::is_base_of_v<Parent, T> && !std::is_same_v<Parent, T>, "Parent must be an ancestor");
        parent = classlib::find_class(typeid(Parent));
        if (!parent) {
            classlib::register_standard_classes();
            parent = classlib::find_class(typeid(Parent));
        }
        if (!parent) throw std::logic_error("RegisterClass " + std::string(name) + ": its parent is not registered");
    }
    classlib::ClassInfo& info = classlib::register_class_info(name, classlib::hooks_of<T>(), parent);
    return classlib::ClassBuilder<T>(info);
}

// ---- the builder's templates ---------------------------------------------------------------------

namespace classlib {

template <class E>
const NameTable& register_enum(std::string type_name, std::vector<std::pair<std::string, E>> values) {
    static_assert(std::is_enum_v<E>);
    std::vector<NameTable::Entry> entries;
    for (auto& [n, v] : values) entries.emplace_back(std::move(n), LongInt(v));
    const NameTable& table = register_names(std::move(type_name), NameTable::Kind::enumeration, std::move(entries));
    register_enum_type(typeid(E), table);
    return table;
}

template <class T>
template <class Range, class B, class V>
ClassBuilder<T>& ClassBuilder<T>::Property(std::string_view name, void (B::*writer)(V)) {
    using Arg = std::remove_cvref_t<V>;
    PropertyInfo p;
    p.name = std::string(name);
    if constexpr (std::is_same_v<Arg, bool>) {
        p.kind = PropertyKind::boolean;
        p.access = PropertyInfo::OrdinalWriter([writer](TObject* o, std::int64_t v) { (as<B>(o)->*writer)(v != 0); });
    } else if constexpr (std::is_enum_v<Arg>) {
        p.kind = PropertyKind::enumeration;
        p.names = enum_names(typeid(Arg));
        if (!p.names) throw std::logic_error("Property " + p.name + ": its enumeration has no registered names");
        p.access = PropertyInfo::OrdinalWriter(
            [writer](TObject* o, std::int64_t v) { (as<B>(o)->*writer)(static_cast<Arg>(v)); });
    } else if constexpr (std::is_integral_v<Arg>) {
        using Limits = std::numeric_limits<std::conditional_t<std::is_void_v<Range>, Arg, Range>>;
        p.kind = PropertyKind::integer;
        p.min = std::int64_t(Limits::min());
        p.max = std::int64_t(Limits::max());
        p.access = PropertyInfo::OrdinalWriter(
            [writer](TObject* o, std::int64_t v) { (as<B>(o)->*writer)(static_cast<Arg>(v)); });
    } else if constexpr (std::is_same_v<Arg, ShortString>) {
        p.kind = PropertyKind::string;
        p.access = PropertyInfo::StringWriter(
            [writer](TObject* o, std::string_view s) { (as<B>(o)->*writer)(ShortString(s)); });
    } else if constexpr (is_event<Arg>::value) {
        p.kind = PropertyKind::event;
        p.type = typeid(Arg);
        p.access = PropertyInfo::MethodWriter(
            [writer](TObject* o, const TMethod& m) { (as<B>(o)->*writer)(Arg::from_method(m)); });
    } else if constexpr (std::is_pointer_v<Arg> && std::is_class_v<std::remove_pointer_t<Arg>>) {
        // The referenced class may be incomplete here; the registry's entry for it does the cast.
        p.kind = PropertyKind::reference;
        p.type = typeid(Arg);
        p.access = PropertyInfo::ReferenceWriter(
            [writer](TObject* o, void* c) { (as<B>(o)->*writer)(static_cast<Arg>(c)); });
    } else {
        static_assert(always_false<Arg>, "no property kind takes this writer's parameter");
    }
    info_.add_property(std::move(p));
    return *this;
}

template <class T>
template <class B, class V>
ClassBuilder<T>& ClassBuilder<T>::Property(std::string_view name, void (B::*writer)(V), const NameTable& names) {
    using Arg = std::remove_cvref_t<V>;
    static_assert(std::is_integral_v<Arg> || std::is_enum_v<Arg>, "named values need an ordinal writer");
    PropertyInfo p;
    p.name = std::string(name);
    p.names = &names;
    switch (names.kind()) {
        case NameTable::Kind::enumeration: p.kind = PropertyKind::enumeration; break;
        case NameTable::Kind::set: p.kind = PropertyKind::set; break;
        case NameTable::Kind::constants: p.kind = PropertyKind::integer; break;
    }
    using Underlying = typename std::conditional_t<std::is_enum_v<Arg>, std::underlying_type<Arg>,
                                                   std::type_identity<Arg>>::type;
    p.min = std::int64_t(std::numeric_limits<Underlying>::min());
    p.max = std::int64_t(std::numeric_limits<Underlying>::max());
    p.access = PropertyInfo::OrdinalWriter(
        [writer](TObject* o, std::int64_t v) { (as<B>(o)->*writer)(static_cast<Arg>(v)); });
    info_.add_property(std::move(p));
    return *this;
}

template <class T>
template <class B, class U>
ClassBuilder<T>& ClassBuilder<T>::Object(std::string_view name, U* (B::*reader)() const) {
    static_assert(std::is_base_of_v<TPersistent, U>, "a sub-object is persistent");
    PropertyInfo p;
    p.name = std::string(name);
    p.kind = PropertyKind::object;
    p.type = typeid(U);
    p.access = PropertyInfo::ObjectReader([reader](TObject* o) -> TPersistent* { return (as<B>(o)->*reader)(); });
    info_.add_property(std::move(p));
    return *this;
}

template <class T>
ClassBuilder<T>& ClassBuilder<T>::Binary(std::string_view name, void (*loader)(T&, std::span<const Byte>)) {
    PropertyInfo p;
    p.name = std::string(name);
    p.kind = PropertyKind::binary;
    p.access = PropertyInfo::BinaryLoader(
        [loader](TObject* o, std::span<const Byte> data) { loader(*as<T>(o), data); });
    info_.add_property(std::move(p));
    return *this;
}

template <class T>
template <auto M>
ClassBuilder<T>& ClassBuilder<T>::Method(std::string_view name) {
    using Traits = member_traits<decltype(M)>;
    static_assert(std::is_base_of_v<typename Traits::object, T>, "the method belongs to another class");
    info_.add_method({std::string(name), typeid(typename Traits::event), &bind_root_method<M>});
    return *this;
}

template <class T>
template <auto F>
ClassBuilder<T>& ClassBuilder<T>::Field(std::string_view name) {
    using Traits = member_traits<decltype(F)>;
    static_assert(std::is_base_of_v<typename Traits::object, T>, "the field belongs to another class");
    static_assert(std::is_base_of_v<TComponent, typename Traits::target>, "a field holds a component");
    info_.add_field({std::string(name), typeid(typename Traits::target*), &assign_root_field<F>});
    return *this;
}

template <class T>
ClassBuilder<T>& ClassBuilder<T>::Placement(bool (*place)(T& child, TComponent* enclosing)) {
    info_.place_ = [place](TComponent* child, TComponent* enclosing) { return place(*as<T>(child), enclosing); };
    return *this;
}

}  // namespace classlib
