/*
 * Builds a complete one-month attendance installation in a new folder, reproducible from a seed. A
 * seeded generator and fixed tables of names, companies and attendance variables produce each
 * employee (makeEmployee) and then that employee's month of absences and daily results
 * (planMonth). writeInstallation stores each person in a newly created database inside one
 * transaction. In the same pass it writes each daily result and each monthly total as a
 * fixed-width Windows-1252 line to two export files. The database is built under a temporary name
 * and then renamed, the company settings follow, and the configuration file comes last.
 * CreatedPaths records everything made so that a failure removes it, and folders that already hold
 * an installation are refused before anything is written.
 */
#include "demo/DemoInstallation.h"

#include "db/Database.h"
#include "engine/Formatting.h"
#include "shell/AttendanceSchema.h"
#include "shell/Settings.h"
#include "shell/WorkSchema.h"
#include "text/Encoding.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace quilvarte::demo {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Random numbers. Our own generator and range mapping, so that a seed gives the
// same installation with every compiler and standard library.

std::uint64_t splitmix64(std::uint64_t& state) {
    // Each call advances the caller's state by a fixed increment and scrambles the new state into
    // the returned value, so the same starting state always yields the same sequence.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Deterministic generator: every draw consumes one splitmix64 step, so adding, removing or
// reordering a draw anywhere shifts every later value drawn from the same Rng.
class Rng {
public:
    // The stream value (the employee index in writeInstallation) is scrambled and mixed into the
    // seed, so each employee gets its own sequence and employee i comes out the same whatever the
    // employee count.
    Rng(std::uint64_t seed, std::uint64_t stream) : state_(seed) { state_ ^= splitmix64(stream); }
    /// 0 .. n-1 (n > 0). The modulo bias is far below anything a demo shows.
    int below(int n) { return static_cast<int>(splitmix64(state_) % static_cast<unsigned>(n)); }
    // Inclusive on both ends: between(2, 9) yields 2..9. It needs hi >= lo, because below() needs
    // a positive count.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // chance(0) is never true and chance(100) is always true, but both still consume one draw.
    bool chance(int percent) { return below(100) < percent; }
    // Uniform over the N elements; the array is taken by reference, so the returned reference
    // stays valid for constexpr tables.
    template <typename T, std::size_t N> const T& pick(const std::array<T, N>& items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }

private:
    std::uint64_t state_;
};

// ---------------------------------------------------------------------------
// Calendar: days are counted from 1970-01-01.

int daysFromCivil(int y, int m, int d) {
    // Shifting January and February to the end of the previous year puts the leap day last, so
    // day-of-year needs no leap test. Worked case: 1970-01-01 gives y=1969, era 4, yoe 369, doy
    // 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Plain civil date; fields are 1-based month and day. Zero values only appear in
// default-constructed instances.
struct Date {
    int year = 0, month = 0, day = 0;
};

// Inverse of daysFromCivil, so civilFromDays(daysFromCivil(y, m, d)) returns {y, m, d}; serial 0
// gives 1970-01-01.
Date civilFromDays(int z) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    const int m = mp + (mp < 10 ? 3 : -9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

/// 0 Monday .. 6 Sunday, the order of the weekday columns of GRPCAL_PARAMETRI.
int weekday(int serial) {
    // Serial 0 is a Thursday: (0 + 10) % 7 = 3. Adding 10 keeps negative serials non-negative:
    // serial -1 gives (-1 + 10) % 7 = 2, a Wednesday.
    return ((serial % 7) + 10) % 7;
}

// The distance between the first of this month and the first of the next; December rolls over to
// January of the next year. February 2024 gives 29.
int daysInMonth(int year, int month) {
    return daysFromCivil(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1) -
           daysFromCivil(year, month, 1);
}

// Formats as YYYY-MM-DD; this is the form bound to the database date columns.
std::string isoDate(int serial) {
    Date d = civilFromDays(serial);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// Formats as YYYYMMDD, the eight-character date field of the export lines.
std::string compactDate(int serial) {
    Date d = civilFromDays(serial);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
    return buf;
}

/// The national public holidays of a year, Easter Sunday and Monday included.
std::vector<int> publicHolidays(int year) {
    // Easter moves each year, so its serial is computed here; in 2011 easterSunday gives 24 April,
    // so Easter Monday falls on the fixed 25 April.
    MonthDay easter = easterSunday(year);
    int easterSerial = daysFromCivil(year, easter.month, easter.day);
    std::vector<int> days = {
        daysFromCivil(year, 1, 1),  daysFromCivil(year, 1, 6),   easterSerial,
        easterSerial + 1,           daysFromCivil(year, 4, 25),  daysFromCivil(year, 5, 1),
        daysFromCivil(year, 6, 2),  daysFromCivil(year, 8, 15),  daysFromCivil(year, 11, 1),
        daysFromCivil(year, 12, 8), daysFromCivil(year, 12, 25), daysFromCivil(year, 12, 26)};
    // Sorting first lets std::unique drop the duplicate, so a coinciding date appears once in
    // FESTIVITA.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end()); // Easter Monday on 25 April
    return days;
}

// ---------------------------------------------------------------------------
// Attendance variables and their payroll codes.

struct Variable {
    // kVariables lists the numbers in ascending order. fillReferenceTables stops at the first
    // number >= 51 on that assumption. writeInstallation also uses every number as an index into
    // arrays of kMaxVariable + 1 entries.
    int number;
    const char* description;
    const char* codicePaghe;  // monthly item, up to 4 characters
    int secondario;           // 1 marks a long-period absence
    const char* codicePaghe3; // daily code, up to 8
    const char* codicePaghe4; // alternative daily code (Fridays, part-time overtime)
    const char* codicePaghe5; // set-aside surcharge items, up to 10
    const char* codiceOperaio;
    const char* conversione;    // mode of the daily file
    const char* conversioneTot; // mode of the totals file
};

// Absences are hours of the day's schedule; long-period absences go to payroll
// as days. Counts (101 and above) carry the number in the minutes of "hhh:mm".
// Variable 16 is a signed balance: its daily code holds the code for a credit
// followed by the code for a debit.
constexpr std::array<Variable, 26> kVariables{{
    {1, "Ferie", "0401", 0, "FE", "FE", "", "", "DaOreAOreLul", "DaOreAOre"},
    {2, "Malattia", "0501", 1, "MA", "MA", "", "", "DaOreAOreLul", "DaOreAGiorniTot"},
    {3, "Infortunio sul lavoro", "0511", 1, "IN", "IN", "", "", "DaOreAOreLul", "DaOreAGiorniTot"},
    {4, "Maternità obbligatoria", "0521", 1, "MT", "MT", "", "", "DaOreAOreLul", "DaOreAGiorniTot"},
    {5, "Congedo parentale", "0522", 1, "CP", "CP", "", "", "DaOreAOreLul", "DaOreAGiorniTot"},
    {6, "Permesso retribuito (ROL)", "0411", 0, "PR", "PR", "", "", "DaOreAOreLul", "DaOreAOre"},
    {7, "Permesso L. 104/92", "0531", 0, "PH", "PH", "", "", "DaOreAOreLul", "DaOreAOre"},
    {8, "Permesso non retribuito", "0541", 0, "PN", "PN", "", "", "DaOreAOreLul", "DaOreAOre"},
    {12, "Ex festività", "0421", 0, "EF", "EF", "", "", "DaOreAOreLul", "DaOreAOre"},
    {16, "Saldo banca ore", "0016", 0, "BPBN", "BPBN", "", "", "DaOreAOreLul", "DaOreAOre"},
    {20, "Sciopero", "0551", 0, "SC", "SC", "", "", "DaOreAOreLul", "DaOreAOre"},
    {40, "Assemblea sindacale", "0561", 0, "AS", "AS", "", "", "DaOreAOreLul", "DaOreAOre"},
    {51, "Ore lavorate", "", 0, "", "", "", "", "", ""},
    {52, "Ore ordinarie", "0001", 0, "OR", "OR", "", "0002", "DaOreAOreLul", "DaOreAOre"},
    {53, "Straordinario diurno 25%", "0031", 0, "ST", "SU", "", "", "DaOreAOreLul", "DaOreAOre"},
    {54, "Straordinario notturno 50%", "0032", 0, "SN", "SN", "210211", "", "DaOreAOreLul",
     "DaOreAOre"},
    {55, "Straordinario festivo 50%", "0033", 0, "SF", "SF", "210212", "", "DaOreAOreLul",
     "DaOreAOre"},
    {56, "Straordinario festivo notturno 75%", "0034", 0, "SX", "SX", "210213", "", "DaOreAOreLul",
     "DaOreAOre"},
    {57, "Straordinario del sabato 30%", "0035", 0, "SS", "SS", "210214", "", "DaOreAOreLul",
     "DaOreAOre"},
    {59, "Straordinario forfettario", "0039", 0, "", "", "", "", "", "DaOreAOre"},
    {71, "Trasferte", "0701", 0, "TR", "TR", "", "", "DaGiorniAGiorniLul", "DaGiorniAGiorni"},
    {73, "Presenza", "", 0, "", "", "", "", "", ""},
    {101, "Buoni pasto", "0901", 0, "TK", "TK", "", "", "DaGiorniAGiorniLul", "DaGiorniAGiorni"},
    {102, "Indennità di turno", "0911", 0, "IT", "IT", "", "", "DaGiorniAGiorniLul",
     "DaGiorniAGiorni"},
    {115, "Pasti in mensa", "", 0, "", "", "", "", "", ""},
    {120, "Reperibilità", "0921", 0, "RP", "RP", "", "", "DaGiorniAGiorniLul", "DaGiorniAGiorni"},
}};

// Named numbers of the kVariables entries used by planMonth; each must match a number present in
// the table.
constexpr int kFerie = 1, kMalattia = 2, kInfortunio = 3, kMaternita = 4, kPermessoRol = 6;
constexpr int kSaldoBancaOre = 16, kOrdinarie = 52, kStraordinario = 53, kNotturno = 54;
constexpr int kFestivo = 55, kSabato = 57, kPresenza = 73, kBuoniPasto = 101;
constexpr int kIndennitaTurno = 102, kReperibilita = 120;

// Exactly the four entries whose secondario is 1 (numbers 2 to 5); GIUSTIF_GENERICA marks these as
// spanning Saturdays and holidays.
bool isLongPeriodAbsence(int variable) {
    return variable == kMalattia || variable == kInfortunio || variable == kMaternita ||
           variable == 5;
}

// Schedule: day profiles in minutes, weekday groups.
constexpr int kProfileFullDay = 1, kProfileHalfDay = 2, kProfileRest = 3;
// Schedule groups written to GRPCAL_PARAMETRI and chosen per employee in storeEmployee: full-time
// uses the 480-minute profile, part-time the 240-minute one.
constexpr int kGroupFullTime = 1, kGroupPartTime = 2;

// ---------------------------------------------------------------------------
// Companies and people.

struct Company {
    // Two-character company code bound to AZIENDA.AZIENDA and to each employee's ANAG_PRESENZE
    // row.
    const char* code;
    const char* name; // at most 42 characters: the exported field
};
// makeEmployee points each Employee at an element of this array, so its elements must outlive
// every Employee.
constexpr std::array<Company, 2> kCompanies{{
    {"01", "Officine Meccaniche Baldù S.r.l."},
    {"02", "Baldù Servizi Industriali S.p.A."},
}};

// Fixed values for the single INFO row written by fillReferenceTables.
constexpr std::string_view kCustomerCode = "27182";
constexpr std::string_view kProduct = "ZELTO8 Rilevazione presenze";
constexpr std::string_view kProductVersion = "8.0.15";

// Apostrophes and accented letters here exercise foldedLetters and the Windows-1252 conversion of
// the export lines.
constexpr std::array<const char*, 32> kSurnames{
    {"Rossi",    "Russo",   "Ferrari",  "Esposito",  "Bianchi",  "Romano",     "Colombo",
     "Ricci",    "Marino",  "Greco",    "Bruno",     "Gallo",    "Conti",      "De Luca",
     "Mancini",  "Costa",   "Giordano", "Rizzo",     "Lombardi", "Moretti",    "D'Angelo",
     "Lucà",     "Cantù",   "Bonfà",    "Dell'Orto", "D'Amico",  "Dall'Acqua", "Nicolò",
     "Barbieri", "Fontana", "Santoro",  "Mariani"}};

// female adds 40 to the birth day in the fiscal code and allows a maternity absence in planMonth.
struct FirstName {
    const char* name;
    bool female;
};
// makeEmployee selects entries 7 and 23 by position, so reordering this table changes the fixed
// names of the first two employees.
constexpr std::array<FirstName, 30> kFirstNames{{
    {"Marco", false},     {"Giuseppe", false},    {"Luca", false},      {"Andrea", false},
    {"Francesco", false}, {"Alessandro", false},  {"Matteo", false},    {"Niccolò", false},
    {"Lorenzo", false},   {"Davide", false},      {"Gabriele", false},  {"Raffaele", false},
    {"Mattia", false},    {"Gianluca", false},    {"Pierluigi", false}, {"Giulia", true},
    {"Francesca", true},  {"Chiara", true},       {"Sara", true},       {"Martina", true},
    {"Valentina", true},  {"Federica", true},     {"Elisa", true},      {"Desirée", true},
    {"Noemi", true},      {"Maria Grazia", true}, {"Annalisa", true},   {"Ilaria", true},
    {"Beatrice", true},   {"Ludovica", true},
}};

// Also drawn for workers when the 70% chance of "Produzione" fails, so that department can appear
// from either path.
constexpr std::array<const char*, 8> kDepartments{{"Produzione", "Magazzino", "Amministrazione",
                                                   "Qualità", "Manutenzione", "Logistica",
                                                   "Ufficio tecnico", "Spedizioni"}};
// Workers draw from these grades and clerks from kClerkGrades.
constexpr std::array<const char*, 3> kWorkerGrades{{"2° liv.", "3° liv.", "4° liv."}};
constexpr std::array<const char*, 3> kClerkGrades{{"5° liv.", "6° liv.", "7° liv."}};
// Places of birth (cadastral codes of the fiscal code).
constexpr std::array<const char*, 10> kBirthPlaces{
    {"F205", "H501", "L219", "F839", "A944", "A794", "B157", "L781", "G224", "D612"}};

/// Upper-case ASCII letters of a name, accents folded ("Lucà" gives "LUCA").
std::string foldedLetters(std::string_view utf8) {
    // Characters other than ASCII letters and two-byte sequences led by 0xC3 are dropped:
    // apostrophes, spaces and stray continuation bytes add nothing.
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            // Clearing bit 0x20 upper-cases an ASCII letter and leaves an upper-case one
            // unchanged.
            out += static_cast<char>(c & ~0x20);
        } else if (c == 0xC3 && i + 1 < utf8.size()) {
            // U+00C0..U+00FF: the accented Latin letters.
            int cp = 0xC0 + (static_cast<unsigned char>(utf8[++i]) & 0x3F);
            // Lower-case accented letters sit 0x20 above their capitals, so folding to capitals
            // lets one range test cover both: "à" (0xE0) becomes 0xC0 and yields 'A'.
            int lower = cp >= 0xE0 ? cp - 0x20 : cp;
            if (lower >= 0xC0 && lower <= 0xC5)
                out += 'A';
            else if (lower >= 0xC8 && lower <= 0xCB)
                out += 'E';
            else if (lower >= 0xCC && lower <= 0xCF)
                out += 'I';
            else if (lower >= 0xD2 && lower <= 0xD6)
                out += 'O';
            else if (lower >= 0xD9 && lower <= 0xDC)
                out += 'U';
        }
    }
    // Accented non-vowels such as 0xC7 and 0xD1 match no range and are dropped.
    return out;
}

// Expects upper-case input, as foldedLetters produces.
bool isVowel(char c) {
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}

/// The three letters of a surname or (firstName) first name in a fiscal code.
std::string fiscalLetters(std::string_view name, bool firstName) {
    // Worked cases: "D'Angelo" folds to DANGELO and gives "DNG"; "Lucà" gives consonants LC and
    // vowels UA, hence "LCU".
    std::string letters = foldedLetters(name), consonants, vowels;
    for (char c : letters)
        (isVowel(c) ? vowels : consonants) += c;
    // First names with four or more consonants skip the second: "Niccolò" has NCCL and gives
    // "NCL".
    if (firstName && consonants.size() >= 4)
        return {consonants[0], consonants[2], consonants[3]};
    // Consonants come first, then vowels, then X padding, so names with fewer than three letters
    // still yield three characters.
    std::string out = consonants + vowels + "XXX";
    return out.substr(0, 3);
}

// Sums a table value for characters in odd positions (even i) and the plain digit or letter index
// for the others, then maps the sum modulo 26 to A..Z.
char fiscalCheckCharacter(std::string_view first15) {
    // Values of the characters in odd positions (1st, 3rd, ...), for 0-9 and A-Z.
    static constexpr int kOdd[26] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                     20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    for (std::size_t i = 0; i < first15.size(); ++i) {
        char c = first15[i];
        // Only digits and upper-case letters are expected, since any other character would index
        // outside 0..25.
        int index = (c >= '0' && c <= '9') ? c - '0' : c - 'A';
        sum += (i % 2 == 0) ? kOdd[index] : index;
    }
    // The remainder 0..25 becomes 'A'..'Z'.
    return static_cast<char>('A' + sum % 26);
}

// Assembles 15 characters (three surname letters, three first-name letters, two year digits, a
// month letter, two day digits and a four-character place code) and then appends the check
// character.
std::string fiscalCode(std::string_view surname, std::string_view name, bool female, Date birth,
                       std::string_view place) {
    // One letter per month, January first; month must be 1..12.
    static constexpr char kMonthLetters[] = "ABCDEHLMPRST";
    char tail[16];
    // A woman born on the 5th gets day 45; with year 1985 and March this yields "85C45".
    std::snprintf(tail, sizeof tail, "%02d%c%02d", birth.year % 100, kMonthLetters[birth.month - 1],
                  birth.day + (female ? 40 : 0));
    std::string code = fiscalLetters(surname, false) + fiscalLetters(name, true) + tail;
    code += place;
    // The check character is computed from the first 15 characters only, before it is appended.
    code += fiscalCheckCharacter(code);
    return code;
}

// Left-pads the decimal value with zeros to the given width: zeroPadded(1235, 5) gives "01235".
std::string zeroPadded(long long value, int width) {
    return text::padLeft(std::to_string(value), static_cast<std::size_t>(width), '0');
}

// Serial-day fields use the daysFromCivil count; company points into kCompanies and is always set
// by makeEmployee.
struct Employee {
    int id = 0;
    int badge = 0;
    std::string surname, name;
    bool female = false;
    std::string fiscalCode;
    std::string codiceMeccano, codiceMeccano2, matricola;
    std::string funzione, livello, reparto;
    const Company* company = nullptr;
    int hired = 0;                  // serial day
    std::optional<int> contractEnd; // serial day
    bool partTime = false;
    bool shiftWorker = false;
    bool setAside = false;
    // 1 and 2 are the CARATTERISTICA ids written by fillReferenceTables (apprentice, fixed-term
    // contract).
    int characteristic = 0; // 0 none
};

/// Distinct five-digit badges: 7919 is prime to 99999, so i -> badge is one-to-one.
int badgeOf(int index) {
    // Index 0 gives 1235 and index 1 gives 9154; the result lies in 1..99999, so it fits the
    // five-digit field of the export lines.
    return static_cast<int>((index * 7919LL + 1234) % 99999) + 1;
}

// All random choices come from the given rng in a fixed order, and planMonth continues with the
// same rng, so reordering any draw here changes every later employee attribute and that employee's
// whole month.
Employee makeEmployee(int index, int monthStart, Rng& rng) {
    Employee e;
    e.id = index + 1;
    e.badge = badgeOf(index);
    // The first four show one feature each, so that even a tiny demo has them:
    // an apostrophe and an accent, a part-timer, a shift worker, a contract ending.
    const FirstName* first = &rng.pick(kFirstNames);
    // Both names are drawn even for the first two employees before being overridden, so their draw
    // sequence matches everyone else's.
    e.surname = rng.pick(kSurnames);
    if (index == 0) {
        e.surname = "D'Angelo";
        first = &kFirstNames[7]; // Niccolò
    } else if (index == 1) {
        e.surname = "Lucà";
        first = &kFirstNames[23]; // Desirée
    }
    e.name = first->name;
    e.female = first->female;

    // For indices 0 to 3 the role and the part-time and shift flags are fixed with no chance
    // drawn; only later employees draw them.
    const bool worker = index == 1 || index == 2 || (index > 3 && rng.chance(60));
    e.funzione = worker ? "OPERAIO" : "IMPIEGATO";
    e.livello = worker ? rng.pick(kWorkerGrades) : rng.pick(kClerkGrades);
    e.reparto =
        worker ? (rng.chance(70) ? "Produzione" : rng.pick(kDepartments)) : rng.pick(kDepartments);
    e.company = &kCompanies[index > 3 && rng.chance(25) ? 1 : 0];
    e.partTime = index == 1 || (index > 3 && rng.chance(15));
    e.shiftWorker = index == 2 || (index > 3 && !e.partTime && worker && rng.chance(15));
    // Shift workers are always marked for set-aside, and the 20% draw happens only for the others
    // because of short-circuit evaluation.
    e.setAside = e.shiftWorker || rng.chance(20);

    Date month = civilFromDays(monthStart);
    // People are at least 19 in the demo year, capped at birth year 2001.
    const int birthYear = rng.between(1960, std::min(2001, month.year - 19));
    Date birth{birthYear, rng.between(1, 12), 1};
    // The day is drawn after the month so it is valid for it, e.g. 1..29 for February 1972.
    birth.day = rng.between(1, daysInMonth(birth.year, birth.month));
    e.fiscalCode = fiscalCode(e.surname, e.name, e.female, birth, rng.pick(kBirthPlaces));

    // Hiring may not precede 1 September of the year the person turns 18.
    const int earliestHire = daysFromCivil(birthYear + 18, 9, 1);
    // max(1, ...) keeps the count positive when earliestHire is on or after the month start, in
    // which case the hire date is earliestHire itself.
    e.hired = earliestHire + rng.below(std::max(1, monthStart - earliestHire));
    if (index > 3 && rng.chance(2))
        e.hired = monthStart + rng.between(1, 14); // joins during the month
    // A contract ending at monthStart + 9..19 ends on day 10..20, after which planMonth records
    // nothing.
    if (index == 3 || (index > 3 && rng.chance(3))) {
        e.contractEnd = monthStart + rng.between(9, 19);
        e.characteristic = 2; // fixed-term contract
    } else if (monthStart - e.hired < 3 * 365 && rng.chance(50)) {
        e.characteristic = 1; // apprentice
    }

    // For id 1 this gives "0000200001", "20000101" and matricola "0000005001".
    e.codiceMeccano = zeroPadded(200000 + e.id, 10);
    e.codiceMeccano2 = std::to_string(200000 + e.id) + "01"; // payroll code + relationship
    e.matricola = zeroPadded(5000 + e.id, 10);
    return e;
}

// ---------------------------------------------------------------------------
// One employee's month.

struct DailyResult {
    // Results of one day are stored contiguously, sorted by variable number.
    int day; // 1-based day of the month
    int variable;
    int value; // minutes, or the count for counting variables
};

// One GIUSTIFICATIVI row; first and last may lie outside the month for long periods.
struct AbsencePeriod {
    int variable;
    int first, last;    // serial days
    // 8.0 or 4.0 for full- or part-time periods, or the leave minutes / 60 for a single ROL day.
    double hoursPerDay; // QUANTITA: the hours the absence takes on a working day
};

// results is ordered by day and, within a day, by variable, because planMonth sorts each day
// before appending it.
struct EmployeeMonth {
    std::vector<DailyResult> results; // by day, then variable
    std::vector<AbsencePeriod> absences;
    // Counts the days with a meal-ticket result; storeEmployee turns it into ticket amounts.
    int mealTickets = 0;
    int expenseCents = 0;
};

// Day numbers passed to its methods are 1-based within the month; only the public holidays falling
// in the month are kept.
class MonthCalendar {
public:
    MonthCalendar(int year, int month)
        : year_(year), month_(month), first_(daysFromCivil(year, month, 1)),
          days_(daysInMonth(year, month)) {
        // The whole year's holidays are computed and filtered to the month.
        for (int serial : publicHolidays(year))
            if (serial >= first_ && serial < first_ + days_)
                holidays_.push_back(serial);
    }
    int first() const { return first_; }
    int last() const { return first_ + days_ - 1; }
    int days() const { return days_; }
    int year() const { return year_; }
    int month() const { return month_; }
    int serial(int day) const { return first_ + day - 1; }
    // Linear search over at most a few dates.
    bool holiday(int day) const {
        return std::find(holidays_.begin(), holidays_.end(), serial(day)) != holidays_.end();
    }
    int weekdayOf(int day) const { return weekday(serial(day)); }

private:
    int year_, month_, first_, days_;
    std::vector<int> holidays_;
};

// Decides the employee's month in a fixed order: at most one long absence, maybe a holiday run,
// maybe a partial ROL day, maybe a week on call. It then walks the days, emitting each day's
// results sorted by variable.
EmployeeMonth planMonth(const Employee& e, const MonthCalendar& cal, Rng& rng) {
    EmployeeMonth m;
    const int days = cal.days();
    // Minutes of a normal working day: 480 full-time, 240 part-time.
    const int base = e.partTime ? 240 : 480;
    // Employment runs from the hire day through the contract end, both inclusive; without a
    // contract end it has no upper bound.
    auto employed = [&](int day) {
        int s = cal.serial(day);
        return s >= e.hired && (!e.contractEnd || s <= *e.contractEnd);
    };
    // Monday to Friday (weekday 0..4), not a public holiday, and within employment.
    auto working = [&](int day) {
        return cal.weekdayOf(day) < 5 && !cal.holiday(day) && employed(day);
    };

    // Indexed by 1-based day, so entry 0 is unused; 0 means no absence, otherwise the absence
    // variable.
    std::vector<int> absence(static_cast<std::size_t>(days) + 1, 0);
    // A period is recorded only while the person is employed.
    auto applyPeriod = [&](int variable, int first, int last) {
        // Clamping to employment may empty the period, e.g. a sickness ending before a mid-month
        // hire, and then nothing is recorded.
        first = std::max(first, e.hired);
        if (e.contractEnd)
            last = std::min(last, *e.contractEnd);
        if (first > last)
            return;
        // The recorded period keeps its clamped serial bounds even outside the month, while only
        // the month's days are marked below.
        m.absences.push_back({variable, first, last, base / 60.0});
        // Weekend and holiday days inside the period are marked too; the daily loop turns only
        // working days into results.
        for (int day = 1; day <= days; ++day)
            if (cal.serial(day) >= first && cal.serial(day) <= last)
                absence[static_cast<std::size_t>(day)] = variable;
    };

    // Long periods may begin before the month and end after it.
    if (e.id == 1 || rng.chance(7)) {
        // Start from two days before the month to three days before its end, lasting 3..10 days
        // inclusive. Employee id 1 always gets it without drawing a chance.
        int first = cal.first() + rng.between(-2, days - 3);
        applyPeriod(kMalattia, first, first + rng.between(2, 9));
    } else if (e.female && rng.chance(4)) {
        // Starts 20..100 days before the month and ends 10..120 days after it, so unless clamped
        // it covers the whole month.
        applyPeriod(kMaternita, cal.first() - rng.between(20, 100),
                    cal.last() + rng.between(10, 120));
    } else if (rng.chance(2)) {
        // An accident period of 5..21 days that may start up to five days before the month.
        int first = cal.first() + rng.between(-5, days - 5);
        applyPeriod(kInfortunio, first, first + rng.between(4, 20));
    }

    // Draws a working day with no absence yet; 0 signals that none exists, which callers can test
    // because days start at 1.
    auto freeWorkingDay = [&]() -> int {
        std::vector<int> candidates;
        for (int day = 1; day <= days; ++day)
            if (working(day) && absence[static_cast<std::size_t>(day)] == 0)
                candidates.push_back(day);
        if (candidates.empty())
            return 0;
        return candidates[static_cast<std::size_t>(rng.below(static_cast<int>(candidates.size())))];
    };

    // Holidays: consecutive working days; the period runs from the first to the last.
    if (rng.chance(30)) {
        // The chosen day is a free working day, so the loop always marks at least that day.
        if (int day = freeWorkingDay()) {
            // Worked case: starting on a Thursday with wanted 3 marks Thursday, Friday and Monday,
            // skipping the weekend; the period then runs from Thursday to Monday.
            int wanted = rng.between(1, 5), firstDay = day, lastDay = day;
            for (int d = day; d <= days && wanted > 0; ++d) {
                // The run stops at an already absent day, before an earlier absence would be
                // overwritten, or at the end of employment.
                if (absence[static_cast<std::size_t>(d)] != 0 || !employed(d))
                    break;
                // Non-working days are skipped without using up a wanted day, but stay inside the
                // recorded period.
                if (!working(d))
                    continue;
                absence[static_cast<std::size_t>(d)] = kFerie;
                lastDay = d;
                --wanted;
            }
            // Period bounds are the first and last marked days, so any weekend in between counts
            // as part of the holiday.
            m.absences.push_back({kFerie, cal.serial(firstDay), cal.serial(lastDay), base / 60.0});
        }
    }

    // A few hours of paid leave on one day.
    int leaveDay = 0, leaveMinutes = 0;
    // The ROL day is not marked in the absence vector; it stays a working day whose ordinary
    // minutes are reduced in the daily loop.
    if (rng.chance(20)) {
        leaveDay = freeWorkingDay();
        // Part-timers take 60 minutes; full-timers take 120 or 240, and only they draw for it.
        leaveMinutes = e.partTime ? 60 : (rng.chance(50) ? 120 : 240);
        // When no free working day exists, leaveDay stays 0, matching no day of the month.
        if (leaveDay)
            m.absences.push_back(
                {kPermessoRol, cal.serial(leaveDay), cal.serial(leaveDay), leaveMinutes / 60.0});
    }

    // On call for a week.
    int onCallFrom = 0;
    // Employee id 3 is always on call; the start lies in 1..days-6, so the seven days fit in the
    // month unless it is shorter than seven days.
    if (e.id == 3 || rng.chance(8))
        onCallFrom = rng.between(1, std::max(1, days - 6));

    // Reused buffer for one day's results, cleared at the start of each day.
    std::vector<DailyResult> day;
    for (int d = 1; d <= days; ++d) {
        day.clear();
        // Every variable is added at most once per day, so sorting by variable gives a
        // well-defined order.
        auto add = [&](int variable, int value) { day.push_back({d, variable, value}); };
        const int absent = absence[static_cast<std::size_t>(d)];
        const int wd = cal.weekdayOf(d);
        // An absent working day gets only the absence, for the full base minutes: 480 for a
        // full-timer's sick day.
        if (absent != 0 && working(d)) {
            add(absent, base);
        } else if (working(d)) {
            // presence sums ordinary time and the extra minutes; a bank debit lowers ordinary time
            // and so presence too.
            int ordinary = base, banked = 0, overtime = 0, night = 0;
            if (d == leaveDay) {
                ordinary -= leaveMinutes;
                add(kPermessoRol, leaveMinutes);
            }
            // One draw selects at most one of: debit (roll 0..9), bank credit (up to 17) or
            // overtime (18..29); 70% of days get none.
            int roll = rng.below(100);
            // If roll < 10 but ordinary is 120 or less, the day falls through to the bank-credit
            // branch instead.
            if (roll < 10 && ordinary > 120) {
                int debit = 15 * rng.between(1, 6); // leaves early: a debit in the hours bank
                ordinary -= debit;
                add(kSaldoBancaOre, -debit);
            } else if (roll < 18) {
                banked = 15 * rng.between(1, 4);
                add(kSaldoBancaOre, banked);
            } else if (roll < 30) {
                overtime = 15 * rng.between(2, 10);
                add(kStraordinario, overtime);
            }
            // 60..180 night minutes for shift workers on a quarter of their working days.
            if (e.shiftWorker && rng.chance(25)) {
                night = 60 * rng.between(1, 3);
                add(kNotturno, night);
            }
            add(kOrdinarie, ordinary);
            const int presence = ordinary + banked + overtime + night;
            add(kPresenza, presence);
            // Example: a full-timer with 240 ROL minutes has presence 240 and gets no ticket,
            // while one with 480 gets one. Part-timers never get one.
            if (!e.partTime && presence >= 360) {
                add(kBuoniPasto, 1);
                ++m.mealTickets;
            }
            if (e.shiftWorker)
                add(kIndennitaTurno, 1);
        } else if (e.shiftWorker && employed(d) && absent == 0 &&
                   ((wd == 5 && !cal.holiday(d) && rng.chance(40)) ||
                    (wd < 5 && cal.holiday(d) && rng.chance(60)))) {
            // Shift cover on a Saturday or on a weekday holiday.
            const int hours = wd == 5 ? 240 : 480;
            // Saturday cover counts 240 minutes as Saturday overtime, weekday-holiday cover 480 as
            // holiday overtime. The chance draws happen only when the earlier conditions hold, and
            // Sundays never qualify.
            add(wd == 5 ? kSabato : kFestivo, hours);
            add(kPresenza, hours);
            add(kIndennitaTurno, 1);
        }
        // On-call days are counted for any employed, non-absent day of the week, including
        // weekends.
        if (onCallFrom && d >= onCallFrom && d < onCallFrom + 7 && employed(d) && absent == 0)
            add(kReperibilita, 1);
        // Sorting here gives results the by-day, then by-variable order that the export files and
        // database rows follow.
        std::sort(day.begin(), day.end(), [](const DailyResult& a, const DailyResult& b) {
            return a.variable < b.variable;
        });
        m.results.insert(m.results.end(), day.begin(), day.end());
    }
    // 15.00 to 250.00 in currency units, stored in cents.
    if (rng.chance(25))
        m.expenseCents = rng.between(1500, 25000);
    return m;
}

/// A result as the export writes it: "hhh:mm", a debit as "-hh:mm".
std::string resultText(int minutes) {
    // Negative values are bank debits; more than 99 hours of debit is rejected.
    if (minutes < 0 && -minutes / 60 > 99)
        throw std::logic_error("risultato negativo oltre 99 ore");
    // Monthly totals stay well inside this: 22 full days of 480 minutes make 176 hours.
    if (minutes / 60 > 999)
        throw std::logic_error("risultato oltre 999 ore");
    // The sign is passed separately and the magnitude given as absolute minutes.
    return engine::hoursResult(minutes < 0, std::abs(minutes));
}

// ---------------------------------------------------------------------------
// Exported files.

/// A large file written through a temporary file with a bounded buffer.
class ExportFile {
public:
    // All lines go to the target's AtomicFile; nothing reaches the target path until commit.
    explicit ExportFile(fs::path target) : file_(std::move(target)) {
        // Extra room beyond the flush threshold lets the line that crosses it be appended without
        // reallocating.
        buffer_.reserve(kFlushAt + 1024);
    }
    // Each line is terminated with CR LF; the bytes are written as given, so callers supply the
    // final encoding.
    void line(std::string_view bytes) {
        buffer_.append(bytes);
        buffer_.append("\r\n");
        ++lines_;
        if (buffer_.size() >= kFlushAt)
            flush();
    }
    // Must be called for the lines to reach the target; flushing first writes the buffered tail.
    void commit() {
        flush();
        file_.commit();
    }
    std::size_t lines() const { return lines_; }

private:
    // 4 MiB: 4 << 20 = 4,194,304 bytes.
    static constexpr std::size_t kFlushAt = 4 << 20;
    // Clearing keeps the reserved capacity for the next batch.
    void flush() {
        file_.write(buffer_);
        buffer_.clear();
    }
    text::AtomicFile file_;
    std::string buffer_;
    std::size_t lines_ = 0;
};

/// The fixed parts of an employee's exported lines, already in Windows-1252:
/// positions 1-71 before the variable and 89-219 after the result.
struct LineParts {
    // head fills 5 + 16 + 10 + 40 = 71 characters; tail fills 20 + 10 + 20 + 10 + 42 + 4 + 20 + 5
    // = 131, i.e. 89..219. The 3-digit variable, 8-digit date and 6-character result fill 72..88
    // between them.
    std::string head, tail;
};

LineParts lineParts(const Employee& e) {
    // Field order is badge, fiscal code, first payroll code, then "surname name".
    std::string head = zeroPadded(e.badge, 5) + text::padRight(e.fiscalCode, 16) +
                       text::padRight(e.codiceMeccano, 10) +
                       text::padRight(e.surname + " " + e.name, 40);
    // The import reads 50 characters of company description from 149; the
    // description is kept within 42 so the four unused blanks follow it.
    std::string tail = text::padRight(e.reparto, 20) + text::padRight(e.matricola, 10) +
                       text::padRight(e.funzione, 20) + text::padRight(e.livello, 10) +
                       text::padRight(e.company->name, 42) + "    " +
                       text::padRight(e.codiceMeccano2, 20) + zeroPadded(e.id, 5);
    // Built once per employee and converted once, so each of the employee's lines only
    // concatenates.
    return {text::utf8ToWindows1252(head), text::utf8ToWindows1252(tail)};
}

void appendLine(std::string& out, const LineParts& parts, int variable, std::string_view date,
                int value) {
    // The caller's string is cleared and refilled, so its capacity is reused across all lines; the
    // order of appends sets the column positions.
    out.clear();
    out += parts.head;
    out += zeroPadded(variable, 3);
    out += date;
    out += resultText(value);
    out += parts.tail;
}

// ---------------------------------------------------------------------------
// Attendance database.

void fillReferenceTables(db::Database& db, const MonthCalendar& cal) {
    // One INFO row naming the first company as the customer.
    db.execute("INSERT INTO INFO (CODICE_CLIENTE, RAGIONE_SOCIALE, TIPO_SOFTWARE, VERSIONE) "
               "VALUES (?, ?, ?, ?)",
               {std::string(kCustomerCode), std::string(kCompanies[0].name), std::string(kProduct),
                std::string(kProductVersion)});

    // AGGIORNA_STATISTICA is fixed at 0 in the statement itself.
    auto variable = db.prepare("INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione, "
                               "AGGIORNA_STATISTICA, CODICE_PAGHE, CODICE_NUMERICO_SECONDARIO, "
                               "CODICE_PAGHE3, CODICE_PAGHE4, CODICE_PAGHE5, CodiceOperaio, "
                               "ConversioneRisultato, ConversioneRisultatoTot) "
                               "VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto str = [](const char* s) -> db::Value { return std::string(s); };
    // Every number from 1 to kMaxVariable gets a row, so later lookups find one even for numbers
    // the demo never uses.
    for (int n = 1; n <= shell::kMaxVariable; ++n) {
        auto it = std::find_if(kVariables.begin(), kVariables.end(),
                               [n](const Variable& v) { return v.number == n; });
        // Unused numbers become "Voce libera n" with a secondary code of 0 and null codes and
        // modes.
        if (it == kVariables.end()) {
            variable
                .bindAll({std::int64_t{n}, "Voce libera " + std::to_string(n), db::null(),
                          std::int64_t{0}, db::null(), db::null(), db::null(), db::null(),
                          db::null(), db::null()})
                .run();
            continue;
        }
        variable
            .bindAll({std::int64_t{n}, str(it->description), str(it->codicePaghe),
                      std::int64_t{it->secondario}, str(it->codicePaghe3), str(it->codicePaghe4),
                      str(it->codicePaghe5), str(it->codiceOperaio), str(it->conversione),
                      str(it->conversioneTot)})
            .run();
    }

    auto absence = db.prepare("INSERT INTO GIUSTIF_GENERICA (CODICE_GIUSTIF, ATTIVO_SABATO, "
                              "ATTIVO_FESTIVO) VALUES (?, ?, ?)");
    // Only absence variables (below 51) become justification codes; the ascending order of
    // kVariables makes the break safe.
    for (const Variable& v : kVariables) {
        // Stops at the first number of 51 or more, so every later entry is skipped.
        if (v.number >= 51)
            break;
        if (v.number == kSaldoBancaOre)
            continue;
        // Long-period absences run on through Saturdays and holidays.
        std::int64_t spans = isLongPeriodAbsence(v.number) ? 1 : 0;
        // Both the Saturday and the holiday flag take the same value.
        absence.bindAll({std::int64_t{v.number}, spans, spans}).run();
    }

    auto company = db.prepare("INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, "
                              "CodiceProgrammaPaghe, Filiale, CodClientePagheTotali) "
                              "VALUES (?, ?, ?, ?, ?)");
    // Payroll program, branch and customer codes are left as empty strings.
    for (const Company& c : kCompanies)
        company
            .bindAll({std::string(c.code), std::string(c.name), std::string(), std::string(),
                      std::string()})
            .run();

    // Day profiles in minutes: a full day 480, half day 240, rest 0.
    auto profile = db.prepare(
        "INSERT INTO DAY_PARAMETRI (RIFERIMENTO_GIORNO, BASE_GIORNALIERA) VALUES (?, ?)");
    profile.bindAll({std::int64_t{kProfileFullDay}, std::int64_t{480}}).run();
    profile.bindAll({std::int64_t{kProfileHalfDay}, std::int64_t{240}}).run();
    profile.bindAll({std::int64_t{kProfileRest}, std::int64_t{0}}).run();

    auto group = db.prepare("INSERT INTO GRPCAL_PARAMETRI (GRUPPO_ORARIO, GIORNO_0, GIORNO_1, "
                            "GIORNO_2, GIORNO_3, GIORNO_4, GIORNO_5, GIORNO_6) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // Both groups work Monday to Friday with their own profile and rest on GIORNO_5 and GIORNO_6,
    // Saturday and Sunday in the weekday() order.
    for (auto [number, workday] :
         {std::pair{kGroupFullTime, kProfileFullDay}, std::pair{kGroupPartTime, kProfileHalfDay}}) {
        std::int64_t w = workday, rest = kProfileRest;
        group.bindAll({std::int64_t{number}, w, w, w, w, w, rest, rest}).run();
    }

    auto holiday = db.prepare("INSERT INTO FESTIVITA (DATA_FESTIVITA) VALUES (?)");
    // All holidays of the year are stored, not only those in the demo month.
    for (int serial : publicHolidays(cal.year()))
        holiday.bindAll({isoDate(serial)}).run();

    auto characteristic =
        db.prepare("INSERT INTO CARATTERISTICA (IDCaratteristica, Descrizione) VALUES (?, ?)");
    // Ids 1 and 2 match Employee::characteristic.
    characteristic.bindAll({std::int64_t{1}, std::string("Apprendista")}).run();
    characteristic.bindAll({std::int64_t{2}, std::string("Contratto a tempo determinato")}).run();
}

/// The prepared statements of the per-employee rows, reused for every employee.
struct EmployeeStatements {
    // Members are initialized in declaration order; each statement is prepared once and rebound
    // for every row.
    explicit EmployeeStatements(db::Database& db)
        : personal(db.prepare("INSERT INTO ANAG_PERSONALI (ID_PERSONA, Cognome, Nome, "
                              "CODICE_FISCALE) VALUES (?, ?, ?, ?)")),
          presence(
              db.prepare("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, "
                         "CODICE_MECCANOGRAFICO2, Matricola, FUNZIONE, AZIENDA, DATA_ASSUNZIONE, "
                         "SCAD_CONTRATTO, Turnista, PartTime, AccantonamentoStraordinario) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          badge(db.prepare(
              "INSERT INTO ANAG_COMUNICAZIONE (NUMERO_BADGE, ID_PERSONA) VALUES (?, ?)")),
          calculation(db.prepare("INSERT INTO ANAG_CALCOLO (ID_PERSONA, GRUPPO_ORARIO, "
                                 "BASECALC_FERIE) VALUES (?, ?, ?)")),
          absence(db.prepare("INSERT INTO GIUSTIFICATIVI (ID_PERSONA, CODICE_GIUSTIF, "
                             "DATA_INIZIO_GIUST, DATA_FINE_GIUST, QUANTITA) "
                             "VALUES (?, ?, ?, ?, ?)")),
          daily(db.prepare("INSERT INTO RISULTATI_VIRTUALI (ID_PERSONA, NUMERO_VARIABILE, "
                           "DATA_RIS_GIORNO, RIS_GIORNO) VALUES (?, ?, ?, ?)")),
          monthly(db.prepare("INSERT INTO RISULTATI_MENSILI (ID_PERSONA, NUMERO_VARIABILE, "
                             "DATA_FINE_MESE, RIS_MESE) VALUES (?, ?, ?, ?)")),
          expenses(db.prepare("INSERT INTO RIMBORSISPESE_TICKET (ID_PERSONA, MESE, ANNO, "
                              "IMPORTONOTA, IMPORTOTICKET, IMPORTOTICKETTOT, NTICKET) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)")),
          characteristic(db.prepare("INSERT INTO MATRICE_DIPENDENTE_CARATTERISTICA "
                                    "(IDDipendente, IDCaratteristica) VALUES (?, ?)")) {}

    // Statements must not outlive the Database that prepared them; writeInstallation keeps both in
    // one scope.
    db::Statement personal, presence, badge, calculation, absence, daily, monthly, expenses,
        characteristic;
};

// 8.00 per meal ticket.
constexpr int kTicketCents = 800;

void storeEmployee(EmployeeStatements& st, const Employee& e, const EmployeeMonth& m,
                   const MonthCalendar& cal) {
    // The employee id serves as ID_PERSONA in every per-person table.
    const std::int64_t id = e.id;
    st.personal.bindAll({id, e.surname, e.name, e.fiscalCode}).run();
    st.presence
        .bindAll({id, e.codiceMeccano, e.codiceMeccano2, e.matricola, e.funzione,
                  std::string(e.company->code), isoDate(e.hired),
                  e.contractEnd ? db::Value(isoDate(*e.contractEnd)) : db::null(),
                  std::int64_t{e.shiftWorker ? 1 : 0}, std::int64_t{e.partTime ? 1 : 0},
                  std::int64_t{e.setAside ? 1 : 0}})
        .run();
    st.badge.bindAll({std::int64_t{e.badge}, id}).run();
    // BASECALC_FERIE is 4 or 8 hours and follows the same part-time flag as the schedule group.
    st.calculation
        .bindAll({id, std::int64_t{e.partTime ? kGroupPartTime : kGroupFullTime},
                  e.partTime ? 4.0 : 8.0})
        .run();
    // One GIUSTIFICATIVI row per period, with bounds possibly outside the month.
    for (const AbsencePeriod& a : m.absences)
        st.absence
            .bindAll(
                {id, std::int64_t{a.variable}, isoDate(a.first), isoDate(a.last), a.hoursPerDay})
            .run();
    if (e.characteristic != 0)
        st.characteristic.bindAll({id, std::int64_t{e.characteristic}}).run();
    // Written only when there is something to report; e.g. 20 tickets give 8.0 per ticket and a
    // total of 160.0, with the note amount taken from expenseCents.
    if (m.mealTickets > 0 || m.expenseCents > 0)
        st.expenses
            .bindAll({id, std::int64_t{cal.month()}, std::int64_t{cal.year()},
                      m.expenseCents / 100.0, m.mealTickets > 0 ? kTicketCents / 100.0 : 0.0,
                      m.mealTickets * kTicketCents / 100.0, std::int64_t{m.mealTickets}})
            .run();
}

// ---------------------------------------------------------------------------
// Installation files.

/// Removes, unless kept, the files and folders that a failed creation left.
class CreatedPaths {
public:
    // Non-copyable, so only one owner can run the cleanup.
    CreatedPaths() = default;
    CreatedPaths(const CreatedPaths&) = delete;
    CreatedPaths& operator=(const CreatedPaths&) = delete;
    // Once keep() has been called, nothing is removed.
    ~CreatedPaths() {
        if (keep_)
            return;
        std::error_code ec;
        // The error_code overloads keep the destructor from throwing; files go first so that their
        // folders can be emptied.
        for (auto it = files_.rbegin(); it != files_.rend(); ++it)
            fs::remove(*it, ec);
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it)
            fs::remove(*it, ec); // only when empty
    }
    void file(const fs::path& p) { files_.push_back(p); }
    // Already existing folders are never recorded and so never removed; missing parents are
    // created first by recursion.
    void folder(const fs::path& p) {
        std::error_code ec;
        if (fs::is_directory(p, ec))
            return;
        // Parents are pushed before children, so reverse removal deletes the deepest folder first.
        if (!fs::exists(p.parent_path(), ec) && !p.parent_path().empty() && p.parent_path() != p)
            folder(p.parent_path());
        // A create_directory failure is accepted when the folder exists afterwards; anything else
        // throws DemoError with the system message.
        if (!fs::create_directory(p, ec) && !fs::is_directory(p))
            throw DemoError("Impossibile creare la cartella " + p.string() + ": " + ec.message());
        folders_.push_back(p);
    }
    void keep() { keep_ = true; }

private:
    std::vector<fs::path> files_, folders_;
    bool keep_ = false;
};

// Appends the platform separator, so the configuration values end with one, e.g. "…/app/".
std::string folderValue(const fs::path& folder) {
    return folder.string() + std::string(1, fs::path::preferred_separator);
}

void checkOptions(const DemoOptions& o) {
    if (o.employees < 1 || o.employees > kMaxDemoEmployees)
        throw std::invalid_argument("numero di dipendenti fuori dall'intervallo 1-" +
                                    std::to_string(kMaxDemoEmployees) + ": " +
                                    std::to_string(o.employees));
    if (o.year < kFirstDemoYear || o.year > kLastDemoYear || o.month < 1 || o.month > 12)
        throw std::invalid_argument("mese non valido: " + std::to_string(o.year) + "-" +
                                    std::to_string(o.month) + " (anni dal " +
                                    std::to_string(kFirstDemoYear) + " al " +
                                    std::to_string(kLastDemoYear) + ")");
}

// Runs before anything is created, so a refusal leaves the disk unchanged. Paths whose existence
// cannot be checked count as absent.
void refuseExisting(const fs::path& home, const DemoInstallation& out) {
    std::error_code ec;
    // A plain file at the home path is rejected; a missing home is fine.
    if (fs::exists(home, ec) && !fs::is_directory(home, ec))
        throw DemoError("Il percorso " + home.string() + " esiste e non è una cartella.");
    // Either the configuration or the database marks an earlier installation.
    for (const fs::path& marker : {out.configuration, out.database})
        if (fs::exists(marker, ec))
            throw DemoError("La cartella " + home.string() + " contiene già un'installazione (" +
                            marker.string() +
                            " esiste): nessun file è stato modificato. Scegliere una cartella "
                            "nuova o vuota.");
    // Stray settings or export files would otherwise be replaced, so they are refused as well.
    for (const fs::path& file : {out.companySettings, out.dailyResults, out.periodTotals})
        if (fs::exists(file, ec))
            throw DemoError("Il file " + file.string() +
                            " esiste già: nessun file è stato modificato. Scegliere una cartella "
                            "nuova o vuota.");
}

// Fills out with the created paths and line counts, and registers each created path with created
// so that a failure partway undoes it.
void writeInstallation(DemoInstallation& out, const DemoOptions& options, CreatedPaths& created) {
    const fs::path appFolder = out.home / "app", dbFolder = out.home / "db",
                   exportFolder = out.home / "export";
    created.folder(out.home);
    created.folder(appFolder);
    created.folder(dbFolder);
    created.folder(exportFolder);

    const MonthCalendar cal(options.year, options.month);
    // Build name in the db folder; the final database name appears only after the rename below.
    const fs::path building = dbFolder / ".ZELTO.MDB.creazione";
    {
        std::error_code ec;
        // Errors are ignored: normally neither file exists.
        fs::remove(building, ec); // left by an interrupted run
        fs::remove(fs::path(building.string() + "-journal"), ec);
    }
    // Registered before creation, so a failure while building removes the partial database.
    created.file(building);
    // Opened before the database, so the export files are written in the same pass as the rows.
    ExportFile daily(out.dailyResults), totals(out.periodTotals);
    {
        // The inner block closes the database before the rename.
        db::Database db = db::Database::create(building);
        shell::createAttendanceSchema(db);
        // Must follow the schema creation; the reference tables filled next rely on the columns it
        // adds.
        shell::CaricaCodici(db); // the converter's own tables and the payroll-code columns

        // All rows are written in this single transaction and committed once after the last
        // employee.
        db::Transaction tx(db);
        fillReferenceTables(db, cal);
        EmployeeStatements st(db);

        // Date strings for each day, computed once and reused for every employee; index d - 1
        // holds day d.
        std::vector<std::string> isoDays, compactDays;
        for (int d = 1; d <= cal.days(); ++d) {
            isoDays.push_back(isoDate(cal.serial(d)));
            compactDays.push_back(compactDate(cal.serial(d)));
        }
        const std::string monthEndIso = isoDate(cal.last());
        const std::string monthEndCompact = compactDate(cal.last());

        std::string line;
        // Indexed by variable number; reset per employee and filled from that employee's daily
        // results.
        std::array<long long, shell::kMaxVariable + 1> total{};
        std::array<bool, shell::kMaxVariable + 1> seen{};
        for (int i = 0; i < options.employees; ++i) {
            // A fresh generator per employee: its data depends only on the seed, the index and the
            // month.
            Rng rng(options.seed, static_cast<std::uint64_t>(i));
            const Employee e = makeEmployee(i, cal.first(), rng);
            const EmployeeMonth m = planMonth(e, cal, rng);
            storeEmployee(st, e, m, cal);

            const LineParts parts = lineParts(e);
            // Totals are per employee, so both arrays start empty for each one.
            total.fill(0);
            seen.fill(false);
            for (const DailyResult& r : m.results) {
                const auto day = static_cast<std::size_t>(r.day - 1);
                st.daily
                    .bindAll({std::int64_t{e.id}, std::int64_t{r.variable}, isoDays[day],
                              std::int64_t{r.value}})
                    .run();
                // The same value goes into the database row and the export line.
                appendLine(line, parts, r.variable, compactDays[day], r.value);
                daily.line(line);
                total[static_cast<std::size_t>(r.variable)] += r.value;
                seen[static_cast<std::size_t>(r.variable)] = true;
            }
            // Totals are written in ascending variable order, and only for variables that had at
            // least one daily result.
            for (int v = 1; v <= shell::kMaxVariable; ++v) {
                if (!seen[static_cast<std::size_t>(v)])
                    continue;
                // Narrowed to int for binding and formatting.
                const int sum = static_cast<int>(total[static_cast<std::size_t>(v)]);
                st.monthly
                    .bindAll({std::int64_t{e.id}, std::int64_t{v}, monthEndIso, std::int64_t{sum}})
                    .run();
                appendLine(line, parts, v, monthEndCompact, sum);
                totals.line(line);
            }
        }
        // Committed before the export files, so the rows are complete before any export is
        // published.
        tx.commit();
    }
    // Each export path is registered only after its commit, when it exists at the target.
    daily.commit();
    created.file(out.dailyResults);
    totals.commit();
    created.file(out.periodTotals);
    out.dailyLines = daily.lines();
    out.totalLines = totals.lines();

    std::error_code ec;
    // A failed rename throws; the build file is still registered for removal.
    fs::rename(building, out.database, ec);
    if (ec)
        throw DemoError("Impossibile salvare il database " + out.database.string() + ": " +
                        ec.message());
    // Registered only after the rename has made it exist.
    created.file(out.database);

    // Fixed company settings for the demo; writing them assumes the database is already in place.
    shell::CompanySettings company;
    company.codCliPaghe = "000123";
    company.filiale = "01";
    company.centesimi = false;
    company.cf = "04216370967"; // a company tax number with its check digit
    company.newSpesa = "0780";
    company.newTicket = "0790";
    shell::writeCompanySettings(out.companySettings, company);
    created.file(out.companySettings);

    // Written last: a folder without it is not an installation.
    text::writeLinesPreservingText(out.configuration,
                                   {"Applicazioni       :" + folderValue(appFolder),
                                    "Databases          :" + folderValue(dbFolder),
                                    "Export             :" + folderValue(exportFolder)});
    created.file(out.configuration);
    // Set last, so the count is only reported after all files exist.
    out.employees = static_cast<std::size_t>(options.employees);
}

} // namespace

// March 2024 gives "RISULTATI_202403"; createDemoInstallation appends "_G.TXT" and "_T.TXT".
std::string demoExportStem(int year, int month) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "RISULTATI_%04d%02d", year, month);
    return buf;
}

MonthDay easterSunday(int year) {
    // The anonymous Gregorian computus.
    const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // Worked case: 2011 gives h = 28 and l = 5, so 147 / 31 = 4 and 147 % 31 + 1 = 24, i.e. 24
    // April.
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return {month, day};
}

// Options and existing files are checked before anything is created. The returned value lists
// every path written and the counts of lines and employees.
DemoInstallation createDemoInstallation(const std::filesystem::path& dir,
                                        const DemoOptions& options) {
    checkOptions(options);
    DemoInstallation out;
    std::error_code ec;
    // Relative folders resolve against the current directory; a failure becomes DemoError.
    out.home = fs::absolute(dir, ec).lexically_normal();
    if (ec)
        throw DemoError("Cartella non valida: " + dir.string());
    // A trailing separator leaves an empty file name after normalization, so the parent is taken.
    if (out.home.has_filename() == false && out.home.has_parent_path())
        out.home = out.home.parent_path(); // "demo/" names the folder "demo"
    // Every output path is derived before refuseExisting, which checks these same paths.
    const std::string stem = demoExportStem(options.year, options.month);
    out.configuration = out.home / std::string(shell::kConfigurationFile);
    out.companySettings = out.home / std::string(shell::kCompanyFile);
    out.database = out.home / "db" / std::string(shell::kAttendanceDatabase);
    out.dailyResults = out.home / "export" / (stem + "_G.TXT");
    out.periodTotals = out.home / "export" / (stem + "_T.TXT");
    refuseExisting(out.home, out);

    // Until keep() is reached, the destructor removes everything writeInstallation recorded, also
    // while an exception unwinds.
    CreatedPaths created;
    try {
        writeInstallation(out, options, created);
    } catch (const DemoError&) {
        throw;
    } catch (const std::exception& e) {
        throw DemoError("Impossibile creare l'installazione dimostrativa in " + out.home.string() +
                        ": " + e.what());
    }
    // Reached only after writeInstallation returns, so the created files are kept.
    created.keep();
    return out;
}

} // namespace quilvarte::demo
