// Required references: a reference the scene must supply but did not is a logged
// error of the hook that needed it (the world catches the exception and names the
// component and hook), never a crash.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
T& Require(T* p, const char* what) {
    if (!p) throw MissingReference(std::string(what) + " is not set (or was destroyed)");
    return *p;
}

}  // namespace engine
