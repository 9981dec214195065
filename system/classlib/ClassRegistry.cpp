// The registry of published classes, name tables and event type names, kept for the program's whole run.
#include "system/classlib/ClassRegistry.h"

#include <unordered_map>

#include "system/classlib/FormText.h"

namespace classlib {
namespace {

// Registration happens while units start and tests set up; nothing is ever taken out, so the
// entries' addresses stay valid for the readers that hold them.
struct Registry {
    // Each ClassInfo sits behind its own pointer, so growth of the vector moves the pointers and
    // not the entries that by_type and parent_ point at.
    std::vector<std::unique_ptr<ClassInfo>> classes;
    std::unordered_map<std::type_index, ClassInfo*> by_type;  // the class and a pointer to it
    std::vector<std::unique_ptr<NameTable>> tables;
    std::unordered_map<std::type_index, const NameTable*> enums;
    std::unordered_map<std::type_index, std::string> events;
};

// Built at the first call, so a registration made during another unit's static initialization
// already finds it.
Registry& registry() {
    static Registry r;
    return r;
}

// A replaced entry keeps its place, so running a registration again leaves the order and length of
// the list as they were.
template <class Entry>
void add_or_replace(std::vector<Entry>& list, Entry entry) {
    for (Entry& e : list)
        if (same_name(e.name, entry.name)) {
            e = std::move(entry);
            return;
        }
    list.push_back(std::move(entry));
}

template <class Entry>
const Entry* find_entry(const std::vector<Entry>& list, std::string_view name) {
    for (const Entry& e : list)
        if (same_name(e.name, name)) return &e;
    return nullptr;
}

}  // namespace

// A linear scan in which the first match wins. The result points into entries_, so it is good only
// until register_names replaces them.
const LongInt* NameTable::find(std::string_view name) const {
    for (const Entry& e : entries_)
        if (same_name(e.first, name)) return &e.second;
    return nullptr;
}

// Type names are compared exactly here, case included. A known table is refilled in place, so
// properties and the enums map that hold its address see the new entries.
const NameTable& register_names(std::string type_name, NameTable::Kind kind, std::vector<NameTable::Entry> entries) {
    Registry& r = registry();
    for (auto& t : r.tables)
        if (t->type_name() == type_name) {
            t->kind_ = kind;
            t->entries_ = std::move(entries);
            return *t;
        }
    r.tables.push_back(std::make_unique<NameTable>(std::move(type_name), kind, std::move(entries)));
    return *r.tables.back();
}

// Only the address is kept, so the table must outlive the registry's use of it, as those made by
// register_names do.
void register_enum_type(std::type_index type, const NameTable& names) { registry().enums[type] = &names; }

// The builder's Property turns a null from here into std::logic_error, so an enumeration's names
// must be registered before a property that takes it.
const NameTable* enum_names(std::type_index type) {
    auto& enums = registry().enums;
    auto it = enums.find(type);
    return it == enums.end() ? nullptr : it->second;
}

void register_event_type(std::type_index type, std::string name) { registry().events[type] = std::move(name); }

std::string event_type_name(std::type_index type) {
    auto& events = registry().events;
    auto it = events.find(type);
    return it == events.end() ? std::string("another event type") : it->second;
}

// The walk starts at this class, so a class inherits from itself; a null other gives false.
bool ClassInfo::inherits_from(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (c == other) return true;
    return false;
}

// The class's own list is searched before its parent's, so a property published again under the
// same name hides the inherited one.
const PropertyInfo* ClassInfo::find_property(std::string_view name) const {
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (const PropertyInfo* p = find_entry(c->properties_, name)) return p;
    return nullptr;
}

const MethodInfo* ClassInfo::find_method(std::string_view name) const {
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (const MethodInfo* m = find_entry(c->methods_, name)) return m;
    return nullptr;
}

const FieldInfo* ClassInfo::find_field(std::string_view name) const {
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (const FieldInfo* f = find_entry(c->fields_, name)) return f;
    return nullptr;
}

// The nearest class with a placement decides alone: when it answers false, no ancestor is asked.
bool ClassInfo::place(TComponent* child, TComponent* enclosing) const {
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (c->place_) return c->place_(child, enclosing);
    // A component without a place of its own (a timer) simply belongs to the form.
    return true;
}

void ClassInfo::add_property(PropertyInfo info) { add_or_replace(properties_, std::move(info)); }
void ClassInfo::add_method(MethodInfo info) { add_or_replace(methods_, std::move(info)); }
void ClassInfo::add_field(FieldInfo info) { add_or_replace(fields_, std::move(info)); }

// Shrinking may move the entries, so pointers from find_property and its siblings should be taken
// only after the registration chain has ended.
void ClassInfo::fit() {
    properties_.shrink_to_fit();
    methods_.shrink_to_fit();
    fields_.shrink_to_fit();
}

const ClassInfo* find_class(std::string_view name) {
    for (const auto& c : registry().classes)
        if (same_name(c->name(), name)) return c.get();
    return nullptr;
}

const ClassInfo* find_class(std::type_index type) {
    auto& by_type = registry().by_type;
    auto it = by_type.find(type);
    return it == by_type.end() ? nullptr : it->second;
}

// Name and type must both match an entry or both be new. With class A registered as "TFoo", A as
// "tfoo" returns the same entry, while A as "TBar" or class B as "TFoo" raises before anything is
// changed.
ClassInfo& register_class_info(std::string_view name, const ClassHooks& hooks, const ClassInfo* parent) {
    Registry& r = registry();
    for (auto& c : r.classes) {
        const bool same_class = c->type_ == hooks.type;
        if (same_name(c->name_, name) || same_class) {
            if (!same_name(c->name_, name) || !same_class)
                throw std::logic_error("RegisterClass " + std::string(name) + ": already registered as " + c->name_);
            // Only the parent is taken anew; the hooks follow from the type, which is the same,
            // and the published lists stay for add_or_replace to update.
            c->parent_ = parent;
            return *c;
        }
    }
    auto info = std::make_unique<ClassInfo>();
    info->name_ = std::string(name);
    info->parent_ = parent;
    info->type_ = hooks.type;
    info->create_ = hooks.create;
    info->is_instance_ = hooks.is_instance;
    info->cast_ = hooks.cast;
    // Both keys lead to one entry, since a reference property or a form field records the pointer
    // type while a parent is looked up by the class type.
    r.by_type[hooks.type] = info.get();
    r.by_type[hooks.pointer_type] = info.get();
    // The move empties info, so the raw pointers for by_type have to be taken before it.
    r.classes.push_back(std::move(info));
    return *r.classes.back();
}

}  // namespace classlib
