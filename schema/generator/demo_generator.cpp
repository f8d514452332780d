/*
 * Fills a database with a demonstration municipality for one budget year, using numbers from a
 * generator seeded by that year. run() checks the options, switches off the secondary indexes,
 * calls simulate() and switches the indexes back on. When the run is chained, it first simulates
 * the previous year in dry mode, where insert() only counts rows, and passes the resulting
 * CarryOver to the main year. simulate() runs the table fillers in a fixed order, one transaction
 * per family, and they share the connection, the options and the statement cache behind insert().
 * The fillers at the end write the entities, their officers, the sends to the court and the locks.
 */
#include "demo_generator.h"

#include "platform/db/connection.h"
#include "platform/db/statement.h"

#include <QByteArray>
#include <QStringList>

#include <array>
#include <cmath>

namespace demo {

// This is the SplitMix64 step: the state moves by a fixed odd constant and the shifts and
// multiplications scramble a copy of it. The sequence depends on the seed alone, so an added,
// removed or reordered call changes the numbers drawn after it.
std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Both ends are included: range(1, 6) has a span of 6, and next() % 6 gives 0 to 5, added to 1.
// The caller must keep hi at or above lo, since hi = lo - 1 would make the span 0 and the
// remainder a division by zero.
std::int64_t Rng::range(std::int64_t lo, std::int64_t hi) {
    const std::uint64_t span = std::uint64_t(hi - lo) + 1;
    return lo + std::int64_t(next() % span);
}

namespace {

// Pads with zeros on the left and then keeps the rightmost digits, so the result fits the width
// even for a longer number: 42 at width 9 gives 000000042.
QString digitsOf(std::int64_t base, int width) {
    return QStringLiteral("%1").arg(base, width, 10, QLatin1Char('0')).right(width);
}

// Modulo 11 check digit shared by CPF and CNPJ. The weights count down from firstWeight; for a
// CNPJ they go back to 9 after 2, while a CPF is short enough to end exactly at 2.
int checkDigit(const QString& digits, int firstWeight, bool cnpj) {
    int sum = 0, weight = firstWeight;
    for (QChar c : digits) {
        sum += c.digitValue() * weight;
        --weight;
        if (cnpj && weight < 2) weight = 9;
    }
    // A remainder of 0 or 1 would give 11 or 10, which is not a single digit, so both become 0. A
    // sum of 210 leaves 1 and gives 0; a sum of 255 leaves 2 and gives 9.
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

}  // namespace

// The second check digit is computed over ten digits, the first check digit included, so the two
// appends cannot be swapped. Base 1 gives sums of 2 and 21, hence digits 9 and 1 and the text
// 000.000.001-91. Bases that differ by a multiple of 1000000000 give the same CPF.
QString makeCpf(std::int64_t base) {
    QString d = digitsOf(base % 1000000000, 9);
    // Nine equal digits would lead to a CPF of one repeated digit, which validators commonly
    // refuse although its check digits agree. Changing the last digit avoids it: 111111111 becomes
    // 111111119, and 999999999 becomes 999999991.
    if (d == QString(9, d.at(0))) d[8] = QLatin1Char(d.at(8) == QLatin1Char('9') ? '1' : '9');
    d += QString::number(checkDigit(d, 10, false));
    d += QString::number(checkDigit(d, 11, false));
    return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.right(2);
}

// The base supplies the eight-digit root, and 0001 is the branch number of a head office. Twelve
// digits starting at weight 5 run 5 to 2 and then 9 to 2; the second pass has one digit more and
// so starts at 6. Base 12345678 gives sums of 222 and 237, check digits 9 and 5, and the text
// 12.345.678/0001-95.
QString makeCnpj(std::int64_t base) {
    QString d = digitsOf(base % 100000000, 8) + QStringLiteral("0001");
    d += QString::number(checkDigit(d, 5, true));
    d += QString::number(checkDigit(d, 6, true));
    return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.right(2);
}

// Returns the message for the user, or an empty string when the options are acceptable. The scale
// is tested first, so when both values are out of range only the scale is reported.
QString optionsProblem(const Options& options) {
    if (options.scale < 1 || options.scale > kMaxScale)
        return QStringLiteral(
                   "A escala %1 não pode ser gerada: o município de demonstração vai da escala 1 à %2.")
            .arg(options.scale)
            .arg(kMaxScale);
    if (options.year < 2000 || options.year > 9999)
        return QStringLiteral(
                   "O exercício %1 não pode ser gerado: informe um ano de quatro dígitos, de 2000 em diante.")
            .arg(options.year);
    return {};
}

// Reductions and commitments count in full whatever the date, while a supplement counts from its
// own day on. With 1000 budgeted, 100 reduced, 300 committed and a supplement of 200 on 10 March,
// the balance is 600 on 9 March and 800 on 10 March.
std::int64_t DemoGenerator::Item::available(const QDate& d) const {
    std::int64_t v = dotac - reductions - committed;
    for (const auto& [date, value] : supplementDates)
        if (date <= d) v += value;
    return v;
}

DemoGenerator::DemoGenerator(db::Connection& connection, Options options)
    : conn_(connection),
      options_(options),
      dryRun_(options.dryRun),
      rng_(0x4F524441580000ull + std::uint64_t(options.year)) {
    // The year is not checked here but in run(), because a constructor call with a bad year must
    // still leave an object that run() can refuse with a message.
    start_ = QDate(options_.year, 1, 1);
    end_ = QDate(options_.year, 12, 31);
}

DemoGenerator::~DemoGenerator() = default;

void DemoGenerator::insert(const QString& table, const QVariantMap& values) {
    // Counted before the dry-run test, so a dry run reports row counts as well.
    ++counts_[table];
    if (dryRun_) return;
    const QStringList columns = values.keys();  // sorted: one statement per column set
    const QString key = table + u'|' + columns.join(u',');
    // Rows with different columns need different SQL, so each combination is prepared once and
    // kept. The TABEMPRESA row without COD_UNID, for example, gets a statement of its own beside
    // the one for the other entities.
    auto it = inserts_.find(key);
    if (it == inserts_.end()) {
        QStringList marks;
        // Each placeholder carries the name of its column, so the same map that shaped the SQL can
        // be bound by name.
        for (const QString& c : columns) marks << u':' + c;
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        it = inserts_.emplace(key, conn_.prepare(sql)).first;
    }
    it->second->bindAll(values);
    it->second->execute();
}

void DemoGenerator::run() {
    // Thrown before the first query or index change, so refused options leave the database as it
    // was.
    if (const QString why = optionsProblem(options_); !why.isEmpty()) throw OptionsError(why);
    CarryOver previous;
    if (options_.chained) {
        // The previous year goes straight to simulate(), past the options check and the index
        // switching of run(). A main year of 2000 can therefore be chained to 1999, although 1999
        // would be refused as a main year.
        DemoGenerator before(conn_, {options_.year - 1, options_.scale, false});
        // Must be set before simulate(): it keeps the rows of the earlier year out of the database
        // and stops transactions from being opened, while the figures for the carry-over are still
        // worked out.
        before.dryRun_ = true;
        previous = before.simulate(CarryOver{});
    }
    // The secondary indexes are built once at the end: kept up row by row they cost more than the
    // rows themselves. An index behind a constraint stays.
    QStringList indices;
    // Reads Firebird's system tables, where a null flag counts as 0. Indexes that are already
    // inactive are left out, so the final step does not turn on one that was off before the run.
    // TRIM removes the padding of the fixed-width name column.
    for (const QVariantList& r : conn_.queryAll(QStringLiteral(
             "SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I "
             "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 "
             "AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = "
             "I.RDB$INDEX_NAME) ORDER BY 1")))
        indices << r.value(0).toString();
    // Used for both directions. Activating an index makes Firebird build it again from the rows
    // present at that moment, which is the single build the run relies on.
    auto ativa = [&](bool ativo) {
        inserts_.clear();  // no statement of ours holds the tables while their indexes change
        for (const QString& i : indices)
            conn_.execute(QStringLiteral("ALTER INDEX %1 %2")
                              .arg(i, ativo ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
    };
    ativa(false);
    try {
        simulate(previous);
    } catch (...) {
        // After a failure, families already committed stay in the tables, so the indexes have to
        // come back here too before the error goes on to the caller.
        ativa(true);
        throw;
    }
    ativa(true);
}

// The whole year, one transaction per family of tables.
CarryOver DemoGenerator::simulate(const CarryOver& previous) {
    // Runs one group of fillers as a unit. A failure undoes only the current group, since earlier
    // ones are already committed. In dry mode the fillers run without a transaction, because they
    // still have to build the state that carryOver() reads.
    auto family = [this](auto&& fill) {
        if (dryRun_) {
            fill();
            return;
        }
        conn_.startTransaction();
        try {
            fill();
            conn_.commit();
        } catch (...) {
            // The exception may come from commit() itself, so the transaction is checked before it
            // is rolled back.
            if (conn_.inTransaction()) conn_.rollback();
            throw;
        }
    };
    family([&] {
        clientAndEntities();
        responsiblePersons();
        classifications();
        sourcesOfFunds();
        chartsOfAccounts();
    });
    family([&] {
        suppliers();
        bidsContractsWorks();
    });
    family([&] {
        banksAndAccounts(previous);
        writeOpeningJournal();
    });
    family([&] {
        revenueItems();
        extraItems();
        budgetItems();
        writeBudgetOpening();
        restosItems(previous);
        budgetChanges();
        planningLaws();
    });
    family([&] {
        commitments();
        scheduleCollections();
        dayByDay();
        closeCommitments();
        writeLiquidations();
        writeOldJournal();
    });
    family([&] {
        annexTables();
        sendsAndLocks();
    });
    // Read only after the last family, when the year's movements are complete; the caller hands it
    // to the following year.
    return carryOver();
}

namespace {

// The entities of the municipality; the authority also manages the entity (holds its electronic key).
struct Entity {
    // Codes must run from 1 without gaps: other loops count entities from 1 to 4, and the
    // attorneys are looked up by code - 1.
    int code;
    const char16_t* name;
    const char16_t* cnpj;
    // The court's codes: each entity is an organ of its own, of the court's organ type (01
    // executive, 02 legislative, 09 pension regime, 10 health fund).
    int organ, unit, courtType;
    // Also written as the expense orderer and the manager. The last word of the name is taken as
    // the surname when the parents' names are made up.
    const char16_t* authority;
    const char16_t* authorityRole;
};
// A new entity also needs an entry in the attorneys list and a higher limit in the loops that end
// at 4.
const Entity entities[] = {
    {1, u"PREFEITURA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", u"12.345.678/0001-95", 2, 1, 1,
     u"ANTÔNIO CARLOS DA SILVA", u"PREFEITO MUNICIPAL"},
    {2, u"CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", u"23.456.789/0001-95", 1, 1, 2, u"MARIA APARECIDA SOUZA",
     u"PRESIDENTE DA CÂMARA"},
    {3, u"FUNDO MUNICIPAL DE SAÚDE DE SÃO JOÃO DO PIQUIRI", u"34.567.890/0001-30", 5, 1, 10,
     u"JOSÉ ROBERTO LIMA", u"SECRETÁRIO MUNICIPAL DE SAÚDE"},
    {4, u"INSTITUTO DE PREVIDÊNCIA DOS SERVIDORES DE SÃO JOÃO DO PIQUIRI", u"45.678.901/0001-75", 9, 1, 9,
     u"LUCIANA PEREIRA GOMES", u"DIRETORA-PRESIDENTE"},
};

// The municipality's coat of arms for the reports' headers, a PNG drawn here: a blue shield with
// a golden border, the sun over a green field crossed by the river.
QByteArray brasaoPng() {
    constexpr int w = 120, h = 120;
    QByteArray linhas;  // each row: filter byte 0, then RGBA pixels
    // One filter byte and 120 pixels of four bytes make 481 bytes a row, 57720 in all.
    linhas.reserve((w * 4 + 1) * h);
    for (int y = 0; y < h; ++y) {
        linhas.append('\0');
        for (int x = 0; x < w; ++x) {
            // Half width of the shield at this height: straight sides, then a round base.
            double meia = 0;
            // The base is half an ellipse 42 rows high. At row 70 the root is 1, so the curve
            // meets the straight sides at 50 without a step; at row 91 the half width is about 43,
            // and at row 112 it reaches 0.
            if (y >= 8 && y <= 70)
                meia = 50;
            else if (y > 70 && y <= 112)
                meia = 50 * std::sqrt(1.0 - std::pow((y - 70) / 42.0, 2));
            // Measured from the pixel's centre to the axis at 60, so it is at least 0.5. Rows
            // outside the shield have half width 0 and thus stay fully transparent.
            const double dx = std::abs(x + 0.5 - 60);
            std::array<unsigned char, 4> cor{0, 0, 0, 0};
            if (dx <= meia) {
                const bool borda = meia - dx < 4 || y < 12 || (y > 70 && meia < 6);
                const double sol = std::hypot(x + 0.5 - 60, y + 0.5 - 42);
                // The river's centre line swings between rows 84 and 92, and three rows on either
                // side are painted.
                const double rio = 88 + 4 * std::sin(x / 9.0);
                // The order of the tests decides what lies on top: the border covers everything,
                // and the river must come before the field, whose rows from 72 down would
                // otherwise swallow it.
                if (borda)
                    cor = {0xD4, 0xA0, 0x17, 0xFF};
                else if (sol <= 15)
                    cor = {0xF5, 0xC5, 0x18, 0xFF};
                else if (y >= rio - 3 && y <= rio + 3)
                    cor = {0xE3, 0xF2, 0xFD, 0xFF};
                else if (y >= 72)
                    cor = {0x2E, 0x7D, 0x32, 0xFF};
                else
                    cor = {0x1F, 0x4E, 0x8C, 0xFF};
            }
            linhas.append(reinterpret_cast<const char*>(cor.data()), 4);
        }
    }
    // Bitwise CRC-32 in the reflected form that PNG uses. The subtraction turns the low bit into a
    // mask of all ones or all zeros, so the polynomial is applied only when that bit is set.
    auto crc = [](const QByteArray& dados) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (const char ch : dados) {
            // Without the cast, a byte above 127 would be sign-extended where char is signed and
            // would disturb the upper bits of the checksum.
            c ^= static_cast<unsigned char>(ch);
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    // PNG stores its integers with the highest byte first, so 120 becomes 00 00 00 78 on any
    // machine.
    auto be32 = [](std::uint32_t v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i) b[i] = char((v >> (24 - 8 * i)) & 0xFF);
        return b;
    };
    // A chunk is length, type, data and checksum. The length counts the data alone, while the
    // checksum covers the type as well.
    auto bloco = [&](const char* tipo, const QByteArray& dados) {
        const QByteArray corpo = QByteArray(tipo, 4) + dados;
        return be32(std::uint32_t(dados.size())) + corpo + be32(crc(corpo));
    };
    QByteArray cabecalho = be32(w) + be32(h);
    // The three zeros are the compression, filter and interlace methods; with width and height
    // they complete the 13 bytes of the header.
    cabecalho.append(char(8)).append(char(6)).append('\0').append('\0').append('\0');  // 8-bit RGBA
    // qCompress gives a zlib stream after a four-byte length.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + bloco("IHDR", cabecalho) +
           bloco("IDAT", qCompress(linhas, 9).mid(4)) + bloco("IEND", QByteArray());
}

}  // namespace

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
    insert(QStringLiteral("CONFIG_VENK"), {{"MODULO", QStringLiteral("ORDAX")},
                                           {"PARAMETRO", QStringLiteral("CONTATCE")},
                                           {"VALOR", QStringLiteral("S")}});
    insert(QStringLiteral("PARAMCOPRAS"), {{"ID", 1}, {"AGRUPACAO", QStringLiteral("ITEM")}});
    insert(QStringLiteral("LOGO"), {{"LOGO", brasaoPng()}, {"MOSTRA", QStringLiteral("S")}});

    // Terms start in the year after a leap-year election: 2024 gives 2024 - 3 = 2021, and 2025
    // gives 2025 - 0 = 2025. The same formula appears in responsiblePersons() and has to stay
    // equal.
    const QDate mandateStart(options_.year - ((options_.year - 1) % 4), 1, 1);
    // Four years less a day, so a term from 1 January 2021 ends on 31 December 2024.
    const QDate mandateEnd = mandateStart.addYears(4).addDays(-1);
    for (const Entity& e : entities) {
        // The entity code becomes the first CPF digit and the small offset picks the person.
        // Offset 11 is the authority in each of its roles, and responsiblePersons() repeats that
        // base for the manager, so the two tables agree.
        const std::int64_t b = 100000000LL * e.code;
        QVariantMap row{{"EMPRESA", e.code},
                        {"NOME", QString::fromUtf16(e.name)},
                        {"ENDERECO", QStringLiteral("RUA DAS ACÁCIAS, 100")},
                        {"BAIRRO", QStringLiteral("CENTRO")},
                        {"CEP", QStringLiteral("79990-000")},
                        {"FONE", QStringLiteral("(67) 3455-1000")},
                        {"CGC", QString::fromUtf16(e.cnpj)},
                        {"MNOME", QStringLiteral("T")},
                        {"CODAUDESP", e.organ},
                        {"COD_UNID", e.unit},
                        {"TIPO_TCE", e.courtType},
                        {"COD_TCE", QStringLiteral("%1").arg(e.code, 2, 10, QLatin1Char('0'))},
                        {"NOME_AUTORID", QString::fromUtf16(e.authority)},
                        {"CARGO_AUTORID", QString::fromUtf16(e.authorityRole)},
                        {"CPF_AUTORID", makeCpf(b + 11)},
                        {"CIDADE_AUTORID", QStringLiteral("SÃO JOÃO DO PIQUIRI")},
                        {"UF_AUTORID", QStringLiteral("MS")},
                        {"INIMANDATO_AUTORIDADE", mandateStart},
                        {"FIMMANDATO_AUTORIDADE", mandateEnd},
                        {"NOME_CONT", QStringLiteral("PAULO HENRIQUE MENDES")},
                        {"CARGO_CONTADOR", QStringLiteral("CONTADOR")},
                        {"CPF_CONT", makeCpf(b + 12)},
                        {"CRC_CONT", QStringLiteral("MS-%1/O-5").arg(9100 + e.code)},
                        {"UF_CRC_CONT", QStringLiteral("MS")},
                        {"INIMANDATO_CONTADOR", mandateStart},
                        {"NOME_TESOU", QStringLiteral("RENATA ALVES DE OLIVEIRA")},
                        {"CARGO_TESOU", QStringLiteral("TESOUREIRA")},
                        {"CPF_TESOU", makeCpf(b + 13)},
                        {"INIMANDATO_TESOUREIRO", mandateStart},
                        {"NOME_ORDENA", QString::fromUtf16(e.authority)},
                        {"CARGO_ORDENA", QStringLiteral("ORDENADOR DE DESPESAS")},
                        {"CPF_ORDENA", makeCpf(b + 11)},
                        {"NOME_GESTOR", QString::fromUtf16(e.authority)},
                        {"CPF_GESTOR", makeCpf(b + 11)},
                        {"NOME_FINAN", QStringLiteral("CARLOS EDUARDO NUNES")},
                        {"CPF_FINAN", makeCpf(b + 14)}};
        if (e.code == faultyEntity) {
            // Deliberate faults of the pension institute: no court unit code and a treasurer
            // whose CPF fails its check digits.
            row.remove(QStringLiteral("COD_UNID"));
            // The correct ending for 123.456.789 is 09, so 00 fails on the second digit.
            row[QStringLiteral("CPF_TESOU")] = QStringLiteral("123.456.789-00");
        }
        insert(QStringLiteral("TABEMPRESA"), row);
    }
    insert(QStringLiteral("TABEMPGRUPO"),
           {{"GRUPO", 1}, {"DESCRICAO", QStringLiteral("CONSOLIDADO DO MUNICÍPIO")}});
    // Puts all four entities in group 1, the consolidated municipality.
    for (int e = 1; e <= 4; ++e) insert(QStringLiteral("TABEMPREL"), {{"GRUPO", 1}, {"EMPRESA", e}});
}

void DemoGenerator::responsiblePersons() {
    // TIPO_RELAT is the role the court's unit file reports (the treasurer has none there).
    struct Role {
        const char16_t* cargo;
        const char16_t* tipo;
        const char16_t* relat;
    };
    // The position matters: index 1 receives the accountant's registration below, and index 3 is
    // the controller whose CPF is replaced for the faulty entity.
    const Role roles[] = {{u"ORDENADOR DE DESPESAS", u"ORDENADOR DE DESPESA", u"ORDENADOR"},
                          {u"CONTADOR", u"CONTADOR", u"CONTADOR"},
                          {u"TESOUREIRO", u"TESOUREIRO", u"TESOUREIRO"},
                          {u"CONTROLADOR INTERNO", u"CONTROLE INTERNO", u"CONTROLE INTERNO"}};
    // Every officer serves the administration's term.
    const QDate termStart(options_.year - ((options_.year - 1) % 4), 1, 1);
    const QDate termEnd = termStart.addYears(4).addDays(-1);
    const char16_t* names[] = {u"ANA",     u"BRUNO",    u"CÉLIA",    u"DANIEL",
                               u"EDUARDO", u"FERNANDA", u"GILBERTO", u"HELENA"};
    const char16_t* surnames[] = {u"SILVA", u"SOUZA",   u"OLIVEIRA", u"LIMA",
                                  u"GOMES", u"RIBEIRO", u"CARDOSO",  u"ROCHA"};
    // Parents' names of a person, as the register keeps them (at most 40 characters).
    const char16_t* pais[] = {u"JOSÉ", u"ANTÔNIO", u"FRANCISCO", u"JOÃO", u"LUIZ", u"PAULO", u"CARLOS"};
    const char16_t* maes[] = {u"MARIA", u"ANA", u"FRANCISCA", u"ANTÔNIA", u"ADRIANA", u"JULIANA", u"MÁRCIA"};
    // The parents share the person's surname, and the code picks their first names: code 1 takes
    // ANTÔNIO and, from 3 % 7, ANTÔNIA. The cut keeps the text within 40 characters.
    auto filiacao = [&](int codigo, const QString& sobrenome) {
        return (QString::fromUtf16(pais[codigo % 7]) + u' ' + sobrenome + QStringLiteral(" E ") +
                QString::fromUtf16(maes[(codigo * 3) % 7]) + u' ' + sobrenome)
            .left(40);
    };
    // One running number for the whole method: officers take 1 to 16, the former accountant 17,
    // the managers 18 to 21 and the attorneys 22 to 25. CPF, RG and parents' names are derived
    // from it, so a record added in the middle changes those after it.
    int codigo = 0;
    for (int e = 1; e <= 4; ++e) {
        for (int r = 0; r < 4; ++r) {
            ++codigo;
            // Names come from fixed arithmetic, not from rng_, so changes here do not shift the
            // random sequence. Entity 1 with role 0 gives DANIEL SOUZA ROCHA.
            const QString nome = QString::fromUtf16(names[(e * 3 + r) % 8]) + u' ' +
                                 QString::fromUtf16(surnames[(e + r * 5) % 8]) + u' ' +
                                 QString::fromUtf16(surnames[(e * 7 + r) % 8]);
            QVariantMap row{{"CODIGO", codigo},
                            {"EMPRESA", e},
                            {"NOME", nome},
                            {"FILIACAO", filiacao(codigo, nome.section(u' ', -1))},
                            {"CARGO", QString::fromUtf16(roles[r].cargo)},
                            {"CPF", makeCpf(700000000LL + codigo * 7919)},
                            {"RG", QString::number(1200000 + codigo)},
                            {"ORGAO_EXP", QStringLiteral("SSP/MS")},
                            {"MATRICULA", QString::number(1000 + codigo)},
                            {"ENDERECO", QStringLiteral("RUA DOS IPÊS")},
                            {"NUMERO", QString::number(10 + codigo)},
                            {"BAIRRO", QStringLiteral("CENTRO")},
                            {"CEP", QStringLiteral("79990000")},
                            {"MUNICIPIO", QStringLiteral("SÃO JOÃO DO PIQUIRI")},
                            {"ESTADO", QStringLiteral("MS")},
                            {"DDDFONE", QStringLiteral("67")},
                            {"FONE", QStringLiteral("34551%1").arg(codigo, 3, 10, QLatin1Char('0'))},
                            {"EMAIL", QStringLiteral("resp%1@piquiri.ms.gov.br").arg(codigo)},
                            {"DATA_INICIO", QDate(options_.year - 1, 1, 1)},
                            {"DATA_FIM", termEnd},
                            {"PROVIMENTO", QStringLiteral("CARGO EFETIVO")},
                            {"TIPO_RELAT", QString::fromUtf16(roles[r].relat)},
                            {"TIPO_RESP", QString::fromUtf16(roles[r].tipo)},
                            {"ATIVO", QStringLiteral("S")}};
            // Uses the same formula as CRC_CONT in clientAndEntities(): entity 1 has MS-9101/O-5
            // in both tables.
            if (r == 1) {
                row[QStringLiteral("CRC")] = QStringLiteral("MS-%1/O-5").arg(9100 + e);
                row[QStringLiteral("UF_CRC")] = QStringLiteral("MS");
            }
            // Deliberate fault of the pension institute: its controller's CPF fails the check.
            if (e == faultyEntity && r == 3) row[QStringLiteral("CPF")] = QStringLiteral("111.222.333-44");
            insert(QStringLiteral("RESPONSAVEIS"), row);
        }
    }
    // A former accountant of the prefeitura, inactive since the end of the previous year.
    insert(QStringLiteral("RESPONSAVEIS"), {{"CODIGO", ++codigo},
                                            {"EMPRESA", 1},
                                            {"NOME", QStringLiteral("OSVALDO PRADO FILHO")},
                                            {"FILIACAO", QStringLiteral("OSVALDO PRADO E LÚCIA PRADO")},
                                            {"CARGO", QStringLiteral("CONTADOR")},
                                            {"CPF", makeCpf(700000000LL + codigo * 7919)},
                                            {"DATA_INICIO", QDate(options_.year - 4, 1, 1)},
                                            {"DATA_FIM", QDate(options_.year - 1, 12, 31)},
                                            {"TIPO_RESP", QStringLiteral("CONTADOR")},
                                            {"ATIVO", QStringLiteral("N")}});
    // The manager of each entity (the organ file's record): its authority, for the whole mandate.
    for (const Entity& e : entities) {
        ++codigo;
        insert(QStringLiteral("RESPONSAVEIS"),
               {{"CODIGO", codigo},
                {"EMPRESA", e.code},
                {"NOME", QString::fromUtf16(e.authority)},
                {"FILIACAO", filiacao(codigo, QString::fromUtf16(e.authority).section(u' ', -1))},
                {"CARGO", QString::fromUtf16(e.authorityRole)},
                {"CPF", makeCpf(100000000LL * e.code + 11)},
                {"RG", QString::number(1200000 + codigo)},
                {"ORGAO_EXP", QStringLiteral("SSP/MS")},
                {"ENDERECO", QStringLiteral("AVENIDA CAMPO GRANDE")},
                {"NUMERO", QString::number(200 + e.code)},
                {"BAIRRO", QStringLiteral("JARDIM AMÉRICA")},
                {"CEP", QStringLiteral("79990010")},
                {"MUNICIPIO", QStringLiteral("SÃO JOÃO DO PIQUIRI")},
                {"ESTADO", QStringLiteral("MS")},
                {"DDDFONE", QStringLiteral("67")},
                {"FONE", QStringLiteral("3455200%1").arg(e.code)},
                {"EMAIL", QStringLiteral("gestor%1@piquiri.ms.gov.br").arg(e.code)},
                {"DATA_INICIO", termStart},
                {"DATA_FIM", termEnd},
                {"PROVIMENTO", QStringLiteral("CARGO COMISSÃO")},
                {"TIPO_RELAT", QStringLiteral("GESTOR")},
                {"TIPO_RESP", QStringLiteral("GESTOR")},
                {"ATIVO", QStringLiteral("S")}});
    }
    // The legal officer of each entity, a commissioned attorney; the CRC column holds the OAB
    // registration number.
    const char16_t* attorneys[] = {u"RODRIGO ALMEIDA PINTO", u"TATIANE MORAES DUARTE",
                                   u"VINÍCIUS CAMPOS LEAL", u"MARIANA FREITAS COSTA"};
    for (const Entity& e : entities) {
        ++codigo;
        insert(QStringLiteral("RESPONSAVEIS"),
               {{"CODIGO", codigo},
                {"EMPRESA", e.code},
                {"NOME", QString::fromUtf16(attorneys[e.code - 1])},
                {"FILIACAO", filiacao(codigo, QString::fromUtf16(attorneys[e.code - 1]).section(u' ', -1))},
                {"CARGO", QStringLiteral("PROCURADOR JURÍDICO")},
                {"CPF", makeCpf(700000000LL + codigo * 7919)},
                {"RG", QString::number(1200000 + codigo)},
                {"ORGAO_EXP", QStringLiteral("SSP/MS")},
                {"ENDERECO", QStringLiteral("RUA DOS IPÊS")},
                {"NUMERO", QString::number(10 + codigo)},
                {"BAIRRO", QStringLiteral("CENTRO")},
                {"CEP", QStringLiteral("79990000")},
                {"MUNICIPIO", QStringLiteral("SÃO JOÃO DO PIQUIRI")},
                {"ESTADO", QStringLiteral("MS")},
                {"DDDFONE", QStringLiteral("67")},
                {"FONE", QStringLiteral("34551%1").arg(codigo, 3, 10, QLatin1Char('0'))},
                {"EMAIL", QStringLiteral("juridico%1@piquiri.ms.gov.br").arg(e.code)},
                {"CRC", QString::number(18400 + 37 * e.code)},
                {"UF_CRC", QStringLiteral("MS")},
                {"DATA_INICIO", termStart},
                {"DATA_FIM", termEnd},
                {"PROVIMENTO", QStringLiteral("CARGO COMISSÃO")},
                {"TIPO_RELAT", QStringLiteral("SETOR JURIDICO")},
                {"TIPO_RESP", QStringLiteral("SETOR JURIDICO")},
                {"ATIVO", QStringLiteral("S")}});
    }
}

// Sends to the court and the journal locks. The journal of the main year is closed through
// November, so October is the last month sent; the previous year is closed and sent in full.
void DemoGenerator::sendsAndLocks() {
    const int closedMonth = options_.chained ? 11 : 12;
    // Last day of the closed month, found as the first of the next month less a day: 30 November
    // for a chained run, 31 December otherwise.
    const QDate lock = QDate(options_.year, closedMonth, 1).addMonths(1).addDays(-1);
    for (int e = 1; e <= 4; ++e) {
        // With 11 as the closed month the loop ends after October. With 12 the second condition
        // lets December in, so all twelve months are sent.
        for (int m = 1; m < closedMonth || (closedMonth == 12 && m == 12); ++m) {
            // Falls on the 25th of the following month: January is sent on 25 February, and
            // December on 25 January of the next year.
            const QDate sent = QDate(options_.year, m, 1).addMonths(1).addDays(24);
            insert(QStringLiteral("TCE_ENVIO"),
                   {{"UF", QStringLiteral("MS")},
                    {"EMPRESA", e},
                    {"ANO", options_.year},
                    {"MES", m},
                    {"DTENVIO", sent},
                    {"VERSAO", QStringLiteral("%1.%2").arg(options_.year).arg(m)}});
        }
    }
    // Only a chained run has a previous year behind it, so only then are its twelve sends
    // recorded.
    if (options_.chained) {
        for (int e = 1; e <= 4; ++e)
            for (int m = 1; m <= 12; ++m)
                insert(QStringLiteral("TCE_ENVIO"),
                       {{"UF", QStringLiteral("MS")},
                        {"EMPRESA", e},
                        {"ANO", options_.year - 1},
                        {"MES", m},
                        {"DTENVIO", QDate(options_.year - 1, m, 1).addMonths(1).addDays(24)},
                        {"VERSAO", QStringLiteral("%1.%2").arg(options_.year - 1).arg(m)}});
    }
    // insert() handles dry mode by itself, but the updates below go directly to the connection and
    // have to be skipped here.
    if (dryRun_) return;
    // Locks go last: the revenue trigger refuses collections dated on or before them.
    conn_.execute(QStringLiteral("UPDATE TABEMPRESA SET TRAVA = ?"), {lock});
    // No WHERE clause, so every row gets the same date. The updates belong to the last family's
    // transaction and are committed or undone together with the sends above.
    conn_.execute(QStringLiteral("UPDATE CADCLI SET TRAVA = ?"), {lock});
    conn_.execute(QStringLiteral("UPDATE DESCON SET TRAVA_CONC_USUARIO = ?"), {lock});
}

}  // namespace demo
