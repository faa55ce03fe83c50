// Demangled, namespace-free class names, cached per type.
#include "platform/engine/core/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <typeindex>

namespace engine {

std::string ShortTypeName(const std::type_info& type) {
    static std::mutex mutex;
    static std::map<std::type_index, std::string> cache;
    std::lock_guard<std::mutex> lock(mutex);
    const std::type_index key(type);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string full = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i + 1 < full.size(); ++i) {
        if (full[i] == '<') ++depth;
        else if (full[i] == '>') --depth;
        else if (depth == 0 && full[i] == ':' && full[i + 1] == ':') start = i + 2;
    }
    return cache[key] = full.substr(start);
}

}  // namespace engine
