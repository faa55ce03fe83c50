// Whole-file reads from paths, file:// addresses and entries of zip archives.
#include "platform/engine/services/web_request.h"

#include <zip.h>

#include <fstream>
#include <limits>

namespace engine {

// Loads a whole resource into memory in one blocking call. Objects come only from here, as the
// constructor is private, which also rules out make_shared. SendWebRequest picks the reader by the
// address's prefix, and the reader leaves either bytes in data_ or a message in error_. done_ is
// set after failures too, so Error() tells the outcome.
std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

namespace {
// Searching backwards from 0 can match only at the start, so the rest of the string is not
// scanned.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
std::string StripFileScheme(const std::string& s) {
    return StartsWith(s, "file://") ? s.substr(7) : s;
}
}  // namespace

void WebRequest::SendWebRequest() {
    // A second call keeps the first result, even a failed one.
    if (done_) return;
    data_.clear();
    error_.clear();
    if (StartsWith(url_, "jar:")) {
        const std::string rest = url_.substr(4);
        const auto bang = rest.find("!/");
        if (bang == std::string::npos) {
            error_ = "Malformed archive address (no \"!/\"): " + url_;
        } else {
            ReadArchiveEntry(StripFileScheme(rest.substr(0, bang)), rest.substr(bang + 2));
        }
    } else if (StartsWith(url_, "http://") || StartsWith(url_, "https://")) {
        error_ = "Unsupported protocol: network reads go through the codec, not this request";
    } else {
        ReadFile(StripFileScheme(url_));
    }
    done_ = true;
}

void WebRequest::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_ = "Cannot open file: " + path;
        return;
    }
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 when the stream cannot be sought.
    if (size < 0) {
        error_ = "Cannot read file: " + path;
        return;
    }
    data_.resize(static_cast<size_t>(size));
    // An empty file skips the read and succeeds with no bytes.
    if (size > 0 && !in.read(reinterpret_cast<char*>(data_.data()), size)) {
        data_.clear();
        error_ = "Cannot read file: " + path;
    }
}

void WebRequest::ReadArchiveEntry(const std::string& archive, const std::string& entry) {
    int err = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!za) {
        // There is no archive handle to ask, so the message is made from the code in a temporary
        // error object, which must be released after use.
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        error_ = "Cannot open archive " + archive + ": " + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // libzip flags the fields it filled in; without a size the buffer could not be allocated.
    if (zip_stat(za, entry.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error_ = "No entry " + entry + " in archive " + archive;
        zip_close(za);
        return;
    }
    if (st.size > static_cast<zip_uint64_t>(std::numeric_limits<std::ptrdiff_t>::max())) {
        error_ = "Entry " + entry + " is too large";
        zip_close(za);
        return;
    }
    zip_file_t* zf = zip_fopen(za, entry.c_str(), 0);
    if (!zf) {
        // The message belongs to za, so it is copied before the archive is closed.
        error_ = std::string("Cannot open entry ") + entry + ": " + zip_strerror(za);
        zip_close(za);
        return;
    }
    data_.resize(static_cast<size_t>(st.size));
    zip_uint64_t got = 0;
    while (got < st.size) {
        const zip_int64_t n = zip_fread(zf, data_.data() + got, st.size - got);
        // A read may return fewer bytes than asked. Zero or a negative count ends the loop, and
        // the short total is then an error.
        if (n <= 0) break;
        got += static_cast<zip_uint64_t>(n);
    }
    if (got != st.size) {
        error_ = "Cannot read entry " + entry + " of archive " + archive;
        data_.clear();
    }
    zip_fclose(zf);
    zip_close(za);
}

}  // namespace engine
