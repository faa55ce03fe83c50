// What a header needs to declare the JSON reader of its own type beside it,
// without the type registry: FieldReader<T> (its general forms in field_readers.h) reads a
// designer value of type T from JSON, Read(const Json&, const FieldContext&) -> T.
//
//   template <> struct FieldReader<Color> {
//       static Color Read(const Json& v, const FieldContext& ctx);
//   };
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace engine {

using Json = nlohmann::json;
struct FieldContext;

template <class T, class Enable = void>
struct FieldReader;

}  // namespace engine
