// Layout files that describe a worksheet (format = "xlsx"): the workbooks of the
// spreadsheet programs. Each workbook is read back by openpyxl, a reader that
// shares nothing with the library that writes it.

#include "layouts/LayoutWorkbook.h"
#include "ConversionFixture.h"
#include "layouts/LayoutFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace quilvarte;
using test::ConversionFixture;
using test::row;

namespace {

void installLayout(ConversionFixture& f, const std::string& program, const std::string& text) {
    std::filesystem::create_directories(f.home() / "Tracciati");
    test::writeFile(layouts::layoutPath(f.home(), program), text);
}

// The workbook as the independent reader sees it (tests/read_workbook.py says how).
std::string readBack(const std::filesystem::path& workbook) {
    test::TempDir dir;
    const auto cells = dir / "cells.txt";
    // Each path is wrapped in single quotes, so a folder or file name with spaces reaches the
    // script as one argument.
    const std::string command = std::string(QUILVARTE_PYTHON3) + " '" +
                                std::string(QUILVARTE_WORKBOOK_READER) + "' '" + workbook.string() +
                                "' '" + cells.string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << "the reader of the workbook failed: " << command
                         << "\n(it needs Debian's python3-openpyxl: scripts/setup.sh)";
    return status == 0 ? test::readFile(cells) : std::string();
}

// What a failed run must not leave behind in the output folder.
std::vector<std::string> temporaries(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    // Only the folder's own entries are listed, not those of subfolders. A name counts if the
    // temporary mark appears anywhere in it.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().find(text::kTemporaryMark) != std::string::npos)
            found.push_back(e.path().filename().string());
    return found;
}

// The successful runs expect this text to be absent from the error stream. The run given a text
// layout for a spreadsheet program expects it to be present.
const std::string kExcelMessage = "Le cartelle Excel di questa conversione non vengono prodotte";

// Variables 52 and 53 get a fourth argument, the code the layouts read as code3 ("ORD", "STR").
// Variable 60 gets none, so a loop that skips rows with an empty code3 drops its results. Badges 1
// and 2 carry the codes "42" and "7".
class DailyInstallation : public ConversionFixture {
public:
    DailyInstallation() {
        addVariable(52, "Ordinarie", "P52", "ORD");
        addVariable(53, "Straordinario", "P53", "STR");
        addVariable(60, "Ferie", "F1");
        addAttendancePerson(1, "42", "A");
        addAttendancePerson(2, "7", "A");
    }
    std::filesystem::path results() {
        // Five results: four belong to variables that have a third code, which is why the daily
        // run reports four processed records. Rossi has two on 01/04 and two on 02/04, and Bianchi
        // has one on 03/04.
        return writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240401", "008:30"),
                                          row(1, "Rossi Mario", 53, "20240401", "001:15"),
                                          row(1, "Rossi Mario", 52, "20240402", "007:45"),
                                          row(1, "Rossi Mario", 60, "20240402", "008:00"),
                                          row(2, "Bianchi Anna", 52, "20240403", "006:00")});
    }
};

// Six columns, with the result written twice. The first copy is hours converted to a number with
// two decimals: "008:30" gives 8.3. The second is minutes: 8 × 60 + 30 = 510. Only the first and
// third fields set column_width, so the reader sees widths for A and C alone. The zero-padded code
// has no cell kind, so it stays text.
const std::string kDailyLayout = R"(
[file]
format = "xlsx"
name = "Giornaliero.xlsx"

[loop]
over = "days"
skip_when_empty = "code3"

[sheet]
name = "Presenze aprile"
header = ["Dipendente", "Matricola", "Giorno", "Voce", "Ore", "Minuti"]

[[record.field]]
source = "employee.Nominativo"
column_width = 30

[[record.field]]
source = "employee.CodiceMeccano"
width = 6
pad = "0"

[[record.field]]
source = "date"
format = "GGMMAAAA"
cell = "date"
column_width = 12

[[record.field]]
source = "code3"

[[record.field]]
source = "result"
convert = "DaOreAOre"
int_digits = 3
dec_digits = 2
decimal_separator = ","
cell = "number"
number_format = "0.00"

[[record.field]]
source = "result"
convert = "minutes"
cell = "number"
)";

} // namespace

TEST(LayoutWorkbook, ExcelGiornalieroWritesTheWorksheetItsLayoutDescribes) {
    DailyInstallation f;
    installLayout(f, "Excel Giornaliero", kDailyLayout);
    auto run = f.convert("Excel Giornaliero", f.results());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The summary leaves "Record nel file" empty for a workbook and names the workbook as the file
    // to deliver.
    EXPECT_EQ(run.out, "N.Record elaborati: 4\nRecord nel file: \nFile da consegnare per le paghe: "
                       "Giornaliero.xlsx\n");
    EXPECT_EQ(run.err.find(kExcelMessage), std::string::npos) << run.err;
    // The absence of "non è usato" shows the worksheet layout was taken, not set aside.
    EXPECT_EQ(run.err.find("non è usato"), std::string::npos) << run.err;
    EXPECT_EQ(readBack(f.exportFolder() / "Giornaliero.xlsx"),
              "sheets: Presenze aprile\n"
              "widths: A=30 C=12\n"
              "text \"Dipendente\" | text \"Matricola\" | text \"Giorno\" | text \"Voce\" | "
              "text \"Ore\" | text \"Minuti\"\n"
              // Bianchi first (by name); a zero-filled code stays text, zeros and all
              "text \"Bianchi Anna\" | text \"000007\" | date 2024-04-03 [dd/mm/yyyy] | "
              "text \"ORD\" | number 6 [0.00] | number 360 [General]\n"
              "text \"Rossi Mario\" | text \"000042\" | date 2024-04-01 [dd/mm/yyyy] | "
              "text \"ORD\" | number 8.3 [0.00] | number 510 [General]\n"
              "text \"Rossi Mario\" | text \"000042\" | date 2024-04-01 [dd/mm/yyyy] | "
              "text \"STR\" | number 1.15 [0.00] | number 75 [General]\n"
              // variable 60 has no third code: no row
              "text \"Rossi Mario\" | text \"000042\" | date 2024-04-02 [dd/mm/yyyy] | "
              "text \"ORD\" | number 7.45 [0.00] | number 465 [General]\n");
    // A successful run must leave no file carrying the temporary mark beside the workbook.
    EXPECT_TRUE(temporaries(f.exportFolder()).empty());

    // "Visualizza file" shows text files; a workbook is not read as one.
    run = f.convert("Excel Giornaliero", f.results(), {"--show-output"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 4\nRecord nel file: \nFile da consegnare per le paghe: "
                       "Giornaliero.xlsx\n");
}

// header = true takes the captions from the fields' name keys. The totals loop gives one row per
// employee and variable, with no skip_when_empty, so variable 60 appears here although it has no
// third code. Employee 42 has two results of variable 52, hence 2 occurrences. day = "last" turns
// April results into 2024-04-30.
TEST(LayoutWorkbook, TicketOrvendalTotalsWithCaptionsFromTheFieldNames) {
    DailyInstallation f;
    installLayout(f, "Ticket Orvendal", R"(
[file]
format = "xlsx"
name = "TICKET.XLSX"

[loop]
over = "totals"

[sheet]
name = "Buoni pasto"
header = true

[[record.field]]
name = "Codice"
source = "employee.CodiceMeccano"
cell = "number"

[[record.field]]
name = "Variabile"
source = "variable"
cell = "number"
number_format = "000"

[[record.field]]
name = "Giorni"
source = "occurrences"
cell = "number"

[[record.field]]
name = "Elaborazione"
source = "processing_date"
format = "AAAA-MM-GG"
cell = "date"
date_format = "yyyy-mm-dd"

[[record.field]]
name = "Ultimo giorno"
source = "date"
format = "GG/MM/AAAA"
day = "last"
cell = "date"
)");
    // The processing date 15/05/2024 comes out as 2024-05-15 in the format the field's date_format
    // asks for. The "Ultimo giorno" date, which sets no date_format, comes back as dd/mm/yyyy.
    auto run = f.convert("Ticket Orvendal", f.results(), {"--processing-date", "15/05/2024"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find(kExcelMessage), std::string::npos) << run.err;
    EXPECT_EQ(readBack(f.exportFolder() / "TICKET.XLSX"),
              "sheets: Buoni pasto\n"
              "widths: \n"
              "text \"Codice\" | text \"Variabile\" | text \"Giorni\" | text \"Elaborazione\" | "
              "text \"Ultimo giorno\"\n"
              "number 7 [General] | number 52 [000] | number 1 [General] | "
              "date 2024-05-15 [yyyy-mm-dd] | date 2024-04-30 [dd/mm/yyyy]\n"
              "number 42 [General] | number 52 [000] | number 2 [General] | "
              "date 2024-05-15 [yyyy-mm-dd] | date 2024-04-30 [dd/mm/yyyy]\n"
              "number 42 [General] | number 53 [000] | number 1 [General] | "
              "date 2024-05-15 [yyyy-mm-dd] | date 2024-04-30 [dd/mm/yyyy]\n"
              "number 42 [General] | number 60 [000] | number 1 [General] | "
              "date 2024-05-15 [yyyy-mm-dd] | date 2024-04-30 [dd/mm/yyyy]\n");

    // Without a processing date the cell is empty, as its field is blank in a text file.
    run = f.convert("Ticket Orvendal", f.results());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string cells = readBack(f.exportFolder() / "TICKET.XLSX");
    // In the reader's output "-" marks an empty cell: the fourth column here.
    EXPECT_NE(cells.find("number 7 [General] | number 52 [000] | number 1 [General] | - | "
                         "date 2024-04-30 [dd/mm/yyyy]\n"),
              std::string::npos)
        << cells;
}

TEST(LayoutWorkbook, AValueThatIsNoNumberStopsTheRunAndTheWorkbookStaysAsItWas) {
    DailyInstallation f;
    // "008:30" as imported is no number: the cell would be wrong or empty.
    std::string layout = kDailyLayout;
    // The replaced text is exactly 20 characters: convert = "minutes" plus its newline. The sixth
    // field then keeps its raw "006:00" while still asking for a number cell.
    layout.replace(layout.find("convert = \"minutes\"\n"), 20, "");
    installLayout(f, "Excel Giornaliero", layout);
    // A workbook already in place must be left untouched by a failed run, so its content is
    // checked afterwards.
    test::writeFile(f.exportFolder() / "Giornaliero.xlsx", "previous workbook");
    auto run = f.convert("Excel Giornaliero", f.results());
    EXPECT_EQ(run.exitCode, 1);
    // Bianchi is the first row written because rows go by name. "riga 41" is the [[record.field]]
    // line of the sixth field, counting the empty first line of the raw string.
    EXPECT_NE(run.err.find("Giornaliero.xlsx: dipendente Bianchi Anna (badge 2), giorno 03/04/24, "
                           "variabile 52: " +
                           layouts::layoutPath(f.home(), "Excel Giornaliero").string() +
                           ", riga 41, record.field[6]: il valore \"006:00\" non è un numero"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(f.output("Giornaliero.xlsx"), "previous workbook");
    EXPECT_TRUE(temporaries(f.exportFolder()).empty());
}

TEST(LayoutWorkbook, ATextLayoutOfASpreadsheetProgramIsNotUsedAndTheOperatorIsTold) {
    DailyInstallation f;
    // A layout with no format = "xlsx" is a text layout. For a spreadsheet program it is skipped
    // with a warning, and the run still exits with 0.
    installLayout(f, "Excel Giornaliero",
                  "[file]\nname = \"g.txt\"\n[[record.field]]\nsource = \"code3\"\nwidth = 3\n");
    auto run = f.convert("Excel Giornaliero", f.results());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Excel Giornaliero.toml\" non è usato"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(kExcelMessage), std::string::npos) << run.err;
    // The text layout's own file name is never written.
    EXPECT_FALSE(f.hasOutput("g.txt"));
}

TEST(LayoutWorkbook, AFaultOfAWorksheetLayoutStopsTheRunAndSaysWhere) {
    const std::string file = "[file]\nformat = \"xlsx\"\nname = \"g.xlsx\"\n";
    const std::string sheet = "[sheet]\nname = \"Foglio\"\n";
    const std::string field = "[[record.field]]\nsource = \"code3\"\n";
    struct Case {
        std::string program, text, where;
    } cases[] = {
        // Excel's rules for the sheet name
        {"Excel Giornaliero",
         file + "[sheet]\nname = \"Presenze di aprile 2024 (ore e giorni)\"\n" + field,
         "riga 5, sheet.name: \"Presenze di aprile 2024 (ore e giorni)\" non è un nome di foglio "
         "di Excel: da 1 a 31 caratteri"},
        {"Excel Giornaliero", file + "[sheet]\nname = \"Ore/Giorni\"\n" + field,
         "riga 5, sheet.name: \"Ore/Giorni\" non è un nome di foglio di Excel: non può contenere"},
        {"Excel Giornaliero", file + "[sheet]\nname = \"\"\n" + field, "riga 5, sheet.name"},
        {"Excel Giornaliero", file + field, "riga 2, file.format: una cartella Excel richiede"},
        {"Excel Giornaliero", file + "[sheet]\n" + field, "riga 4, sheet.name: manca il nome"},
        {"Excel Giornaliero", file + sheet + "rows = 3\n" + field,
         "riga 6, sheet.rows: chiave sconosciuta"},
        // the file
        {"Excel Giornaliero", "[file]\nformat = \"xlsx\"\nname = \"g.xls\"\n" + sheet + field,
         "riga 3, file.name: \"g.xls\": il nome di una cartella Excel finisce in \".xlsx\""},
        {"Excel Giornaliero", file + "separator = \";\"\n" + sheet + field,
         "riga 4, file.separator: separator non vale per una cartella Excel"},
        {"Excel Giornaliero", file + "encoding = \"utf-8\"\n" + sheet + field,
         "riga 4, file.encoding"},
        {"Excel Giornaliero", "[file]\nformat = \"xls\"\n" + sheet + field,
         "riga 2, file.format: valore \"xls\" non ammesso"},
        {"Excel Giornaliero", file + sheet + "[[trailer.field]]\nvalue = \"X\"\n" + field,
         "riga 6, trailer: una cartella Excel non ha record d'intestazione o di coda"},
        {"Paghe Studio 5", "[file]\nname = \"x.txt\"\n" + sheet + field + "width = 3\n",
         "riga 3, sheet: vale solo per una cartella Excel"},
        {"Paghe Studio 5", "[[record.field]]\nsource = \"code3\"\nwidth = 3\ncell = \"number\"\n",
         "riga 4, record.field[1].cell: cell non vale per un file di testo"},
        // the header row
        {"Excel Giornaliero", file + sheet + "header = [\"Voce\", \"Ore\"]\n" + field,
         "riga 6, sheet.header: 2 titoli per 1 campi"},
        {"Excel Giornaliero", file + sheet + "header = true\n" + field,
         "riga 6, sheet.header: header = true prende i titoli dai name dei campi, e "
         "record.field[1] non ha name"},
        // the cells
        {"Excel Giornaliero", file + sheet + field + "cell = \"currency\"\n",
         "riga 8, record.field[1].cell: valore \"currency\" non ammesso"},
        {"Excel Giornaliero", file + sheet + field + "cell = \"date\"\n",
         "riga 8, record.field[1].cell: cell = \"date\" vuole una data intera"},
        {"Excel Giornaliero",
         file + sheet +
             "[[record.field]]\nsource = \"date\"\nformat = \"AAAAMM\"\ncell = \"date\"\n",
         "riga 9, record.field[1].cell: cell = \"date\" vuole una data intera"},
        {"Excel Giornaliero",
         file + sheet +
             "[[record.field]]\nsource = \"date\"\nformat = \"GGMMAAAA\"\ncell = \"date\"\n"
             "width = 10\n",
         "riga 9, record.field[1].cell: una data si scrive come data di Excel"},
        {"Excel Giornaliero", file + sheet + field + "date_format = \"dd/mm\"\n",
         "riga 8, record.field[1].date_format: date_format non vale per una cella"},
        {"Excel Giornaliero", file + sheet + field + "cell = \"number\"\nnumber_format = \"\"\n",
         "riga 9, record.field[1].number_format: da 1 a 255 caratteri"},
        {"Excel Giornaliero", file + sheet + field + "column_width = 256\n",
         "riga 8, record.field[1].column_width: deve essere tra 1 e 255"},
        // the tables name no file for a spreadsheet program: the layout must
        {"Ticket Orvendal", "[file]\nformat = \"xlsx\"\n" + sheet + field,
         "file.name: le tabelle non danno un nome di file per \"Ticket Orvendal\""},
    };
    for (const auto& c : cases) {
        // A fresh installation for each case keeps layouts and outputs of one case from reaching
        // the next.
        DailyInstallation f;
        // Every case must fail before touching this placeholder workbook. That includes the
        // text-program cases, which would not write it anyway.
        test::writeFile(f.exportFolder() / "g.xlsx", "previous workbook");
        installLayout(f, c.program, c.text);
        auto run = f.convert(c.program, f.results());
        EXPECT_EQ(run.exitCode, 1) << c.text;
        // The message must begin its location with the layout's path, so the operator knows which
        // file to open.
        EXPECT_NE(run.err.find(layouts::layoutPath(f.home(), c.program).string() + ", " + c.where),
                  std::string::npos)
            << c.text << "\n"
            << run.err;
        EXPECT_EQ(f.output("g.xlsx"), "previous workbook") << c.text;
        EXPECT_TRUE(temporaries(f.exportFolder()).empty()) << c.text;
    }
}

// cellNumber takes a comma or a dot as the decimal mark, with an optional sign and surrounding
// spaces. It refuses thousands separators, exponents, hex, inner spaces and a lone sign or mark.
// Leading zeros and trailing decimal zeros do not count toward the limit: 15 significant digits
// pass, 16 give no value.
TEST(LayoutWorkbook, NumbersAndDatesOfCellsAreReadExactlyOrNotAtAll) {
    const std::pair<std::string_view, std::optional<double>> numbers[] = {
        {"510", 510},
        {"008,30", 8.3},
        {"  7.45 ", 7.45},
        {"-1,5", -1.5},
        {"+2", 2},
        {",5", 0.5},
        {"5,", 5},
        {"-000", 0},
        {"000000000000000000123456789012345", 123456789012345},
        {"1234567890123456", std::nullopt}, // sixteen significant digits: Excel would round
        {"1,5000000000000000000", 1.5},
        {"008:30", std::nullopt},
        {"1.234,56", std::nullopt},
        {"1e5", std::nullopt},
        {"-", std::nullopt},
        {",", std::nullopt},
        {"12 3", std::nullopt},
        {"0x1A", std::nullopt},
    };
    for (const auto& [text, expected] : numbers) {
        const auto number = layouts::cellNumber(text);
        EXPECT_EQ(number, expected) << text;
        // "-000" must become plain zero. A negative zero would carry its sign into the cell.
        if (number && *number == 0) {
            EXPECT_FALSE(std::signbit(*number)) << text;
        }
    }
    using engine::Date;
    // cellDate reads the text against the layout's date token. The separators must match exactly
    // ("-" where "/" is expected fails), the length must match, and the day must exist: 29/02 is
    // valid in 2024 but not in 2023. Blank text gives no date.
    const std::tuple<std::string_view, std::string_view, std::optional<Date>> dates[] = {
        {"04032024", "GGMMAAAA", Date{2024, 3, 4}},
        {"040324", "GGMMAA", Date{2024, 3, 4}},
        {"20240304", "AAAAMMGG", Date{2024, 3, 4}},
        {"240304", "AAMMGG", Date{2024, 3, 4}},
        {"3240304", "SAAMMGG", Date{2024, 3, 4}},
        {"04/03/2024", "GG/MM/AAAA", Date{2024, 3, 4}},
        {"2024-03-04", "AAAA-MM-GG", Date{2024, 3, 4}},
        {"29022024", "GGMMAAAA", Date{2024, 2, 29}},
        {"29022023", "GGMMAAAA", std::nullopt},
        {"04-03-2024", "GG/MM/AAAA", std::nullopt},
        {"0403202", "GGMMAAAA", std::nullopt},
        {"        ", "GGMMAAAA", std::nullopt},
    };
    for (const auto& [text, token, expected] : dates)
        EXPECT_EQ(layouts::cellDate(text, token), expected) << text << " " << token;
}
