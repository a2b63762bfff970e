#pragma once
// Runs a layout file as the writer of a payroll program that has none of its
// own, and the dispatch's two questions about it: is there a layout to run for
// this conversion, and where should the office put one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "layouts/LayoutFile.h"
#include "layouts/ProgramFiles.h"

namespace quilvarte::engine {
struct ConversionContext;
struct WriterEntry;
} // namespace quilvarte::engine

namespace quilvarte::layouts {

/// A checked layout with its output file settled: what the layout names, and
/// the tables of the program for what it leaves out.
struct LayoutRun {
    Layout layout;
    ProgramFile file;
    LineEnd lineEnd = LineEnd::CrLf;
};

/// Settles the output of a layout for a conversion. Throws LayoutError when
/// neither the layout nor the tables name a file.
LayoutRun prepareLayout(Layout layout, const engine::ConversionContext& ctx,
                        std::string_view defaultName);

/// The layout file to run for this conversion: only for a program without a
/// writer of its own. A program with a writer, or a spreadsheet whose layout
/// does not describe a workbook, ignores its layout file and the operator is
/// told so once. Nothing when there is no
/// file. Throws LayoutError for a file that cannot be used, before anything is
/// imported or written.
std::optional<LayoutRun> layoutForConversion(engine::ConversionContext& ctx,
                                             const engine::WriterEntry* entry,
                                             std::string_view defaultName);

/// Writes the file of a layout from the work table: records per the loop of the
/// layout, each counted and shown; header and trailer are not counted.
void writeLayout(engine::ConversionContext& ctx, const LayoutRun& run);

/// What the operator is told when a program without writer has no layout
/// file either: where to put one and where its format is described.
std::string whereToDescribeTheLayout(const std::filesystem::path& home, std::string_view program);

} // namespace quilvarte::layouts
