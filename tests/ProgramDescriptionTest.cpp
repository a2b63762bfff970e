// The description of each payroll program against what the program does: the
// catalogue, the files a conversion of the demo writes and the caption the window
// shows after it, and the configuration notes against what the writer reads.

#include "engine/ProgramDescription.h"
#include "ConversionFixture.h"
#include "RecordingInterface.h"
#include "TestSupport.h"
#include "demo/DemoInstallation.h"
#include "engine/ConversionDriver.h"
#include "engine/WriterRegistry.h"
#include "shell/Catalogue.h"
#include "shell/Startup.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace quilvarte;
using engine::ProgramDescription;
using test::ConversionFixture;
using test::row;

namespace {

// The records of a file counted from its bytes: fixed-length records where the
// description gives their length, else lines (a last line without its end counts).
std::int64_t recordsCountedIn(const std::string& bytes, std::size_t recordLength) {
    if (recordLength > 0)
        return static_cast<std::int64_t>(bytes.size() / recordLength);
    auto lines = static_cast<std::int64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    return lines + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
}

struct ExpectedFile {
    std::string name; // empty: named from the data, beginning with `stem`
    std::string stem;
    std::size_t recordLength = 0;
};

// The files the description says the program writes in the given style, when it
// has a writer of that style.
std::vector<ExpectedFile> describedFiles(const ProgramDescription& d,
                                         const engine::WriterEntry& writers, bool tableStyle,
                                         const engine::RunFacts& run) {
    if (tableStyle && writers.workTableWriter) {
        if (auto table = engine::tableFileOf(d, run.customer))
            return {{std::string(table->name), std::string(table->stem), table->recordLength}};
    } else if (tableStyle || !writers.hasRecordStreamWriter()) {
        return {};
    }
    auto stream = engine::streamOutputOf(d, run);
    if (!stream)
        return {};
    std::vector<ExpectedFile> files{{stream->fileName, "", stream->recordLength}};
    if (!stream->secondFileName.empty())
        files.push_back({stream->secondFileName, "", 0});
    return files;
}

// The catalogue with every program's writer style turned to the other one.
shell::Catalogue withStylesTurned(const shell::Catalogue& catalogue) {
    std::vector<shell::CatalogueEntry> entries = catalogue.entries();
    for (auto& e : entries)
        e.flag = e.flag == '1' ? '0' : '1';
    return shell::Catalogue::fromEntries(std::move(entries));
}

} // namespace

TEST(ProgramDescriptions, TheBuiltInCatalogueIsWhatTheFamiliesDescribe) {
    const shell::Catalogue catalogue = shell::Catalogue::builtIn();
    const auto described = engine::writerRegistry().described();
    EXPECT_EQ(described.size(), 143u);
    ASSERT_EQ(catalogue.size(), described.size());
    for (std::size_t i = 0; i < described.size(); ++i) {
        EXPECT_EQ(catalogue.entries()[i].name, described[i]->name);
        EXPECT_EQ(catalogue.entries()[i].flag, described[i]->catalogueFlag) << described[i]->name;
    }
    EXPECT_EQ(engine::describedProgram("Paghe Zucchetti "), nullptr);
}

// Every program of the catalogue converts the demo, in the style its catalogue
// entry chooses and then in the other one: the files put in place are the ones
// its description names for that style (the writers open no file of their own),
// each holds the records the conversion says it wrote, and the window's caption
// names them.
TEST(ProgramDescriptions, FilesWrittenAndCaptionAgreeWithTheDescription) {
    test::TempDir dir;
    demo::DemoOptions options;
    options.employees = 3;
    demo::createDemoInstallation(dir / "demo", options);
    const auto input = dir / "demo" / "export" / (demo::demoExportStem(2024, 4) + "_G.TXT");
    auto start = shell::runStartup(dir / "demo", "QUILVARTE80");
    ASSERT_FALSE(start.mustEnd) << start.endMessage;
    const std::int64_t customer = start.session->customerNumber;
    const shell::Catalogue catalogue = shell::Catalogue::builtIn();

    int conversions = 0;
    std::map<bool, int> programsWithFiles; // by whether the catalogue's style was turned
    for (const bool turned : {false, true}) {
        start.session->catalogue = turned ? withStylesTurned(catalogue) : catalogue;
        for (const auto& entry : start.session->catalogue.entries()) {
            SCOPED_TRACE(entry.name + (turned ? " (stile invertito)" : ""));
            const ProgramDescription* d = engine::describedProgram(entry.name);
            ASSERT_NE(d, nullptr);
            const auto out = dir / "out" / std::to_string(++conversions);
            std::filesystem::create_directories(out);

            test::RecordingInterface ui;
            ui.nextFiles = {input.string()};
            engine::ConversionRequest request;
            request.program = entry.name;
            request.outputFolder = out;
            const auto outcome = engine::Converte(*start.session, ui, request);
            ASSERT_EQ(outcome.status, engine::ConversionStatus::Completed) << outcome.reason;
            ASSERT_EQ(outcome.runs.size(), 1u);
            const auto& written = outcome.runs.front().files;

            const engine::RunFacts run{.customer = customer};
            const auto expected = describedFiles(*d, *engine::writerRegistry().find(entry.name),
                                                 entry.flag == '1', run);
            ASSERT_EQ(written.size(), expected.size());
            for (std::size_t i = 0; i < written.size(); ++i) {
                const auto& e = expected[i];
                if (e.name.empty()) {
                    EXPECT_TRUE(written[i].name.starts_with(e.stem)) << written[i].name;
                } else {
                    EXPECT_EQ(written[i].name, e.name);
                }
                const std::string bytes = test::readFile(out / written[i].name);
                ASSERT_TRUE(written[i].records.has_value());
                EXPECT_EQ(*written[i].records, recordsCountedIn(bytes, e.recordLength))
                    << written[i].name;
                if (e.recordLength > 0) {
                    EXPECT_EQ(bytes.size() % e.recordLength, 0u) << written[i].name;
                }
                // The caption names every file to hand over, in whatever case it spells it.
                EXPECT_NE(text::toUpper(ui.labels[engine::Label::labelMsg])
                              .find(text::toUpper(written[i].name)),
                          std::string::npos)
                    << ui.labels[engine::Label::labelMsg];
            }
            if (written.empty()) {
                EXPECT_EQ(ui.labels[engine::Label::labelMsg], "");
            } else {
                ++programsWithFiles[turned];
            }
        }
    }
    // The programs with a writer of the style their catalogue entry chooses, and
    // the work-table programs that keep a record-stream writer too: the three
    // Jlink programs, SPL, two SCT, two OSRA, two INAZ and the two RilPre.
    EXPECT_EQ(programsWithFiles[false], 67);
    EXPECT_EQ(programsWithFiles[true], 12);
}

// Regression: the notes asked Dylog offices for "Cod. Paghe 1", which its writer
// never reads. No note asks for a code column that the program's writer leaves.
TEST(ProgramDescriptions, NotesAskOnlyForTheCodesTheWriterReads) {
    const auto dylog = engine::configurationNotesFor("Paghe DYLOG");
    const auto asks = [](const std::vector<engine::NoteLine>& notes, std::string_view field) {
        return std::any_of(notes.begin(), notes.end(),
                           [&](const auto& n) { return n.field == field; });
    };
    EXPECT_FALSE(asks(dylog, "Cod. Paghe 1"));
    EXPECT_TRUE(asks(dylog, "Cod. Paghe 3"));
    EXPECT_TRUE(asks(dylog, "Codice per Paghe"));

    for (const ProgramDescription* d : engine::writerRegistry().described()) {
        const unsigned read = d->reads.codes | d->reads.workerCodes;
        if (read == 0)
            continue;
        for (const auto& note : engine::configurationNotesOf(*d))
            for (auto column : {engine::CodicePaghe, engine::CodicePaghe3, engine::CodicePaghe4,
                                engine::CodicePaghe5})
                if (note.field == engine::codeColumnCaption(column)) {
                    EXPECT_NE(read & column, 0u) << d->name << ": " << note.field;
                }
    }
    // The codes 1 and 3 that a writer reads are asked for, with their usual meaning
    // where the key's notes leave them out ("STP25" asks for code 1 only).
    for (const ProgramDescription* d : engine::writerRegistry().described()) {
        const auto notes = engine::configurationNotesOf(*d);
        for (auto column : {engine::CodicePaghe, engine::CodicePaghe3})
            if (((d->reads.codes | d->reads.workerCodes) & column) != 0) {
                EXPECT_TRUE(asks(notes, engine::codeColumnCaption(column)))
                    << d->name << ": " << engine::codeColumnCaption(column);
            }
    }
    const auto stp25 = engine::configurationNotesFor("Paghe SCT - STP25");
    EXPECT_FALSE(asks(stp25, "Cod. Paghe 1"));
    EXPECT_TRUE(asks(stp25, "Cod. Paghe 3"));

    // A name no family describes keeps the notes of its key.
    EXPECT_TRUE(asks(engine::configurationNotesFor("Paghe DYLOG Nuovo"), "Cod. Paghe 1"));
}

// A customer variant of the description keeps "Paghe ZADIG" on the record stream
// where an installation with mapping layouts turns every other program to the
// work table.
TEST(ProgramDescriptions, ACustomerVariantChoosesTheWriterStyle) {
    for (const auto& [customer, style] :
         {std::pair{"6653", "record per record"}, std::pair{"00100", "dalla tabella di lavoro"}}) {
        ConversionFixture f;
        f.setCustomer(customer);
        f.addVariable(52, "Ore ordinarie");
        f.db().execute("INSERT INTO TRACCIATO (IDTracciato, Descrizione) VALUES (1, 'Ufficio 1')");
        auto input = f.writeResults("G.TXT", {row(1, "Rossi Mario", 52, "20240401", "008:00"),
                                              row(1, "Rossi Mario", 52, "20240402", "008:00")});
        auto run = f.convert("Paghe ZADIG", input);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(std::string("non esiste un tracciato ") + style), std::string::npos)
            << customer << "\n"
            << run.err;
    }
}
