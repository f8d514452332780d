#pragma once

#include "demo_database.h"
#include "export/escritores.h"
#include "export/registros_cruzados.h"
#include "writer_fixture.h"

#include <functional>

// Runs of the export on a freshly generated demo municipality (scale 1).
class DemoRunFixture : public RunEscritoresFixture {
  protected:
    void SetUp() override {
        RunEscritoresFixture::SetUp();
        prepara([this](db::Connection& c) {
            c.disconnect();
            QFile::remove(db_->path());
            testsupport::copiaDemo(db_->path(), {2025, 1, true});
            c.connect();
        });
    }

    // The codes of a set that have a writer.
    static QStringList construidos(const std::vector<Escritor>& escritores) {
        QStringList codigos;
        for (const Escritor& e : escritores)
            if (e.gera) codigos << e.codigo;
        return codigos;
    }

    // Options as the window has them for a full run: every file ticked, the bid files and the
    // accounting-entry keys on.
    static void opcoesCompletas(OpcoesGeracao& o) {
        o.marcarTodos = true;
        o.gerarLicitacao = true;
        o.gerarPlanoConta = true;
    }

    // The monthly set of an entity with every file, with the organ and unit the window takes from
    // the entity's settings.
    ExecucaoGeracao::Resultado mensalCompleto(int empresa, int mes,
                                              const std::function<void(OpcoesGeracao&)>& ajusta = {}) {
        const QVariantList t =
            umaLinha(QStringLiteral("SELECT NOME, CODAUDESP, COD_UNID FROM TABEMPRESA WHERE EMPRESA = %1")
                         .arg(empresa));
        const QString entidade =
            QStringLiteral("%1 - %2").arg(empresa, 4, 10, QChar(u'0')).arg(t.value(0).toString().trimmed());
        const QString orgao = t.value(1).toString().trimmed().rightJustified(2, u'0');
        const QString unidade = t.value(2).toString().trimmed().rightJustified(2, u'0');
        return executaMensal(mes, entidade, construidos(EscritoresMensais()), orgao, [&](OpcoesGeracao& o) {
            opcoesCompletas(o);
            o.unidade = unidade;
            if (ajusta) ajusta(o);
        });
    }

    // The rows of the last monthly run's bank-balance register that do not agree, as text.
    std::vector<std::string> divergencias() {
        std::vector<std::string> linhas;
        RegistrosCruzados* r = run_ ? run_->registros() : nullptr;
        if (!r || !r->CdsFR.active()) return linhas;
        ds::ClientDataset& fr = r->CdsFR;
        fr.setFilter(QStringLiteral("ERRO = 'ERRO' "));
        fr.setFiltered(true);
        for (fr.first(); !fr.eof(); fr.next()) {
            auto col = [&](const QString& c) { return fr.fieldByName(c).asString().trimmed(); };
            QStringList campos;
            for (const char* c : {"ORGAO", "UNIDADE", "BANCO", "AGENCIA", "CONTA", "DIGVERIF", "TIPOCONTA",
                                  "TIPO", "FONTERECURSO"})
                campos << col(QLatin1String(c));
            for (const QString& c : RegistrosCruzados::ColunasValor()) campos << c + u'=' + col(c);
            linhas.push_back(campos.join(u' ').toStdString());
        }
        fr.setFiltered(false);
        return linhas;
    }

    db::Connection& conexao() {
        if (!dm_->Conexao.connected()) dm_->Conexao.connect();
        return dm_->Conexao;
    }

    QVariantList umaLinha(const QString& sql) {
        const std::vector<QVariantList> linhas = conexao().queryAll(sql);
        return linhas.empty() ? QVariantList() : linhas.front();
    }
};
