// Saved fields: one list per component of the designer values a scene sets and a
// copy takes along. The registration for scene files and the copy constructor both
// walk the same list, so a field added once is saved and copied everywhere.
//
//   static constexpr auto SavedFields() {
//       return std::tuple{engine::Saved("speed", &Spinner::speed),
//                         engine::Saved("target", &Spinner::target)};
//   }
//   Spinner(const Spinner& o) : Component(o) { engine::CopySavedFields(*this, o, SavedFields()); }
//   engine::RegisterSavedFields(types.Register<Spinner>("Spinner"), Spinner::SavedFields());
#pragma once

#include <tuple>

namespace engine {

template <class T, class M>
struct SavedField {
    const char* name;
    M T::*member;
};

template <class T, class M>
constexpr SavedField<T, M> Saved(const char* name, M T::*member) {
    return {name, member};
}

// Copies every listed member of src into dst (in list order).
template <class T, class... F>
void CopySavedFields(T& dst, const T& src, const std::tuple<F...>& fields) {
    std::apply([&](const auto&... f) { ((dst.*(f.member) = src.*(f.member)), ...); }, fields);
}

// Registers every listed member as a field of the type being built (in list order,
// which is also the order a scene file's values are applied in). Returns the builder
// so operations can follow.
template <class Builder, class... F>
Builder& RegisterSavedFields(Builder&& builder, const std::tuple<F...>& fields) {
    std::apply([&](const auto&... f) { (builder.Field(f.name, f.member), ...); }, fields);
    return builder;
}

}  // namespace engine
