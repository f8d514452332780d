#pragma once

// Fixtures shared by the report tests: the data module on a fresh database of the fiscal year
// 2025, and runs of forms registered with the annex dispatcher.

#include "demo_generator.h"
#include "dm_fixture.h"
#include "reports/anexos.h"
#include "reports/subanexos.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

// The printed lines of a report: the texts of each line of every page, left to right.
inline std::vector<QStringList> LinhasImpressas(const report::PageModel& m) {
    std::vector<QStringList> r;
    for (int pg = 0; pg < m.pageCount(); ++pg) {
        std::map<long, std::map<double, QString>> porLinha;
        for (const report::PageItem* i : m.textItems(pg))
            if (!i->text.isEmpty()) porLinha[std::lround(i->rect.top() * 2)][i->rect.left()] = i->text;
        for (const auto& [y, itens] : porLinha) {
            QStringList l;
            for (const auto& [x, t] : itens) l << t;
            r.push_back(l);
        }
    }
    return r;
}

// An amount as a report prints it ("1.234,56", "-7,00") in cents; nothing for any other text.
inline std::optional<qint64> CentavosImpressos(QString texto) {
    texto.remove(u'.');
    const int virgula = texto.indexOf(u',');
    if (virgula < 0 || virgula != texto.size() - 3) return std::nullopt;
    texto.remove(virgula, 1);
    bool ok = false;
    const qint64 v = texto.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

class RelatorioFixture : public DmFixture {
  protected:
    void TearDown() override {
        if (dm_ && dm_->Conexao.connected()) dm_->Conexao.disconnect();
        DmFixture::TearDown();
    }

    // Connects the data module, the fiscal year 2025 current; after the rows are written.
    void conecta() {
        dm_->Conexao.connect();
        dm_->ExercicioAtual = QStringLiteral("2025");
    }

    // The demo municipality's year 2025 in the database, connected, with the signatures of the
    // consolidated scope defined, as in the demo workspace.
    void conectaDemo() {
        owner().execute("DELETE FROM CADCLI");
        owner().execute("DELETE FROM VERSAO");
        demo::Options o;
        o.year = 2025;
        demo::DemoGenerator(owner(), o).run();
        conecta();
        assinaturasConsolidado();
    }

    // The dispatcher's run for March 2025, consolidated.
    static void marco2025(ParametrosAnexos& p, ControlesAnexos& ctl) {
        p.CodEMP = QStringLiteral("0");
        p.MesATU = QStringLiteral("03");
        p.DataIni = QStringLiteral("01.03.2025");
        p.DataFim = QStringLiteral("31.03.2025");
        p.vsDataAssinatura = QStringLiteral("31 de Março de 2025");
        ctl.EdtMes = QStringLiteral("03 - MARÇO");
    }

    // A small PNG for the LOGO row.
    static QByteArray logoPng() {
        QImage imagem(40, 30, QImage::Format_RGB32);
        imagem.fill(QColor(0x20, 0x60, 0xA0));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        imagem.save(&buffer, "PNG");
        return png;
    }
    // The one LOGO row, shown or not.
    void logo(bool mostra) {
        owner().execute("DELETE FROM LOGO");
        owner().execute("INSERT INTO LOGO (LOGO, MOSTRA) VALUES (?, ?)",
                        {logoPng(), mostra ? QStringLiteral("S") : QStringLiteral("N")});
    }
    // Whether the first page of `paginas` prints the element `nome`.
    static bool imprime(const report::PageModel& paginas, const QString& nome) {
        const auto& itens = paginas.pages().at(0).items;
        return std::any_of(itens.begin(), itens.end(),
                           [&](const report::PageItem& i) { return i.name == nome; });
    }

    // The signatures of the consolidated scope (entity "0"), all three printed.
    void assinaturasConsolidado() {
        AssinaturasEntidade a(*dm_);
        a.PreparaArquivo();
        BlocosAssinatura b;
        b[0] = {true, "JOAO PREFEITO", "PREFEITO MUNICIPAL", "111", 1};
        b[1] = {true, "MARIA CONTADORA", "CONTADORA", "222", 2};
        b[2] = {true, "JOSE TESOUREIRO", "TESOUREIRO", "333", 3};
        a.Grava("0", b);
    }

    // Entities 1 PREFEITURA and 2 CAMARA.
    void insereEntidades() {
        owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, MNOME) VALUES (1, 'PREFEITURA', 'N')");
        owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, MNOME) VALUES (2, 'CAMARA', 'N')");
    }
};

// Forms run as the dispatcher runs them: its parameters `p` and context `ctx`.
class DespachanteFixture : public RelatorioFixture {
  protected:
    void conecta() {
        RelatorioFixture::conecta();
        ctx.dm = dm_.get();
    }

    void entidade(int codigo) {
        ctx.Escopo = 1;
        ctx.Empresa = QString::number(codigo);
        p.CodEMP = QString::number(codigo);
    }
    void mes(int tag, const char* texto) {
        ctx.Tag = tag;
        ctx.TextoMes = QString::fromUtf8(texto);
    }

    // Runs the form registered as `classe`; what it printed stays in `captura` (its number of
    // reports in `impressos`). False when nothing is registered under that name.
    bool rodaRegistrado(const char* classe, CapturaRelatorios& captura) {
        auto rel = RegistroRelatoriosAnexos::instancia().cria(QString::fromLatin1(classe));
        EXPECT_TRUE(rel) << classe;
        if (!rel) return false;
        rel->imprime(p, ctx);
        impressos = static_cast<int>(captura.paginas().size());
        return true;
    }

    ParametrosAnexos p;
    ContextoAnexos ctx;
    int impressos = 0;
};
