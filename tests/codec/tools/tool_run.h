// Runs the zyd tool as a user would and keeps what it printed.
#pragma once

#include <string>

namespace zyd::test {

struct ToolOutput {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;  // standard output and errors together
};

// `args` as the shell splits them (the caller quotes paths that need it); `redirect` says
// where the tool's error stream goes (by default into `out` with standard output).
ToolOutput RunZyd(const std::string& args, const char* redirect = "2>&1");

}  // namespace zyd::test
