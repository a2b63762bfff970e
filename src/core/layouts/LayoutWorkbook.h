#pragma once
// The worksheet that a layout file describes (format = "xlsx"): a row per
// record, each field a cell of its kind (text, number or date), written with
// libxlsxwriter. The values are those the text writer would put in the record's
// fields; the workbook goes into the temporary file of an output of the
// conversion, which the run puts in place only when it succeeds.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Formatting.h"
#include "layouts/LayoutFile.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace quilvarte::engine {
class OutputFile;
}

namespace quilvarte::layouts {

/// A field's value as a number of a cell: an optional sign, digits, and at most
/// one decimal mark ("," or "."), blanks around it allowed. Nothing for any
/// other text, and for more than 15 significant digits, which Excel does not keep.
std::optional<double> cellNumber(std::string_view value);

/// A field's value as the date its token wrote ("GGMMAAAA": "04032024"); a
/// two-digit year is of the 2000s, as the date fields write it. Nothing when the
/// value is not a real date by the token.
std::optional<engine::Date> cellDate(std::string_view value, std::string_view token);

class LayoutWorkbook {
public:
    /// Starts the workbook of `layout` for `file`: the sheet, its column widths and
    /// the header row.
    LayoutWorkbook(engine::OutputFile& file, const Layout& layout);
    LayoutWorkbook(const LayoutWorkbook&) = delete;
    LayoutWorkbook& operator=(const LayoutWorkbook&) = delete;
    ~LayoutWorkbook();

    /// Writes the next row from the values of a record's fields, each as its
    /// field's cell says. Throws, naming the field, for a value that is not what
    /// its cell needs: no cell is written wrong or left empty in its place.
    void addRow(const Record& record, const std::vector<std::string>& values);

    /// Writes the workbook into the output's temporary file.
    void close();

private:
    struct Free {
        void operator()(lxw_workbook* workbook) const;
    };

    engine::OutputFile& file_;
    std::unique_ptr<lxw_workbook, Free> workbook_; // not yet written
    lxw_worksheet* sheet_ = nullptr;               // owned by the workbook
    std::vector<lxw_format*> formats_;             // per column, owned by the workbook
    std::uint32_t row_ = 0;
};

} // namespace quilvarte::layouts
