#include "demo_generator.h"

#include "platform/db/connection.h"
#include "platform/db/statement.h"

#include <QStringList>

namespace demo {

std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::int64_t Rng::range(std::int64_t lo, std::int64_t hi) {
    const std::uint64_t span = std::uint64_t(hi - lo) + 1;
    return lo + std::int64_t(next() % span);
}

DemoGenerator::DemoGenerator(db::Connection& connection, Options options)
    : conn_(connection), options_(options), rng_(0x4F524441580000ull + std::uint64_t(options.year)) {}

DemoGenerator::~DemoGenerator() = default;

void DemoGenerator::insert(const QString& table, const QVariantMap& values) {
    const QStringList columns = values.keys();  // sorted: one statement per column set
    const QString key = table + u'|' + columns.join(u',');
    auto it = inserts_.find(key);
    if (it == inserts_.end()) {
        QStringList marks;
        for (const QString& c : columns) marks << u':' + c;
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        it = inserts_.emplace(key, conn_.prepare(sql)).first;
    }
    it->second->bindAll(values);
    it->second->execute();
    ++counts_[table];
}

void DemoGenerator::run() {
    conn_.startTransaction();
    try {
        clientAndEntities();
        conn_.commit();
    } catch (...) {
        if (conn_.inTransaction()) conn_.rollback();
        throw;
    }
}

void DemoGenerator::clientAndEntities() {
    const QString year = QString::number(options_.year);
    insert(QStringLiteral("VERSAO"), {{"NROSCRIPT", 7412}});
    insert(QStringLiteral("CADCLI"), {{"CLNT1", QStringLiteral("MUNICÍPIO DE SÃO JOÃO DO PIQUIRI")},
                                      {"ENDERE", QStringLiteral("RUA DAS ACÁCIAS, 100")},
                                      {"CGC", QStringLiteral("12.345.678/0001-95")},
                                      {"EST", QStringLiteral("MS")},
                                      {"COD_MUNIC", 9047},
                                      {"MEXER", year},
                                      {"EMPRESA", 1},
                                      {"CONTATCE", QStringLiteral("S")},
                                      {"DATAHORAREL", QStringLiteral("S")},
                                      {"BLOQBANCO", QStringLiteral("N")}});

    struct Entity {
        int code;
        const char16_t* name;
        const char16_t* cnpj;
        int organ, unit, courtType;
    };
    const Entity entities[] = {
        {1, u"PREFEITURA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", u"12.345.678/0001-95", 2, 1, 2},
        {2, u"CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", u"23.456.789/0001-03", 1, 1, 1},
        {3, u"FUNDO MUNICIPAL DE SAÚDE DE SÃO JOÃO DO PIQUIRI", u"34.567.890/0001-33", 2, 5, 3},
        {4, u"INSTITUTO DE PREVIDÊNCIA DOS SERVIDORES DE SÃO JOÃO DO PIQUIRI", u"45.678.901/0001-50", 2, 9, 4},
    };
    for (const Entity& e : entities) {
        insert(QStringLiteral("TABEMPRESA"), {{"EMPRESA", e.code},
                                              {"NOME", QString::fromUtf16(e.name)},
                                              {"ENDERECO", QStringLiteral("RUA DAS ACÁCIAS, 100")},
                                              {"BAIRRO", QStringLiteral("CENTRO")},
                                              {"CEP", QStringLiteral("79000-000")},
                                              {"CGC", QString::fromUtf16(e.cnpj)},
                                              {"MNOME", QStringLiteral("T")},
                                              {"CODAUDESP", e.organ},
                                              {"COD_UNID", e.unit},
                                              {"TIPO_TCE", e.courtType},
                                              {"COD_TCE", QString::number(100 + e.code)}});
    }
}

}  // namespace demo
