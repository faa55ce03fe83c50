/*
 * Runs the tool through the shell, reads the pipe until it closes, then turns the wait status into
 * an exit code; a failed popen or an abnormal end leaves -1.
 */
#include "tests/codec/tools/tool_run.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace zyd::test {

ToolOutput RunZyd(const std::string& args, const char* redirect) {
    const std::string command = std::string(ZYD_TOOL_PATH) + " " + args + " " + redirect;
    ToolOutput r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace zyd::test
