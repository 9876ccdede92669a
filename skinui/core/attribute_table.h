#pragma once
// Tables of layout attributes. Each control class lists the names it handles in a static table, one
// handler per name, and its SetAttribute hands every name the table lacks to its base class. A handler is a
// plain function of the control and the raw value; a table is consulted in order, the first match winning.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "skinui/base/attribute_values.h"
#include "skinui/base/image_description.h"

namespace SkinUI {

template <class Control>
struct TAttributeHandler {
    std::wstring_view name;
    void (*apply)(Control& control, const std::wstring& value);
};

// Runs the handler of `name`; false when the table has none, so that the caller asks its base class.
template <class Control, size_t N>
bool ApplyAttribute(const TAttributeHandler<Control> (&table)[N], Control& control, std::wstring_view name,
                    const std::wstring& value) {
    for (const TAttributeHandler<Control>& entry : table) {
        if (entry.name != name) continue;
        entry.apply(control, value);
        return true;
    }
    return false;
}

// The class a pointer to member belongs to.
template <class MemberPointer>
struct TMemberOf;
template <class Class, class Type>
struct TMemberOf<Type Class::*> {
    using type = Class;
};
template <auto Member>
using MemberClass = typename TMemberOf<decltype(Member)>::type;

// Handlers parameterised by the member they set, for the tables of the classes owning those members.

// A state's picture ("normalimage", "hotimage" ...): a new description, shown from the next paint on.
template <auto Image>
void SetImageAttribute(MemberClass<Image>& control, const std::wstring& value) {
    (control.*Image).Set(value);
    control.Invalidate();
}

// A colour read when painting.
template <auto Color>
void SetColorAttribute(MemberClass<Color>& control, const std::wstring& value) {
    control.*Color = ParseColor(value);
}

// A flag read when it is needed.
template <auto Flag>
void SetBoolAttribute(MemberClass<Flag>& control, const std::wstring& value) {
    control.*Flag = ParseBool(value);
}

// A name the skins carry for a display mode this toolkit never enters: accepted, and nothing happens.
template <class Control>
void IgnoreAttribute(Control&, const std::wstring&) {}

}  // namespace SkinUI
