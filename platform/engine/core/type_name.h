// Short class names for log lines: the demangled name without its namespaces.
#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// "ardeno::tracking::ARTrackingManager" gives "ARTrackingManager"; the "::" inside
// template arguments stay. Cached per type; safe from any thread.
std::string ShortTypeName(const std::type_info& type);

}  // namespace engine
