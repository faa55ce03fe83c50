// A web request that reads a whole file: a plain path, a "file://" address, or a
// "jar:file://ARCHIVE!/ENTRY" address naming an entry of a zip application archive
// (the form streaming assets take when they are packed in the application).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class WebRequest {
public:
    static std::shared_ptr<WebRequest> Get(std::string url);

    // Performs the read. Local reads complete within this call.
    void SendWebRequest();
    bool IsDone() const { return done_; }
    // Empty on success; else why the read failed.
    const std::string& Error() const { return error_; }
    const std::vector<std::uint8_t>& Data() const { return data_; }
    std::uint64_t DownloadedBytes() const { return data_.size(); }
    const std::string& Url() const { return url_; }

private:
    explicit WebRequest(std::string url) : url_(std::move(url)) {}
    void ReadFile(const std::string& path);
    void ReadArchiveEntry(const std::string& archive, const std::string& entry);

    std::string url_;
    bool done_ = false;
    std::string error_;
    std::vector<std::uint8_t> data_;
};

}  // namespace engine
