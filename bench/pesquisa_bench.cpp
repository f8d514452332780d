// Typed searches of the supplier picker on a large supplier table: the search statement the picker
// runs, with the condition of today's Monta_Filtro_Like and with the older one (the column and the
// pattern upper-cased in the column's own character set, the pattern by the program), the two run
// in turns so that both meet the same load.
// Usage: bench_pesquisa [--fornecedores N] [--rodadas R] [--banco ARQUIVO]
//   --fornecedores  suppliers in the table (default 300000)
//   --rodadas       runs of each search and form (default 15); medians are printed
//   --banco         the database file: made there when missing, reused when present
#include "common/sql_filters.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/win1252.h"
#include "reports/pesquisa_fornecedor.h"
#include "suite_schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The condition of the older Monta_Filtro_Like: each word upper-cased by the program, the column by
// the database in its own character set.
QString filtroAntigo(const QString& campo, const QString& texto) {
    const QStringList partes = texto.split(QLatin1Char(';'));
    QStringList termos;
    for (qsizetype i = 0; i < partes.size(); ++i) {
        const QString parte = (i + 1 < partes.size() ? partes[i].trimmed() : partes[i]).toUpper();
        const QString padrao = i == 0 ? parte + u'%' : u'%' + parte + u'%';
        const QString literal = db::isWin1252(padrao) ? TextoSql(padrao) : QStringLiteral("NULL");
        termos << QStringLiteral(" (Upper(%1) like %2)").arg(campo, literal);
    }
    return termos.join(QStringLiteral(" AND "));
}

// A deterministic stream of numbers, so every run fills the same table.
struct Sorteio {
    quint64 s = 0x2545F4914F6CDD1DULL;
    quint32 operator()(quint32 n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return quint32(s % n);
    }
};

template <size_t N>
QString um(Sorteio& r, const char* const (&lista)[N]) {
    return QString::fromUtf8(lista[r(N)]);
}

const char* const kPrenomes[] = {
    "JOSÉ",   "JOÃO",    "ANTÔNIO",   "FRANCISCO", "CARLOS",  "PAULO",   "PEDRO",   "LUCAS",     "LUÍS",
    "MARCOS", "GABRIEL", "RAFAEL",    "DANIEL",    "MARCELO", "BRUNO",   "EDUARDO", "FELIPE",    "RAIMUNDO",
    "MARIA",  "ANA",     "FRANCISCA", "ANTÔNIA",   "ADRIANA", "JULIANA", "MÁRCIA",  "FERNANDA",  "PATRÍCIA",
    "ALINE",  "SÔNIA",   "CONCEIÇÃO", "LÚCIA",     "CÉLIA",   "IRACEMA", "INÊS",    "SEBASTIÃO", "ÂNGELA"};
const char* const kSobrenomes[] = {
    "SILVA",     "SANTOS",    "OLIVEIRA", "SOUZA",     "RODRIGUES",  "FERREIRA",  "ALVES",   "PEREIRA",
    "LIMA",      "GOMES",     "COSTA",    "RIBEIRO",   "MARTINS",    "CARVALHO",  "ARAÚJO",  "MELO",
    "BARBOSA",   "GONÇALVES", "ROCHA",    "DIAS",      "NASCIMENTO", "ANDRADE",   "MOREIRA", "NUNES",
    "MARQUES",   "MACHADO",   "MENDES",   "FREITAS",   "CARDOSO",    "ROMÃO",     "BRANDÃO", "FALCÃO",
    "CONCEIÇÃO", "ASSUNÇÃO",  "PIRES",    "GUIMARÃES", "SIMÕES",     "MAGALHÃES", "BATISTA", "TEIXEIRA"};
const char* const kLigacoes[] = {"DA", "DE", "DOS", "DAS", "E"};
const char* const kRamos[] = {"COMÉRCIO DE MATERIAIS DE CONSTRUÇÃO",
                              "CONSTRUTORA",
                              "DISTRIBUIDORA DE ALIMENTOS",
                              "AUTO PEÇAS",
                              "PAPELARIA E LIVRARIA",
                              "FARMÁCIA",
                              "TRANSPORTES",
                              "SERVIÇOS MÉDICOS",
                              "INFORMÁTICA E TECNOLOGIA",
                              "POSTO DE COMBUSTÍVEIS",
                              "MADEIREIRA",
                              "ENGENHARIA",
                              "LIMPEZA E CONSERVAÇÃO",
                              "GRÁFICA E EDITORA",
                              "COMÉRCIO DE GÊNEROS ALIMENTÍCIOS",
                              "MÓVEIS E ELETRODOMÉSTICOS"};
const char* const kLugares[] = {"SÃO JOÃO", "SANTA LUZIA",    "PANTANAL", "CAMPO GRANDE", "BOM JESUS",
                                "SÃO JOSÉ", "NOVA ESPERANÇA", "DOURADOS", "AQUIDAUANA",   "CORUMBÁ"};
const char* const kFormas[] = {"LTDA", "LTDA - ME", "EIRELI", "S/A", "ME", "EPP"};

// A person's name or a firm's; now and then in the mixed case of a record typed long ago.
QString nomeFornecedor(Sorteio& r) {
    QString nome;
    switch (r(4)) {
        case 0:
        case 1:
            nome = um(r, kPrenomes) + u' ' + um(r, kSobrenomes) + u' ' + um(r, kLigacoes) + u' ' +
                   um(r, kSobrenomes);
            break;
        case 2:
            nome = um(r, kRamos) + u' ' + um(r, kLugares) + u' ' + um(r, kFormas);
            break;
        default:
            nome = um(r, kRamos) + u' ' + um(r, kSobrenomes) + QStringLiteral(" & FILHOS ") + um(r, kFormas);
            break;
    }
    if (r(10) == 0) {
        QString misto = nome.toLower();
        bool inicio = true;
        for (QChar& c : misto) {
            if (inicio) c = c.toUpper();
            inicio = c == u' ';
        }
        nome = misto;
    }
    return nome.left(100);
}

void preenche(db::Connection& c, int fornecedores) {
    Sorteio r;
    c.startTransaction();
    auto ins = c.prepare(QStringLiteral(
        "INSERT INTO DESFOR (CODIF, NOME, NOM_FANT, INSMF, TIPO_EMPRESA, ENDER, CEPCI, UF, CEP, "
        "TELEF, BLOQ_OPCAO) VALUES (?, ?, ?, ?, ?, ?, ?, 'MS', ?, ?, ?)"));
    static const char* const tipos[] = {"MEI", "ME", "EPP", "AUTONOMO", "OUTROS"};
    for (int i = 1; i <= fornecedores; ++i) {
        const QString nome = nomeFornecedor(r);
        ins->bindAll(
            {i, nome, nome.section(u' ', 0, 1),
             QStringLiteral("%1").arg(qulonglong(r(1000000000)) * 100000ULL + i, 14, 10, QLatin1Char('0')),
             QString::fromLatin1(tipos[r(5)]),
             QStringLiteral("RUA ") + um(r, kSobrenomes) + QStringLiteral(", %1").arg(r(3000)),
             um(r, kLugares), QStringLiteral("79%1-000").arg(r(1000), 3, 10, QLatin1Char('0')),
             QStringLiteral("(67) 3%1-%2")
                 .arg(r(1000), 3, 10, QLatin1Char('0'))
                 .arg(r(10000), 4, 10, QLatin1Char('0')),
             r(50) == 0 ? QStringLiteral("B") : QStringLiteral("N")});
        ins->execute();
    }
    ins.reset();
    c.commit();
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Busca {
    const char* nome;
    QString digitado;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int fornecedores = 300000;
    int rodadas = 15;
    QString arquivo;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--fornecedores"))
            fornecedores = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--rodadas"))
            rodadas = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--banco"))
            arquivo = args[i + 1];
    }
    QTemporaryDir pasta;
    if (arquivo.isEmpty()) arquivo = pasta.filePath(QStringLiteral("PESQUISA.FDB"));

    db::Connection c;
    if (!QFile::exists(arquivo)) {
        // Made under another name and renamed when whole, so a failed fill is never reused.
        const QString novo = arquivo + QStringLiteral(".novo");
        QFile::remove(novo);
        QElapsedTimer t;
        t.start();
        schema::createSuiteDatabase(c, novo);
        preenche(c, fornecedores);
        c.disconnect();
        if (!QFile::rename(novo, arquivo)) throw std::runtime_error("cannot rename " + novo.toStdString());
        std::printf("base criada em %.1f s\n", t.elapsed() / 1000.0);
    }
    c.params().database = arquivo;
    c.connect();
    std::printf("base: %s (%lld fornecedores)\n", qPrintable(arquivo),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM DESFOR")).toLongLong());
    std::fflush(stdout);

    ds::SqlProvider provedor(c);
    ds::ClientDataset lista(QStringLiteral("QueryFor"));
    lista.setProvider(&provedor);
    // The picker's statement with the typed text, its search condition as today's program writes it
    // or in the older form.
    const auto comando = [](const QString& digitado, bool antigo) {
        FiltroFornecedor f;
        f.nome = digitado;
        QString sql = SqlPesquisaFornecedor(f);
        if (antigo) {
            const QString atual = Monta_Filtro_Like(QStringLiteral("D.NOME"), digitado);
            if (!sql.contains(atual))
                throw std::runtime_error("the search condition is not in the statement");
            sql.replace(atual, filtroAntigo(QStringLiteral("D.NOME"), digitado));
        }
        return sql;
    };

    const Busca buscas[] = {{"prefixo", QStringLiteral("josé")},
                            {"duas palavras", QStringLiteral("maria;souza")}};
    int falhas = 0;
    for (const Busca& b : buscas) {
        std::vector<double> tempos[2];
        int linhas[2] = {-1, -1};
        for (int i = 0; i < rodadas + 1; ++i) {
            for (int k = 0; k < 2; ++k) {
                const bool antigo = (i + k) % 2 == 0;  // each form first in every other turn
                QElapsedTimer t;
                t.start();
                lista.close();
                lista.setCommandText(comando(b.digitado, antigo));
                lista.open();
                const double ms = t.nsecsElapsed() / 1e6;
                if (i > 0) tempos[antigo].push_back(ms);  // the first turn warms the cache
                linhas[antigo] = lista.recordCount();
            }
        }
        const double antigo = mediana(tempos[1]), atual = mediana(tempos[0]);
        std::printf(
            "%-14s \"%s\": %d linhas; antiga %.0f ms, atual %.0f ms (medianas de %d); atual/antiga %.2f\n",
            b.nome, qPrintable(b.digitado), linhas[0], antigo, atual, rodadas, atual / antigo);
        if (linhas[0] != linhas[1]) {
            std::printf("  as duas formas acharam linhas diferentes: %d e %d\n", linhas[1], linhas[0]);
            ++falhas;
        }
    }
    lista.close();
    c.disconnect();
    return falhas ? 1 : 0;
}
