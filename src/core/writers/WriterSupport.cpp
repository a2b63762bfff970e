#include "writers/WriterSupport.h"

#include "engine/ResultConversion.h"
#include "text/Utf8.h"

namespace quilvarte::writers {

std::string hundredthsWithoutSign(std::string_view result) {
    std::string value(result);
    const std::string_view trimmed = text::trim(value);
    if (text::startsWith(trimmed, "-"))
        value[static_cast<std::size_t>(trimmed.data() - value.data())] = '0';
    return engine::OreCentesimali(value, "");
}

} // namespace quilvarte::writers
