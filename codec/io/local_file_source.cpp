// LocalFileSource: pread on one descriptor, safe from several threads at once.
#include "codec/io/local_file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "codec/io/http_source.h"

namespace zyd {

std::unique_ptr<LocalFileSource> LocalFileSource::Open(const std::string& path, std::string* error) {
    // Non-blocking, so that a FIFO without a writer (or a device) cannot hold the open;
    // anything but a regular file is refused before it is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *error = (errno == ENOENT ? "no such file: " : "cannot open " + path + ": ") +
                 (errno == ENOENT ? path : std::string(std::strerror(errno)));
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        const char* kind = S_ISDIR(st.st_mode)    ? " (a folder)"
                           : S_ISFIFO(st.st_mode) ? " (a FIFO)"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? " (a device)"
                           : S_ISSOCK(st.st_mode) ? " (a socket)"
                                                  : "";
        *error = "not a regular file: " + path + kind;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::unique_ptr<LocalFileSource>(new LocalFileSource(fd, uint64_t(st.st_size)));
}

LocalFileSource::~LocalFileSource() { ::close(fd); }

bool LocalFileSource::Read(uint64_t offset, void* out, size_t want, std::string* error) {
    if (offset > size || want > size - offset) {
        *error = "read past the end of the file";
        return false;
    }
    auto* p = static_cast<uint8_t*>(out);
    while (want > 0) {
        const ssize_t n = ::pread(fd, p, want, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = n == 0 ? "file shrank while open" : std::string("read failed: ") + std::strerror(errno);
            return false;
        }
        p += n;
        offset += uint64_t(n);
        want -= size_t(n);
    }
    return true;
}

std::unique_ptr<ByteSource> OpenByteSource(const std::string& path, std::string* error) {
    if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0) return HttpSource::Open(path, error, HttpOptions::FromEnvironment());
    return LocalFileSource::Open(path, error);
}

}  // namespace zyd
