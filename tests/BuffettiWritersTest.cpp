// The Buffetti employment book "DatiLibroUnico.txt", compared byte for byte
// with lines worked out by hand from its layout.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <map>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

ResultLine row(int id, const std::string& name, const std::string& meccano, int variable,
               const std::string& date, const std::string& result) {
    ResultLine l;
    l.badge = id;
    l.idPersona = id;
    l.nominativo = name;
    l.codiceMeccano = meccano;
    l.variable = variable;
    l.date = date;
    l.risultato = result;
    return l;
}

class BuffettiFixture : public ConversionFixture {
public:
    BuffettiFixture() {
        // variable, description, first code, third code
        addVariable(51, "Presenza", "", "PRE");
        addVariable(52, "Ordinarie", "", "ORD");
        addVariable(53, "Straordinario", "S1", "ST1");
        addVariable(60, "Ferie", "", "FE");
        addVariable(61, "Malattia", "", "MALT");
        addVariable(95, "Mensa", "M1");
        // The employee's payroll code comes from the attendance data.
        db().execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, AZIENDA, "
                     "PartTime) VALUES (1, '12', 'A', 0), (2, '123456', 'A', 0)");
    }
};

// The lines of one employee for days 1 to `days` of April 2024: the day's
// ordinary hours and items where given, "00000" alone elsewhere.
std::string employeeLines(const std::string& employee, int days,
                          const std::map<int, std::string>& dayFields) {
    std::string out;
    for (int day = 1; day <= days; ++day) {
        const std::string dd = (day < 10 ? "0" : "") + std::to_string(day);
        auto it = dayFields.find(day);
        out +=
            employee + " 2404" + dd + " " + (it == dayFields.end() ? "00000" : it->second) + "\r\n";
    }
    return out;
}

} // namespace

TEST(BuffettiWriter, WholeFile) {
    BuffettiFixture f;
    auto rossi = [](int variable, const std::string& date, const std::string& result) {
        return row(1, "Rossi Mario", "12", variable, date, result);
    };
    auto input =
        f.writeResults("RIS_G.TXT", {
                                        rossi(53, "20240405", "001:15"),
                                        rossi(52, "20240405", "008:30"),
                                        rossi(51, "20240405", "000:45"),
                                        rossi(95, "20240405", "001:00"),
                                        rossi(60, "20240406", "008:00"),
                                        rossi(61, "20240406", "-01:30"),
                                        rossi(52, "20240430", "007:59"),
                                        row(2, "Bianchi Anna", "123456", 52, "20240415", "004:00"),
                                    });
    auto run = f.convert("Paghe Buffetti", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // April has 30 days: 30 lines per employee, none for the 31st.
    EXPECT_EQ(run.out, "N.Record elaborati: 60\nRecord nel file: 60\nFile da consegnare per le "
                       "paghe: DatiLibroUnico.txt\n");
    EXPECT_EQ(f.output("DatiLibroUnico.txt"),
              // Bianchi first (by name); 123456 keeps its last five digits;
              // 4 h are 400 hundredths
              employeeLines("23456", 30, {{15, "00400"}}) +
                  employeeLines("00012", 30,
                                {
                                    // 8 h 30 of variable 52 first, then the overtime imported
                                    // before it: 1 h 15 is 125 hundredths. Variable 51 is never
                                    // written, variable 95 has no third code.
                                    {5, "00850 ST1 00125"},
                                    // no ordinary hours: 00000, then the items in import order;
                                    // "FE" zero-filled to 0FE, "MALT" keeps its last three
                                    // characters, -1 h 30 is written as 150 hundredths
                                    {6, "00000 0FE 00800 ALT 00150"},
                                    // 59 minutes are 98 hundredths (truncated)
                                    {30, "00798"},
                                }));
}

TEST(BuffettiWriter, TheSpecimenLine) {
    BuffettiFixture f;
    auto input =
        f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", "12", 52, "20240305", "008:30")});
    auto run = f.convert("Paghe Buffetti", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string book = f.output("DatiLibroUnico.txt");
    // March: 31 lines of 18 characters and CR LF; the 5th is the specimen.
    ASSERT_EQ(book.size(), 31u * 20u);
    EXPECT_EQ(book.substr(4 * 20, 20), "00012 240305 00850\r\n");
    EXPECT_EQ(book.substr(30 * 20, 20), "00012 240331 00000\r\n");
}

// The line of a variable the list does not hold is named and left out; the rest converts.
TEST(BuffettiWriter, AVariableMissingFromTheListIsARejectedLine) {
    BuffettiFixture f;
    auto input =
        f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", "12", 52, "20240401", "008:30"),
                                     row(1, "Rossi Mario", "12", 99, "20240402", "001:00")});
    auto run = f.convert("Paghe Buffetti", input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: campo Codice: la variabile \"099\""),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(f.hasOutput("DatiLibroUnico.txt"));
}
