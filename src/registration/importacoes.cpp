/*
 * Imports two fixed-width text files into the database, compares one of them with the registered
 * bank accounts, and provides the three screens for this. Files pass through LeLinhas and
 * LeRegistros, which check structure and keep the type 11 records; LeLiquidacaoLqd and LeSaldoCtb
 * then cut each record into fields. Both imports parse and check the whole file before opening one
 * transaction, so a bad line leaves the tables as they were. ResumoImportacao collects what was
 * left out and why. Much of the code shares the data module's CdsAux, so values are copied out
 * before the next query.
 */
#include "registration/importacoes.h"

#include "app/screen_registry.h"
#include "common/conversion_error.h"
#include "common/ordena_coluna.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "data/version_routines.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/db/win1252.h"
#include "platform/system/pasta_compartilhada.h"
#include "export/dotacao_restos.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/entidade.h"
#include "registration/gravacao.h"
#include "registration/recusa_campo.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStringDecoder>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace importacoes {

namespace {

// A whole number of the file or of an input field (blanks around allowed, a sign in front).
// Every character is checked: the text itself may go into a statement.
qint64 numero(const QString& t) {
    // Eighteen digits at most keeps the value inside a qint64, whose limit has nineteen, so
    // toLongLong cannot overflow. A blank text fails as well, because at least one digit is
    // required.
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString s = t.trimmed();
    if (!inteiro.match(s).hasMatch()) throw ConversionError::notAnInteger(t);
    return s.toLongLong();
}

// A record whose text the database cannot hold is refused whole: nothing of it is stored with "?".
// (LeRegistros has composed it already: an accent apart from its letter is the letter it shows.)
void confereTexto(const QString& linha) {
    if (!db::isWin1252(linha))
        throw std::runtime_error(db::outsideWin1252Message(linha, QStringLiteral("o banco de dados"),
                                                           QStringLiteral("no arquivo e importe de novo."))
                                     .toStdString());
}

// Text the parser does not accept raises instead of turning into zero, so a damaged amount cannot
// pass as an empty balance.
db::Decimal decimal(const QString& t) {
    if (auto d = db::Decimal::parse(t.trimmed(), db::Decimal::TextForm::PtBr)) return *d;
    throw ConversionError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(t));
}

// Replaces whatever the dataset held. Callers mostly pass the shared CdsAux, so anything needed
// from the previous result has to be copied out before the next call.
void abre(ds::ClientDataset& cds, const QString& sql) {
    cds.close();
    cds.setCommandText(sql);
    cds.open();
}

QString campo(ds::ClientDataset& cds, const char* nome) {
    return cds.fieldByName(QString::fromLatin1(nome)).asString();
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    // Qt makes a push button inside a dialog auto-default, so Enter in an edit could click it;
    // here that would start an import or a check unasked.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edit(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

QLabel* rotulo(QWidget* pai, const char* nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    return l;
}

// A field of a record: the text of positions `inicio` to `fim`, named in a refusal.
struct CampoRegistro {
    // Written as a UTF-8 literal with accents and decoded with fromUtf8 in the messages;
    // fromLatin1 would garble it.
    const char* nome;
    // Both positions count from 1 and both are included, as Posicoes expects.
    int inicio, fim;
};

QString naoNumero(const CampoRegistro& c, const QString& texto) {
    return QStringLiteral("o campo \"%1\" (posições %2 a %3) tem \"%4\", que não é um número.")
        .arg(QString::fromUtf8(c.nome))
        .arg(c.inicio)
        .arg(c.fim)
        .arg(texto);
}

// Same rule as numero, but the error names the field and its positions and quotes the text
// untrimmed, so that the user sees what the file really holds. A blank field is refused, not read
// as zero.
qint64 numeroCampo(const QString& linha, const CampoRegistro& c) {
    const QString t = Posicoes(linha, c.inicio, c.fim);
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!inteiro.match(t.trimmed()).hasMatch()) throw ConversionError(naoNumero(c, t));
    return t.trimmed().toLongLong();
}

// A date written as DDMMYYYY in a field; one that does not exist raises naming the field.
QDate dataCampo(const QString& linha, const CampoRegistro& c) {
    // "05032023" becomes QDate(2023, 3, 5). The digit and length tests come first so that blanks
    // or a short field cannot be read as a partial number; an impossible day such as "31022023"
    // gives an invalid QDate and is refused below.
    const QString t = Posicoes(linha, c.inicio, c.fim);
    const QDate d = SoNumeros(t) == t && t.size() == 8
                        ? QDate(t.mid(4, 4).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt())
                        : QDate();
    if (!d.isValid())
        throw ConversionError(
            QStringLiteral("o campo \"%1\" (posições %2 a %3) tem \"%4\", que não é uma data (DDMMAAAA).")
                .arg(QString::fromUtf8(c.nome))
                .arg(c.inicio)
                .arg(c.fim)
                .arg(t));
    return d;
}

// The largest amount a NUMERIC(precisao, escala) column holds.
db::Decimal maiorValor(int precisao, int escala) {
    // Builds the amount from its digits: precision 5 and scale 2 give 99999 with two decimals,
    // that is 999,99. The callers pass at most 18 digits, which still fits in 64 bits.
    std::int64_t u = 1;
    for (int i = 0; i < precisao; ++i) u *= 10;
    return db::Decimal(u - 1, escala);
}

// Precision and scale that the database declares now for an exact numeric column (read again at
// each import: another program may have widened it); nullopt for a column of another type (a
// floating one keeps any amount of the files).
std::optional<std::pair<int, int>> precisaoDeclarada(TDM& dm, const QString& tabela, const QString& coluna) {
    // A column that the table does not have is treated like a floating one: no limit is known, so
    // confereValor lets each amount through.
    const auto* c = dm.Conexao.relationInfoAgain(tabela)->column(coluna);
    if (!c) return std::nullopt;
    // SMALLINT, INTEGER, BIGINT (a precision of 0 is the storage's own).
    const int maxima = c->type == 7 ? 4 : c->type == 8 ? 9 : c->type == 16 ? 18 : 0;
    if (maxima == 0) return std::nullopt;
    // A declared precision outside the storage's range falls back to the storage's own: an INTEGER
    // column with precision 0 is taken as 9 digits, while a BIGINT declared with 15 keeps 15.
    return std::pair{c->precision <= 0 || c->precision > maxima ? maxima : c->precision, c->scale};
}

// An amount of a file that a column with that precision cannot hold is refused, naming the
// field of the file and the column's label with its largest value.
void confereValor(const db::Decimal& valor, const std::optional<std::pair<int, int>>& precisao,
                  const QString& campoArquivo, const QString& rotulo) {
    if (!precisao) return;
    const auto [p, e] = *precisao;
    // The normalized form is the one whose scale is measured, so what counts is the decimals the
    // amount needs and not how it was written.
    const db::Decimal n = valor.normalized();
    const db::Decimal maior = maiorValor(p, e);
    // Both conditions are needed. For precision 5 and scale 2, 1000,00 fails on size and 1,234
    // fails on its third decimal, which the column could not keep. The absolute value applies the
    // same limit to negative amounts.
    if (n.scale() <= e && n.abs() <= maior) return;
    throw std::runtime_error(
        QStringLiteral("%1 tem %2, que não cabe no campo \"%3\": o maior valor que ele guarda é %4. "
                       "Confira o arquivo.")
            .arg(campoArquivo, valor.toPtBr(), rotulo, maior.toPtBr())
            .toStdString());
}

// Runs the import of the record of line `linha`; an error raises again naming the line.
template <class Passo>
auto naLinha(int linha, Passo&& passo, const std::function<QString(const QString&)>& rotulo = {})
    -> decltype(passo()) {
    // The error is raised again as a plain runtime_error, so handlers further up see the text and
    // no longer the original type. The optional `rotulo` lets MotivoRecusa replace column names
    // with the labels of the screen.
    try {
        return passo();
    } catch (const std::exception& e) {
        throw std::runtime_error(
            QStringLiteral("Linha %1: %2").arg(linha).arg(MotivoRecusa(e, rotulo)).toStdString());
    }
}

namespace motivo_lqd {
// These texts are more than messages: ResumoImportacao groups the skipped lines by comparing them,
// so two situations that must be listed apart need different wording.
const QString SemEmpenho =
    QStringLiteral("sem empenho de restos a pagar da entidade (fichas 8000 a 8999) com esse número e data");
const QString NaoProcessado = QStringLiteral("empenho não marcado como processado");
const QString SemOrdem = QStringLiteral("empenho sem ordem de pagamento");
const QString JaImportada =
    QStringLiteral("liquidação já registrada (importada antes ou repetida no arquivo)");
}  // namespace motivo_lqd

// Registers one liquidation of the file when its commitment qualifies: nullopt when a row was
// added, else why the record was left out.
std::optional<QString> importaLiquidacao(TDM& dm, const LiquidacaoLqd& l, const QString& empresa) {
    // Runs three lookups (the commitment, its payment order, an existing row) before it writes.
    // Each unmet condition returns its reason and lets the import go on, while exceptions stop it.
    // The caller must hold the transaction, since the insert and the unit update belong together.
    ds::ClientDataset& aux = dm.CdsAux;
    // The date is compared by year, month and day, so a time of day stored in `datae` makes no
    // difference. The values come from integers and from an entity already checked by numero, so
    // they are joined into the text as digits.
    abre(aux, QStringLiteral("select first 1 p.pkemp as PKEMP, d.rproc as RPROC, p.coduni_ms from despes p "
                             "inner join desdis d on d.ficha = p.ficha where d.empresa = ") +
                  empresa + QStringLiteral("  and d.ficha between 8000 and 8999 ") +
                  QStringLiteral("  and EXTRACT(YEAR  FROM p.datae) = ") + QString::number(l.anoEmpenho) +
                  QStringLiteral("  and EXTRACT(MONTH FROM p.datae) = ") + QString::number(l.mesEmpenho) +
                  QStringLiteral("  and EXTRACT(DAY   FROM p.datae) = ") + QString::number(l.diaEmpenho) +
                  QStringLiteral("  and p.nempg = ") + QString::number(l.empenho));
    if (aux.isEmpty()) {
        aux.close();
        return motivo_lqd::SemEmpenho;
    }
    // All that is needed from this row is taken now, because the next query reuses the same
    // dataset. Passing the key through numero guarantees that digits go into the statements below.
    const QString pkemp = QString::number(numero(campo(aux, "PKEMP")));
    const QString rproc = campo(aux, "RPROC");
    const QVariant unidadeEmpenho = aux.fieldByName(QStringLiteral("CODUNI_MS")).value();
    abre(aux, QStringLiteral("select first 1 ORDPG from rateio_pagamento where pkemp = ") + pkemp);
    const QString ordpg = aux.isEmpty() ? QString() : campo(aux, "ORDPG");
    aux.close();
    // The order query has already run, but this test comes first: a commitment that is both
    // unprocessed and without an order is reported as unprocessed.
    if (rproc.trimmed() != QLatin1String("S")) return motivo_lqd::NaoProcessado;
    if (ordpg.isEmpty()) return motivo_lqd::SemOrdem;

    const QString numemp = QString::number(l.empenho), numliq = QString::number(l.liquidacao);
    const QString numop = QString::number(numero(ordpg));
    // The four numbers together identify a liquidation. Rows added earlier in the same import are
    // seen too, so a line repeated in the file is caught here just like one from a previous
    // import.
    abre(aux, QStringLiteral("select EMPRESA from KAVRO_LIQRESTOS  where EMPRESA = ") + empresa +
                  QStringLiteral("   and NUMEMP =  ") + numemp + QStringLiteral("   and NUMOP =   ") + numop +
                  QStringLiteral("   and NUMLIQ =  ") + numliq);
    const bool existe = !aux.isEmpty();
    aux.close();
    if (existe) return motivo_lqd::JaImportada;
    // The join puts the quotes and commas between the values, giving for example
    // ('37','1234','55','3','05.03.2023','0000001234.56'). Nothing is escaped here: the numbers
    // were rebuilt from integers, and the date and amount had their form checked in
    // LeLiquidacaoLqd.
    aux.setCommandText(
        QStringLiteral("INSERT INTO KAVRO_LIQRESTOS ( EMPRESA, NUMEMP, NUMOP, NUMLIQ, DATALIQ, VALORLIQ ) "
                       "VALUES ('") +
        QStringList{empresa, numemp, numop, numliq, l.data, l.valor}.join(QStringLiteral("','")) +
        QStringLiteral("')"));
    aux.execute();

    // The commitment takes the unit the court knows it by.
    const QString unidade = l.unidade.trimmed();
    // A record without a unit still counts as imported; the commitment simply keeps the unit it
    // has.
    if (unidade.isEmpty()) return std::nullopt;
    bool ok = false;
    const int unidadeLinha = unidade.toInt(&ok);
    // Numeric units are compared as numbers, so "02" in the file equals a stored 2 and causes no
    // update. The null test is needed because a null converts to 0 and would pass for unit "00".
    // Units that are not numbers are compared as text.
    const bool igual = ok ? (!unidadeEmpenho.isNull() && unidadeEmpenho.toInt() == unidadeLinha)
                          : unidadeEmpenho.toString() == unidade;
    if (igual) return std::nullopt;
    ds::ClientDataset& aux2 = dm.CdsAux2;
    abre(aux2, QStringLiteral("select pkemp, coduni_ms from despes where pkemp = ") + pkemp);
    aux2.edit();
    aux2.fieldByName(QStringLiteral("CODUNI_MS")).setAsString(unidade);
    aux2.post();
    // Zero errors are tolerated, and a failure raises so that the surrounding transaction also
    // undoes the liquidation inserted above.
    const int erros = aux2.applyUpdates(0);
    aux2.close();
    if (erros != 0)
        throw std::runtime_error(
            QStringLiteral("Unidade do empenho %1 não foi gravada.").arg(numemp).toStdString());
    return std::nullopt;
}

}  // namespace

// The folder and the name are joined as they stand, so the folder must end with its separator.
// When the exact name is not there, the folder is searched without regard to case, which finds
// "ctb1213.TXT" on a case-sensitive file system. A missing folder and a missing file both give
// nullopt.
std::optional<QString> LocalizaArquivo(const QString& pasta, const QString& nome) {
    const QFileInfo caminho(pasta + nome);
    if (caminho.isFile()) return caminho.filePath();
    const QDir dir = caminho.dir();
    if (!dir.exists()) return std::nullopt;
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(caminho.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return std::nullopt;
}

// For callers that cannot go on without the file. The error shows the path with native separators,
// built from the same plain join that the search used.
QString ArquivoExistente(const QString& pasta, const QString& nome) {
    if (std::optional<QString> arquivo = LocalizaArquivo(pasta, nome)) return *arquivo;
    throw std::runtime_error(QStringLiteral("Arquivo não encontrado: %1")
                                 .arg(QDir::toNativeSeparators(pasta + nome))
                                 .toStdString());
}

namespace {

// The export files read here hold a year's records of one kind: some MB. A larger file is not one.
constexpr qint64 kTamanhoMaximoTxt = 64 * 1024 * 1024;

}  // namespace

QStringList LeLinhas(const QString& arquivo) {
    // The folder is the user's choice (a link to it is followed); the file is read only as a
    // regular file, never through a link or waiting on a pipe.
    const QFileInfo info(arquivo);
    compartilhada::Pasta pasta;
    // Opening the folder and reading the file share one error code, and the read is skipped when
    // the folder failed, so the single message below covers both, including a file above the size
    // limit.
    int erro = compartilhada::Pasta::abre(info.absolutePath(), pasta, true);
    QByteArray bytes;
    if (erro == 0) erro = pasta.le(info.fileName(), kTamanhoMaximoTxt, bytes);
    if (erro != 0)
        throw std::runtime_error(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                                     .arg(arquivo, compartilhada::motivoLeitura(erro, kTamanhoMaximoTxt))
                                     .toStdString());
    // The program writes these files in Windows-1252; one saved again by an editor may be UTF-8, and
    // is read as the text it holds.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder decides the encoding: Windows-1252 accents are single bytes that seldom form
    // valid UTF-8 sequences, so an error means the older encoding. In "não" the byte for "ã" is
    // followed by a plain "o", which UTF-8 does not allow. Being stateless, the decoder also
    // reports a sequence cut off at the end of the file.
    QString conteudo = utf8.decode(bytes);
    if (utf8.hasError()) conteudo = db::fromWin1252(bytes);
    // The two-character break is listed first so that it counts once; otherwise each Windows line
    // would be followed by an empty one and the reported line numbers would double.
    static const QRegularExpression fimDeLinha(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList linhas = conteudo.split(fimDeLinha);
    // Drops just the empty piece after the final line break. Other blank lines stay in the list,
    // so that index + 1 remains the line number a text editor shows.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

QString Posicoes(const QString& linha, int inicio, int fim) {
    // Turns 1-based inclusive positions into a start and a length: 9 to 10 becomes mid(8, 2).
    // Beyond the end of a short line the result is shorter or empty, so a caller that needs an
    // exact width has to check it.
    return linha.mid(inicio - 1, fim - inicio + 1);
}

std::vector<RegistroArquivo> LeRegistros(const QString& arquivo, const LeiauteArquivo& leiaute,
                                         bool* trailer) {
    // Each line goes through the same sequence: blank lines skipped, nothing accepted after the
    // trailer, trailer noted, type known, length exact. The first violation raises with its line
    // number, so a caller gets a fully checked list or none.
    const QStringList linhas = LeLinhas(arquivo);
    std::vector<RegistroArquivo> r;
    int linhaTrailer = 0;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const int n = int(i + 1);
        // An accent apart from its letter is the letter it shows, in its place of the record.
        const QString linha = db::composedForWin1252(linhas[i]);
        if (linha.trimmed().isEmpty()) continue;
        const auto recusa = [n](const QString& texto) {
            return std::runtime_error(QStringLiteral("Linha %1: %2").arg(n).arg(texto).toStdString());
        };
        // A remembered trailer makes any further non-blank line an error, which catches two files
        // pasted together before half of another export is imported.
        if (linhaTrailer != 0)
            throw recusa(
                QStringLiteral("há um registro depois da linha final \"99\" (linha %1). Confira se o "
                               "arquivo não foi juntado a outro e importe de novo.")
                    .arg(linhaTrailer));
        const QString tipo = linha.left(2);
        // The trailer leaves the loop before the length test, so its own length does not matter.
        if (tipo == QLatin1String("99")) {
            linhaTrailer = n;
            continue;
        }
        if (!leiaute.tipos.contains(tipo)) {
            // The trailer type is added to the list just for the message. With layout types 10 and
            // 11 the user would read "tipos 10, 11 e 99".
            QStringList tipos = leiaute.tipos;
            tipos << QStringLiteral("99");
            throw recusa(
                QStringLiteral("o tipo de registro \"%1\" não existe no arquivo %2 (tipos %3 e %4). Confira "
                               "se é o arquivo certo.")
                    .arg(tipo, leiaute.codigo, tipos.mid(0, tipos.size() - 1).join(QStringLiteral(", ")),
                         tipos.last()));
        }
        // Measured on the composed text, since an accent stored apart from its letter would make
        // the line one character longer and shift each later position. Trailing blanks count, so
        // an editor that strips them makes the file unacceptable.
        if (linha.size() != leiaute.tamanho)
            throw recusa(
                QStringLiteral("a linha tem %1 caracteres e as do arquivo %2 têm %3. O arquivo parece "
                               "cortado ou alterado: copie-o de novo e importe de novo.")
                    .arg(linha.size())
                    .arg(leiaute.codigo)
                    .arg(leiaute.tamanho));
        // Records of the layout's other types are checked like the rest but not returned.
        if (tipo == QLatin1String("11")) r.push_back({n, linha});
    }
    // The flag is optional; a caller that does not report a missing final line passes a null
    // pointer.
    if (trailer) *trailer = linhaTrailer != 0;
    return r;
}

void ResumoImportacao::deixa(const QString& motivo, int linha) {
    // The search is linear and new reasons go to the end, so the summary lists them in the order
    // in which they first came up.
    for (auto& [m, linhas] : motivos_)
        if (m == motivo) {
            linhas.push_back(linha);
            return;
        }
    motivos_.push_back({motivo, {linha}});
}

int ResumoImportacao::deixados() const {
    int n = 0;
    // Counts lines, not reasons: two reasons with 3 and 4 lines give 7.
    for (const auto& m : motivos_) n += int(m.second.size());
    return n;
}

QString ResumoImportacao::texto() const {
    QStringList r{QStringLiteral("Registros lidos: %1").arg(lidos),
                  QStringLiteral("Importados: %1").arg(importados),
                  QStringLiteral("Deixados de fora: %1").arg(deixados())};
    constexpr std::size_t kCitadas = 10;
    // Each pair is copied, which lets this const method sort the line numbers without touching the
    // stored ones.
    for (auto [motivo, linhas] : motivos_) {
        // The numbers may arrive out of order, because a repeated account is noted under its
        // earlier line when the later one is read.
        std::sort(linhas.begin(), linhas.end());
        QStringList numeros;
        for (std::size_t i = 0; i < linhas.size() && i < kCitadas; ++i) numeros << QString::number(linhas[i]);
        QString lista;
        // Three forms: "linha 4", then "linhas 3, 5 e 9" for up to ten, and for 13 lines the ten
        // lowest followed by "e mais 3".
        if (linhas.size() == 1)
            lista = QStringLiteral("linha ") + numeros.first();
        else if (linhas.size() <= kCitadas)
            lista = QStringLiteral("linhas ") +
                    numeros.mid(0, numeros.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") +
                    numeros.last();
        else
            lista = QStringLiteral("linhas ") + numeros.join(QStringLiteral(", ")) +
                    QStringLiteral(" e mais %1").arg(linhas.size() - kCitadas);
        r << QStringLiteral("- %1: %2 (%3)").arg(motivo).arg(linhas.size()).arg(lista);
    }
    if (semTrailer)
        r << QString()
          << QStringLiteral("O arquivo não tem a linha final \"99\": confira se ele veio inteiro.");
    // Joined with a carriage return, the line break that the callers also use in front of this
    // text in the dialog.
    return r.join(QLatin1Char('\r'));
}

namespace {

// Shared by both imports. `efeito` tells the user what did not happen, which differs because one
// import may delete the earlier rows first.
QString semRegistros(const QString& arquivo, const QString& registro, const QString& efeito) {
    return QStringLiteral(
               "O arquivo \"%1\" não tem nenhum registro %2 (tipo 11): %3. Confira se é o arquivo "
               "certo.")
        .arg(QDir::toNativeSeparators(arquivo), registro, efeito);
}

}  // namespace

// ---------------------------------------------------------------- past-year liquidations

std::optional<LiquidacaoLqd> LeLiquidacaoLqd(const QString& linha) {
    // Other record types give nullopt, which means not a liquidation; a damaged type 11 record
    // raises instead.
    if (!linha.startsWith(QLatin1String("11"))) return std::nullopt;
    confereTexto(linha);
    LiquidacaoLqd l;
    l.unidade = Posicoes(linha, 9, 10);
    // Six positions hold at most 999999, so the narrowing to int loses nothing.
    l.empenho = int(numeroCampo(linha, {"Número do Empenho", 49, 54}));
    const QDate empenho = dataCampo(linha, {"Data do Empenho", 55, 62});
    l.diaEmpenho = empenho.day();
    l.mesEmpenho = empenho.month();
    l.anoEmpenho = empenho.year();
    l.liquidacao = int(numeroCampo(linha, {"Número da Liquidação", 63, 68}));
    // Called for its check alone: an impossible liquidation date raises here, before its text is
    // rearranged below.
    dataCampo(linha, {"Data da Liquidação", 69, 76});
    // The stored text is the date with dots, so "05032023" becomes "05.03.2023", ready to go into
    // the insert.
    l.data = Posicoes(linha, 69, 70) + QLatin1Char('.') + Posicoes(linha, 71, 72) + QLatin1Char('.') +
             Posicoes(linha, 73, 76);
    const CampoRegistro valor{"Valor", 83, 95};
    const QString inteiro = Posicoes(linha, 83, 92), centavos = Posicoes(linha, 94, 95);
    // Blanks are allowed before the sign and digits but not among or after them, since the text
    // goes into the statement nearly as it was read.
    static const QRegularExpression forma(QStringLiteral("^ *[+-]?[0-9]+$"));
    // The whole part, the comma at position 93 and the two cents are tested separately. The size
    // test on the cents is not redundant: an empty text equals its own digits and would pass the
    // last condition.
    if (!forma.match(inteiro).hasMatch() || Posicoes(linha, 93, 93) != QLatin1String(",") ||
        centavos.size() != 2 || SoNumeros(centavos) != centavos)
        throw ConversionError(QStringLiteral("o campo \"Valor\" (posições 83 a 95) tem \"%1\", que não é um "
                                             "valor como 0000001234,56.")
                                  .arg(Posicoes(linha, valor.inicio, valor.fim)));
    // "0000001234,56" is kept as "0000001234.56", with the point that SQL expects. The same text
    // is also parsed into `montante`, so the amount checked against the column is the one
    // inserted.
    l.valor = inteiro.trimmed() + QLatin1Char('.') + centavos;
    l.montante = db::Decimal::fromText(l.valor, db::Decimal::TextForm::Auto);
    return l;
}

void ExcluiLiqRestosEntidade(TDM& dm, const QString& entidade) {
    // The entity is converted to a number first, so a blank or malformed one raises before any
    // delete is built. No transaction is opened here: ImportaLiqRestos calls this inside its own,
    // which lets a later failure bring the rows back.
    const qint64 empresa = numero(entidade);
    dm.CdsAux.close();
    dm.CdsAux.setCommandText(QStringLiteral("delete from kavro_liqrestos  where empresa = ") +
                             QString::number(empresa));
    dm.CdsAux.execute();
}

std::vector<LiquidacaoArquivo> LeArquivoLqd(const QString& pasta, bool* trailer) {
    std::vector<LiquidacaoArquivo> r;
    // LeLiquidacaoLqd returns a value for each type 11 record or raises, and LeRegistros returns
    // no other type; that is what allows the optional to be dereferenced directly.
    for (const RegistroArquivo& reg : LeRegistros(ArquivoExistente(pasta, ArquivoLqd), LeiauteLqd, trailer))
        r.push_back({reg.linha, *naLinha(reg.linha, [&] { return LeLiquidacaoLqd(reg.texto); })});
    return r;
}

ResumoImportacao ImportaLiqRestos(TDM& dm, const QString& pasta, const QString& entidade,
                                  bool excluiAnteriores) {
    // The entity passes through a number, so blanks and leading zeros disappear: " 037" becomes
    // "37" in each statement that follows.
    const QString empresa = QString::number(numero(entidade));
    bool trailer = false;
    const std::vector<LiquidacaoArquivo> liquidacoes = LeArquivoLqd(pasta, &trailer);
    // Refused before the transaction because the deletion could otherwise empty the entity's rows
    // with nothing to put in their place.
    if (liquidacoes.empty())
        throw std::runtime_error(semRegistros(ArquivoExistente(pasta, ArquivoLqd),
                                              QStringLiteral("de liquidação"),
                                              QStringLiteral("nada foi importado nem excluído"))
                                     .toStdString());
    // The values go into the statement as written: each one is checked against the column first.
    const auto precisao =
        precisaoDeclarada(dm, QStringLiteral("KAVRO_LIQRESTOS"), QStringLiteral("VALORLIQ"));
    // A separate pass over all amounts, so that one too large for the column is reported by line
    // before the first delete or insert.
    for (const LiquidacaoArquivo& l : liquidacoes)
        naLinha(l.linha, [&] {
            confereValor(l.dados.montante, precisao, QStringLiteral("o campo \"Valor\" (posições 83 a 95)"),
                         QStringLiteral("Valor da Liquidação"));
        });
    ResumoImportacao resumo;
    resumo.lidos = int(liquidacoes.size());
    resumo.semTrailer = !trailer;
    // The old rows go first; if they stayed, importaLiquidacao would find them and skip the same
    // liquidations as already registered. An exception from any line leaves through EmTransacao,
    // which also undoes the deletion, and the partial summary is lost with it.
    EmTransacao(dm.Conexao, [&] {
        if (excluiAnteriores) ExcluiLiqRestosEntidade(dm, empresa);
        for (const LiquidacaoArquivo& l : liquidacoes) {
            if (const std::optional<QString> fora =
                    naLinha(l.linha, [&] { return importaLiquidacao(dm, l.dados, empresa); }))
                resumo.deixa(*fora, l.linha);
            else
                ++resumo.importados;
        }
    });
    return resumo;
}

// ---------------------------------------------------------------- opening bank balances

std::optional<SaldoCtb> LeSaldoCtb(const QString& linha) {
    // The result is nullopt in two cases, another record type and a zero balance, so callers that
    // need to tell them apart test the balance themselves, as Importa does.
    if (!linha.startsWith(QLatin1String("11"))) return std::nullopt;
    const QString saldo = Posicoes(linha, 74, 90);
    // Tested before the other fields, so a record with nothing to import is not refused for a bad
    // character or number elsewhere.
    if (saldo == SaldoZero) return std::nullopt;
    confereTexto(linha);
    // The number without leading zeros, as the masks "###" and "#" write it: zero gives "".
    const auto semZeros = [&linha](const CampoRegistro& c) {
        // "0001234" becomes "1234" and "000" becomes an empty text. The conversion also guarantees
        // that what importaLinha later joins into its search patterns is a number.
        const qint64 n = numeroCampo(linha, c);
        return n == 0 ? QString() : QString::number(n);
    };
    SaldoCtb s;
    s.orgao = Posicoes(linha, 3, 4);
    s.unidade = Posicoes(linha, 5, 6);
    s.banco = semZeros({"Banco", 7, 9});
    s.agencia = semZeros({"Agência", 10, 12});
    s.dvAgencia = semZeros({"Dígito da Agência", 13, 13});
    s.conta = semZeros({"Conta Corrente", 14, 25});
    // Kept as text, unlike the branch's digit above, so a check digit that is a letter is
    // accepted.
    s.dvConta = Posicoes(linha, 26, 26);
    // One character, to be compared with CLASSPI; Verifica reads positions 27 and 28 because it
    // compares two-character codes.
    s.tipoConta = Posicoes(linha, 28, 28);
    s.fonte = Posicoes(linha, 29, 34);
    // Index 14 of the 17 characters is position 88, the comma in front of the cents at 89 and 90.
    // Checking its place keeps a shifted field from being read as a different amount.
    const std::optional<db::Decimal> valor =
        saldo.size() == 17 && saldo.at(14) == QLatin1Char(',')
            ? db::Decimal::parse(saldo.trimmed(), db::Decimal::TextForm::PtBr)
            : std::nullopt;
    if (!valor)
        throw ConversionError(
            QStringLiteral("o campo \"Saldo Final\" (posições 74 a 90) tem \"%1\", que não é "
                           "um valor como 00000000001234,56.")
                .arg(saldo));
    s.saldoFinal = *valor;
    return s;
}

QString RotuloFonteConta(const QString& coluna) {
    // Built once, at the first call. The keys are upper case and the lookup raises its argument to
    // match, so "frtransf2" gives "Fonte de Recurso (Transferência 2)"; an unknown column comes
    // back unchanged.
    static const QHash<QString, QString> rotulos = [] {
        QHash<QString, QString> r{{QStringLiteral("CONTA"), QStringLiteral("Conta Bancária")},
                                  {QStringLiteral("FONTEREC"), QStringLiteral("Fonte de Recurso")},
                                  {QStringLiteral("CODORGAO"), QStringLiteral("Órgão Origem")},
                                  {QStringLiteral("CODUNID"), QStringLiteral("Unid Origem")},
                                  {QStringLiteral("SALDOINICIAL"), QStringLiteral("Saldo Inicial")}};
        for (const char* n : {"1", "2"}) {
            const QString t = QStringLiteral(" (Transferência %1)").arg(QString::fromLatin1(n));
            r.insert(QStringLiteral("FRTRANSF") + n, QStringLiteral("Fonte de Recurso") + t);
            r.insert(QStringLiteral("ORGTRANSF") + n, QStringLiteral("Órgão") + t);
            r.insert(QStringLiteral("UNITRANSF") + n, QStringLiteral("Unidade") + t);
            r.insert(QStringLiteral("SALDOTRANSF") + n, QStringLiteral("Saldo da Fonte de Recurso") + t);
        }
        return r;
    }();
    return rotulos.value(coluna.toUpper(), coluna);
}

namespace {

namespace motivo_ctb {
// Not to be confused with the SaldoZero used without this namespace, which is the balance text of
// a record; this one is the reason shown in the summary.
const QString SaldoZero = QStringLiteral("saldo final zero");
const QString SemConta = QStringLiteral("conta não encontrada no cadastro");
const QString MaisDeUma = QStringLiteral("conta com mais de um relacionamento no cadastro");
const QString Repetida = QStringLiteral(
    "repetido mais adiante no arquivo, com a mesma conta, fonte, órgão e unidade (vale o último)");
}  // namespace motivo_ctb

}  // namespace

// Interrompida means that a precondition was missing and nothing was written; Falhou means that an
// error was raised and the transaction undone. In each case the user has already been told when
// this returns, so the caller just decides what to do with its window.
ImportacaoFonteConta::Resultado ImportacaoFonteConta::Importa(const QString& pasta, const QString& entidade) {
    ui::Dialogs& dlg = ui::Dialogs::current();
    // The summary and the map of lines belong to a single run, so a second call on the same object
    // starts from empty ones.
    resumo_ = ResumoImportacao();
    linhaDaChave_.clear();
    const std::optional<QString> arquivo = LocalizaArquivo(pasta, ArquivoCtb);
    if (!arquivo) {
        dlg.warning(msg_registro::Atencao, msg::ArquivoNaoEncontrado, janela_);
        return Resultado::Interrompida;
    }
    if (entidade.isEmpty()) {
        dlg.warning(msg_registro::Atencao, msg::EntidadeNaoInformada, janela_);
        return Resultado::Interrompida;
    }
    try {
        // The whole file is read and checked before anything is written.
        bool trailer = false;
        const std::vector<RegistroArquivo> registros = LeRegistros(*arquivo, LeiauteCtb, &trailer);
        if (registros.empty())
            throw std::runtime_error(
                semRegistros(*arquivo, QStringLiteral("de conta"), QStringLiteral("nada foi importado"))
                    .toStdString());
        resumo_.lidos = int(registros.size());
        resumo_.semTrailer = !trailer;
        const auto precisao =
            precisaoDeclarada(dm_, QStringLiteral("KAVRO_DESCON_FR"), QStringLiteral("SALDOINICIAL"));
        // Kept as a member because the transfer column may have another precision and is checked
        // later, in importaLinha, when a transfer is really written.
        precisaoTransferencia_ =
            precisaoDeclarada(dm_, QStringLiteral("KAVRO_DESCON_FR"), QStringLiteral("SALDOTRANSF1"));
        std::vector<std::pair<int, SaldoCtb>> saldos;
        for (const RegistroArquivo& r : registros) {
            // Zero balances are counted as left out here. Since they never reach LeSaldoCtb, and
            // the other records are all type 11, the optional it returns below has a value.
            if (Posicoes(r.texto, 74, 90) == SaldoZero) {
                resumo_.deixa(motivo_ctb::SaldoZero, r.linha);
                continue;
            }
            naLinha(r.linha, [&] {
                const SaldoCtb s = *LeSaldoCtb(r.texto);
                confereValor(s.saldoFinal, precisao,
                             QStringLiteral("o campo \"Saldo Final\" (posições 74 a 90)"),
                             QStringLiteral("Saldo Inicial"));
                saldos.emplace_back(r.linha, s);
            });
        }

        // Reopened so that the setting is the current one. CONTATCE decides in importaLinha which
        // account columns are searched.
        dm_.CdsCliConfMunic.close();
        dm_.CdsCliConfMunic.open();
        const QString contaTce = dm_.CdsCliConfMunic.fieldByName(QStringLiteral("CONTATCE")).asString();

        abre(dm_.CdsAux,
             QStringLiteral("select distinct   B.EMPRESA,   b.codaudesp as codorgao,   b.COD_UNID as "
                            "codunid from   TABEMPRESA B where   b.empresa = ") +
                 TextoSql(entidade));
        // An unknown entity stops the import before the transaction, as the transfers could not be
        // given its organ and unit.
        if (dm_.CdsAux.isEmpty()) {
            dm_.CdsAux.close();
            dlg.warning(msg_registro::Atencao, msg::EntidadeNaoCadastrada, janela_);
            return Resultado::Interrompida;
        }
        // Padded to two characters, "2" to "02", because they are compared with two-character
        // texts cut from the file.
        orgaoEntidade_ = CompletaZeros(RetiraEspacos(campo(dm_.CdsAux, "CODORGAO")), 2);
        unidadeEntidade_ = CompletaZeros(RetiraEspacos(campo(dm_.CdsAux, "CODUNID")), 2);
        dm_.CdsAux.close();

        // One transaction: the account types and the rows, all or nothing.
        EmTransacao(dm_.Conexao, [&] {
            // Reopened inside the transaction so that the replacement of existing rows works on
            // the current content of the table.
            saldos_.close();
            saldos_.open();
            for (const auto& [linha, s] : saldos)
                naLinha(
                    linha, [&] { importaLinha(s, linha, entidade, contaTce); }, RotuloFonteConta);
            // The rows gathered by importaLinha are sent together after the last line. A refused
            // one raises, and the rollback then also takes back the account types updated along
            // the way.
            AplicaOuFalha(saldos_);
        });
        dlg.information(msg_registro::Atencao,
                        msg::ProcessoTerminado + QStringLiteral("\r\r") + resumo_.texto(), janela_);
        return Resultado::Concluida;
    } catch (const std::exception& e) {
        // The database rollback leaves the dataset in memory as it was. A row still being filled
        // is cancelled first, then the pending log is dropped; otherwise the form's next save
        // would send the rows of the failed import.
        if (saldos_.active()) {
            if (saldos_.state() != ds::DatasetState::Browse) saldos_.cancel();
            saldos_.cancelUpdates();
        }
        dlg.error(msg_registro::Atencao, msg::ErroImportacao + MotivoRecusa(e, RotuloFonteConta), janela_);
        return Resultado::Falhou;
    }
}

// Finds the one open account the record refers to, then replaces its balance row in saldos_. An
// account that is missing or ambiguous is reported and skipped without an exception, so the other
// lines still go in. The rows stay pending until Importa applies them.
void ImportacaoFonteConta::importaLinha(const SaldoCtb& s, int linha, const QString& entidade,
                                        const QString& contaTce) {
    ui::Dialogs& dlg = ui::Dialogs::current();
    const bool xml = contaTce == QLatin1String("S");
    ds::ClientDataset& aux = dm_.CdsAux;
    // With the XML setting the number, check digit and branch have columns of their own; without
    // it the number and digit are searched as one text, so account 1234 with digit 5 looks for
    // '%1234-5%'. The patterns are open at both ends, which means that 1234 also finds 91234 and
    // that more than one row can come back. Closed accounts are excluded in both forms.
    if (xml)
        abre(aux, QStringLiteral(
                      "SELECT CONTA,FONGRUPO,FONCODIGO,VINGRUPO,CLASSPI FROM DESCON  WHERE CONTA_XML LIKE "
                      "'%") +
                      s.conta + QStringLiteral("%' ") + QStringLiteral(" AND DV_CONTA_XML   = ") +
                      TextoSql(s.dvConta) + QStringLiteral(" AND BANCO       LIKE '%") + s.banco +
                      QStringLiteral("%' ") + QStringLiteral(" AND AGENCIA_XML LIKE '%") + s.agencia +
                      QStringLiteral("%' ") + QStringLiteral(" AND DVAGENCIA_XML = ") +
                      TextoSql(s.dvAgencia) + QStringLiteral(" AND EMPRESA = ") + TextoSql(entidade) +
                      QStringLiteral(" AND DATA_ENCERRA IS NULL "));
    else
        abre(aux, QStringLiteral(
                      "SELECT CONTA,FONGRUPO,FONCODIGO,VINGRUPO,CLASSPI FROM DESCON  WHERE CONTAC LIKE '%") +
                      s.conta + QLatin1Char('-') + SoLetrasNumeros(s.dvConta) + QStringLiteral("%' ") +
                      QStringLiteral(" AND BANCO       LIKE '%") + s.banco + QStringLiteral("%' ") +
                      QStringLiteral(" AND EMPRESA = ") + TextoSql(entidade) +
                      QStringLiteral(" AND DATA_ENCERRA IS NULL "));
    const QString contaDv = s.conta + QLatin1Char('-') + s.dvConta;
    // Ends with a line break because one warning adds a hint after it; the other warning cuts that
    // last character off.
    const QString bancoAgencia =
        QStringLiteral("Banco: ") + s.banco + QStringLiteral(" Agencia: ") + s.agencia + QLatin1Char('\r');
    if (aux.isEmpty()) {
        aux.close();
        dlg.warning(msg_registro::Atencao,
                    QStringLiteral("Importação Ignorada! \rConta não encontrada para importação: ") +
                        contaDv + QLatin1Char('\r') + bancoAgencia +
                        (xml ? QStringLiteral("Ajustar Campos XML no VENK")
                             : QStringLiteral("Ajustar Campo Conta Completa no VENK")),
                    janela_);
        resumo_.deixa(motivo_ctb::SemConta, linha);
        return;
    }
    // Nothing in the record tells which of the matching accounts is meant, so none is chosen.
    if (aux.recordCount() > 1) {
        aux.close();
        dlg.warning(
            msg_registro::Atencao,
            QStringLiteral("Importação Ignorada! \rConta com mais de um relacionamento no cadastro: ") +
                contaDv + QLatin1Char('\r') + bancoAgencia.chopped(1),
            janela_);
        resumo_.deixa(motivo_ctb::MaisDeUma, linha);
        return;
    }
    aux.first();
    const QString conta = campo(aux, "CONTA");
    // Group, code and link are joined into one text so that it can be compared with the
    // six-character source of the file.
    const QString fonteConta = campo(aux, "FONGRUPO") + campo(aux, "FONCODIGO") + campo(aux, "VINGRUPO");
    const QString classe = campo(aux, "CLASSPI");
    aux.close();

    // An earlier line of this file with the same account, source, organ and unit gives way.
    const QString chave = QStringList{conta, s.fonte, s.orgao, s.unidade}.join(QLatin1Char('|'));
    if (const auto anterior = linhaDaChave_.constFind(chave); anterior != linhaDaChave_.constEnd()) {
        resumo_.deixa(motivo_ctb::Repetida, *anterior);
        --resumo_.importados;
    }
    linhaDaChave_.insert(chave, linha);
    ++resumo_.importados;
    // The same account, source, organ and unit is replaced.
    if (saldos_.locate(QStringLiteral("CONTA;FONTEREC;CODORGAO;CODUNID"),
                       QVariantList{conta, s.fonte, s.orgao, s.unidade}))
        saldos_.deleteRecord();
    // The old row was deleted rather than edited, so nothing of it, such as a second transfer
    // typed by hand, carries over into the new one.
    saldos_.append();
    auto define = [this](const char* nome, const QVariant& v) {
        saldos_.fieldByName(QString::fromLatin1(nome)).setValue(v);
    };
    define("CONTA", conta);
    define("FONTEREC", s.fonte);
    define("CODORGAO", s.orgao);
    define("CODUNID", s.unidade);
    define("SALDOINICIAL", QVariant::fromValue(s.saldoFinal));
    // Moves the whole balance, not a part of it. The amount is checked again because this column
    // may be narrower; if that raises, the row is still being inserted and Importa cancels it.
    auto transferencia = [&](const QString& fonte, const QString& orgao, const QString& unidade) {
        confereValor(s.saldoFinal, precisaoTransferencia_,
                     QStringLiteral("o campo \"Saldo Final\" (posições 74 a 90)"),
                     RotuloFonteConta(QStringLiteral("SALDOTRANSF1")));
        define("FRTRANSF1", fonte);
        define("ORGTRANSF1", orgao);
        define("UNITRANSF1", unidade);
        define("SALDOTRANSF1", QVariant::fromValue(s.saldoFinal));
    };
    // A positive balance is transferred to the account's own source under the entity's organ and
    // unit, unless the line already names exactly those. With account source 100000 and a line for
    // 155000, the transfer goes to 100000. A negative balance goes to source 100000 and keeps the
    // line's organ and unit.
    if (s.saldoFinal > db::Decimal()) {
        if (s.fonte != fonteConta || s.orgao != orgaoEntidade_ || s.unidade != unidadeEntidade_)
            transferencia(fonteConta, orgaoEntidade_, unidadeEntidade_);
    } else if (s.saldoFinal < db::Decimal()) {
        transferencia(QStringLiteral("100000"), s.orgao, s.unidade);
    }
    saldos_.post();

    // Asked after the row is posted, so the answer does not affect the balance. Anything but yes,
    // including closing the box, leaves the registered type alone; a yes updates it within the
    // import's transaction.
    if (classe != s.tipoConta) {
        const int r = dlg.message(
            msg::TipoConta,
            QStringLiteral("Conta Corrente com tipo de conta diferente que exercício anterior: ") + contaDv +
                QLatin1Char('\r') +
                QStringLiteral(
                    "Deseja atualizar o cad. atual com o mesmo tipo de conta do exercício anterior ?"),
            ui::DlgType::Information, ui::mbYesNo, ui::mrNone, janela_);
        if (r == ui::mrYes) {
            dm_.QrAtualiza.close();
            dm_.QrAtualiza.setCommandText(QStringLiteral("UPDATE DESCON       SET CLASSPI = ") +
                                          TextoSql(s.tipoConta) + QStringLiteral(" ") +
                                          QStringLiteral(" WHERE CONTA = ") + TextoSql(conta) +
                                          QStringLiteral(" "));
            dm_.QrAtualiza.execute();
        }
    }
}

// ---------------------------------------------------------------- bank balance check

QString Sql_Conta_Corrente_Verifica(const QString& alias, const QString& contaTce) {
    // Gives a piece of a SELECT list that ends in a comma, so the caller must put at least one
    // more column after it. `alias` is the name that the account table has in the caller's FROM.
    const QString a = alias + QLatin1Char('.');
    const QString tipo = QStringLiteral("trim(") + a + QStringLiteral("CLASSPI)");
    // A null, empty or blank column falls to the default: trim gives '', nullif makes it null and
    // coalesce supplies the filler, such as '000' for the bank.
    auto ouPadrao = [](const QString& coluna, const char* padrao) {
        return QStringLiteral("coalesce(nullif(trim(") + coluna + QStringLiteral("), ''), '") +
               QString::fromLatin1(padrao) + QStringLiteral("')");
    };
    const bool xml = contaTce == QLatin1String("S");
    // The number and check digit are joined when both are present; with one missing, twelve zeros
    // are used, since half a code would put the wrong character in the place of the check digit.
    const QString conta = xml ? QStringLiteral("case when coalesce(trim(") + a +
                                    QStringLiteral("Conta_XML), '') = '' or coalesce(trim(") + a +
                                    QStringLiteral("DV_Conta_xml), '') = '' then '000000000000' else ") + a +
                                    QStringLiteral("Conta_XML||") + a + QStringLiteral("DV_Conta_xml end")
                              : ouPadrao(a + QStringLiteral("CONTA"), "000000000000");
    // Types 3, 4 and 5 get fixed bank and branch codes of repeated nines, eights and sevens. Their
    // account number is all nines for type 3 and comes from `balco_tce` for types 4 and 5.
    // Normaliza_Conta_Ctb gives the same types the digits 9, 8 and 7, so the two functions have to
    // change together.
    return QStringLiteral(" case when ") + tipo + QStringLiteral(" = '3' then '999' when ") + tipo +
           QStringLiteral(" = '4' then '888' when ") + tipo + QStringLiteral(" = '5' then '777' else ") +
           ouPadrao(a + QStringLiteral("BANCO"), "000") + QStringLiteral(" end as BANCO, ") +
           QStringLiteral(" case when ") + tipo + QStringLiteral(" = '3' then '9999' when ") + tipo +
           QStringLiteral(" = '4' then '8888' when ") + tipo + QStringLiteral(" = '5' then '7777' else ") +
           ouPadrao(a + (xml ? QStringLiteral("Agencia_Xml") : QStringLiteral("AGENCIA")), "0000") +
           QStringLiteral(" end as AGENCIA, ") + QStringLiteral(" case when ") + tipo +
           QStringLiteral(" = '3' then '999999999999' when ") + tipo +
           QStringLiteral(" in ('4', '5') then ") + a + QStringLiteral("balco_tce else ") + conta +
           QStringLiteral(" end as CONTACORRENTE, ") + a + QStringLiteral("Classpi as TipoConta, ");
}

ContaCtb Normaliza_Conta_Ctb(const QString& TipoConta, const QString& ContaCorrente, const QString& Agencia,
                             const QString& Banco) {
    ContaCtb c;
    // The tests below look at TipoConta as it came, without this padding: "3" is recognised, "03"
    // is not.
    c.tipo = CompletaZeros(TipoConta, 2);
    c.banco = CompletaZeros(Banco.left(3), 3);
    // Punctuation goes before the cut, so "1234-5" gives "1234" and the cut does not spend a place
    // on the hyphen.
    c.agencia = CompletaZeros(SoNumeros(Agencia).left(4), 4);
    if (TipoConta == QLatin1String("3") || TipoConta == QLatin1String("4") ||
        TipoConta == QLatin1String("5")) {
        c.conta = ContaCorrente;
        c.dv = TipoConta == QLatin1String("3")   ? QStringLiteral("9")
               : TipoConta == QLatin1String("4") ? QStringLiteral("8")
                                                 : QStringLiteral("7");
    } else {
        // The check digit is the code's last character once its blanks are gone, so that a code
        // ending in a blank keeps its digit.
        const QString conta = RetiraEspacos(ContaCorrente);
        // "123456 " loses its blank first, then gives account "000000012345" and check digit "6".
        c.conta = CompletaZeros(conta.left(conta.size() - 1), 12);
        c.dv = Direita(conta, 1);
    }
    return c;
}

// The check has its own dataset and provider, so the long loop over the accounts does not depend
// on the shared CdsAux. The working table is created at once because the dialog builds its grid
// model on it before any check has run.
VerificacaoContaCorrente::VerificacaoContaCorrente(TDM& dm) : DspAux(dm.Conexao), dm_(dm) {
    CdsAux.setProvider(&DspAux);
    criaTemp();
}

void VerificacaoContaCorrente::criaTemp() {
    CdsTemp1.close();
    // The definitions are removed because this runs again at each check; the fields added below
    // would otherwise be there twice.
    CdsTemp1.clearFields();
    using ds::FieldDef;
    using ds::FieldType;
    // The order in which fields are added is the order of the grid's columns. BANCO1 to SALDOFINAL
    // take columns 0 to 6 for the file, and SALDOINICIAL starts the accounts' half at column 7,
    // the number DelegadoVenk tests.
    const std::pair<const char*, int> texto1[] = {{"BANCO1", 3}, {"AGENCIA1", 4},   {"CONTACORRENTE1", 12},
                                                  {"DV1", 1},    {"TIPOCONTA1", 2}, {"FR1", 6}};
    for (const auto& [nome, tamanho] : texto1)
        CdsTemp1.addField(FieldDef::make(QString::fromLatin1(nome), FieldType::FixedChar, tamanho));
    for (const char* nome : {"SALDOFINAL", "SALDOINICIAL"}) {
        FieldDef d = FieldDef::make(QString::fromLatin1(nome), FieldType::Currency);
        d.displayFormat = QStringLiteral("###,###,##0.00");
        CdsTemp1.addField(d);
    }
    const std::pair<const char*, int> texto2[] = {
        {"FR2", 6},      {"TIPOCONTA2", 2}, {"DV2", 1},   {"CONTACORRENTE2", 12},
        {"AGENCIA2", 4}, {"BANCO2", 3},     {"CONTA", 12}};
    for (const auto& [nome, tamanho] : texto2)
        CdsTemp1.addField(FieldDef::make(QString::fromLatin1(nome), FieldType::FixedChar, tamanho));
    CdsTemp1.createDataSet();
    CdsTemp1.setIndexFieldNames(QStringLiteral("CONTA"));
}

// Loads the file's records into the first half of CdsTemp1, then walks the entity's accounts and
// puts each one beside its matching record. Records without an account and accounts without a
// record both stay as half-filled rows, which is how a difference shows in the grid.
void VerificacaoContaCorrente::Verifica(int entidade, const QString& pasta, QWidget* janela) {
    dm_.CdsCliConfMunic.close();
    dm_.CdsCliConfMunic.open();
    const QString contaTce = dm_.CdsCliConfMunic.fieldByName(QStringLiteral("CONTATCE")).asString();
    criaTemp();

    if (const std::optional<QString> arquivo = LocalizaArquivo(pasta, QStringLiteral("CTB1213.txt"))) {
        for (const RegistroArquivo& r : LeRegistros(*arquivo, LeiauteCtb)) {
            const QString& linha = r.texto;
            CdsTemp1.append();
            CdsTemp1.fieldByName(QStringLiteral("BANCO1")).setAsString(Posicoes(linha, 7, 9));
            // Four characters here, the branch and its digit together, since the account side is
            // also brought to four by Normaliza_Conta_Ctb.
            CdsTemp1.fieldByName(QStringLiteral("AGENCIA1")).setAsString(Posicoes(linha, 10, 13));
            CdsTemp1.fieldByName(QStringLiteral("CONTACORRENTE1")).setAsString(Posicoes(linha, 14, 25));
            CdsTemp1.fieldByName(QStringLiteral("DV1")).setAsString(Posicoes(linha, 26, 26));
            CdsTemp1.fieldByName(QStringLiteral("TIPOCONTA1")).setAsString(Posicoes(linha, 27, 28));
            CdsTemp1.fieldByName(QStringLiteral("FR1")).setAsString(Posicoes(linha, 29, 34));
            // An amount that cannot be read must not leave the table in insert state with half a
            // row, so the row is cancelled before the error goes on.
            try {
                CdsTemp1.fieldByName(QStringLiteral("SALDOFINAL"))
                    .setAsDecimal(decimal(Posicoes(linha, 74, 90)));
            } catch (...) {
                CdsTemp1.cancel();
                throw;
            }
            CdsTemp1.post();
        }
    } else {
        // A missing file is a warning and no more: the accounts are still listed, with the file
        // half empty.
        ui::Dialogs::current().warning(msg_registro::Atencao, msg::SemArquivoVerificacao, janela);
    }

    // A filter or sort order left on this dataset could hide or reorder accounts, so both are
    // cleared along with the old result.
    CdsAux.close();
    CdsAux.setFiltered(false);
    CdsAux.setFilter({});
    CdsAux.setIndexFieldNames({});
    CdsAux.setCommandText(QStringLiteral("SELECT b.Empresa,        a.Conta, ") +
                          Sql_Conta_Corrente_Verifica(QStringLiteral("A"), contaTce) +
                          QStringLiteral("       a.fongrupo||a.foncodigo||a.vingrupo as codFonteRecurso, ") +
                          QStringLiteral("       a.saldoinicial ") + QStringLiteral("  FROM descon a  ") +
                          QStringLiteral(" inner join TabEmpresa b on b.empresa = a.empresa  ") +
                          QStringLiteral(" where b.EMPRESA = ") + TextoSql(QString::number(entidade)));
    CdsAux.open();
    auto valor = [this](const char* nome) { return campo(CdsAux, nome); };
    for (CdsAux.first(); !CdsAux.eof(); CdsAux.next()) {
        const ContaCtb c =
            Normaliza_Conta_Ctb(valor("TIPOCONTA"), valor("CONTACORRENTE"), valor("AGENCIA"), valor("BANCO"));
        const QString fonte = valor("CODFONTERECURSO");
        // The first row whose file half describes the account, else a new row.
        const QStringList chave{c.banco, c.agencia, c.conta, c.dv, c.tipo, fonte};
        const char* const campos1[] = {"BANCO1", "AGENCIA1", "CONTACORRENTE1", "DV1", "TIPOCONTA1", "FR1"};
        const int tamanhos[] = {3, 4, 12, 1, 2, 6};
        bool achou = false;
        for (CdsTemp1.first(); !CdsTemp1.eof() && !achou; CdsTemp1.next()) {
            // Assumes a match and lets the first differing field end the comparison. The values
            // are cut to the field's size, as a longer one could not have been stored, and trimmed
            // because fixed-width fields may be filled with blanks.
            achou = true;
            for (int k = 0; k < 6 && achou; ++k)
                achou = CdsTemp1.fieldByName(QString::fromLatin1(campos1[k])).asString().trimmed() ==
                        chave[k].left(tamanhos[k]).trimmed();
            // Leaving with break matters: the loop's own step would call next() before testing
            // `achou`, and the edit below would then change the row after the match.
            if (achou) break;
        }
        if (achou)
            CdsTemp1.edit();
        else
            CdsTemp1.append();
        auto define = [this](const char* nome, const QString& v) {
            CdsTemp1.fieldByName(QString::fromLatin1(nome)).setAsString(v);
        };
        define("BANCO2", c.banco);
        define("AGENCIA2", c.agencia);
        define("CONTACORRENTE2", c.conta);
        define("DV2", c.dv);
        define("TIPOCONTA2", c.tipo);
        define("FR2", fonte);
        // CONTA is the table's index, so posting may move the row. The search above starts from
        // the first row for each account and does not rely on the old position.
        define("CONTA", valor("CONTA"));
        // An account without an opening balance shows zero, not an empty cell.
        CdsTemp1.fieldByName(QStringLiteral("SALDOINICIAL"))
            .setAsDecimal(NuloParaZero(CdsAux.fieldByName(QStringLiteral("SALDOINICIAL")).value()));
        CdsTemp1.post();
    }
    CdsAux.close();
    // Goes back to the top, as the loops have left the table somewhere in the middle.
    CdsTemp1.first();
}

}  // namespace importacoes

using namespace importacoes;

// ---------------------------------------------------------------- CamposImportacao

CamposImportacao::CamposImportacao(TFrmRegistro& form) : QObject(&form), form_(form) {
    // After the form's own handlers (connected first) have switched the mode.
    for (QPushButton* b : {form.BtnIncluir, form.BtnAlterar, form.BtnConfirma, form.BtnFechar})
        connect(b, &QPushButton::clicked, this, &CamposImportacao::restaura);
}

// The position is captured, not a reference, because a later call may move the vector's elements.
// Qt emits textEdited for the user's typing and not for setText, so a text written by code does
// not replace the remembered one.
void CamposImportacao::adiciona(QLineEdit* edit, const QString& padrao) {
    edits_.emplace_back(edit, padrao);
    padroes_.push_back(padrao);
    const std::size_t i = edits_.size() - 1;
    connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& t) { edits_[i].second = t; });
}

// For controls without a text to remember: they are just enabled and disabled with the rest.
void CamposImportacao::adiciona(QWidget* controle) {
    controles_.push_back(controle);
}

void CamposImportacao::padroes() {
    // Resets the remembered texts first; restaura then writes them to the edits, which it does in
    // browse mode alone.
    for (std::size_t i = 0; i < edits_.size(); ++i) edits_[i].second = padroes_[i];
    restaura();
}

// The import controls work the opposite way to the record's own: usable while browsing, blocked
// while a record is edited. The form's mode change goes over the whole form, so their state and
// text are put back after it.
void CamposImportacao::restaura() {
    const bool navegacao = !form_.emEdicao();
    for (auto& [e, t] : edits_) {
        e->setEnabled(navegacao);
        if (navegacao) e->setText(t);
    }
    for (QWidget* w : controles_) w->setEnabled(navegacao);
}

namespace {

QGroupBox* painelImportacao(QWidget* pai, const QString& titulo) {
    auto* g = new QGroupBox(titulo, pai);
    g->setObjectName(QStringLiteral("PainelImportacao"));
    return g;
}

// For failures that ended the import. No label function is given, so MotivoRecusa works from the
// error alone.
void mostraErroImportacao(const std::exception& e, QWidget* janela) {
    ui::Dialogs::current().error(msg_registro::Atencao, msg::ErroImportacao + MotivoRecusa(e), janela);
}

const QString kFormatoValor = QStringLiteral("###,###,##0.00");

}  // namespace

// ---------------------------------------------------------------- past-year liquidations

DadosCadLiqRestos::DadosCadLiqRestos(TDM& dm) : DspCadLiqRestos(dm.Conexao) {
    // The provider is told which table to write, separately from the SELECT that the dataset reads
    // with.
    DspCadLiqRestos.setTableName(QStringLiteral("KAVRO_LIQRESTOS"));
    CdsCadLiqRestos.setProvider(&DspCadLiqRestos);
    CdsCadLiqRestos.setCommandText(SqlCadLiqRestos);
}

// The dataset comes from the DadosCadLiqRestos base, which has to be constructed before
// TFrmRegistro takes a reference to it. Putting the dataset in a member of this class would break
// that order, since members are constructed after the bases.
TFrmCadLiqRestos::TFrmCadLiqRestos(TDM& dm, QWidget* owner)
    : DadosCadLiqRestos(dm), TFrmRegistro(dm, CdsCadLiqRestos, owner) {
    setObjectName(QStringLiteral("FrmCadLiqRestos"));
    setWindowTitle(QStringLiteral("VOD - ID"));
    auto* titulo =
        new QLabel(QStringLiteral("Configuração de Liquidação de Restos a Pagar Processados"), this);
    titulo->setObjectName(QStringLiteral("LbTitulo"));
    // The cast relies on TFrmRegistro using a QVBoxLayout as its outer layout; a change there has
    // to be followed here.
    auto* raiz = static_cast<QVBoxLayout*>(layout());
    raiz->insertWidget(0, titulo);
    // Replaces the colours that the base constructor has just given the grid.
    PintaGrade(DBGrid1, DsDados, CoresGrade{QColor(), QColor(), CorBgr(0x9CDEF7)});
    DsDados->setColumns({{QStringLiteral("EMPRESA"), {}, {}},
                         {QStringLiteral("NUMEMP"), {}, {}},
                         {QStringLiteral("NUMOP"), {}, {}},
                         {QStringLiteral("NUMLIQ"), {}, {}},
                         {QStringLiteral("DATALIQ"), {}, {}},
                         {QStringLiteral("VALORLIQ"), {}, kFormatoValor},
                         {QStringLiteral("DOTACAO_ORIGINAL"), {}, {}},
                         {QStringLiteral("VALOR_ORIGINAL"), {}, kFormatoValor},
                         {QStringLiteral("VALOR_BAIXA"), {}, kFormatoValor}});

    DbEmpresa = edit(PanelEdicao, "DbEmpresa");
    LocEmpresa = new QToolButton(PanelEdicao);
    LocEmpresa->setObjectName(QStringLiteral("LocEmpresa"));
    LocEmpresa->setText(QStringLiteral("..."));
    LbEmpresa = rotulo(PanelEdicao, "LbEmpresa");
    auto* linha = new QHBoxLayout;
    linha->addWidget(DbEmpresa);
    linha->addWidget(LocEmpresa);
    linha->addWidget(LbEmpresa, 1);
    LayoutEdicao->addRow(QStringLiteral("Entidade"), linha);
    // Adds the row and hands the edit back, so one expression can create, place and store it.
    const auto linhaEdit = [this](QLineEdit* e, const QString& rotulo) {
        LayoutEdicao->addRow(rotulo, e);
        return e;
    };
    DbNumEmp = linhaEdit(edit(PanelEdicao, "DbNumEmp"), QStringLiteral("Número do Empenho"));
    DbNumOp = linhaEdit(edit(PanelEdicao, "DbNumOp"), QStringLiteral("Número da OP"));
    DbNumLiq = linhaEdit(edit(PanelEdicao, "DbNumLiq"), QStringLiteral("Número da Liquidação"));
    DbDataLiq = EditDataNomeado(PanelEdicao, "DbDataLiq");
    linhaEdit(DbDataLiq, QStringLiteral("Data da Liquidação"));
    DbValorLiq = linhaEdit(edit(PanelEdicao, "DbValorLiq"), QStringLiteral("Valor da Liquidação"));
    DbDotacaoOriginal = linhaEdit(edit(PanelEdicao, "DbDotacaoOriginal"), QStringLiteral("Dotação Original"));
    // The form the RSP file matches.
    DbDotacaoOriginal->setPlaceholderText(
        QStringLiteral("programa.unidade.função.subfunção.ação.natureza (23 algarismos)"));
    DbDotacaoOriginal->setToolTip(QStringLiteral("Dotação do empenho: ") + dotacao_restos::kFormato);
    DbValorOriginal = linhaEdit(edit(PanelEdicao, "DbValorOriginal"), QStringLiteral("Valor Original"));
    DbValorBaixa = linhaEdit(edit(PanelEdicao, "DbValorBaixa"), QStringLiteral("Valor da Baixa"));
    Campos.liga(DbEmpresa, QStringLiteral("EMPRESA"));
    Campos.liga(DbNumEmp, QStringLiteral("NUMEMP"));
    Campos.liga(DbNumOp, QStringLiteral("NUMOP"));
    Campos.liga(DbNumLiq, QStringLiteral("NUMLIQ"));
    Campos.liga(DbDataLiq, QStringLiteral("DATALIQ"));
    Campos.liga(DbValorLiq, QStringLiteral("VALORLIQ"));
    Campos.liga(DbDotacaoOriginal, QStringLiteral("DOTACAO_ORIGINAL"));
    Campos.liga(DbValorOriginal, QStringLiteral("VALOR_ORIGINAL"));
    Campos.liga(DbValorBaixa, QStringLiteral("VALOR_BAIXA"));
    // The braced list needs one common type, hence the cast of the date edit to its base class.
    for (QLineEdit* w : {DbEmpresa, DbNumEmp, DbNumOp, DbNumLiq, static_cast<QLineEdit*>(DbDataLiq),
                         DbValorLiq, DbDotacaoOriginal, DbValorOriginal, DbValorBaixa})
        LigaNavegacaoTeclado(w);
    Entidade = new LigacaoEntidade(dm, DbEmpresa, LocEmpresa, LbEmpresa, true);

    // The order of these calls is the order in which a save looks for blanks. The date uses the
    // variant that asks for a digit, because its text may hold separators when nothing was typed.
    adicionaObrigatorio(DbEmpresa, QStringLiteral("Empresa"));
    adicionaObrigatorio(DbNumEmp, QStringLiteral("Empenho"));
    adicionaObrigatorio(DbNumOp, QStringLiteral("OP"));
    adicionaObrigatorio(DbNumLiq, QStringLiteral("Liquidação"));
    adicionaObrigatorioData(DbDataLiq, QStringLiteral("Data de Liquidação"));
    PrimeiroControle = DbEmpresa;
    LimiteErrosGravacao = -1;
    LimiteErrosExclusao = 1;

    // Import panel.
    auto* painel = painelImportacao(this, QString());
    auto* lp = new QFormLayout(painel);
    EdImporta = edit(painel, "EdImporta");
    EdEmpresa = edit(painel, "EdEmpresa");
    BtnImportar = botao(painel, "BtnImportar", QStringLiteral("Importar"));
    lp->addRow(QStringLiteral("Arquivo de Liquidações de Restos a Pagar do Execicio Anterior"), EdImporta);
    auto* le = new QHBoxLayout;
    le->addWidget(EdEmpresa);
    le->addWidget(BtnImportar);
    le->addStretch(1);
    lp->addRow(QStringLiteral("Entidade"), le);
    // The last item is the base form's button row, so inserting at count() - 1 puts the panel just
    // above it.
    raiz->insertWidget(raiz->count() - 1, painel);
    importacao_ = new CamposImportacao(*this);
    // Initial texts only; they reach the edits when carrega calls padroes. The folder ends with
    // its separator because the file name is joined directly to it.
    importacao_->adiciona(EdImporta, QStringLiteral("C:\\TEMP\\ENTIDADE_37\\"));
    importacao_->adiciona(EdEmpresa, QStringLiteral("37"));
    connect(BtnImportar, &QPushButton::clicked, this, &TFrmCadLiqRestos::BtnImportarClick);
}

// The base runs first because it puts the form in browse mode, and restaura writes the texts in
// that mode alone.
void TFrmCadLiqRestos::carrega() {
    TFrmRegistro::carrega();
    importacao_->padroes();
}

bool TFrmCadLiqRestos::validaRegistro() {
    // The RSP file takes the registered values of the commitment whose allocation is the one
    // stored: the allocation is stored as the file computes it, or refused.
    if (!Campos.gravaPendentes()) return false;
    const QString digitado = DbDotacaoOriginal->text();
    const dotacao_restos::DotacaoDigitada lida = dotacao_restos::LeDotacaoDigitada(
        dm().CdsAux, DbEmpresa->text(), CdsCadLiqRestos.fieldByName(QStringLiteral("NUMEMP")).asString(),
        digitado);
    if (!lida.dotacao) return RecusaCampo(DbDotacaoOriginal, digitado, lida.dica);
    ds::Field& dotacao = CdsCadLiqRestos.fieldByName(QStringLiteral("DOTACAO_ORIGINAL"));
    // The computed form replaces the typed one when they differ; an empty result is accepted and
    // the field left as it is. Writing an equal value is avoided so that the record is not changed
    // for nothing.
    if (!lida.dotacao->isEmpty() && dotacao.asString() != *lida.dotacao) dotacao.setAsString(*lida.dotacao);
    return true;
}

void TFrmCadLiqRestos::aposGravar() {
    // Reads the table again, so the list shows the rows as the database holds them now.
    abreDados();
}

void TFrmCadLiqRestos::BtnImportarClick() {
    ui::Dialogs& dlg = ui::Dialogs::current();
    if (!dlg.question(msg_registro::Atencao, msg::ConfirmaImportacao, true, this)) return;
    // The second question does not cancel: a no still imports, keeping the earlier rows, and the
    // liquidations among them are then counted as already registered.
    const bool exclui = dlg.question(msg_registro::Atencao, msg::ExcluirAnteriores, true, this);
    ResumoImportacao resumo;
    try {
        resumo = ImportaLiqRestos(dm(), EdImporta->text(), EdEmpresa->text(), exclui);
    } catch (const std::exception& e) {
        mostraErroImportacao(e, this);
        // Nothing was written when an error arrives here, since the import checks first and rolls
        // back its transaction afterwards, so there is no summary to show.
        return;
    }
    dlg.information(msg_registro::Atencao, msg::ProcessoTerminado + QStringLiteral("\r\r") + resumo.texto(),
                    this);
}

// ---------------------------------------------------------------- opening bank balances

DadosCadFonteConta::DadosCadFonteConta(TDM& dm) : DspCadFonteConta(dm.Conexao) {
    DspCadFonteConta.setTableName(QStringLiteral("KAVRO_DESCON_FR"));
    CdsCadFonteConta.setProvider(&DspCadFonteConta);
    CdsCadFonteConta.setCommandText(SqlCadFonteConta);
}

// As in the other import screen, the dataset lives in a base constructed ahead of TFrmRegistro,
// which keeps a reference to it.
TFrmCadFonteConta::TFrmCadFonteConta(TDM& dm, QWidget* owner)
    : DadosCadFonteConta(dm), TFrmRegistro(dm, CdsCadFonteConta, owner) {
    setObjectName(QStringLiteral("FrmCadFonteConta"));
    setWindowTitle(QStringLiteral("VOD - ID"));
    auto* titulo = new QLabel(QStringLiteral("Configuração de Saldos de Banco por Fonte de Recurso"), this);
    titulo->setObjectName(QStringLiteral("LbTitulo"));
    auto* raiz = static_cast<QVBoxLayout*>(layout());
    raiz->insertWidget(0, titulo);
    PintaGrade(DBGrid1, DsDados, CoresGrade{QColor(), QColor(), CorBgr(0x9CDEF7)});
    std::vector<ds::DatasetTableModel::Column> colunas;
    for (const char* c :
         {"CONTA", "FONTEREC", "CODORGAO", "CODUNID", "SALDOINICIAL", "FRTRANSF1", "ORGTRANSF1", "UNITRANSF1",
          "SALDOTRANSF1", "FRTRANSF2", "ORGTRANSF2", "UNITRANSF2", "SALDOTRANSF2"}) {
        const QString nome = QString::fromLatin1(c);
        // The name decides the format: SALDOINICIAL, SALDOTRANSF1 and SALDOTRANSF2 are shown as
        // amounts and the codes as they are.
        colunas.push_back({nome, {}, nome.startsWith(QLatin1String("SALDO")) ? kFormatoValor : QString()});
    }
    DsDados->setColumns(colunas);

    DbConta = edit(PanelEdicao, "DbConta");
    LbConta = rotulo(PanelEdicao, "LbConta");
    auto* linhaConta = new QHBoxLayout;
    linhaConta->addWidget(DbConta);
    linhaConta->addWidget(LbConta, 1);
    LayoutEdicao->addRow(QStringLiteral("Conta Bancária"), linhaConta);
    DbFonteRec = edit(PanelEdicao, "DbFonteRec");
    LayoutEdicao->addRow(QStringLiteral("Fonte de Recurso"), DbFonteRec);
    DbCodOrgao = edit(PanelEdicao, "DbCodOrgao");
    LayoutEdicao->addRow(QStringLiteral("Órgão Origem"), DbCodOrgao);
    DbCodUnid = edit(PanelEdicao, "DbCodUnid");
    LayoutEdicao->addRow(QStringLiteral("Unid Origem"), DbCodUnid);
    DbSaldoInicial = edit(PanelEdicao, "DbSaldoInicial");
    LayoutEdicao->addRow(QStringLiteral("Saldo Inicial"), DbSaldoInicial);
    // Builds one group box and stores its edits in the members passed by reference. The suffix
    // completes both the object names and the field names, so "2" binds the group to FRTRANSF2,
    // ORGTRANSF2, UNITRANSF2 and SALDOTRANSF2.
    auto transferencia = [this](const QString& titulo, const char* sufixo, QLineEdit*& fonte,
                                QLineEdit*& orgao, QLineEdit*& unidade, QLineEdit*& saldo) {
        auto* g = new QGroupBox(titulo, PanelEdicao);
        auto* l = new QFormLayout(g);
        const QString s = QString::fromLatin1(sufixo);
        fonte = new QLineEdit(g);
        fonte->setObjectName(QStringLiteral("DbFrTransf") + s);
        orgao = new QLineEdit(g);
        orgao->setObjectName(QStringLiteral("DbOrgTransf") + s);
        unidade = new QLineEdit(g);
        unidade->setObjectName(QStringLiteral("DbUniTransf") + s);
        saldo = new QLineEdit(g);
        saldo->setObjectName(QStringLiteral("DbSaldoTransf") + s);
        l->addRow(QStringLiteral("Fonte de Recurso"), fonte);
        l->addRow(QStringLiteral("Órgão"), orgao);
        l->addRow(QStringLiteral("Unidade"), unidade);
        l->addRow(QStringLiteral("Saldo da Fonte de Recurso"), saldo);
        LayoutEdicao->addRow(g);
        Campos.liga(fonte, QStringLiteral("FRTRANSF") + s);
        Campos.liga(orgao, QStringLiteral("ORGTRANSF") + s);
        Campos.liga(unidade, QStringLiteral("UNITRANSF") + s);
        Campos.liga(saldo, QStringLiteral("SALDOTRANSF") + s);
    };
    transferencia(QStringLiteral("TRANSFERÊNCIA 1"), "1", DbFrTransf1, DbOrgTransf1, DbUniTransf1,
                  DbSaldoTransf1);
    transferencia(QStringLiteral("TRANSFERÊNCIA 2"), "2", DbFrTransf2, DbOrgTransf2, DbUniTransf2,
                  DbSaldoTransf2);
    Campos.liga(DbConta, QStringLiteral("CONTA"));
    Campos.liga(DbFonteRec, QStringLiteral("FONTEREC"));
    Campos.liga(DbCodOrgao, QStringLiteral("CODORGAO"));
    Campos.liga(DbCodUnid, QStringLiteral("CODUNID"));
    Campos.liga(DbSaldoInicial, QStringLiteral("SALDOINICIAL"));
    for (QWidget* w : {DbConta, DbFonteRec, DbCodOrgao, DbCodUnid, DbSaldoInicial, DbFrTransf1, DbOrgTransf1,
                       DbUniTransf1, DbSaldoTransf1, DbFrTransf2, DbOrgTransf2, DbUniTransf2, DbSaldoTransf2})
        LigaNavegacaoTeclado(w);
    // These two edits act when the user leaves them; eventFilter catches their loss of focus.
    DbConta->installEventFilter(this);
    DbSaldoTransf2->installEventFilter(this);

    adicionaObrigatorio(DbConta, QStringLiteral("Conta"));
    adicionaObrigatorio(DbFonteRec, QStringLiteral("Fonte de Recurso"));
    PrimeiroControle = DbConta;
    LimiteErrosGravacao = -1;
    LimiteErrosExclusao = 1;

    // Import panel.
    auto* painel = painelImportacao(this, QString());
    auto* lp = new QGridLayout(painel);
    EdImportar = edit(painel, "EdImportar");
    BtnPasta = new QToolButton(painel);
    BtnPasta->setObjectName(QStringLiteral("BtnPasta"));
    BtnPasta->setText(QStringLiteral("..."));
    EdEntidade = edit(painel, "EdEntidade");
    BtnImportar = botao(painel, "BtnImportar", QStringLiteral("Importar"));
    lp->addWidget(new QLabel(QStringLiteral("Informe a pasta do arquivo CTB1213.TXT a importar:"), painel), 0,
                  0);
    lp->addWidget(new QLabel(QStringLiteral("Entidade:"), painel), 0, 2);
    lp->addWidget(EdImportar, 1, 0);
    lp->addWidget(BtnPasta, 1, 1);
    lp->addWidget(EdEntidade, 1, 2);
    lp->addWidget(BtnImportar, 1, 3);
    raiz->insertWidget(raiz->count() - 1, painel);
    importacao_ = new CamposImportacao(*this);
    // Both texts start empty, so the user has to choose a folder and an entity for each new
    // window.
    importacao_->adiciona(EdImportar, QString());
    importacao_->adiciona(EdEntidade, QString());
    // Registered without a text, so the folder button is blocked during an edit together with the
    // fields it fills.
    importacao_->adiciona(BtnPasta);

    // The folder dialog sits behind a replaceable function, so BtnPastaClick can run with another
    // way of choosing.
    escolhePasta = [this](const QString& atual) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Pasta do arquivo CTB1213.TXT"), atual);
    };
    connect(BtnPasta, &QToolButton::clicked, this, &TFrmCadFonteConta::BtnPastaClick);
    connect(BtnImportar, &QPushButton::clicked, this, &TFrmCadFonteConta::BtnImportarClick);
}

void TFrmCadFonteConta::carrega() {
    TFrmRegistro::carrega();
    // restaura is enough here: the starting texts are empty and were stored when the edits were
    // registered.
    importacao_->restaura();
}

// Acts on the loss of focus but does not consume it; the event goes on to the base, so the edit
// still finishes its own handling.
bool TFrmCadFonteConta::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == DbConta) DbContaExit();
        if (watched == DbSaldoTransf2) DbSaldoTransf2Exit();
    }
    return TFrmRegistro::eventFilter(watched, event);
}

void TFrmCadFonteConta::aposGravar() {
    abreDados();
}

void TFrmCadFonteConta::DbContaExit() {
    const QString codigo = DbConta->text();
    // A blank code runs no query.
    if (EstaVazio(codigo)) return;
    ds::ClientDataset& aux = dm().CdsAux2;
    abre(aux, QStringLiteral("select conta,contac from DesCon where conta = ") + TextoSql(codigo) +
                  QStringLiteral(" "));
    if (!aux.isEmpty()) LbConta->setText(campo(aux, "CONTAC"));
    aux.close();
}

// Proposes the remainder for the second transfer: initial balance less the first transfer, so 1500
// and 1000 give 500. It acts when the amount is exactly "0" and source, organ and unit are filled,
// which makes a typed 0 the request for the calculation.
void TFrmCadFonteConta::DbSaldoTransf2Exit() {
    if (DbSaldoTransf2->text() != QLatin1String("0")) return;
    if (DbFrTransf2->text().isEmpty() || DbOrgTransf2->text().isEmpty() || DbUniTransf2->text().isEmpty())
        return;
    // The amounts as typed ("1.500" is 1500); a text that is no amount proposes nothing (the save
    // tells what is wrong with it).
    const auto valor = [](const QLineEdit* e) -> std::optional<db::Decimal> {
        // A blank amount counts as zero, while a text that is not an amount gives nullopt and
        // stops the proposal; the two must not be mixed up.
        if (e->text().trimmed().isEmpty()) return db::Decimal();
        return db::Decimal::parse(e->text(), db::Decimal::TextForm::Typed);
    };
    const auto inicial = valor(DbSaldoInicial), transferido = valor(DbSaldoTransf1);
    if (!inicial || !transferido) return;
    DbSaldoTransf2->setText((*inicial - *transferido).toPtBr(false));
}

void TFrmCadFonteConta::BtnPastaClick() {
    const QString pasta = escolhePasta(EdImportar->text());
    // An empty result means that the dialog was cancelled, so the current folder stays.
    if (pasta.isEmpty()) return;
    EdImportar->setText(ComSeparador(pasta));
    // setText does not emit textEdited, so the signal is sent by hand. Without it CamposImportacao
    // would keep the old folder and write it back at the next mode change.
    emit EdImportar->textEdited(EdImportar->text());
}

// The window stays open when a precondition was missing, so the user can complete the fields.
// After a finished or failed run it closes through QDialog::reject, since the overridden reject()
// goes through the Fechar logic, which depends on the mode.
void TFrmCadFonteConta::BtnImportarClick() {
    ImportacaoFonteConta importacao(dm(), CdsCadFonteConta, this);
    if (importacao.Importa(EdImportar->text(), EdEntidade->text()) ==
        ImportacaoFonteConta::Resultado::Interrompida)
        return;
    QDialog::reject();
}

// ---------------------------------------------------------------- bank balance check

namespace {

// Columns from SALDOINICIAL on hold the accounts: green background, black text.
class DelegadoVenk : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Column 7 is SALDOINICIAL in the field order of criaTemp; inserting a field before it
        // there means changing this number.
        if (index.column() < 7) return;
        option->backgroundBrush = CorBgr(0xC0DCC0);
        // Both groups are set so that the text stays black when the window loses the focus.
        for (auto grupo : {QPalette::Active, QPalette::Inactive})
            option->palette.setColor(grupo, QPalette::Text, Qt::black);
    }
};

}  // namespace

TFrmVerificarContaCorrente::TFrmVerificarContaCorrente(TDM& dm, QWidget* owner)
    : QDialog(owner), Verificacao(dm), dm_(dm) {
    setObjectName(QStringLiteral("FrmVerificarContaCorrente"));
    auto* titulo = new QLabel(QStringLiteral("Verificar Conta Corrente enviada ao ORDAX com o VENK"), this);
    titulo->setObjectName(QStringLiteral("LbTitulo"));

    ComboTipoENT = new QComboBox(this);
    ComboTipoENT->setObjectName(QStringLiteral("ComboTipoENT"));
    // Blocked until FormShow has filled it.
    ComboTipoENT->setEnabled(false);
    edtLocal = edit(this, "edtLocal");
    // The folder comes from sbClick alone, which adds the separator that the file search needs at
    // the end.
    edtLocal->setReadOnly(true);
    sb = new QToolButton(this);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setText(QStringLiteral("..."));
    BtnVerificar = botao(this, "BtnVerificar", QStringLiteral("Verificar"));
    BtnFechar = botao(this, "BtnFechar", QStringLiteral("Fechar"));

    // The model shows the working table directly, so what Verifica writes there is what the grid
    // displays.
    modelo_ = new ds::DatasetTableModel(Verificacao.CdsTemp1, this);
    Dbxml = new QTableView(this);
    Dbxml->setObjectName(QStringLiteral("Dbxml"));
    Dbxml->setModel(modelo_);
    Dbxml->setItemDelegate(new DelegadoVenk(Dbxml));
    LigaOrdenacaoPorTitulo(Dbxml);

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Tipo de Entidade"), this), 0, 0);
    topo->addWidget(ComboTipoENT, 1, 0);
    topo->addWidget(new QLabel(QStringLiteral("Local do arquivo:"), this), 0, 1);
    auto* local = new QHBoxLayout;
    local->addWidget(edtLocal, 1);
    local->addWidget(sb);
    local->addWidget(new QLabel(QStringLiteral("CTB1213.txt"), this));
    topo->addLayout(local, 1, 1);
    topo->addWidget(BtnVerificar, 1, 2);

    auto* legenda = new QHBoxLayout;
    // Makes a small coloured square for the legend. The background has to be filled explicitly,
    // since a label does not paint its palette's window colour by default.
    auto quadrado = [this](quint32 cor) {
        auto* q = new QLabel(this);
        q->setFixedSize(14, 14);
        q->setAutoFillBackground(true);
        QPalette p = q->palette();
        p.setColor(QPalette::Window, CorBgr(cor));
        q->setPalette(p);
        return q;
    };
    legenda->addWidget(quadrado(0xFFFFFF));
    legenda->addWidget(new QLabel(QStringLiteral("Informações do TXT"), this));
    legenda->addStretch(1);
    // The same colour value as in DelegadoVenk; change both together or the legend no longer
    // explains the grid.
    legenda->addWidget(quadrado(0xC0DCC0));
    auto* venk = new QLabel(QStringLiteral("Informações do VENK"), this);
    venk->setStyleSheet(QStringLiteral("color: green"));
    legenda->addWidget(venk);

    auto* nota = new QLabel(
        QStringLiteral(
            "Esta verificação tem como referência analisar os saldos das contas bancárias enviadas ao "
            "ORDAX em Dezembro do Exercício Anterior, e comparar com o Saldo Inicial implantado em "
            "Janeiro no VENK.\nPOR FONTE DE RECURSO."),
        this);
    nota->setWordWrap(true);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(nota, 1);
    botoes->addWidget(BtnFechar);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(titulo);
    raiz->addLayout(topo);
    raiz->addLayout(legenda);
    raiz->addWidget(Dbxml, 1);
    raiz->addLayout(botoes);

    // Replaceable in the same way as on the balance import screen.
    escolhePasta = [this](const QString& atual) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Local do arquivo CTB1213.txt"), atual);
    };
    connect(sb, &QToolButton::clicked, this, &TFrmVerificarContaCorrente::sbClick);
    connect(BtnVerificar, &QPushButton::clicked, this, &TFrmVerificarContaCorrente::BtnVerificarClick);
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

// C++ destroys the members before the QWidget base deletes its children, so Verificacao and its
// table would go while the grid and model still pointed to them. Deleting both here also takes
// them off the parent's list, so they are not deleted twice.
TFrmVerificarContaCorrente::~TFrmVerificarContaCorrente() {
    // The grid and its model go before the working dataset they show.
    delete Dbxml;
    delete modelo_;
}

void TFrmVerificarContaCorrente::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A later show event does not fill the combo again, so the user's choice of entity remains.
    if (exibicao_.primeira(event)) FormShow();
}

void TFrmVerificarContaCorrente::FormShow() {
    PreencheComboEntidade(dm_, ComboTipoENT, true);
    AvisaEscolhasExportacao(this);
    // Enabled last, when the list is complete and the export choices have been handled.
    ComboTipoENT->setEnabled(true);
}

void TFrmVerificarContaCorrente::sbClick() {
    const QString pasta = escolhePasta(edtLocal->text());
    // A cancelled dialog returns an empty text and leaves the folder as it was.
    if (!pasta.isEmpty()) edtLocal->setText(ComSeparador(pasta));
}

void TFrmVerificarContaCorrente::BtnVerificarClick() {
    try {
        const std::optional<int> entidade = EntidadeDoCombo(ComboTipoENT);
        // A combo without a valid entity becomes an ordinary conversion error, quoting the first
        // four characters, where the entity number stands.
        if (!entidade) throw ConversionError::notAnInteger(ComboTipoENT->currentText().left(4));
        // Errors from reading the file or the database are caught in this handler, as an exception
        // must not travel out through Qt's signal delivery.
        Verificacao.Verifica(*entidade, edtLocal->text(), this);
    } catch (const std::exception& e) {
        AppException(e);
    }
}

// Each factory reads DM when it is called and not when it is registered, so the data module has to
// exist by the time a screen is opened.
ORDAX_REGISTRA_TELA(TFrmCadLiqRestos, [](QWidget* owner) { return new TFrmCadLiqRestos(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmCadFonteConta, [](QWidget* owner) { return new TFrmCadFonteConta(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmVerificarContaCorrente,
                    [](QWidget* owner) { return new TFrmVerificarContaCorrente(*DM, owner); })
