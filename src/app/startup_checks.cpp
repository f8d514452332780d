/*
 * Checks at start-up that the database schema and the auxiliary program are recent enough, and
 * repairs some table data. The two Verifica functions return message texts and leave showing them
 * to the caller, while AjustaTabelas writes to the database. They work on datasets of the data
 * module passed in, replacing the command text that was there.
 */
#include "startup_checks.h"

#include "common/conversion_error.h"
#include "data/data_module.h"
#include "data/sql_routines.h"
#include "data/version_routines.h"

#include <QDir>
#include <QFileInfo>

namespace app {

namespace {
const QString CR = QStringLiteral("\r");
const QString DQ = QStringLiteral("\"");

QString atualize(const QString& arquivo, const QString& descricao, const QString& exercicio,
                 const QString& versao) {
    // The ")" closes the parenthesis that descricao leaves open before the year, so each descricao
    // passed in must end with an open "(".
    return QStringLiteral("Atualize e Execute o arquivo ") + DQ + arquivo + DQ + descricao + exercicio +
           QStringLiteral(")") + CR + CR + QStringLiteral("Versão Atual: ") + DQ + versao + DQ;
}
}  // namespace

QString ArquivoNaPasta(const QString& pasta, const QString& nome) {
    const QDir dir(pasta);
    // Needed where file names are case-sensitive: "VORMA8.EXE" on disk is found when "vorma8.exe"
    // is asked for.
    for (const QString& n : dir.entryList(QDir::Files))
        if (n.compare(nome, Qt::CaseInsensitive) == 0) return dir.filePath(n);
    return dir.filePath(nome);
}

QString VerificaVersaoBase(TDM& dm, const QString& exercicio) {
    dm.QrAtualiza.close();
    dm.QrAtualiza.setCommandText(QStringLiteral("SELECT * FROM VERSAO"));
    dm.QrAtualiza.open();
    const ds::Field& campo = dm.QrAtualiza.fieldByName(QStringLiteral("NROSCRIPT"));
    // A null script number counts as 0 and so fails the check. With the minimum at 7350, 7349
    // gives the message and 7350 gives an empty string. Number and text are both taken before the
    // dataset is closed.
    const int versao = campo.isNull() ? 0 : campo.asInteger();
    const QString texto = campo.asString();
    dm.QrAtualiza.close();
    if (versao >= kVersaoBaseMinima) return {};
    return atualize(QStringLiteral("QUORIN"),
                    QStringLiteral(" (Definição das Tabelas(QUORIN)) do atual exercício ("), exercicio,
                    texto);
}

QStringList VerificaVorma8(const QString& pastaPrograma, const QString& exercicio) {
    QStringList mensagens;
    try {
        const QString arquivo = ArquivoNaPasta(pastaPrograma, QStringLiteral("vorma8.exe"));
        // There is no early return for a missing file: the version check below still runs and can
        // add its own message.
        if (!QFileInfo(arquivo).isFile())
            mensagens << QStringLiteral("Arquivo ") + DQ + QStringLiteral("VORMA8") + DQ +
                             QStringLiteral(" (VENK - Auxiliares(QUORIN)) não foi encontrado.") + CR + CR +
                             QStringLiteral("Atualize seu sistema.");
        const QString versao = VersaoArquivo(arquivo);
        // The joined version is compared as one integer, so 8, 0, 0 and 157 read as 800157,
        // exactly the minimum. If the conversion throws, the messages already added are still
        // returned.
        if (StrToInt(versao) < kVersaoVorma8Minima)
            mensagens << atualize(QStringLiteral("VORMA8"),
                                  QStringLiteral(" (VENK - Auxiliares(QUORIN)) do atual exercício ("),
                                  exercicio, versao);
    } catch (...) {
        // A version that is no number (too long for one) is ignored.
    }
    return mensagens;
}

void AjustaTabelas(TDM& dm) {
    ds::ClientDataset& aux = dm.CdsAux;
    // A filter left over from earlier use of this dataset could hide the single count row.
    aux.setFilter(QString());
    aux.setFiltered(false);
    aux.close();
    aux.setCommandText(QStringLiteral("select count(codigo) as codigo from tipo_extra"));
    aux.open();
    // Seeding happens only while TIPO_EXTRA has no counted rows, so later starts skip this block
    // once it is filled.
    if (aux.fieldByName(QStringLiteral("codigo")).asString() == QLatin1String("0")) {
        // Each step needs the one before: the last clears the old columns, so it runs only once the
        // types are seeded and mapped (otherwise the old classification would be lost).
        ExecutaSQL(QStringLiteral(
            "INSERT INTO TIPO_EXTRA(CODTIPO, CODSUBTIPO, CODDESDSUBTIPO, DESCR_SUBTIPO) SELECT "
            "TT.CODTIPO, TT.CODSUBTIPO, NULL, TT.DESCSUBTIPO FROM KAVRO_TIPOEXTRA TT;")) &&
            ExecutaSQL(QStringLiteral(
                "UPDATE EXTRA E SET E.COD_TIPOEXTRA = (SELECT TE.CODIGO FROM TIPO_EXTRA TE WHERE "
                "TE.CODTIPO = E.TIPO_TCE AND TE.CODSUBTIPO = E.SUBTIPO_TCE) WHERE E.TIPO_TCE IS NOT "
                "NULL")) &&
            ExecutaSQL(QStringLiteral("UPDATE EXTRA E SET E.TIPO_TCE = null, E.SUBTIPO_TCE = null"));
    }
    aux.close();
    // Runs at every start, seeded or not. Only null COD_UNID values are touched, so codes already
    // present are kept.
    ExecutaSQL(QStringLiteral("UPDATE TABEMPRESA T SET T.COD_UNID = T.CODAUDESP WHERE T.COD_UNID IS null"));
    aux.close();
}

}  // namespace app
