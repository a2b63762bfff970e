#pragma once
// Import of an exported results file into the work table PAGHE, line by line,
// with the per-record steps of the record-stream writers.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"
#include "engine/Employees.h"
#include "engine/InputLayout.h"
#include "engine/InputValidation.h"
#include "engine/ProgramDescription.h"
#include "shell/WorkTable.h"

namespace quilvarte::engine {

struct ConversionContext;
struct WriterEntry;

/// The import's rules for a program's record buffer, as its description gives them.
ImportRules importRulesFor(std::string_view program, std::int64_t customer);

struct RejectedLine {
    std::size_t line = 0;
    std::string reason;
};

struct ImportSummary {
    std::size_t lines = 0;  // every line read, empty ones included
    std::size_t stored = 0; // rows stored in PAGHE
    std::size_t rejectedLines = 0;
    /// The first rejected lines, in line order: as many as the warnings list.
    std::vector<RejectedLine> rejected;
};

/// What the reading side of the import finds of one line before anything is
/// stored: the cut row, or why the line is rejected. Made without the database or
/// the conversion.
struct LineVerdict {
    bool blank = false;       // empty, or blanks only
    bool resultsLine = false; // a variable and a date where the layout puts them
    std::optional<ParsedLine> row;
    std::string rejection; // why the line is not stored; empty when it is
};

/// One import run: rows appended to the work table and a transaction on the
/// attendance database, both kept by finish(). Dropping an unfinished import
/// takes its rows back out and rolls the transaction back.
class InputImport {
public:
    /// `shownName` is the file as the operator chose it, which warnings name even
    /// when the import reads a work copy prepared from it.
    InputImport(ConversionContext& context, std::filesystem::path shownName);
    InputImport(const InputImport&) = delete;
    InputImport& operator=(const InputImport&) = delete;
    ~InputImport();

    /// ProcessaFileInput: one line of the file, as read (not trimmed).
    void ProcessaFileInput(std::string_view line) {
        LineVerdict verdict;
        examineLine(line, verdict);
        takeLine(line, verdict);
    }
    /// The reading half of ProcessaFileInput: cuts and checks the line into a
    /// verdict, which may be one used before (its texts keep their memory).
    /// Touches nothing else.
    void examineLine(std::string_view line, LineVerdict& verdict) const;
    /// The storing half: takes the lines in file order with their verdicts.
    void takeLine(std::string_view line, LineVerdict& verdict);
    /// Commits the stored rows and returns what happened.
    ImportSummary finish();
    /// False when the file has lines but none with the layout of a results file.
    bool looksLikeResults() const { return resultsLines_ > 0 || filledLines_ == 0; }

private:
    void reject(std::string reason);
    void listRejected(RejectedLine line);
    void rejectSharedIdentifiers();
    bool storeRow(const ParsedLine& row);
    void runRecordStep(const ParsedLine& row);

    ConversionContext& ctx_;
    std::filesystem::path file_;
    const WriterEntry* writer_;
    ImportRules rules_;
    bool risultatiLayout_;
    int shift_;
    VariableKinds variables_;
    std::optional<db::Transaction> transaction_;
    shell::WorkRows& work_;
    std::optional<std::size_t> workMark_; // the rows before the import, until finish()
    std::size_t workDeletions_ = 0;
    ImportSummary summary_;
    std::vector<std::uint32_t> rowLines_; // the file's line of each row stored, from workMark_
    std::size_t filledLines_ = 0;         // lines that are not empty
    std::size_t resultsLines_ = 0;        // lines with a variable and a date in their places
};

/// Reads the whole file through ProcessaFileInput. Throws text::TextFileError,
/// before anything is stored, for a file that cannot be read as text. Warnings
/// name `shownName` (the operator's file), or `file` when it is empty.
ImportSummary importResultsFile(ConversionContext& context, const std::filesystem::path& file,
                                const std::filesystem::path& shownName = {});

} // namespace quilvarte::engine
