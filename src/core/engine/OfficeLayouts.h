#pragma once
// The offices' layout files, as the engine reaches them. A layout file is the
// writer of a payroll program that has none of its own; it is read, checked and
// written by the layouts folder, which sits above the engine and defines these
// entry points, as the writer families define their registration.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quilvarte::mapping {
struct CurrentCodes;
}

namespace quilvarte::engine {

using mapping::CurrentCodes;
struct ConversionContext;
struct WriterEntry;

/// A layout file checked before the import, with its output file settled.
class OfficeLayout {
public:
    virtual ~OfficeLayout() = default;
    /// The layout describes a workbook, which is no text to show.
    virtual bool workbook() const = 0;
    /// Writes the file from the work table.
    virtual void write(ConversionContext& ctx) const = 0;
};

/// A code that does not fit its field.
struct CodeTooLong {
    std::string code;
    std::size_t width = 0;
};

/// What a layout file makes of one employee's rows of one variable.
struct LayoutJudgement {
    bool leftOut = false;                  // no record takes them, or the code it needs is empty
    std::vector<CodeTooLong> codesTooLong; // codes longer than their field
    bool dropsSign = false;                // a negative result loses its sign
};

/// A layout file as the pre-flight check reads it.
class LayoutCheck {
public:
    virtual ~LayoutCheck() = default;
    virtual LayoutJudgement judge(const CurrentCodes& codes, int variable) const = 0;
};

// Defined by the layouts folder (layouts/OfficeLayouts.cpp).

/// The layout file to run for this conversion: nothing for a program with a
/// writer of its own, or without a file. Throws for a file that cannot be used,
/// before anything is imported or written.
std::unique_ptr<OfficeLayout> officeLayoutFor(ConversionContext& ctx, const WriterEntry* entry,
                                              std::string_view defaultName);

/// True when the installation has a layout file for the program, usable or not.
bool hasOfficeLayout(const std::filesystem::path& home, std::string_view program);

/// The program's layout file for the pre-flight check: nothing when there is
/// none or it cannot be read (the conversion refuses it with its own message).
std::unique_ptr<LayoutCheck> officeLayoutCheck(const ConversionContext& ctx);

/// For a program that produces nothing unless the office describes its layout:
/// where to put the layout file and where its format is told. Empty for any
/// other program.
std::string officeLayoutHint(const std::filesystem::path& home, std::string_view program);

} // namespace quilvarte::engine
