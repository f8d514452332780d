#pragma once

#include "court_fixture.h"
#include "export/opcoes_geracao.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/connection.h"
#include "platform/db/win1252.h"
#include "writer_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the writer tests share: reading the files back, checking records field by field, the
// expected-text helpers and rows that several suites insert alike.
namespace dados_escritores {

// ---- reading the files back

// The lines of a decoded export file without their CR LF.
inline QStringList linhasDoTexto(const QString& texto) {
    QStringList l = texto.split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// The lines of an export file (Windows-1252) without their CR LF.
inline QStringList linhas(const QByteArray& arquivo) {
    return linhasDoTexto(db::fromWin1252(arquivo));
}

// The expected file `nome` of tests/golden/`pasta`.
inline QString caminhoGolden(const char* pasta, const QString& nome) {
    return QStringLiteral(ORDAX_GOLDEN_DIR) + u'/' + QString::fromLatin1(pasta) + u'/' + nome;
}
inline QByteArray leGolden(const char* pasta, const QString& nome) {
    QFile f(caminhoGolden(pasta, nome));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem golden " + nome.toUtf8() + ">");
}
// Compares with the expected file `nome` of tests/golden/`pasta`. A golden file is made from the
// layout by hand, never from the output: a missing one fails, and the output is left in the build
// folder (ORDAX_GOLDEN_REVIEW_DIR) for review.
inline void confereGolden(const char* pasta, const QByteArray& bytes, const QString& nome) {
    QFile f(caminhoGolden(pasta, nome));
    if (!f.exists()) {
        const QString revisao =
            QStringLiteral(ORDAX_GOLDEN_REVIEW_DIR) + u'/' + QString::fromLatin1(pasta) + u'/' + nome;
        QDir().mkpath(QFileInfo(revisao).path());
        QFile saida(revisao);
        if (saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) saida.write(bytes);
        ADD_FAILURE() << "golden file missing: " << f.fileName().toStdString() << "; the output is in "
                      << revisao.toStdString();
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, f.readAll()) << nome.toStdString();
}

// A column of the current row of a register read back: its text without blanks around it, or
// its amount to two decimals ("0" when null).
inline QString textoColuna(ds::ClientDataset& d, const char* nome) {
    return d.fieldByName(QString::fromLatin1(nome)).asString().trimmed();
}
inline QString valorColuna(ds::ClientDataset& d, const char* nome) {
    ds::Field& f = d.fieldByName(QString::fromLatin1(nome));
    return f.isNull() ? QStringLiteral("0") : f.asDecimal().rounded(2).toString();
}

// Log rows with their resolver: status | file | field | line | description | resolver.
inline std::vector<std::string> logCompleto(GeraOrdax& k) {
    std::vector<std::string> t;
    for (const courttest::LogRow& r : courttest::logRows(k))
        t.push_back(QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
                        .arg(r.status, r.tipoArquivo, r.arquivo)
                        .arg(r.registro)
                        .arg(r.descricao, r.resolver)
                        .toStdString());
    return t;
}

// ---- records field by field

// One field of a record by its position (1-based, as the layout counts).
struct Posicao {
    const char* campo;
    int inicio, tamanho;
    QString esperado;
};

// Checks a line `largura` wide whose fields the table covers without gaps, from its first
// position to its last.
inline void conferePosicoes(const QString& linha, int largura, const std::vector<Posicao>& campos) {
    ASSERT_EQ(linha.size(), largura) << linha.left(2).toStdString();
    int proximo = 1;
    for (const Posicao& p : campos) {
        EXPECT_EQ(p.inicio, proximo) << p.campo;
        EXPECT_EQ(p.esperado.size(), p.tamanho) << p.campo;
        EXPECT_EQ(linha.mid(p.inicio - 1, p.tamanho), p.esperado)
            << linha.left(2).toStdString() << " " << p.campo;
        proximo = p.inicio + p.tamanho;
    }
    EXPECT_EQ(proximo, largura + 1);
}

inline std::vector<Posicao> mais(std::vector<Posicao> a, const std::vector<Posicao>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- expected text

inline QString brancos(int n) {
    return QString(n, u' ');
}
// A text cut or padded with blanks to its width.
inline QString texto(const char* t, int largura) {
    return QString::fromUtf8(t).leftJustified(largura, u' ', true);
}
// A line number as the records end with it.
inline QString seq(int n) {
    return QString::number(n).rightJustified(6, u'0');
}
// The closing record: "99", blanks and the line number.
inline QString trailer(int brancos99, int linha) {
    return QStringLiteral("99") + brancos(brancos99) + seq(linha);
}
// Every line of a file `largura` wide, numbered from 1, the last one the trailer.
inline void confereEstrutura(const QStringList& l, int largura) {
    ASSERT_FALSE(l.isEmpty());
    for (int i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i].size(), largura) << i;
        EXPECT_EQ(l[i].right(6), seq(i + 1)) << i;
    }
    EXPECT_EQ(l.last(), trailer(largura - 8, int(l.size())));
}
// A whole file of these lines, each closed by CR LF.
inline QByteArray arquivoEsperado(const QStringList& linhas) {
    QByteArray b;
    for (const QString& l : linhas) b += l.toLatin1() + "\r\n";
    return b;
}

// ---- the run

// The options of a monthly run of the prefeitura (organ 02, unit 01) into `pasta`, without zip,
// with `itens` files ticked.
inline OpcoesGeracao opcoesMensais(int mes, const QString& pasta, int itens) {
    static const char* const meses[] = {"JANEIRO",  "FEVEREIRO", "MARÇO",    "ABRIL",
                                        "MAIO",     "JUNHO",     "JULHO",    "AGOSTO",
                                        "SETEMBRO", "OUTUBRO",   "NOVEMBRO", "DEZEMBRO"};
    OpcoesGeracao o;
    o.tipo = 1;
    o.textoTipo = QStringLiteral("SUBANEXO II - BALANCETES");
    o.textoMes =
        QStringLiteral("%1 - %2").arg(mes, 2, 10, QChar(u'0')).arg(QString::fromUtf8(meses[mes - 1]));
    o.indiceMes = mes - 1;
    o.textoEntidade = QStringLiteral("0001 - PREFEITURA MUNICIPAL");
    o.pasta = pasta;
    o.orgao = QStringLiteral("02");
    o.unidade = QStringLiteral("01");
    o.zipar = false;
    o.itensMarcados = itens;
    return o;
}

// ---- rows several suites insert alike

// The budget items of the payment-order suites: item 1 of the prefeitura (programme 0001,
// 04.122, activity 2001, element 3.3.90.39.05), the extra-budget items 2 (revenue 321101) and 3
// (218801), and item 9 of entity 2.
inline void fichasDespesaOp(db::Connection& c) {
    const char* const sql[] = {
        "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, PROGRAMA, FUNCAO, SUBFUNCAO, PROJATIV, CATEGORIA, GRUPO, "
        "MODALIDADE, ELEMENTO, DESDOBRO, BALCO) VALUES (1, 1, 'N', '0001', '04', '122', '2001', '3', '3', "
        "'90', '39', '05', '333903')",
        "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO) VALUES (2, 1, 'S', '321101')",
        "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO) VALUES (3, 1, 'S', '218801')",
        "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, PROGRAMA, FUNCAO, SUBFUNCAO, PROJATIV, CATEGORIA, GRUPO, "
        "MODALIDADE, ELEMENTO, DESDOBRO, BALCO) VALUES (9, 2, 'N', '0002', '01', '031', '2002', '3', '3', "
        "'90', '39', '00', '333903')",
    };
    for (const char* s : sql) c.execute(QString::fromUtf8(s));
}

// ---- the annual run

// An annual run (folder PPA_LDO_LOA) of the files `codigos`, its files read back, and changes to
// the prepared database before the run.
class AnualFixture : public RunEscritoresFixture {
  protected:
    void anual(const QStringList& codigos) {
        ASSERT_EQ(executaAnual(codigos), ExecucaoGeracao::Resultado::Concluido)
            << janela_.mensagens.join(u'\n').toStdString()
            << (dialogs_.count() ? dialogs_.last().text.toStdString() : std::string());
    }
    QStringList linhasDe(const char* nome) {
        return linhas(arquivo(QStringLiteral("PPA_LDO_LOA/") + QString::fromLatin1(nome)));
    }
    void altera(const QString& sql) {
        if (!dm_->Conexao.connected()) dm_->Conexao.connect();
        dm_->Conexao.execute(sql);
    }
    void altera(const char* sql) { altera(QString::fromUtf8(sql)); }
};

}  // namespace dados_escritores
