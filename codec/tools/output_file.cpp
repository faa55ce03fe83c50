// OutputFile: a hidden temporary name in the destination's folder, then rename(2).
#include "codec/tools/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace zyd {

OutputFile::OutputFile(std::string path) : destination(std::move(path)) {
    const std::filesystem::path p(destination);
    temp = (p.parent_path() / ("." + p.filename().string() + ".partial-" + std::to_string(::getpid()))).string();
}

OutputFile::~OutputFile() {
    if (!committed) std::remove(temp.c_str());
}

bool OutputFile::Commit(std::string* error) {
    if (std::rename(temp.c_str(), destination.c_str()) != 0) {
        *error = "cannot write " + destination + ": " + std::strerror(errno);
        return false;
    }
    committed = true;
    return true;
}

std::string OutputFile::Explain(std::string message) const {
    for (size_t at = message.find(temp); at != std::string::npos; at = message.find(temp, at + destination.size()))
        message.replace(at, temp.size(), destination);
    return message;
}

}  // namespace zyd
