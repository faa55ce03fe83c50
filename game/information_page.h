// The client's information page, a setting of the app: the address OpenUrl opens
// unless a scene gives it another.
#pragma once

#include <string>

#include "platform/engine/core/engine_system.h"

namespace engine {
class World;
}

namespace ardeno::game {

// One per world (world.GetSystem<InformationPage>()), so the runner sets it from
// its configuration before loading scenes, and tests set their own. The address
// is https://<host>/information?uid=<uid>&pid=<pid>, with uid and pid
// percent-encoded so that no value can add a query key or change the path.
class InformationPage : public engine::EngineSystem {
public:
    explicit InformationPage(engine::World&) {}

    // The client's host and query values are theirs to give; this host is a
    // reserved example name until a deployment sets the real one.
    std::string host = "information.ardeno.example";
    std::string uid;
    std::string pid;

    std::string Address() const;
};

// Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~).
std::string PercentEncode(const std::string& value);

}  // namespace ardeno::game
