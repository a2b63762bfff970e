// The engine's entry points to the offices' layout files: a layout run behind the
// engine's OfficeLayout, and what the pre-flight check asks of a layout file.

#include "engine/OfficeLayouts.h"

#include "engine/CodeLookup.h"
#include "engine/Conversion.h"
#include "layouts/LayoutSources.h"
#include "layouts/LayoutWriter.h"
#include "text/Utf8.h"

namespace quilvarte::layouts {
namespace {

class PreparedLayout : public engine::OfficeLayout {
public:
    explicit PreparedLayout(LayoutRun run) : run_(std::move(run)) {}
    bool workbook() const override { return run_.layout.file.format == FileFormat::Xlsx; }
    void write(engine::ConversionContext& ctx) const override { writeLayout(ctx, run_); }

private:
    LayoutRun run_;
};

class CheckedLayout : public engine::LayoutCheck {
public:
    explicit CheckedLayout(Layout layout) : layout_(std::move(layout)) {}

    // Rows that no record kind takes, or without the code the layout requires, are
    // left out; codes longer than their field, and negative results through a
    // conversion that drops the sign with no alternative chosen by sign, are told.
    engine::LayoutJudgement judge(const engine::CurrentCodes& codes, int variable) const override {
        engine::LayoutJudgement j;
        const Record* record = layout_.recordFor(variable);
        if (!record ||
            (layout_.skipEmpty && text::trim(codes.*(kCodes[*layout_.skipEmpty].field)).empty())) {
            j.leftOut = true;
            return j;
        }
        bool bySign = false, unsignedResult = false;
        for (const auto& field : record->fields)
            for (const auto& alt : field.alternatives) {
                bySign = bySign || alt.when.sign != Condition::Sign::Any;
                unsignedResult = unsignedResult || (alt.value.source == Source::Result &&
                                                    alt.value.conversion != Conversion::None &&
                                                    alt.value.sign == SignWritten::Dropped);
                if (alt.value.source != Source::Code || !alt.format.width ||
                    alt.format.cut != Cut::Default)
                    continue;
                const std::string_view code = text::trim(codes.*(kCodes[alt.value.member].field));
                if (text::charCount(code) > *alt.format.width - text::charCount(alt.format.prefix))
                    j.codesTooLong.push_back({std::string(code), *alt.format.width});
            }
        j.dropsSign = unsignedResult && !bySign;
        return j;
    }

private:
    Layout layout_;
};

} // namespace
} // namespace quilvarte::layouts

namespace quilvarte::engine {

std::unique_ptr<OfficeLayout> officeLayoutFor(ConversionContext& ctx, const WriterEntry* entry,
                                              std::string_view defaultName) {
    auto run = layouts::layoutForConversion(ctx, entry, defaultName);
    if (!run)
        return nullptr;
    return std::make_unique<layouts::PreparedLayout>(std::move(*run));
}

bool hasOfficeLayout(const std::filesystem::path& home, std::string_view program) {
    std::error_code ec;
    return std::filesystem::exists(layouts::layoutPath(home, program), ec);
}

std::unique_ptr<LayoutCheck> officeLayoutCheck(const ConversionContext& ctx) {
    if (!hasOfficeLayout(ctx.session.home, ctx.program))
        return nullptr;
    try {
        return std::make_unique<layouts::CheckedLayout>(
            layouts::readLayout(layouts::layoutPath(ctx.session.home, ctx.program)));
    } catch (const layouts::LayoutError&) {
        return nullptr;
    }
}

std::string officeLayoutHint(const std::filesystem::path& home, std::string_view program) {
    return layouts::openProgram(program) ? layouts::whereToDescribeTheLayout(home, program)
                                         : std::string();
}

} // namespace quilvarte::engine
