// The form reader: components by class name, stored values through the registered writers, fixups and Loaded.
#include "system/classlib/FormReader.h"

#include "system/classlib/ClassRegistry.h"
#include "system/classlib/FormText.h"
#include "system/classlib/Streams.h"
#include "system/win16/KernelResources.h"

namespace classlib {
namespace {

// The last part of the message built by wrong_value, for example "number 12".
std::string found(const FormValue& v) {
    switch (v.kind) {
        case FormValue::Kind::integer: return "number " + std::to_string(v.number);
        case FormValue::Kind::identifier: return "'" + v.text + "'";
        case FormValue::Kind::string: return "a string";
        case FormValue::Kind::set: return "a set";
        case FormValue::Kind::binary: return "binary data";
    }
    return "?";
}

std::string class_name_of(std::type_index type, const char* otherwise) {
    const ClassInfo* c = find_class(type);
    return c ? c->name() : std::string(otherwise);
}

// Serves one load of one root. Components are created and given their values in stored order,
// references are collected in fixups_ until all components exist, and Loaded comes last. The root
// belongs to the caller; what was created is deleted again if anything fails, so the caller gets a
// complete form or an exception. The registry entries it points to must outlive it.
class Reader {
public:
    Reader(TComponent* root, const ClassInfo& root_class, std::string_view file)
        : root_(root), root_class_(root_class), file_(file) {}

    void read(const FormObject& form) {
        try {
            root_->BeginLoading();
            // The root comes first and each component is added before its children, so Loaded
            // later runs from the outside in.
            loaded_.push_back(root_);
            if (!form.name.empty()) root_->SetName(ShortString(form.name));
            // The root's own values are set before any child exists, so its setters cannot count
            // on finding the children.
            write_properties(root_, root_class_, form, form.name);
            read_children(form, root_);
            resolve_references();
            // Runs after the references are resolved, so a Loaded method can use them. An
            // exception thrown here undoes the whole load as well.
            for (TComponent* c : loaded_) c->Loaded();
        } catch (...) {
            undo();
            throw;
        }
    }

private:
    // A reference waits for the end of the form, since it may name a component stored later.
    struct Fixup {
        // May be an inner object reached through a dotted name, not the component itself.
        TObject* target;
        const PropertyInfo* property;
        std::string component;
        // The place and line are kept because the reading has long moved on when a missing
        // component is noticed.
        std::string where;
        int line;
    };
    struct Created {
        TComponent* component;
        // Null until the root's field has really been set, so undo clears only fields that this
        // load assigned.
        const FieldInfo* field;
    };

    // The noreturn on these helpers is what lets the cases in write end with a call to them
    // without running into the next case.
    [[noreturn]] void fail(int line, std::string_view what) const { raise_read_error(file_, line, what); }
    [[noreturn]] void fail_property(int line, const std::string& where, std::string_view what) const {
        fail(line, "Error reading " + where + ": " + std::string(what));
    }
    // Gives, for instance, "Error reading Panel1.BevelWidth: Invalid property value: an integer
    // expected, a string found".
    [[noreturn]] void wrong_value(const FormProperty& p, const std::string& where, std::string_view wanted) const {
        fail_property(p.line, where, "Invalid property value: " + std::string(wanted) + " expected, " + found(p.value) + " found");
    }

    // A child is placed and has all its values before its own children are read, so a container is
    // set up when they are placed on it.
    void read_children(const FormObject& node, TComponent* enclosing) {
        for (const FormObject& child : node.children) {
            TComponent* c = create(child, enclosing);
            read_children(child, c);
        }
    }

    // Every component is owned by the root, however deep it is nested; enclosing matters only for
    // where it is placed. The checks on class and name come before the creation, so failing them
    // leaves nothing of this component to undo.
    TComponent* create(const FormObject& node, TComponent* enclosing) {
        const ClassInfo* cls = find_class(node.class_name);
        if (!cls) fail(node.line, "Class " + node.class_name + " not found");
        if (!cls->creatable()) fail(node.line, "Class " + cls->name() + " is not a component class");
        if (!node.name.empty() && root_->FindComponent(node.name))
            fail(node.line, "A component named " + node.name + " already exists");
        TComponent* c = cls->create(root_);
        // Recorded at once, since any of the following steps may throw and undo deletes only what
        // is listed here.
        created_.push_back({c, nullptr});
        loaded_.push_back(c);
        // Goes before the name and the values, so that setters can tell they are being called
        // during loading. Loaded in read, or the deletion in undo, ends this state.
        c->BeginLoading();
        if (!node.name.empty()) {
            c->SetName(ShortString(node.name));
            // A field of the root class with the component's name is pointed at it; having no such
            // field is no error, but a field of another class is.
            if (const FieldInfo* field = root_class_.find_field(node.name)) {
                if (!field->assign(root_, c))
                    fail(node.line, "Field " + field->name + " of " + root_class_.name() + " holds a " +
                                        class_name_of(field->type, "component of another class") + ", not a " +
                                        cls->name());
                created_.back().field = field;
            }
        }
        // Placed before its values are written, so that setters which depend on the parent already
        // find it.
        if (!cls->place(c, enclosing))
            fail(node.line, "A " + cls->name() + " cannot be placed on " + describe(enclosing));
        write_properties(c, *cls, node, node.name);
        return c;
    }

    // For messages: "Panel1 (TPanel)" for a named component, "a TPanel" for one without a name.
    // The class comes from the object's real type, with ClassName as the fallback for an
    // unregistered one.
    std::string describe(TComponent* c) const {
        const ClassInfo* cls = find_class(typeid(*c));
        std::string name = cls ? cls->name() : std::string(c->ClassName());
        return c->Name().empty() ? "a " + name : c->Name().str() + " (" + name + ")";
    }

    void write_properties(TObject* object, const ClassInfo& cls, const FormObject& node, const std::string& owner) {
        for (const FormProperty& p : node.properties) {
            // For messages only; a component without a name is shown by the property alone.
            const std::string where = owner.empty() ? p.name : owner + "." + p.name;
            TObject* target = object;
            const ClassInfo* target_class = &cls;
            std::string_view path = p.name;
            // Walks a dotted name one object at a time. For "Font.Color" the step is "Font", the
            // target becomes the font object and "Color" is left in path for the lookup after the
            // loop; a name without a dot skips the loop.
            for (std::size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.')) {
                const std::string_view step = path.substr(0, dot);
                path.remove_prefix(dot + 1);
                const PropertyInfo* sub = target_class->find_property(step);
                if (!sub) fail_property(p.line, where, "Property " + std::string(step) + " does not exist");
                if (sub->kind != PropertyKind::object)
                    fail_property(p.line, where, "Property " + sub->name + " has no properties of its own");
                TPersistent* inner = sub->read_object(target);
                if (!inner) fail_property(p.line, where, "Property " + sub->name + " holds no object");
                // The object's real class is tried first, since it may publish more than the class
                // the property was declared with. The declared one serves when the real one is not
                // registered.
                target_class = find_class(typeid(*inner));
                if (!target_class) target_class = find_class(sub->type);
                if (!target_class) fail_property(p.line, where, "Class of " + sub->name + " is not registered");
                target = inner;
            }
            const PropertyInfo* prop = target_class->find_property(path);
            if (!prop) fail_property(p.line, where, "Property " + std::string(path) + " does not exist");
            write(*prop, target, p, where);
        }
    }

    // Each case checks the kind of the stored value before it calls the registered writer, so a
    // setter never sees a value of the wrong kind. Every path ends in a write, a queued fixup or
    // an exception.
    void write(const PropertyInfo& prop, TObject* target, const FormProperty& p, const std::string& where) {
        const FormValue& v = p.value;
        using K = FormValue::Kind;
        switch (prop.kind) {
            case PropertyKind::integer: {
                std::int64_t n = v.number;
                // A property with a name table, such as Color, takes both numbers and constants.
                // Without a table an identifier falls through to the wrong_value branch.
                if (v.kind == K::identifier && prop.names) {
                    const LongInt* named = prop.names->find(v.text);
                    if (!named)
                        fail_property(p.line, where, "Invalid property value: " + v.text + " is not a " +
                                                         prop.names->type_name() + " constant");
                    n = *named;
                } else if (v.kind != K::integer) {
                    wrong_value(p, where, prop.names ? "an integer or a " + prop.names->type_name() + " constant" : "an integer");
                }
                // Applies to named constants as well as to numbers. The test is made in 64 bits,
                // before the writer can narrow the value: with limits 0..255, a stored 300 is
                // refused and does not become 44.
                if (n < prop.min || n > prop.max)
                    fail_property(p.line, where, "Invalid property value: " + std::to_string(n) + " is out of range " +
                                                     std::to_string(prop.min) + ".." + std::to_string(prop.max));
                prop.write_ordinal(target, n);
                return;
            }
            case PropertyKind::boolean:
                // Only the two words are accepted; a stored 1 or 0 is an error.
                if (v.kind == K::identifier && (same_name(v.text, "True") || same_name(v.text, "False"))) {
                    prop.write_ordinal(target, same_name(v.text, "True") ? 1 : 0);
                    return;
                }
                wrong_value(p, where, "True or False");
            case PropertyKind::enumeration: {
                if (v.kind != K::identifier) wrong_value(p, where, "a value of " + prop.names->type_name());
                // For BevelInner = bvLowered the table gives 1, and that number goes to the
                // writer.
                const LongInt* value = prop.names->find(v.text);
                if (!value)
                    fail_property(p.line, where, "Invalid property value: " + v.text + " is not a value of " +
                                                     prop.names->type_name());
                prop.write_ordinal(target, *value);
                return;
            }
            case PropertyKind::set: {
                if (v.kind != K::set) wrong_value(p, where, "a set of " + prop.names->type_name());
                // The table holds a ready mask for each element, not a bit number: elements with
                // the values 1 and 4 give 5. A repeated element changes nothing, and an empty set
                // writes 0.
                std::int64_t bits = 0;
                for (const std::string& element : v.names) {
                    const LongInt* bit = prop.names->find(element);
                    if (!bit)
                        fail_property(p.line, where, "Invalid property value: " + element + " is not an element of " +
                                                         prop.names->type_name());
                    bits |= *bit;
                }
                prop.write_ordinal(target, bits);
                return;
            }
            case PropertyKind::string:
                if (v.kind != K::string) wrong_value(p, where, "a string");
                // Refused rather than cut off; a text of exactly max_length characters still fits.
                if (v.text.size() > prop.max_length)
                    fail_property(p.line, where, "String too long (" + std::to_string(v.text.size()) +
                                                     " characters; at most " + std::to_string(prop.max_length) + ")");
                prop.write_string(target, v.text);
                return;
            case PropertyKind::binary:
                if (v.kind != K::binary) wrong_value(p, where, "binary data");
                // These three errors know nothing of the form, so they are raised again with the
                // property and the line. Other exceptions pass through unchanged to read, which
                // undoes the load.
                try {
                    prop.load_binary(target, v.bytes);
                } catch (const EInvalidGraphic& e) {
                    fail_property(p.line, where, e.Message());
                } catch (const EReadError& e) {
                    fail_property(p.line, where, e.Message());
                } catch (const EStreamError& e) {
                    fail_property(p.line, where, e.Message());
                }
                return;
            case PropertyKind::event: {
                if (v.kind != K::identifier) wrong_value(p, where, "a method name");
                // Handlers are looked up in the root's class, not in that of the component which
                // has the event, because they are methods of the form.
                const MethodInfo* method = root_class_.find_method(v.text);
                if (!method) fail_property(p.line, where, "Method " + v.text + " not found in " + root_class_.name());
                // The types must agree exactly: a method travels as an untyped TMethod, and an
                // event turns its code back into its own signature without a check. A mismatch
                // would call the handler with the wrong arguments.
                if (method->type != prop.type)
                    fail_property(p.line, where, "Method " + method->name + " is a " + event_type_name(method->type) +
                                                     ", not a " + event_type_name(prop.type));
                // Bound to the root, which becomes the object the handler is called on.
                prop.write_method(target, method->bind(root_));
                return;
            }
            case PropertyKind::reference:
                if (v.kind != K::identifier) wrong_value(p, where, "a component name");
                // nil needs no lookup and is written right away. Every other name is queued, even
                // if its component already exists.
                if (same_name(v.text, "nil")) {
                    prop.write_reference(target, nullptr);
                    return;
                }
                if (v.text.find('.') != std::string::npos)
                    fail_property(p.line, where, "References into other forms are not supported");
                fixups_.push_back({target, &prop, v.text, where, p.line});
                return;
            // Reached when the stored name stops at the object, as "Font" alone does; "Font.Color"
            // goes through the loop in write_properties instead.
            case PropertyKind::object:
                fail_property(p.line, where, "Property " + prop.name + " is an object; its properties are stored instead");
        }
    }

    void resolve_references() {
        for (const Fixup& f : fixups_) {
            // The root is compared separately, because FindComponent searches the components it
            // owns and not the root itself.
            TComponent* c = same_name(f.component, root_->Name().view()) ? root_ : root_->FindComponent(f.component);
            if (!c) fail_property(f.line, f.where, "Component " + f.component + " not found");
            const ClassInfo* wanted = find_class(f.property->type);
            if (!wanted) fail_property(f.line, f.where, "The class of property " + f.property->name + " is not registered");
            // The writer takes a void pointer, so the component must first be converted to the
            // property's own class; with several bases the address can differ from that of c. Null
            // means the component is of another class.
            void* typed = wanted->cast(c);
            if (!typed) fail_property(f.line, f.where, "Component " + f.component + " is not a " + wanted->name());
            f.property->write_reference(f.target, typed);
        }
    }

    // Newest first, so that controls go before the controls they lie on.
    void undo() noexcept {
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
            // Cleared before the deletion, so that the root is not left with a pointer to a
            // component that is gone.
            if (it->field) it->field->assign(root_, nullptr);
            delete it->component;
        }
        created_.clear();
        // Only the loading state goes; the root's own Loaded would act on a form that is not there.
        root_->TComponent::Loaded();
    }

    TComponent* root_;
    const ClassInfo& root_class_;
    std::string file_;
    std::vector<TComponent*> loaded_;
    std::vector<Created> created_;
    std::vector<Fixup> fixups_;
};

}  // namespace

// Checks everything about the classes before a Reader touches the root, so these errors leave it
// as it was. Three things must fit together: the class asked for, the real type of root and the
// class named in the text.
void read_component_text(TComponent* root, std::string_view class_name, std::string_view text,
                         std::string_view file_name) {
    if (!root) throw EComponentError("No root component to read " + std::string(file_name) + " into");
    // Must come before the first find_class, which would otherwise not know the library's own
    // classes.
    register_standard_classes();
    const FormObject form = parse_form_text(text, file_name);
    const ClassInfo* cls = find_class(class_name);
    if (!cls) raise_read_error(file_name, form.line, "Class " + std::string(class_name) + " not found");
    // Inside a base class's constructor the root is only that base so far.
    const ClassInfo* built = find_class(typeid(*root));
    // For example, while the constructor of TForm runs for a TForm1, typeid still says TForm; the
    // request for TForm1 is accepted because TForm1 inherits from it.
    if (!cls->is_instance(root) && !(built && cls->inherits_from(built)))
        raise_read_error(file_name, form.line, "The root component is not a " + cls->name());
    // The text must describe exactly this class; one for a base or a derived class is refused, as
    // its fields and methods could differ.
    if (!same_name(form.class_name, cls->name()))
        raise_read_error(file_name, form.line, "Description of a " + form.class_name + ", not of a " + cls->name());
    Reader(root, *cls, file_name).read(form);
}

// False means only that there is no such resource, and root is then untouched. A resource that
// exists but cannot be read throws, so a caller can treat a missing form as normal without hiding
// a broken one.
bool read_form_resource(TComponent* root, std::string_view class_name) {
    const win16::Resource* resource = win16::find_resource(class_name, ".dfm");
    if (!resource) return false;
    // A view with an explicit length, since the resource bytes need not end in a null character.
    const std::string_view text(reinterpret_cast<const char*>(resource->bytes.data()), resource->bytes.size());
    read_component_text(root, class_name, text, resource->file);
    return true;
}

// For callers that cannot do without the form: here a missing resource is an exception too.
void read_component_resource(TComponent* root, std::string_view class_name) {
    if (!read_form_resource(root, class_name))
        throw EResNotFound("Resource " + std::string(class_name) + " not found");
}

}  // namespace classlib
