/*
 * Looks up a named code in the installation's access codes file, reading "name = value" lines and
 * keeping the given default when the file is missing or cannot be read.
 */
#include "AccessCodes.h"

#include "text/TextFile.h"
#include "text/Utf8.h"

namespace quilvarte::gui {

std::string accessCode(const std::filesystem::path& home, std::string_view name,
                       std::string_view fallback) {
    std::string code(fallback);
    try {
        text::LineReader reader(home / std::string(kAccessCodesFile));
        std::string line;
        while (reader.next(line)) {
            const auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            // Every matching line overwrites code, so when a name repeats the last line wins.
            if (text::trim(std::string_view(line).substr(0, eq)) == name)
                code = std::string(text::trim(std::string_view(line).substr(eq + 1)));
        }
    } catch (const std::exception&) {
        // No file, or one that cannot be read: the default stands.
    }
    return code;
}

} // namespace quilvarte::gui
