#include "db/AccessFile.h"

#include <mdbtools.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>

namespace quilvarte::db {
namespace {

// Values mdbtools formats into a bound buffer (text of at most 255 characters,
// amounts, yes/no) fit its default bind size many times over.
constexpr std::size_t kBindSize = MDB_BIND_SIZE;

// Jet keeps dates between 1/1/100 and 31/12/9999; anything else in a date
// field is a damaged value, not a date.
constexpr double kFirstJetDate = -657434.0;
constexpr double kPastLastJetDate = 2958466.0;

bool sameName(std::string_view a, std::string_view b) {
    return sameIdentifier(a, b);
}

AccessKind kindOf(int jetType) {
    switch (jetType) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return AccessKind::Integer;
    case MDB_FLOAT:
    case MDB_DOUBLE:
        return AccessKind::Real;
    case MDB_MONEY:
    case MDB_NUMERIC:
        return AccessKind::Decimal;
    case MDB_DATETIME:
        return AccessKind::Date;
    case MDB_TEXT:
    case MDB_MEMO:
        return AccessKind::Text;
    default:
        return AccessKind::Unreadable;
    }
}

// Values mdbtools formats itself (exact decimals, text in UTF-8, yes/no) are
// bound to a buffer; fixed-size numbers, dates and memos are read from the
// row's page (a bound memo would be cut at the bind size, or read as empty
// when one of its pages is missing).
bool readThroughBuffer(int jetType) {
    return jetType == MDB_BOOL || jetType == MDB_MONEY || jetType == MDB_NUMERIC ||
           jetType == MDB_TEXT;
}

// A column Access computes from others (ACE "calculated" columns): the file
// holds a cached result in a layout of its own, which mdbtools does not decode.
bool isCalculated(const MdbColumn* column) {
    return mdb_col_get_prop(column, "Expression") != nullptr;
}

// Whether a usage map (the pages a table owns) names a page at or past the end
// of a file of `pageCount` pages: the table's rows were in the part of the file
// that is missing. Type 0 maps hold the bitmap itself, type 1 maps the numbers
// of the pages that hold it. Another type is left to mdbtools' own reading.
bool namesPagesPastTheEnd(MdbHandle* mdb, unsigned char* map, std::size_t size,
                          std::uint32_t pageCount) {
    if (size == 0)
        return false;
    auto anyBitFrom = [](const unsigned char* bits, std::size_t bitCount, std::size_t from) {
        for (std::size_t i = from; i < bitCount; ++i)
            if (bits[i / 8] & (1u << (i % 8)))
                return true;
        return false;
    };
    if (map[0] == 0) {
        if (size < 5)
            return false;
        const auto first = static_cast<std::uint32_t>(mdb_get_int32(map, 1));
        if (first >= pageCount)
            return anyBitFrom(map + 5, (size - 5) * 8, 0);
        return anyBitFrom(map + 5, (size - 5) * 8, pageCount - first);
    }
    if (map[0] != 1)
        return false;
    const auto pageSize = static_cast<std::size_t>(mdb->fmt->pg_size);
    const std::size_t pagesPerMapPage = (pageSize - 4) * 8;
    for (std::size_t i = 0; 1 + 4 * i + 4 <= size; ++i) {
        const auto mapPage =
            static_cast<std::uint32_t>(mdb_get_int32(map, static_cast<int>(1 + 4 * i)));
        if (mapPage == 0)
            continue;
        if (mapPage >= pageCount)
            return true;
        const std::size_t firstCovered = i * pagesPerMapPage;
        if (firstCovered + pagesPerMapPage <= pageCount)
            continue; // every page this part of the map can name is inside the file
        if (mdb_read_alt_pg(mdb, mapPage) != mdb->fmt->pg_size)
            return true;
        const std::size_t from = pageCount > firstCovered ? pageCount - firstCovered : 0;
        if (anyBitFrom(mdb->alt_pg_buf + 4, pagesPerMapPage, from))
            return true;
    }
    return false;
}

std::string two(long v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

// A long value (memo, OLE object, the catalogue's property lists) as the file
// stores it: 12 bytes in the row (a 3-byte length and a byte that says where the
// value is, then the page and row of its first part), and the bytes in the row,
// in one row of another page, or in a chain of such rows, each starting with the
// page and row of the next. Read here rather than through mdbtools, which cuts a
// memo at its bind size and gives an empty value, or loops, when a page is
// missing. The 3-byte length bounds a value to 16 MiB.
struct LongValue {
    std::string bytes;
    const char* fault = nullptr; // what is wrong with it, for the message; null when read whole
};

LongValue readLongValue(MdbHandle* mdb, const unsigned char* field, int length) {
    LongValue value;
    auto damaged = [&value](const char* why) {
        value.fault = why;
        value.bytes.clear();
        return value;
    };
    if (length < MDB_MEMO_OVERHEAD)
        return damaged("è troncato");
    auto* bytes = const_cast<unsigned char*>(field); // mdbtools' readers take non-const buffers
    const auto header = static_cast<std::uint32_t>(mdb_get_int32(bytes, 0));
    const std::uint32_t declared = header & 0x00ffffffu;
    const std::uint32_t where = header >> 24;
    if (where == 0x80) { // in the row itself
        value.bytes.assign(reinterpret_cast<const char*>(field) + MDB_MEMO_OVERHEAD,
                           static_cast<std::size_t>(length - MDB_MEMO_OVERHEAD));
        return value;
    }
    const bool onePage = where == 0x40;
    if (!onePage && where != 0)
        return damaged("ha una forma sconosciuta");
    auto pageRow = static_cast<std::int32_t>(mdb_get_int32(bytes, 4));
    value.bytes.reserve(declared);
    // Every page of a chain adds at least one byte: more pages than bytes is a loop.
    for (std::uint32_t pages = 0;; ++pages) {
        void* page = nullptr;
        int offset = 0;
        std::size_t size = 0;
        if (pageRow == 0 || pages > declared ||
            mdb_find_pg_row(mdb, pageRow, &page, &offset, &size) != 0 ||
            static_cast<const unsigned char*>(page)[0] != MDB_PAGE_DATA)
            return damaged("rimanda a una pagina che manca");
        const char* row = static_cast<const char*>(page) + offset;
        if (onePage) {
            if (size < declared)
                return damaged("è più corto di quanto dichiara");
            value.bytes.assign(row, size);
            return value;
        }
        if (size < 4 || value.bytes.size() + (size - 4) > declared)
            return damaged("non ha la lunghezza che dichiara");
        value.bytes.append(row + 4, size - 4);
        pageRow = static_cast<std::int32_t>(mdb_get_int32(page, offset));
        if (pageRow == 0)
            break;
    }
    if (value.bytes.size() != declared)
        return damaged("non ha la lunghezza che dichiara");
    return value;
}

// Whether a table's rows were in a part of the file that is missing: its usage
// map, or a page it names, lies past the end of a file of `pageCount` pages.
bool runsPastTheEnd(MdbTableDef* def, std::uint32_t pageCount) {
    MdbHandle* mdb = def->entry->mdb;
    if (mdb_read_alt_pg(mdb, def->entry->table_pg) != mdb->fmt->pg_size)
        return true;
    const auto mapRow =
        static_cast<std::uint32_t>(mdb_get_int32(mdb->alt_pg_buf, mdb->fmt->tab_usage_map_offset));
    if ((mapRow >> 8) >= pageCount)
        return true;
    return namesPagesPastTheEnd(mdb, def->usage_map, def->map_sz, pageCount);
}

// Reads the catalogue (the table MSysObjects, on page 2) once before mdbtools
// does: its rows and their property lists must all be in the file. Of rows it
// cannot read mdbtools leaves the tables out, as if the archive lacked them,
// and it loops on a property list whose pages are missing. Says what is wrong.
std::optional<std::string> catalogueFault(MdbHandle* mdb, std::uint32_t pageCount) {
    MdbCatalogEntry objects{};
    objects.mdb = mdb;
    objects.object_type = MDB_TABLE;
    objects.table_pg = 2;
    std::snprintf(objects.object_name, sizeof objects.object_name, "MSysObjects");
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> def(mdb_read_table(&objects),
                                                             mdb_free_tabledef);
    if (!def || !mdb_read_columns(def.get()))
        return "definizione illeggibile";
    if (runsPastTheEnd(def.get(), pageCount))
        return "continua oltre la fine del file";
    MdbColumn* properties = nullptr;
    for (unsigned int i = 0; i < def->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
        if (std::string_view(col->name) == "LvProp")
            properties = col;
    }
    mdb_rewind_table(def.get());
    unsigned int rows = 0;
    while (mdb_fetch_row(def.get())) {
        ++rows;
        if (!properties || properties->cur_value_len <= 0)
            continue;
        LongValue list = readLongValue(mdb, mdb->pg_buf + properties->cur_value_start,
                                       properties->cur_value_len);
        if (list.fault)
            return "riga " + std::to_string(rows) + ", proprietà: " + list.fault;
    }
    if (rows < def->num_rows)
        return "lette " + std::to_string(rows) + " righe delle " + std::to_string(def->num_rows) +
               " dichiarate";
    return std::nullopt;
}
} // namespace

std::string_view accessFormatName(AccessFormat format) {
    switch (format) {
    case AccessFormat::Jet3:
        return "Jet 3";
    case AccessFormat::Jet4:
        return "Jet 4";
    case AccessFormat::Ace:
        return "ACE";
    }
    return "";
}

std::optional<AccessFormat> accessSignature(const std::filesystem::path& path) {
    // "Standard Jet DB" (Jet 3 and 4) or "Standard ACE DB" at byte 4 of the first
    // page; byte 20 tells Jet 3 (0) from the later versions.
    std::ifstream in(path, std::ios::binary);
    std::array<char, 21> head{};
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (in.gcount() < 19)
        return std::nullopt;
    std::string_view sig(head.data() + 4, 15);
    if (sig == "Standard ACE DB")
        return AccessFormat::Ace;
    if (sig != "Standard Jet DB")
        return std::nullopt;
    return head[20] == 0 && in.gcount() == 21 ? AccessFormat::Jet3 : AccessFormat::Jet4;
}

std::string jetDateText(double value) {
    // Whole days from 30/12/1899; the fraction is the time of day, counted
    // forward from midnight also before 1899 (-1.25 is 29/12/1899 at 06:00).
    double whole = std::trunc(value);
    long seconds = std::lround(std::fabs(value - whole) * 86400.0);
    long long days = static_cast<long long>(whole);
    if (seconds >= 86400) {
        // Rounded up to the next midnight: the next day in time, whichever way
        // the day count runs (-1.9999999999 is 29/12/1899 at 23:59:59.99).
        seconds -= 86400;
        days += 1;
    }
    // Civil date from a day count (days since 1970-01-01), proleptic Gregorian.
    long long z = days - 25569 + 719468; // 30/12/1899 is 25569 days before 1/1/1970
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
    std::string year = std::to_string(y);
    while (year.size() < 4)
        year.insert(year.begin(), '0');
    std::string text = year + "-" + two(static_cast<long>(m)) + "-" + two(static_cast<long>(d));
    if (seconds != 0)
        text += " " + two(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
    return text;
}

// ---------------------------------------------------------------- AccessTable

struct AccessTable::State {
    MdbTableDef* def = nullptr;
    std::string name;
    std::string fileName; // for messages
    std::vector<AccessColumn> columns;
    std::vector<int> selected;
    std::vector<std::vector<char>> buffers; // one per column, empty when not bound
    std::vector<int> lengths;
    std::vector<Value> values;
    unsigned int rowsRead = 0;
    // Which columns of the current row are null, worked out only when a text
    // is empty: mdbtools gives an empty text and a null the same length, 0.
    std::vector<MdbField> fields;
    std::vector<bool> nulls;
    bool nullsKnown = false;

    ~State() {
        if (def) {
            // Unbind before freeing: mdbtools keeps the pointers in its columns.
            for (unsigned int i = 0; i < def->num_cols; ++i) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
                col->bind_ptr = nullptr;
                col->len_ptr = nullptr;
            }
            mdb_free_tabledef(def);
        }
    }

    MdbColumn* column(int i) const {
        return static_cast<MdbColumn*>(g_ptr_array_index(def->columns, static_cast<guint>(i)));
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw DatabaseError("Archivio Access " + fileName + ", tabella " + name + ": " + what);
    }

    [[noreturn]] void failDamaged(const AccessColumn& c, const std::string& what) const {
        fail("il valore del campo " + c.name + " alla riga " + std::to_string(rowsRead) + " " +
             what + ": il file è danneggiato o incompleto");
    }

    bool isNull(int i) {
        if (!nullsKnown) {
            MdbHandle* mdb = def->entry->mdb;
            int start = 0;
            std::size_t size = 0;
            // mdb_fetch_row has just read the row before cur_row, on the page in pg_buf.
            if (mdb_find_row(mdb, static_cast<int>(def->cur_row) - 1, &start, &size) != 0)
                fail("la riga " + std::to_string(rowsRead) +
                     " non si può leggere: il file è danneggiato");
            fields.resize(def->num_cols);
            // The low 13 bits of a row's start are its offset; the top ones are flags.
            const int count = mdb_crack_row(def, start & 0x1fff, size, fields.data());
            nulls.assign(def->num_cols, false);
            for (int k = 0; k < count; ++k) {
                const MdbField& field = fields[static_cast<std::size_t>(k)];
                if (field.colnum >= 0 && static_cast<unsigned int>(field.colnum) < def->num_cols)
                    nulls[static_cast<std::size_t>(field.colnum)] = field.is_null != 0;
            }
            nullsKnown = true;
        }
        return nulls[static_cast<std::size_t>(i)];
    }

    std::string readMemo(const AccessColumn& c, int start, int length) const {
        MdbHandle* mdb = def->entry->mdb;
        LongValue memo = readLongValue(mdb, mdb->pg_buf + start, length);
        if (memo.fault)
            failDamaged(c, memo.fault);
        if (memo.bytes.empty())
            return {};
        // UCS-2 (possibly compressed) or the code page of Jet 3: at most three
        // bytes of UTF-8 for each byte stored.
        std::string text(memo.bytes.size() * 3 + 4, '\0');
        const int written =
            mdb_unicode2ascii(mdb, memo.bytes.data(), memo.bytes.size(), text.data(), text.size());
        text.resize(static_cast<std::size_t>(std::max(written, 0)));
        return text;
    }

    void bindSelected() {
        for (unsigned int i = 0; i < def->num_cols; ++i) {
            column(static_cast<int>(i))->bind_ptr = nullptr;
            column(static_cast<int>(i))->len_ptr = nullptr;
        }
        buffers.assign(columns.size(), {});
        lengths.assign(columns.size(), 0);
        for (int i : selected) {
            if (!readThroughBuffer(columns[static_cast<std::size_t>(i)].jetType))
                continue;
            auto& buffer = buffers[static_cast<std::size_t>(i)];
            buffer.assign(kBindSize, '\0');
            mdb_bind_column(def, i + 1, buffer.data(), &lengths[static_cast<std::size_t>(i)]);
        }
    }

    Value read(int i) {
        const AccessColumn& c = columns[static_cast<std::size_t>(i)];
        MdbColumn* col = column(i);
        MdbHandle* mdb = def->entry->mdb;
        if (readThroughBuffer(c.jetType)) {
            int length = lengths[static_cast<std::size_t>(i)];
            const char* text = buffers[static_cast<std::size_t>(i)].data();
            if (c.jetType == MDB_BOOL)
                return std::int64_t{text[0] == '1' ? 1 : 0};
            if (length <= 0) {
                // Access tells an empty text from a missing one; so does the copy.
                if (c.jetType == MDB_TEXT && !isNull(i))
                    return std::string();
                return null();
            }
            if (static_cast<std::size_t>(length) >= kBindSize - 1)
                fail("il valore del campo " + c.name + " alla riga " + std::to_string(rowsRead) +
                     " è troppo lungo");
            return std::string(text, static_cast<std::size_t>(length));
        }
        if (col->cur_value_len <= 0) {
            if (c.jetType == MDB_MEMO && !isNull(i))
                return std::string();
            return null();
        }
        const int start = col->cur_value_start;
        switch (c.jetType) {
        case MDB_BYTE:
            return std::int64_t{mdb_get_byte(mdb->pg_buf, start)};
        case MDB_INT:
            return std::int64_t{static_cast<std::int16_t>(mdb_get_int16(mdb->pg_buf, start))};
        case MDB_LONGINT:
            return std::int64_t{static_cast<std::int32_t>(mdb_get_int32(mdb->pg_buf, start))};
        case MDB_FLOAT:
            return static_cast<double>(mdb_get_single(mdb->pg_buf, start));
        case MDB_DOUBLE:
            return mdb_get_double(mdb->pg_buf, start);
        case MDB_DATETIME: {
            const double date = mdb_get_double(mdb->pg_buf, start);
            if (!(date >= kFirstJetDate && date < kPastLastJetDate))
                failDamaged(c, "non è una data");
            return jetDateText(date);
        }
        case MDB_MEMO:
            return readMemo(c, start, col->cur_value_len);
        default:
            fail("il campo " + c.name + " ha un tipo che non si può leggere");
        }
    }
};

AccessTable::AccessTable(std::unique_ptr<State> state) : state_(std::move(state)) {}
AccessTable::AccessTable(AccessTable&&) noexcept = default;
AccessTable& AccessTable::operator=(AccessTable&&) noexcept = default;
AccessTable::~AccessTable() = default;

const std::string& AccessTable::name() const {
    return state_->name;
}

const std::vector<AccessColumn>& AccessTable::columns() const {
    return state_->columns;
}

int AccessTable::columnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < state_->columns.size(); ++i)
        if (sameName(state_->columns[i].name, name))
            return static_cast<int>(i);
    return -1;
}

void AccessTable::select(const std::vector<int>& columns) {
    for (int i : columns) {
        if (i < 0 || static_cast<std::size_t>(i) >= state_->columns.size())
            state_->fail("campo " + std::to_string(i) + " inesistente");
        const AccessColumn& c = state_->columns[static_cast<std::size_t>(i)];
        if (c.calculated)
            state_->fail("il campo " + c.name +
                         " è calcolato da Access a partire da altri campi e non si può leggere");
        if (c.kind == AccessKind::Unreadable)
            state_->fail("il campo " + c.name + " ha un tipo che non si può leggere");
    }
    state_->selected = columns;
    state_->bindSelected();
}

bool AccessTable::next() {
    State& s = *state_;
    if (!mdb_fetch_row(s.def)) {
        // The table definition counts its rows: fewer found means pages that
        // could not be read, and a copy that silently lacks rows. The count is
        // not kept exactly (ACE files with calculated columns hold more rows
        // than they declare), so only a shortfall is a fault.
        if (s.rowsRead < s.def->num_rows)
            s.fail("lette " + std::to_string(s.rowsRead) + " righe delle " +
                   std::to_string(s.def->num_rows) +
                   " che la tabella dichiara: il file è danneggiato o incompleto");
        return false;
    }
    ++s.rowsRead;
    s.nullsKnown = false;
    for (int i : s.selected)
        s.values[static_cast<std::size_t>(i)] = s.read(i);
    return true;
}

const Value& AccessTable::value(int column) const {
    return state_->values.at(static_cast<std::size_t>(column));
}

std::uint32_t AccessTable::page() const {
    return state_->def->cur_phys_pg;
}

std::string_view AccessTable::pageBytes() const {
    const MdbHandle* mdb = state_->def->entry->mdb;
    return {reinterpret_cast<const char*>(mdb->pg_buf),
            static_cast<std::size_t>(mdb->fmt->pg_size)};
}

void AccessTable::skipRestOfPage(unsigned int rows) {
    MdbHandle* mdb = state_->def->entry->mdb;
    state_->def->cur_row = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
    state_->rowsRead += rows;
}

std::optional<std::vector<std::uint32_t>> AccessTable::mappedPages() const {
    MdbTableDef* def = state_->def;
    MdbHandle* mdb = def->entry->mdb;
    unsigned char* map = def->usage_map;
    const int size = def->map_sz;
    if (!map || size < 1 || mdb->f->db_key != 0)
        return std::nullopt;
    std::vector<std::uint32_t> pages;
    if (map[0] == 0) {
        // A first page and a bitmap of the pages from it.
        if (size < 5)
            return pages;
        const auto first = static_cast<std::uint32_t>(mdb_get_int32(map, 1));
        for (int bit = 0; bit < (size - 5) * 8; ++bit)
            if (map[5 + bit / 8] & (1 << (bit % 8)))
                pages.push_back(first + static_cast<std::uint32_t>(bit));
        return pages;
    }
    if (map[0] != 1)
        return std::nullopt;
    // The pages of bitmaps, each covering (page size - 4) * 8 pages from page 0 on.
    const auto perMapPage = static_cast<std::uint32_t>((mdb->fmt->pg_size - 4) * 8);
    for (int m = 0; m < (size - 1) / 4; ++m) {
        const auto mapPage = static_cast<unsigned long>(mdb_get_int32(map, 1 + m * 4));
        if (mapPage == 0)
            continue;
        if (mdb_read_alt_pg(mdb, mapPage) != mdb->fmt->pg_size)
            return std::nullopt;
        const unsigned char* bits = mdb->alt_pg_buf + 4;
        for (std::uint32_t bit = 0; bit < perMapPage; ++bit)
            if (bits[bit / 8] & (1 << (bit % 8)))
                pages.push_back(static_cast<std::uint32_t>(m) * perMapPage + bit);
    }
    return pages;
}

std::uint32_t AccessTable::definitionPage() const {
    return static_cast<std::uint32_t>(state_->def->entry->table_pg);
}

void AccessTable::continueAt(std::uint32_t page, int rowsCounted) {
    // The next fetch finds the current page read to its end and looks in the
    // page map for the first page after `page - 1`.
    MdbTableDef* def = state_->def;
    def->cur_pg_num = 1;
    def->cur_phys_pg = page > 0 ? page - 1 : 0;
    def->cur_row = std::numeric_limits<unsigned int>::max();
    state_->rowsRead =
        static_cast<unsigned int>(static_cast<long long>(state_->rowsRead) + rowsCounted);
}

std::string AccessTable::shape() const {
    // Raised whenever this reader turns the same bytes into other values: rows
    // kept from an earlier copy were read by the earlier code.
    constexpr int kDecodingRevision = 1;
    const MdbTableDef* def = state_->def;
    const MdbHandle* mdb = def->entry->mdb;
    std::string s = std::to_string(kDecodingRevision) + ";" + std::to_string(mdb->f->jet_version) +
                    ";" + std::to_string(mdb->f->code_page) + ";" +
                    std::to_string(mdb->fmt->pg_size) + ";" + std::to_string(def->num_cols) + ";" +
                    std::to_string(def->num_var_cols);
    for (unsigned int i = 0; i < def->num_cols; ++i) {
        const MdbColumn* c = state_->column(static_cast<int>(i));
        for (long v : {long{c->col_type}, long{c->col_size}, long{c->is_fixed}, long{c->col_num},
                       long{c->col_prec}, long{c->col_scale}, long{c->fixed_offset},
                       long{c->var_col_num}, long{c->row_col_num}})
            s += "," + std::to_string(v);
        s += std::string(";") + c->name;
    }
    return s;
}

// ---------------------------------------------------------------- AccessFile

struct AccessFile::State {
    MdbHandle* mdb = nullptr;
    std::filesystem::path path;
    AccessFormat format = AccessFormat::Jet4;
    std::vector<std::string> tables;
    // Their catalogue entries, read once at opening and owned by the handle.
    // mdbtools' look-up by name reads (and parses) the whole catalogue again at
    // each call, and frees the entries the tables opened before it point to.
    std::vector<MdbCatalogEntry*> entries;
    std::uint32_t pageCount = 0;

    ~State() {
        if (mdb)
            mdb_close(mdb);
    }
};

AccessFile::AccessFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
AccessFile::AccessFile(AccessFile&&) noexcept = default;
AccessFile& AccessFile::operator=(AccessFile&&) noexcept = default;
AccessFile::~AccessFile() = default;

AccessFile AccessFile::open(const std::filesystem::path& path) {
    const std::string name = path.string();
    auto format = accessSignature(path);
    if (!format)
        throw DatabaseError("Il file " + name + " non è un database Access");
    auto state = std::make_unique<State>();
    state->path = path;
    state->format = *format;
    state->mdb = mdb_open(name.c_str(), MDB_NOFLAGS);
    if (!state->mdb)
        throw DatabaseError("Il database Access " + name +
                            " non si può aprire: il file è danneggiato o di una versione "
                            "sconosciuta");
    // Jet 4 pages encoded with the file's key are decoded by mdbtools; the
    // password encryption of ACE files is not, and would read as garbage.
    if (*format == AccessFormat::Ace && state->mdb->f->db_key != 0)
        throw DatabaseError("Il database Access " + name +
                            " è cifrato con una password: Quilvarte non può leggerlo. "
                            "Occorre un archivio senza password.");
    // An Access file is made of whole pages. One cut short (an interrupted copy,
    // a full disk) lacks the pages past the cut, which mdbtools reads as empty
    // or skips in silence: rows would go missing or come back all null.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        throw DatabaseError("Il database Access " + name + " non si può leggere: " + ec.message());
    const auto pageSize = static_cast<std::uintmax_t>(state->mdb->fmt->pg_size);
    if (size % pageSize != 0)
        throw DatabaseError("Il database Access " + name +
                            " non si può leggere: la sua lunghezza (" + std::to_string(size) +
                            " byte) non è fatta di pagine intere da " + std::to_string(pageSize) +
                            " byte, quindi il file è danneggiato o incompleto; ripristinarlo da "
                            "una copia.");
    state->pageCount = static_cast<std::uint32_t>(size / pageSize);
    if (auto fault = catalogueFault(state->mdb, state->pageCount))
        throw DatabaseError("Il database Access " + name +
                            " non si può leggere: il file è danneggiato o incompleto (elenco "
                            "delle tabelle: " +
                            *fault + "); ripristinarlo da una copia.");
    GPtrArray* catalog = mdb_read_catalog(state->mdb, MDB_TABLE);
    if (!catalog)
        throw DatabaseError("Il database Access " + name +
                            " non si può leggere: l'elenco delle tabelle è danneggiato (o il "
                            "file è cifrato)");
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (mdb_is_user_table(entry)) {
            state->tables.emplace_back(entry->object_name);
            state->entries.push_back(entry);
        }
    }
    return AccessFile(std::move(state));
}

const std::filesystem::path& AccessFile::path() const {
    return state_->path;
}

AccessFormat AccessFile::format() const {
    return state_->format;
}

std::vector<std::string> AccessFile::tableNames() const {
    return state_->tables;
}

std::optional<std::string> AccessFile::findTable(std::string_view name) const {
    for (const auto& t : state_->tables)
        if (sameName(t, name))
            return t;
    return std::nullopt;
}

AccessTable AccessFile::table(std::string_view name) const {
    std::size_t at = 0;
    while (at < state_->tables.size() && !sameName(state_->tables[at], name))
        ++at;
    const std::string fileName = state_->path.string();
    if (at == state_->tables.size())
        throw DatabaseError("Nel database Access " + fileName + " manca la tabella " +
                            std::string(name));
    auto table = std::make_unique<AccessTable::State>();
    table->name = state_->tables[at];
    table->fileName = fileName;
    table->def = mdb_read_table(state_->entries[at]);
    if (!table->def || !mdb_read_columns(table->def))
        table->fail("la definizione della tabella non si può leggere: il file è danneggiato o "
                    "incompleto");
    if (runsPastTheEnd(table->def, state_->pageCount))
        table->fail("le righe della tabella continuano oltre la fine del file: il file è "
                    "danneggiato o incompleto");
    mdb_rewind_table(table->def);
    std::vector<int> readable;
    for (unsigned int i = 0; i < table->def->num_cols; ++i) {
        MdbColumn* col = table->column(static_cast<int>(i));
        AccessColumn c{col->name, kindOf(col->col_type), col->col_type};
        // The cached result of a calculated column is not the plain value its
        // type says: reading it as one gives nulls and zeros.
        if (isCalculated(col)) {
            c.kind = AccessKind::Unreadable;
            c.calculated = true;
        }
        if (c.kind != AccessKind::Unreadable)
            readable.push_back(static_cast<int>(i));
        table->columns.push_back(std::move(c));
    }
    table->values.assign(table->columns.size(), null());
    AccessTable result(std::move(table));
    result.select(readable);
    return result;
}

} // namespace quilvarte::db
