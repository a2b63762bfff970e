// Where the payroll programs come together.
//
// A new program of a family: its description in the family's table and its
// writer, both in the family's file (src/core/writers/XxxWriters.cpp); nothing
// else names it. A program without a writer of its own: its description in
// src/core/writers/ProgramsWithoutWriter.cpp. A new family: its file, which
// defines its registration function, and that function here, declared in the
// list of families and called in writerRegistry() (no family registers itself).

#include "engine/WriterRegistry.h"

#include "engine/GenericLayout.h"
#include "engine/InputPreparation.h"
#include "shell/Catalogue.h"

#include <stdexcept>

namespace quilvarte::engine {

WriterEntry& WriterRegistry::entry(std::string_view name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) {
        it = entries_.emplace(std::string(name), WriterEntry{}).first;
        it->second.name = std::string(name);
    }
    return it->second;
}

void WriterRegistry::describe(const std::vector<ProgramDescription>& programs) {
    for (const ProgramDescription& program : programs) {
        WriterEntry& e = entry(program.name);
        if (!e.about.name.empty())
            throw std::logic_error("programma paghe descritto due volte: " +
                                   std::string(program.name));
        e.about = program;
    }
}

const WriterEntry* WriterRegistry::find(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

std::vector<const ProgramDescription*> WriterRegistry::described() const {
    std::vector<const ProgramDescription*> out;
    for (const auto& [name, e] : entries_)
        if (!e.about.name.empty())
            out.push_back(&e.about);
    return out;
}

const ProgramDescription* describedProgram(std::string_view name) {
    const WriterEntry* e = writerRegistry().find(name);
    return e && !e->about.name.empty() ? &e->about : nullptr;
}

// The writer families, each defined in its own file under src/core/writers, and
// the programs without a writer. The generic layout and the input preparations
// belong to the engine and are declared in their headers.
using Family = void(WriterRegistry&);
Family registerSingleProcedureWriters;
Family registerZucchettiWriters;
Family registerTeamSystemWriters;
Family registerInazWriters;
Family registerOsraWriters;
Family registerSeacWriters;
Family registerSistemiWriters;
Family registerSctWriters;
Family registerEssePagheWriters;
Family registerGpstarWriters;
Family registerDylogWriters;
Family registerTalentoWriters;
Family registerIpsoaWriters;
Family registerCartoWriters;
Family registerBuffettiWriters;
Family registerSplWriters;
Family registerGisPagheWriters;
Family describeProgramsWithoutWriter;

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
        describeProgramsWithoutWriter(r);
        return r;
    }();
    return registry;
}

} // namespace quilvarte::engine

namespace quilvarte::shell {

// The built-in catalogue is what the writer families describe: a program added
// to a family's table is offered in the program box with no list of its own.
Catalogue Catalogue::builtIn() {
    std::vector<CatalogueEntry> entries;
    for (const engine::ProgramDescription* program : engine::writerRegistry().described())
        entries.push_back({std::string(program->name), program->catalogueFlag});
    return fromEntries(std::move(entries));
}

} // namespace quilvarte::shell
