/*
 * Holds the rows of PAGHE in memory and answers duplicate checks, reads and ordered walks over
 * them. add() interns the person (identifier plus badge) and the employee (the ten repeated
 * texts), checks the key against the person's own hash table, then stores a 24-byte row in a
 * block, packed when the day, date and result allow it and loose (texts in the arena) otherwise.
 * remove() and rollBack() flag rows as deleted and rebuild the runs and key tables they affect,
 * and every change bumps the version, which the cached key order and badge and identifier maps
 * compare against before reuse.
 */
#include "shell/WorkTable.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#include "text/Utf8.h"

namespace quilvarte::shell {
namespace {

// Each loose text's length is stored in one byte ahead of the texts, so add() refuses longer
// texts.
constexpr std::size_t kMaxText = 255; // a row's day, date and result fit a byte's length

// The identifier's eight raw bytes come first, so the badge always starts at the same place and no
// two (identifier, badge) pairs give the same key.
std::string personKey(std::int64_t id, std::string_view badge) {
    std::string key(reinterpret_cast<const char*>(&id), sizeof id);
    key.append(badge);
    return key;
}

} // namespace

// Texts are appended in columnsOf() order and ends_ keeps each one's end offset; add() refuses
// sets over kMaxTexts bytes, so every end fits 16 bits.
WorkEmployee::WorkEmployee(const WorkRowValues& row) : id_(row.IDDipendente), ends_{} {
    std::size_t i = 0;
    for (std::string_view t : columnsOf(row)) {
        texts_ += t;
        ends_[i++] = static_cast<std::uint16_t>(texts_.size());
    }
}

std::array<std::string_view, 10> WorkEmployee::columnsOf(const WorkRowValues& v) {
    return {v.NumeroBadge, v.CodiceFiscale, v.CodiceMeccano, v.Nominativo, v.Reparto,
            v.Matricola,   v.Funzione,      v.Livello,       v.DesAzienda, v.CodiceMeccano2};
}

namespace {

// The employee's text columns, in the order columnsOf() gives them.
constexpr std::array<WorkColumn, 10> kEmployeeColumns = {
    WorkColumn::NumeroBadge,   WorkColumn::CodiceFiscale, WorkColumn::CodiceMeccano,
    WorkColumn::Nominativo,    WorkColumn::Reparto,       WorkColumn::Matricola,
    WorkColumn::Funzione,      WorkColumn::Livello,       WorkColumn::DesAzienda,
    WorkColumn::CodiceMeccano2};

// Text i of an employee's string, whose texts end at `ends`.
std::string_view slice(std::string_view texts, const std::array<std::uint16_t, 10>& ends,
                       std::size_t i) {
    // Text 0 starts at offset 0, and each later one starts where the one before it ends.
    const std::size_t from = i == 0 ? 0 : ends[i - 1];
    return texts.substr(from, ends[i] - from);
}

} // namespace

// The column's position in kEmployeeColumns picks the slice; IDDipendente and the per-row columns
// are not in that list and give an empty view.
std::string_view WorkEmployee::column(WorkColumn c) const {
    const auto it = std::find(kEmployeeColumns.begin(), kEmployeeColumns.end(), c);
    if (it == kEmployeeColumns.end())
        return {};
    return slice(texts_, ends_, static_cast<std::size_t>(it - kEmployeeColumns.begin()));
}

// Both the identifier and all ten texts must match, so a changed name or department makes a new
// employee for the same person.
bool WorkEmployee::sameAs(const WorkRowValues& v) const {
    if (v.IDDipendente != id_)
        return false;
    const auto columns = columnsOf(v);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (slice(texts_, ends_, i) != columns[i])
            return false;
    return true;
}

std::size_t WorkRows::PersonRows::size() const {
    std::size_t n = 0;
    for (const Run& r : runs_)
        n += r.count;
    return n;
}

// Extends the last run when the row directly follows it: runs {10,3} cover 10 to 12, appending 13
// gives {10,4}, and appending 20 then adds {20,1}.
void WorkRows::Person::append(RowId row) {
    if (!runs.empty() && runs.back().first + runs.back().count == row)
        ++runs.back().count;
    else
        runs.push_back({row, 1});
}

// Splits the run that holds the row: erasing 11 from {10,4} leaves {10,1} and {12,2}. Erasing a
// run's first or last row shrinks it, erasing its only row removes it, and a row in no run changes
// nothing.
void WorkRows::Person::erase(RowId row) {
    for (auto it = runs.begin(); it != runs.end(); ++it) {
        if (row < it->first || row >= it->first + it->count)
            continue;
        const Run before{it->first, row - it->first};
        const Run after{row + 1, it->first + it->count - row - 1};
        if (before.count > 0 && after.count > 0) {
            *it = before;
            runs.insert(it + 1, after);
        } else if (before.count > 0) {
            *it = before;
        } else if (after.count > 0) {
            *it = after;
        } else {
            runs.erase(it);
        }
        return;
    }
}

WorkRows::WorkRows() = default;

namespace {

// The eight digits of a date "AAAAMMGG" as a number, when the date is that.
std::optional<std::uint32_t> packedDate(std::string_view d) {
    // Any eight ASCII digits pack, whether or not they form a calendar date; eight digits stay
    // below 100,000,000 and fit 32 bits.
    if (d.size() != 8)
        return std::nullopt;
    std::uint32_t n = 0;
    for (char c : d) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return n;
}

// The eight digits of a packed date.
std::string_view dateText(std::uint32_t n, WorkRows::DateRoom& room) {
    // Writes the digits right to left, padding with zeros: 123 gives "00000123".
    for (std::size_t i = room.size(); i-- > 0; n /= 10)
        room[i] = static_cast<char>('0' + n % 10);
    return {room.data(), room.size()};
}

// "GG/MM/AA" of the date "AAAAMMGG", as the standard layout makes Dataris.
std::string_view datarisOf(std::string_view d, WorkRows::DateRoom& room) {
    // Takes digits 6-7, 4-5 and 2-3 of the text: "12345678" gives "78/56/34".
    room = {d[6], d[7], '/', d[4], d[5], '/', d[2], d[3]};
    return {room.data(), room.size()};
}

// The date of a key that packs: eight digits, and Dataris the same day.
std::optional<std::uint32_t> packedKeyDate(std::string_view datarisultato,
                                           std::string_view dataris) {
    const auto d = packedDate(datarisultato);
    WorkRows::DateRoom room;
    // The key packs only when Dataris is exactly what datarisOf() rebuilds, so a packed row can
    // write both texts again from its number: "12345678" with "78/56/34" packs, while any other
    // Dataris leaves the key loose.
    if (!d || datarisOf(datarisultato, room) != dataris)
        return std::nullopt;
    return d;
}

std::size_t mix(std::size_t h, std::size_t v) {
    // Folds v into h with shifts of h, so the same parts in another order give another hash.
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

} // namespace

// Absent when the row had none, from the side table when it did not fit 32 bits, otherwise from
// the row itself.
std::optional<std::int64_t> WorkRows::ordinamento(RowId row) const {
    const Row& r = row_(row);
    if (!(r.flags & kHasOrdinamento))
        return std::nullopt;
    if (r.flags & kWideOrdinamento)
        return wideOrdinamento_.at(row);
    return r.ordinamento;
}

std::string_view WorkRows::looseText(const Row& r, int which) const {
    // For a loose row, date is an offset into the arena; storeTexts() never lets a row's texts
    // cross a block, so one block holds them all.
    const char* at = textBlocks_[r.date / kTextBlock].get() + r.date % kTextBlock;
    const auto* length = reinterpret_cast<const std::uint8_t*>(at);
    std::size_t offset = 3;
    // Three length bytes lead, then the texts in order Datarisultato, Dataris, Risultato: with
    // lengths 8, 8 and 2 the result starts at offset 3 + 8 + 8 = 19.
    for (int i = 0; i < which; ++i)
        offset += length[i];
    return {at + offset, length[which]};
}

std::string_view WorkRows::datarisultato(RowId row, DateRoom& room) const {
    const Row& r = row_(row);
    // The packed view points into room, so it stays valid only while the caller's room does.
    return r.flags & kLoose ? looseText(r, 0) : dateText(r.date, room);
}

std::string_view WorkRows::dataris(RowId row, DateRoom& room) const {
    const Row& r = row_(row);
    if (r.flags & kLoose)
        return looseText(r, 1);
    // The digits are only read while datarisOf() copies them into room, so a local buffer is
    // enough.
    DateRoom digits;
    return datarisOf(dateText(r.date, digits), room);
}

std::string WorkRows::datarisultato(RowId row) const {
    DateRoom room;
    return std::string(datarisultato(row, room));
}

std::string WorkRows::dataris(RowId row) const {
    DateRoom room;
    return std::string(dataris(row, room));
}

std::string_view WorkRows::risultato(RowId row) const {
    const Row& r = row_(row);
    if (r.flags & kLoose)
        return looseText(r, 2);
    // A packed result sits in the row itself, up to six bytes.
    return {r.result.data(), r.resultLength};
}

std::uint32_t WorkRows::storeTexts(std::string_view a, std::string_view b, std::string_view c) {
    const std::size_t total = 3 + a.size() + b.size() + c.size();
    // A row's texts never straddle two blocks.
    if (textUsed_ % kTextBlock + total > kTextBlock || textBlocks_.empty())
        textUsed_ = textBlocks_.size() * kTextBlock;
    // When the texts don't fit the rest of the block, textUsed_ jumps to the start of a new block;
    // the jump also allocates the first block.
    if (textUsed_ / kTextBlock == textBlocks_.size())
        textBlocks_.push_back(std::make_unique_for_overwrite<char[]>(kTextBlock));
    char* out = textBlocks_.back().get() + textUsed_ % kTextBlock;
    *out++ = static_cast<char>(a.size());
    *out++ = static_cast<char>(b.size());
    *out++ = static_cast<char>(c.size());
    for (std::string_view t : {a, b, c}) {
        // An empty view may have no data pointer, so memcpy is not given one.
        if (!t.empty())
            std::memcpy(out, t.data(), t.size());
        out += t.size();
    }
    // add() refuses rows once the arena nears 32 bits, so the offset fits the row's date field.
    const auto at = static_cast<std::uint32_t>(textUsed_);
    textUsed_ += total;
    return at;
}

std::optional<WorkRows::PersonId> WorkRows::person(std::int64_t id, std::string_view badge) const {
    // Finds any person interned since the last clear(), whether or not it still has live rows.
    if (const auto it = personIndex_.find(personKey(id, badge)); it != personIndex_.end())
        return it->second;
    return std::nullopt;
}

std::uint32_t WorkRows::internPerson(std::int64_t id, std::string_view badge) {
    // The export lists an employee's rows together: the last employee's person
    // is the usual answer.
    if (lastEmployee_) {
        // Checks only the person of the most recently matched employee before falling back to the
        // index.
        const std::uint32_t p = employeePerson_[*lastEmployee_];
        if (persons_[p].id == id && persons_[p].badge == badge)
            return p;
    }
    auto [it, added] =
        personIndex_.try_emplace(personKey(id, badge), static_cast<std::uint32_t>(persons_.size()));
    // A new key takes the next person index; an existing one keeps its first index.
    if (added)
        persons_.push_back({id, std::string(badge), {}, {}, 0});
    return it->second;
}

std::uint32_t WorkRows::internEmployee(const WorkRowValues& v, std::uint32_t person) {
    if (lastEmployee_ && employees_[*lastEmployee_].sameAs(v))
        return *lastEmployee_;
    // Hashes the identifier and the ten texts; distinct sets may share a hash, so equal_range is
    // walked and sameAs() confirms each candidate.
    std::size_t h = std::hash<std::int64_t>{}(v.IDDipendente);
    for (std::string_view part : WorkEmployee::columnsOf(v))
        h = mix(h, std::hash<std::string_view>{}(part));
    for (auto [it, end] = employeeIndex_.equal_range(h); it != end; ++it)
        if (employees_[it->second].sameAs(v)) {
            lastEmployee_ = it->second;
            return it->second;
        }
    const auto index = static_cast<std::uint32_t>(employees_.size());
    employees_.emplace_back(v);
    // The person is recorded only when the employee is new; a matched employee keeps the person it
    // was first interned with.
    employeePerson_.push_back(person);
    employeeIndex_.emplace(h, index);
    lastEmployee_ = index;
    return index;
}

std::size_t WorkRows::keyHash(const Key& k) {
    const std::size_t h = static_cast<std::size_t>(static_cast<std::uint32_t>(k.codice));
    // Packed keys hash by day number and loose ones by their two texts, so a key and a row match
    // only when both were hashed the same way.
    if (k.date)
        return mix(h, *k.date * 0x9e3779b1ULL);
    return mix(mix(h, std::hash<std::string_view>{}(k.datarisultato)),
               std::hash<std::string_view>{}(k.dataris));
}

// Only the rows of the key's person are in its table.
bool WorkRows::sameKey(RowId row, const Key& k) const {
    const Row& r = row_(row);
    if ((r.flags & kDeleted) || r.codice != k.codice)
        return false;
    // A packed row and a packing key compare by number; any other pair compares the rebuilt texts.
    if (!(r.flags & kLoose) && k.date)
        return r.date == *k.date;
    return datarisultato(row) == k.datarisultato && dataris(row) == k.dataris;
}

void WorkRows::insertKey(Person& person, RowId row) {
    const Row& r = row_(row);
    Key k{r.codice, std::nullopt, {}, {}};
    std::string datarisultatoText, datarisText;
    if (!(r.flags & kLoose)) {
        k.date = r.date;
    } else {
        // A loose row whose day and date would pack hashes as a packed one.
        datarisultatoText = datarisultato(row);
        datarisText = dataris(row);
        k.datarisultato = datarisultatoText;
        k.dataris = datarisText;
        // Setting date here makes a loose row that was only too long to pack in its result hash
        // like a packed key, so add() probes the slot where it lies.
        k.date = packedKeyDate(datarisultatoText, datarisText);
    }
    // Keys always has a power-of-two size from growKeys(), so the mask wraps the linear probe; a
    // slot holds row + 1 so that 0 can mark it empty.
    const std::size_t mask = person.keys.size() - 1;
    std::size_t at = keyHash(k) & mask;
    while (person.keys[at] != 0)
        at = (at + 1) & mask;
    person.keys[at] = row + 1;
    ++person.keysUsed;
}

void WorkRows::growKeys(Person& person) {
    // Deleted rows keep their slots until the table grows or is rebuilt: a
    // deleted row never matches a key.
    if (!person.keys.empty() && (person.keysUsed + 1) * 4 <= person.keys.size() * 3)
        return;
    // Rebuilding keeps only live rows, which drops the slots of deleted ones, and the size never
    // shrinks below the current one. For example, size 16 with 12 slots used: 13 × 4 = 52 > 48
    // triggers a grow, and 12 live rows give 13 × 2 = 26 > 16, so size becomes 32.
    const std::size_t live = PersonRows(person.runs).size();
    std::size_t size = std::max<std::size_t>(16, person.keys.size());
    while ((live + 1) * 2 > size)
        size *= 2;
    person.keys.assign(size, 0);
    person.keysUsed = 0;
    for (RowId r : PersonRows(person.runs))
        insertKey(person, r);
}

WorkRows::Refusal WorkRows::add(const WorkRowValues& v, RowId* added) {
    // All length and range checks come before anything is changed, so a refused row leaves the
    // rows as they were.
    if (v.Datarisultato.size() > kMaxText || v.Dataris.size() > kMaxText ||
        v.Risultato.size() > kMaxText)
        return Refusal::TooLong;
    std::size_t texts = 0;
    for (std::string_view t : WorkEmployee::columnsOf(v))
        texts += t.size();
    if (texts > WorkEmployee::kMaxTexts)
        return Refusal::TooLong;
    if (v.Codice < std::numeric_limits<std::int32_t>::min() ||
        v.Codice > std::numeric_limits<std::int32_t>::max())
        return Refusal::OutOfRange;
    // Row ids must stay below the 32-bit maximum because key slots hold id + 1, and the arena must
    // leave room for a row's largest texts plus a skipped block.
    if (size_ >= std::numeric_limits<std::uint32_t>::max() - 1 ||
        textUsed_ + 3 * kMaxText + 3 + kTextBlock >= std::numeric_limits<std::uint32_t>::max())
        return Refusal::TooMany;

    const std::uint32_t personId = internPerson(v.IDDipendente, v.NumeroBadge);
    Person& person = persons_[personId];
    // Runs before the probe so the table has space for this row and its mask is final.
    growKeys(person);
    const Key k{static_cast<std::int32_t>(v.Codice), packedKeyDate(v.Datarisultato, v.Dataris),
                v.Datarisultato, v.Dataris};
    const std::size_t mask = person.keys.size() - 1;
    // Probes until an empty slot; a duplicate is refused before the row is stored.
    for (std::size_t at = keyHash(k) & mask; person.keys[at] != 0; at = (at + 1) & mask)
        if (sameKey(person.keys[at] - 1, k))
            return Refusal::Duplicate;

    const auto id = static_cast<RowId>(size_);
    // A block is allocated only when size_ reaches a block boundary with no block there yet;
    // blocks kept after a roll-back are reused.
    if (size_ % kRowsPerBlock == 0 && size_ / kRowsPerBlock == rowBlocks_.size())
        rowBlocks_.push_back(std::make_unique_for_overwrite<Row[]>(kRowsPerBlock));
    Row& r = row_(id);
    // Clears the row, since blocks are allocated without initialising it.
    r = Row{};
    r.employee = internEmployee(v, personId);
    r.codice = k.codice;
    if (v.Ordinamento) {
        r.flags |= kHasOrdinamento;
        if (*v.Ordinamento < std::numeric_limits<std::int32_t>::min() ||
            *v.Ordinamento > std::numeric_limits<std::int32_t>::max()) {
            r.flags |= kWideOrdinamento;
            wideOrdinamento_[id] = *v.Ordinamento;
        } else {
            r.ordinamento = static_cast<std::int32_t>(*v.Ordinamento);
        }
    }
    // Packs only when the key packs and the result fits the six bytes in the row; otherwise all
    // three texts go to the arena.
    if (k.date && v.Risultato.size() <= r.result.size()) {
        r.date = *k.date;
        std::copy(v.Risultato.begin(), v.Risultato.end(), r.result.begin());
        r.resultLength = static_cast<std::uint8_t>(v.Risultato.size());
    } else {
        r.flags |= kLoose;
        r.date = storeTexts(v.Datarisultato, v.Dataris, v.Risultato);
    }
    ++size_;
    ++live_;
    person.append(id);
    insertKey(person, id);
    changed();
    if (added)
        *added = id;
    return Refusal::None;
}

bool WorkRows::remove(RowId row) {
    if (!live(row))
        return false;
    // The row's key slot stays in the person's table; sameKey() skips deleted rows until
    // growKeys() rebuilds the table.
    row_(row).flags |= kDeleted;
    --live_;
    persons_[person(row)].erase(row);
    // Kept so that rollBack() can bring the row back.
    deleted_.push_back(row);
    changed();
    return true;
}

void WorkRows::clear() {
    rowBlocks_.clear();
    textBlocks_.clear();
    size_ = live_ = textUsed_ = 0;
    wideOrdinamento_.clear();
    persons_.clear();
    personIndex_.clear();
    employees_.clear();
    employeePerson_.clear();
    employeeIndex_.clear();
    lastEmployee_.reset();
    deleted_.clear();
    // Bumping the version makes every cached view rebuild on next use.
    changed();
}

void WorkRows::rollBack(std::size_t mark, std::size_t deletions) {
    // Rows deleted after the given count are undeleted newest first; ones at or beyond the mark
    // are not undeleted, since truncating size_ drops them anyway.
    for (std::size_t i = deleted_.size(); i > deletions; --i)
        if (deleted_[i - 1] < mark)
            row_(deleted_[i - 1]).flags &= static_cast<std::uint8_t>(~kDeleted);
    deleted_.resize(std::min(deletions, deleted_.size()));
    size_ = std::min(size_, mark);
    // Runs and key tables may still name dropped rows, so both are rebuilt. Persons and employees
    // interned by the dropped rows stay, with no runs, and the arena is not reclaimed.
    rebuildIndexes();
}

void WorkRows::rebuildIndexes() {
    live_ = 0;
    for (auto& p : persons_) {
        p.runs.clear();
        p.keys.clear();
        p.keysUsed = 0;
    }
    // Rows are visited in id order, so each person's runs come out ascending and merged.
    for (RowId r = 0; r < size_; ++r)
        if (!(row_(r).flags & kDeleted)) {
            persons_[person(r)].append(r);
            ++live_;
        }
    for (auto& p : persons_)
        if (!p.runs.empty())
            growKeys(p);
    changed();
}

std::size_t WorkRows::livePersons() const {
    return static_cast<std::size_t>(std::count_if(persons_.begin(), persons_.end(),
                                                  [](const Person& p) { return !p.runs.empty(); }));
}

std::vector<WorkRows::PersonId> WorkRows::personsInKeyOrder() const {
    std::vector<PersonId> out;
    out.reserve(persons_.size());
    for (PersonId p = 0; p < persons_.size(); ++p)
        if (!persons_[p].runs.empty())
            out.push_back(p);
    std::sort(out.begin(), out.end(), [&](PersonId a, PersonId b) {
        const Person &x = persons_[a], &y = persons_[b];
        // Badges compare byte by byte as std::string does.
        return x.id != y.id ? x.id < y.id : x.badge < y.badge;
    });
    return out;
}

std::shared_ptr<const std::vector<WorkRows::RowId>> WorkRows::rowsInKeyOrder() const {
    // Callers holding an older vector keep it after a change; only the cache moves to the new one.
    if (derived_.keyOrderVersion == version_ && derived_.keyOrder)
        return derived_.keyOrder;
    auto rows = std::make_shared<std::vector<RowId>>();
    rows->reserve(live_);
    for (PersonId p : personsInKeyOrder()) {
        const auto own = rowsInKeyOrder(p);
        rows->insert(rows->end(), own.begin(), own.end());
    }
    derived_.keyOrder = std::move(rows);
    derived_.keyOrderVersion = version_;
    return derived_.keyOrder;
}

std::vector<WorkRows::RowId> WorkRows::rowsInKeyOrder(PersonId person) const {
    const PersonRows own = rowsOf(person);
    std::vector<RowId> rows(own.begin(), own.end());
    // Two packed rows compare by number: their texts are digits of fixed width,
    // so Dataris "GG/MM/AA" orders as day, month, the year's last two digits, and
    // Datarisultato "AAAAMMGG" as the number itself.
    auto datarisOrder = [](std::uint32_t d) {
        // Rebuilds the "GG/MM/AA" order as a number: 12345678 has GG 78, MM 56 and AA 34, so it
        // gives 785634. Dates that share those digits but differ in the century fall back to the
        // full number, just as Datarisultato's text would.
        return (d % 100) * 10000 + d / 100 % 100 * 100 + d / 10000 % 100;
    };
    std::sort(rows.begin(), rows.end(), [&](RowId a, RowId b) {
        const Row &x = row_(a), &y = row_(b);
        if (!(x.flags & kLoose) && !(y.flags & kLoose)) {
            if (x.date != y.date) {
                const std::uint32_t p = datarisOrder(x.date), q = datarisOrder(y.date);
                return p != q ? p < q : x.date < y.date;
            }
            return x.codice < y.codice;
        }
        // When either row is loose the texts are compared, which gives the same order the numbers
        // give for packed rows, so the sort order stays consistent.
        DateRoom ra, rb;
        if (const int c = dataris(a, ra).compare(dataris(b, rb)); c != 0)
            return c < 0;
        if (const int c = datarisultato(a, ra).compare(datarisultato(b, rb)); c != 0)
            return c < 0;
        return x.codice < y.codice;
    });
    return rows;
}

std::span<const WorkRows::PersonId> WorkRows::personsWithBadge(std::string_view badge) const {
    // The map is rebuilt only after a change; persons are added in key order, so each list is
    // sorted, and the span stays valid until the next rebuild.
    if (derived_.byBadgeVersion != version_) {
        derived_.byBadge.clear();
        for (PersonId p : personsInKeyOrder())
            derived_.byBadge[persons_[p].badge].push_back(p);
        derived_.byBadgeVersion = version_;
    }
    const auto it = derived_.byBadge.find(std::string(badge));
    if (it == derived_.byBadge.end())
        return {};
    return it->second;
}

std::span<const WorkRows::PersonId> WorkRows::personsWithId(std::int64_t id) const {
    // Built the same way as the badge map, keyed by identifier.
    if (derived_.byIdVersion != version_) {
        derived_.byId.clear();
        for (PersonId p : personsInKeyOrder())
            derived_.byId[persons_[p].id].push_back(p);
        derived_.byIdVersion = version_;
    }
    const auto it = derived_.byId.find(id);
    if (it == derived_.byId.end())
        return {};
    return it->second;
}

} // namespace quilvarte::shell
