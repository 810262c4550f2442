/*
 * Looks up a MIME type in a fixed table by the lower-cased text after the last dot of a file name.
 */
#include "net/mime.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace net {

std::string MimeTypeOf(const std::string& fileName)
{
    static const std::pair<const char*, const char*> kTypes[] = {
        {"pdf", "application/pdf"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"txt", "text/plain"},
        {"xml", "text/xml"},
        {"json", "application/json"},
        {"zip", "application/zip"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"csv", "text/csv"},
    };
    // The extension belongs to the last path component only.
    const auto slash = fileName.find_last_of("/\\");
    const auto base = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = fileName.rfind('.');
    // In "/srv/v1.2/readme" the last dot lies before base, so the name counts as having no
    // extension.
    if (dot != std::string::npos && dot >= base) {
        std::string ext = fileName.substr(dot + 1);
        // The unsigned char parameter matters: tolower is undefined for negative values, which
        // bytes above 127 may be as plain char.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Just the last extension is compared, so "a.tar.gz" is looked up as "gz", and "name." as
        // an empty string; both get the default.
        for (const auto& [e, type] : kTypes)
            if (ext == e) return type;
    }
    return "application/octet-stream";
}

} // namespace net
