// Zucchetti payroll imports: "TRRIPA.D" (100-character records without line
// ends), its WEB header, "TRRIPW.XML", the installation variants and the
// record-stream files. Expected bytes are built field by field from the layouts.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}
std::string zeros(std::size_t n) {
    return std::string(n, '0');
}

ResultLine line(int id, const std::string& name, const std::string& meccano,
                const std::string& meccano2, int variable, const std::string& date,
                const std::string& result) {
    ResultLine l;
    l.badge = id;
    l.idPersona = id;
    l.nominativo = name;
    l.codiceMeccano = meccano;
    l.codiceMeccano2 = meccano2;
    l.variable = variable;
    l.date = date;
    l.risultato = result;
    return l;
}

// A month of 30 days (April 2024; the 5th is a Friday) and three employees:
// - Bianchi Anna (id 2): code "12V" (a "V" employee), ordinary hours, holidays on
//   a Friday and on a Monday, the hours bank negative and positive, a count
//   variable, an expense note and meal tickets;
// - Rossi Mario (id 1): part-time, ordinary hours, overtime, an unmapped night shift;
// - Verdi Luca (id 3): only unmapped results.
struct Month {
    ConversionFixture f;
    std::filesystem::path input;

    explicit Month(bool centesimi = false) {
        f.setCompany({"000123", "01", centesimi, "01234567890", "SPE", "TCK"});
        //            var  description      Paghe1  Paghe3  daily mode        tot  sec Paghe4
        f.addVariable(16, "Banca ore", "", "BPBN");
        f.addVariable(52, "Ordinarie", "0001", "01");
        f.addVariable(53, "Straordinario", "31", "ST", "DaMinutiAOreLul", "", 0, "SP");
        f.addVariable(54, "Notturno");
        f.addVariable(60, "Ferie", "60", "FE", "DaGiorniAGiorniLul", "", 0, "FV");
        f.addVariable(120, "Pasti", "", "NB");
        f.db().executeScript(R"(
            INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, CODICE_MECCANOGRAFICO2,
                                       PartTime)
                VALUES (1, '345', '9876502', -1), (2, '12V', '4567801', 0),
                       (3, '77', '1111101', 0);
            INSERT INTO RIMBORSISPESE_TICKET VALUES (2, 4, 2024, 12.5, 7.5, 22.5, 3);
        )");
        input = f.writeResults(
            "RIS_G.TXT", {
                             line(1, "Rossi Mario", "345", "9876502", 52, "20240401", "004:00"),
                             line(1, "Rossi Mario", "345", "9876502", 53, "20240402", "001:20"),
                             line(1, "Rossi Mario", "345", "9876502", 54, "20240403", "000:30"),
                             line(2, "Bianchi Anna", "12V", "4567801", 52, "20240404", "008:00"),
                             line(2, "Bianchi Anna", "12V", "4567801", 60, "20240405", "008:00"),
                             line(2, "Bianchi Anna", "12V", "4567801", 60, "20240408", "008:00"),
                             line(2, "Bianchi Anna", "12V", "4567801", 16, "20240409", "-01:30"),
                             line(2, "Bianchi Anna", "12V", "4567801", 16, "20240410", "002:15"),
                             line(2, "Bianchi Anna", "12V", "4567801", 120, "20240411", "000:03"),
                             line(2, "Bianchi Anna", "12V", "4567801", 52, "20240430", "007:45"),
                             line(3, "Verdi Luca", "77", "1111101", 54, "20240415", "001:00"),
                         });
    }

    ConversionFixture::Run convert(const std::string& program) {
        return f.convert(program, input, {"--expenses-date", "30/04/2024"});
    }
};

// Record 00, default layout: blanks, L(11) CodiceMeccano2 and "N" in 24-35.
std::string header(const std::string& meccano2) {
    return "00" + blanks(21) + text::padRight(meccano2, 11) + "N" + blanks(65);
}

// Record 01: "01", 5 blanks, code (2), day AAAAMMGG, quantity (6), "  0", 74 blanks.
std::string daily(const std::string& code, const std::string& day, const std::string& quantity) {
    return "01" + blanks(5) + code + day + quantity + "  0" + blanks(74);
}

// Record 02 of April 2024; the item-specific fields as given.
std::string item(const std::string& variable5, char kind, const std::string& code4, char type,
                 const std::string& quantity12, const std::string& single14 = zeros(14),
                 const std::string& total14 = zeros(14), const std::string& amount11 = zeros(11)) {
    return "02" + variable5 + kind + code4 + "20240430" // last day of the month
           + "0" + type + quantity12 + single14 + total14 + amount11 +
           "20240401"   // first day of the month
           + "20240430" // last day again
           + "000" + "00" + " " + "0000" + " ";
}

// Bianchi's records after her header; `c` picks the quantities with "In centesimi".
std::string bianchiBody(bool c) {
    return daily("01", "20240404", "000800")                  // ordinary hours
           + daily("FV", "20240405", c ? "000800" : "000800") // Friday holiday: fourth code
           + daily("FE", "20240408", "000800")                // Monday holiday
           + daily("BN", "20240409", c ? "000150" : "000130") // bank -1:30: last two, no sign
           + daily("BP", "20240410", c ? "000225" : "000215") // bank 2:15: first two
           + daily("NB", "20240411", "000003")                // a count: last two characters
           + daily("01", "20240430", c ? "000775" : "000745") // 7:45
           // 52: 945 minutes are 15.75 hours (7 and 5 digits)
           + item("52   ", 'R', "0001", 'H', "000001575000")
           // 60: two days
           + item("60   ", 'R', "0060", 'G', "000000200000")
           // the expense note, 12.50 in 63-73
           + item("0    ", 'R', "SPE ", 'I', zeros(12), zeros(14), zeros(14), "00000001250")
           // three tickets of 7.50, 22.50 in all
           + item("0    ", 'G', "TCK ", 'I', "000000300000", "00000000750000", "00000002250000");
}

// Rossi works part-time: his overtime goes under the fourth code.
std::string rossiBody(bool c) {
    return daily("01", "20240401", c ? "000400" : "000400") +
           daily("SP", "20240402", c ? "000133" : "000120")   // 1:20, 20 min are 33 hundredths
           + item("52   ", 'R', "0001", 'H', "000000400000")  // 240 minutes
           + item("53   ", 'R', "0031", 'H', "000000133000"); // 80 minutes
}

std::string trripa(bool c) {
    return header("4567801") + bianchiBody(c) + header("9876502") + rossiBody(c) +
           header("1111101"); // Verdi: a header and nothing else
}

TEST(ZucchettiTrripa, WholeFileWithoutHundredths) {
    Month m;
    auto run = m.convert("Paghe ZUCCHETTI");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 1\nRecord nel file: 18\nFile da consegnare per le paghe: TRRIPA.D\n");
    const std::string out = m.f.output("TRRIPA.D");
    EXPECT_EQ(out, trripa(false));
    EXPECT_EQ(out.size() % 100, 0u);
    EXPECT_EQ(out.find('\n'), std::string::npos);
    EXPECT_EQ(out.find('\r'), std::string::npos);
}

TEST(ZucchettiTrripa, WholeFileInHundredths) {
    Month m(true);
    auto run = m.convert("Paghe ZUCCHETTI Ord");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(m.f.output("TRRIPA.D"), trripa(true));
}

TEST(ZucchettiTrripa, WebHeader) {
    Month m;
    auto run = m.convert("Paghe ZUCCHETTI WEB");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // "00", 16 blanks, Z(5) CodiceMeccano2, 8 blanks, "000", "N", 65 blanks.
    auto web = [](const std::string& z5) {
        return "00" + blanks(16) + z5 + blanks(8) + "000" + "N" + blanks(65);
    };
    EXPECT_EQ(m.f.output("TRRIPA.D"),
              web("67801") + bianchiBody(false) + web("76502") + rossiBody(false) + web("11101"));
}

// Record 00 of the installations with their own header, positions 1-100.
TEST(ZucchettiTrripa, InstallationHeaders) {
    struct Case {
        const char* customer;
        const char* program;
        std::string bianchi, rossi, verdi;
    };
    const Case cases[] = {
        // blanks(14), Z(7) CodiceMeccano, blanks(8), "000", "N"
        {"2035", "Paghe ZUCCHETTI", "00" + blanks(14) + "000012V" + blanks(8) + "000N" + blanks(65),
         "00" + blanks(14) + "0000345" + blanks(8) + "000N" + blanks(65),
         "00" + blanks(14) + "0000077" + blanks(8) + "000N" + blanks(65)},
        // positions 19-35: blanks(5), Z(8) CodiceMeccano, "000", "N"
        {"649", "Paghe ZUCCHETTI WEB",
         "00" + blanks(16) + blanks(5) + "0000012V" + "000N" + blanks(65),
         "00" + blanks(16) + blanks(5) + "00000345" + "000N" + blanks(65),
         "00" + blanks(16) + blanks(5) + "00000077" + "000N" + blanks(65)},
    };
    for (const Case& c : cases) {
        Month m;
        m.f.setCustomer(c.customer);
        auto run = m.convert(c.program);
        ASSERT_EQ(run.exitCode, 0) << c.customer << run.err;
        EXPECT_EQ(m.f.output("TRRIPA.D"),
                  c.bianchi + bianchiBody(false) + c.rossi + rossiBody(false) + c.verdi)
            << c.customer;
    }
}

// 5091, 4388, 5833, 6402: blanks(16), Z(5) CodiceMeccano, blanks(11), "N"; no
// items for attendance variables, the expense and ticket items stay.
TEST(ZucchettiTrripa, InstallationsWithoutAttendanceItems) {
    for (const char* customer : {"5091", "4388", "5833", "6402"}) {
        Month m;
        m.f.setCustomer(customer);
        auto run = m.convert("Paghe ZUCCHETTI");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        auto head = [](const std::string& z5) {
            return "00" + blanks(16) + z5 + blanks(11) + "N" + blanks(65);
        };
        const std::string bianchiDays = bianchiBody(false).substr(0, 7 * 100);
        const std::string bianchiExpenses = bianchiBody(false).substr(9 * 100);
        const std::string rossiDays = rossiBody(false).substr(0, 2 * 100);
        EXPECT_EQ(m.f.output("TRRIPA.D"), head("0012V") + bianchiDays + bianchiExpenses +
                                              head("00345") + rossiDays + head("00077"))
            << customer;
    }
}

TEST(ZucchettiTrripa, ThreeInstallationsWriteTrripa01) {
    Month m;
    m.f.setCustomer("8307");
    auto run = m.convert("Paghe ZUCCHETTI");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("File da consegnare per le paghe: TRRIPA01.D\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(m.f.output("TRRIPA01.D"), trripa(false));
    EXPECT_FALSE(m.f.hasOutput("TRRIPA.D"));
}

// 1850 and 7563 always take the fourth code: rows without one are not written.
TEST(ZucchettiTrripa, FourthCodeInstallations) {
    Month m;
    m.f.setCustomer("1850");
    auto run = m.convert("Paghe ZUCCHETTI");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string out = m.f.output("TRRIPA.D");
    EXPECT_EQ(out.substr(100, 2 * 100),
              daily("FV", "20240405", "000800") + daily("FV", "20240408", "000800"));
    // Rossi's overtime keeps its fourth code; his ordinary hours have none.
    EXPECT_EQ(out.substr(100 * 7, 200), header("9876502") + daily("SP", "20240402", "000120"));
}

// 21483: "TRRIPA01.D"; an absence over a Saturday, a Sunday or a holiday marks
// those days with quantity 000000; the "U" employees take the fifth code for
// their items; item 0071 is an amount.
TEST(ZucchettiTrripa, Installation21483) {
    ConversionFixture f;
    f.setCustomer("21483");
    f.addVariable(52, "Ordinarie", "0071", "01", "", "", 0, "", "0052");
    f.addVariable(70, "Malattia", "", "MA", "", "", 1); // a long-period absence
    f.db().executeScript(R"(
        INSERT INTO GIUSTIFICATIVI VALUES (1, 70, '2024-04-05', '2024-04-08', 0);
        INSERT INTO FESTIVITA VALUES ('2024-04-25');
        INSERT INTO GIUSTIFICATIVI VALUES (1, 70, '2024-04-25', '2024-04-25', 0);
        INSERT INTO GIUSTIFICATIVI VALUES (2, 70, '2024-04-24', '2024-04-24', 0);
    )");
    auto input = f.writeResults("RIS_G.TXT",
                                {line(1, "Alfa Uno", "U1", "1000101", 52, "20240402", "008:30"),
                                 line(2, "Beta Due", "B2", "2000201", 52, "20240403", "002:15")});
    auto run = f.convert("Paghe ZUCCHETTI", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string expected =
        header("1000101") + daily("01", "20240402", "000830") +
        daily("MA", "20240406", "000000")   // Saturday
        + daily("MA", "20240407", "000000") // Sunday; Friday 5 and Monday 8 are workdays
        + daily("MA", "20240425", "000000") // a holiday
        // "U" employee: the fifth code, an hours item
        + item("52   ", 'R', "0052", 'H', "000000850000") + header("2000201") +
        daily("01", "20240403", "000215") // Wednesday 24: no mark
        // item 0071: type "I", the 2.25 hours as an amount in 63-73
        + item("52   ", 'R', "0071", 'I', zeros(12), zeros(14), zeros(14), "00000000225");
    EXPECT_EQ(f.output("TRRIPA01.D"), expected);
}

// ---------------------------------------------------------------------------
// "TRRIPW.XML"

std::string el(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">\r\n";
}

std::string movement(int variable, const std::string& code, const std::string& date,
                     const std::string& hours, const std::string& minutes) {
    return "<Movimento>\r\n" + el("CodGiustificativoRilPres", std::to_string(variable)) +
           el("CodGiustificativoUfficiale", code) + el("Data", date) +
           (hours.empty() ? "" : el("NumOre", hours)) +
           (minutes.empty() ? "" : el("NumMinuti", minutes)) + "</Movimento>\r\n";
}

std::string voce(const std::string& code6, const std::string& type, const std::string& tag,
                 const std::string& value) {
    return "<Voce>\r\n" + el("CodVoceUfficiale", code6) + el("DataElaborazione", "2024-04-30") +
           el("CodTipoCedolino", "50") + el("CodTipoVoce", type) + el(tag, value) + "</Voce>\r\n";
}

std::string dipendente(const std::string& company, const std::string& code7) {
    return "<Dipendente  CodAziendaUfficiale=\"" + company + "\"  CodDipendenteUfficiale=\"" +
           code7 + "\" >\r\n" + "<Movimenti  GenerazioneAutomaticaDaTeorico=\"N\"  >\r\n";
}

std::size_t lines(const std::string& s) {
    std::size_t n = 0;
    for (std::size_t p = s.find("\r\n"); p != std::string::npos; p = s.find("\r\n", p + 2))
        ++n;
    return n;
}

void expectParses(const std::filesystem::path& file) {
    if (std::system("python3 -c \"\" > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 non disponibile";
    const std::string cmd =
        "python3 -c \"import xml.etree.ElementTree as E; E.parse('" + file.string() + "')\"";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << file;
}

TEST(ZucchettiXml, WholeFile) {
    Month m;
    auto run = m.convert("Paghe ZUCCHETTI XML");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string expected =
        "<?xml  version=\"1.0\"  encoding=\"utf-8\" ?>\r\n"
        "<Fornitura>\r\n" +
        dipendente("000123", "000012V") + movement(52, "01", "2024-04-04", "08", "") +
        movement(60, "FV", "2024-04-05", "08", "") // a "V" employee's Friday holiday
        + movement(60, "FE", "2024-04-08", "08", "") +
        movement(16, "BN", "2024-04-09", "01", "30") // negative balance: the code says so
        + movement(16, "BP", "2024-04-10", "02", "15") +
        movement(120, "NB", "2024-04-11", "", "03") // no hours, 3 in the minutes
        + movement(52, "01", "2024-04-30", "07", "45") + "</Movimenti>\r\n" +
        "<VociRetributive>\r\n" + voce("000001", "H", "Quantita", "0000015.75000") +
        voce("000060", "G", "Quantita", "0000002.00000") +
        voce("000SPE", "I", "ImpVoce", "000000012.50") + "</VociRetributive>\r\n" +
        "</Dipendente>\r\n" + dipendente("000123", "0000345") +
        movement(52, "01", "2024-04-01", "04", "") + movement(53, "SP", "2024-04-02", "01", "20") +
        "</Movimenti>\r\n" + "<VociRetributive>\r\n" +
        voce("000001", "H", "Quantita", "0000004.00000") +
        voce("000031", "H", "Quantita", "0000001.33000") + "</VociRetributive>\r\n" +
        "</Dipendente>\r\n" + dipendente("000123", "0000077") +
        "</Movimenti>\r\n" // an unmapped employee: empty movements, no items
        "</Dipendente>\r\n"
        "</Fornitura>\r\n";
    EXPECT_EQ(m.f.output("TRRIPW.XML"), expected);
    EXPECT_EQ(run.out, "N.Record elaborati: " + std::to_string(lines(expected)) +
                           "\nRecord nel file: " + std::to_string(lines(expected)) +
                           "\nFile da consegnare per le paghe: TRRIPW.XML\n");
    expectParses(m.f.exportFolder() / "TRRIPW.XML");
}

// The ordinary hours are one movement even when their code is not "01": the
// second scan of the day does not write them again.
TEST(ZucchettiXml, OrdinaryHoursWrittenOnce) {
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "", "OR");
    f.addVariable(53, "Straordinario", "", "01"); // "01" belongs to ordinary hours only
    auto input =
        f.writeResults("RIS_G.TXT", {line(1, "Rossi Mario", "345", "", 52, "20240401", "008:00"),
                                     line(1, "Rossi Mario", "345", "", 53, "20240401", "001:00")});
    auto run = f.convert("Paghe ZUCCHETTI XML", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string out = f.output("TRRIPW.XML");
    EXPECT_EQ(out, "<?xml  version=\"1.0\"  encoding=\"utf-8\" ?>\r\n<Fornitura>\r\n" +
                       dipendente("000123", "0000345") +
                       movement(52, "OR", "2024-04-01", "08", "") +
                       "</Movimenti>\r\n</Dipendente>\r\n</Fornitura>\r\n");
}

// In a multi-company installation each employee carries their own company: the
// company's code in the payroll program, else the window's "Codice per Paghe".
TEST(ZucchettiXml, EachEmployeeCarriesTheirCompany) {
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "", "OR");
    f.db().execute("INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, CodiceProgrammaPaghe) "
                   "VALUES ('B', 'Ditta B', '000456')");
    f.addAttendancePerson(1, "345", "");
    f.addAttendancePerson(2, "77", "B");
    auto input =
        f.writeResults("RIS_G.TXT", {line(1, "Rossi Mario", "345", "", 52, "20240401", "008:00"),
                                     line(2, "Verdi Luca", "77", "", 52, "20240401", "006:00")});
    auto run = f.convert("Paghe ZUCCHETTI XML", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("TRRIPW.XML"),
              "<?xml  version=\"1.0\"  encoding=\"utf-8\" ?>\r\n<Fornitura>\r\n" +
                  dipendente("000123", "0000345") + movement(52, "OR", "2024-04-01", "08", "") +
                  "</Movimenti>\r\n</Dipendente>\r\n" + dipendente("000456", "0000077") +
                  movement(52, "OR", "2024-04-01", "06", "") +
                  "</Movimenti>\r\n</Dipendente>\r\n</Fornitura>\r\n");
}

// Values with markup characters are escaped; accented letters are UTF-8.
TEST(ZucchettiXml, EscapedUtf8StaysWellFormed) {
    ConversionFixture f;
    f.setCompany({"A&B<\"1'", "01", false, "", "", ""});
    f.addVariable(52, "Ordinarie", "", "Ü&");
    auto input =
        f.writeResults("RIS_G.TXT", {line(1, "Rossi Mario", "345", "", 52, "20240401", "008:00")});
    auto run = f.convert("Paghe ZUCCHETTI XML", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string out = f.output("TRRIPW.XML");
    EXPECT_NE(out.find("CodAziendaUfficiale=\"A&amp;B&lt;&quot;1&apos;\""), std::string::npos)
        << out;
    EXPECT_NE(out.find("<CodGiustificativoUfficiale>\xC3\x9C&amp;</CodGiustificativoUfficiale>"),
              std::string::npos)
        << out;
    expectParses(f.exportFolder() / "TRRIPW.XML");
}

// ---------------------------------------------------------------------------
// Record-stream variants

// "Movril": "02", Z(7) CodiceMeccano, CodicePaghe right-aligned in 5, date,
// quantity (6), nine zeros, 16 blanks; 53 characters, no line ends.
std::string movril(const std::string& meccano7, const std::string& code5, const std::string& day,
                   const std::string& quantity) {
    return "02" + meccano7 + code5 + day + quantity + zeros(9) + blanks(16);
}

TEST(ZucchettiRecordStream, MovrilOneRecordPerMappedResult) {
    Month m;
    auto run = m.convert("Paghe Zucchetti");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 6\nRecord nel file: 6\nFile da consegnare per le paghe: Movril\n");
    // Results without a first payroll code (16, 54, 120) give no record.
    EXPECT_EQ(m.f.output("Movril"), movril("0000345", " 0001", "20240401", "000400") +
                                        movril("0000345", "   31", "20240402", "000120") +
                                        movril("000012V", " 0001", "20240404", "000800") +
                                        movril("000012V", "   60", "20240405", "000800") +
                                        movril("000012V", "   60", "20240408", "000800") +
                                        movril("000012V", " 0001", "20240430", "000745"));
}

// Installation 21496 writes "Movril.d": the caption names that file.
TEST(ZucchettiRecordStream, MovrilDNamedInTheCaption) {
    Month m;
    m.f.setCustomer("21496");
    auto run = m.convert("Paghe Zucchetti");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 6\nRecord nel file: 6\nFile da consegnare per le paghe: Movril.d\n");
    EXPECT_EQ(m.f.output("Movril.d").size(), 6u * 53);
}

TEST(ZucchettiRecordStream, MovrilMonthlyTotals) {
    Month m(true);
    auto run = m.convert("Paghe Zucchetti Magg. Mensili");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Bianchi first (by name): 945 minutes are 15 h 75 hundredths; 960 minutes of holidays.
    EXPECT_EQ(m.f.output("Movril"), movril("000012V", " 0001", "20240430", "001575") +
                                        movril("000012V", "   60", "20240430", "001600") +
                                        movril("0000345", " 0001", "20240430", "000400") +
                                        movril("0000345", "   31", "20240430", "000133"));
}

// The 100-character variants write the TRRIPA records as numbered records; the
// "-CF" variant knows the employee by tax code, and names the file it wrote.
TEST(ZucchettiRecordStream, TrripaRecordsByTaxCode) {
    Month m;
    auto run = m.convert("Paghe Zucchetti-CF");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 18\nRecord nel file: 18\nFile da consegnare per le "
                       "paghe: TRRIPA01.D\n");
    auto head = [](const std::string& cf) {
        return "00" + text::padRight(cf, 16) + blanks(5) + blanks(11) + "N" + blanks(65);
    };
    EXPECT_EQ(m.f.output("TRRIPA01.D"), head("RSSMRA80A01H501U") + bianchiBody(false) +
                                            head("RSSMRA80A01H501U") + rossiBody(false) +
                                            head("RSSMRA80A01H501U"));
}

TEST(ZucchettiRecordStream, TrripaRecordsNuovo) {
    Month m;
    auto run = m.convert("Paghe Zucchetti Nuovo");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 18\nRecord nel file: 18\nFile da consegnare per le paghe: TRRIPA\n");
    EXPECT_EQ(m.f.output("TRRIPA"), trripa(false));
}

} // namespace
