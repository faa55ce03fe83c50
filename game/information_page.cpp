// The information page's address.
#include "game/information_page.h"

namespace ardeno::game {

std::string PercentEncode(const std::string& value) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string InformationPage::Address() const {
    return "https://" + host + "/information?uid=" + PercentEncode(uid) + "&pid=" + PercentEncode(pid);
}

}  // namespace ardeno::game
