#include "engine/WriterRegistry.h"

namespace quilvarte::engine {

WriterEntry& WriterRegistry::entry(std::string_view name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) {
        it = entries_.emplace(std::string(name), WriterEntry{}).first;
        it->second.name = std::string(name);
    }
    return it->second;
}

void WriterRegistry::declareReads(std::initializer_list<std::string_view> names,
                                  const WriterReads& reads) {
    for (std::string_view name : names)
        entry(name).reads = reads;
}

const WriterEntry* WriterRegistry::find(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

const WriterRegistry& writerRegistry() {
    static const WriterRegistry registry = [] {
        WriterRegistry r;
        registerSingleProcedureWriters(r);
        registerGenericWriter(r);
        registerInputPreparations(r);
        registerZucchettiWriters(r);
        registerTeamSystemWriters(r);
        registerInazWriters(r);
        registerOsraWriters(r);
        registerSeacWriters(r);
        registerSistemiWriters(r);
        registerSctWriters(r);
        registerEssePagheWriters(r);
        registerGpstarWriters(r);
        registerDylogWriters(r);
        registerTalentoWriters(r);
        registerIpsoaWriters(r);
        registerCartoWriters(r);
        registerBuffettiWriters(r);
        registerSplWriters(r);
        registerGisPagheWriters(r);
        // Spreadsheet outputs: written only from a layout file that describes the workbook.
        r.entry("Excel Giornaliero").spreadsheet = true;
        r.entry("Ticket Orvendal").spreadsheet = true;
        return r;
    }();
    return registry;
}

} // namespace quilvarte::engine
