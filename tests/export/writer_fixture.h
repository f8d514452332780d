#pragma once

#include "court_fixture.h"
#include "export/execucao_geracao.h"
#include "export/tabelas_tce.h"
#include "platform/widgets/scripted_dialogs.h"
#include "recording_view.h"
#include "run_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The export window as a run sees it, recording what it is told. A test may act at the moments it
// is told of (a fault that strikes a writer while it reads or writes).
class JanelaTeste : public JanelaSemTela<RecordingViewT<JanelaGeracao>> {
  public:
    void limpaListaArquivos() override { rows.clear(); }
    std::function<void(const QString&)> aoArquivo, aoRegistro;
    std::function<void()> aoAvancar;
    void arquivoAtual(const QString& t) override {
        RecordingViewT::arquivoAtual(t);
        if (aoArquivo) aoArquivo(t);
    }
    void registroAtual(const QString& t) override {
        RecordingViewT::registroAtual(t);
        if (aoRegistro) aoRegistro(t);
    }
    void avancaProgressoParcial() override {
        RecordingViewT::avancaProgressoParcial();
        if (aoAvancar) aoAvancar();
    }
};

inline QByteArray leArquivoExportado(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo " + caminho.toUtf8() + ">");
}

// Log rows as comparable text: status | file | field | line | description.
inline std::vector<std::string> textoLog(const std::vector<courttest::LogRow>& rows) {
    std::vector<std::string> t;
    for (const courttest::LogRow& r : rows)
        t.push_back(QStringLiteral("%1 | %2 | %3 | %4 | %5")
                        .arg(r.status, r.tipoArquivo, r.arquivo)
                        .arg(r.registro)
                        .arg(r.descricao)
                        .toStdString());
    return t;
}

// A run of the export restricted to some writers, on a suite database that the test fills: the
// court tables and the organ file in the data folder, no pre-generation steps, no zip.
class RunEscritoresFixture : public ExportFixture {
  protected:
    // Fills the database (usually preparaBaseGeracao plus the writer's rows) and makes the kit.
    void prepara(const std::function<void(db::Connection&)>& preparaBase) {
        preparaAmbiente(preparaBase);
        tabelas_tce::GravaTabelasTce(dados_);
        tabelas_tce::GravaTipoOrgao(dados_);
        kit_ = std::make_unique<GeraOrdax>(janela_, dm_->CdsAux);
    }
    void TearDown() override {
        kit_.reset();
        ExportFixture::TearDown();
    }

    // A monthly run ("03 - MARÇO" for mes 3) of `entidade` ("0001 - PREFEITURA MUNICIPAL") with
    // only the files `codigos` listed and ticked, in the run's own order. Answers the run's result.
    ExecucaoGeracao::Resultado executaMensal(int mes, const QString& entidade, const QStringList& codigos,
                                             const QString& orgao = QStringLiteral("02"),
                                             const std::function<void(OpcoesGeracao&)>& ajusta = {}) {
        static const char* const meses[] = {"JANEIRO",  "FEVEREIRO", "MARÇO",    "ABRIL",
                                            "MAIO",     "JUNHO",     "JULHO",    "AGOSTO",
                                            "SETEMBRO", "OUTUBRO",   "NOVEMBRO", "DEZEMBRO"};
        OpcoesGeracao o;
        o.tipo = 1;
        o.textoTipo = QStringLiteral("SUBANEXO II - BALANCETES");
        o.textoMes =
            QStringLiteral("%1 - %2").arg(mes, 2, 10, QChar(u'0')).arg(QString::fromUtf8(meses[mes - 1]));
        o.indiceMes = mes - 1;
        o.textoEntidade = entidade;
        return executa(o, codigos, orgao, ajusta);
    }

    // An annual run with only the files `codigos` listed and ticked.
    ExecucaoGeracao::Resultado executaAnual(const QStringList& codigos,
                                            const std::function<void(OpcoesGeracao&)>& ajusta = {}) {
        OpcoesGeracao o;
        o.tipo = 0;
        o.textoTipo = QStringLiteral("SUBANEXO I - PPA - LDO - LOA");
        return executa(o, codigos, QString(), ajusta);
    }

    QByteArray arquivo(const QString& relativo) { return leArquivoExportado(saida_ + relativo); }
    std::vector<std::string> log() { return textoLog(courttest::logRows(*kit_)); }

    // Writers the test puts in the place of the run's own, by file code.
    std::map<QString, std::function<void(ContextoGeracao&)>> escritoresTeste_;

    JanelaTeste janela_;
    std::unique_ptr<GeraOrdax> kit_;
    std::unique_ptr<ExecucaoGeracao> run_;
    ui::ScriptedDialogs dialogs_;
    ui::ScopedDialogs scoped_{dialogs_};

  private:
    ExecucaoGeracao::Resultado executa(OpcoesGeracao& o, const QStringList& codigos, const QString& orgao,
                                       const std::function<void(OpcoesGeracao&)>& ajusta) {
        janela_.itens.clear();
        for (const QString& c : codigos) janela_.itens << c.leftJustified(6) + QStringLiteral("- ") + c;
        janela_.marcados.assign(codigos.size(), true);
        run_ = std::make_unique<ExecucaoGeracao>(*kit_, *dm_, janela_);
        run_->pastaPrograma = [this] { return programa_; };
        run_->pastaDados = [this] { return dados_; };
        run_->pastaTabelas = [this] { return dados_; };
        for (auto* tabela : {&run_->escritoresAnuais, &run_->escritoresMensais}) {
            std::erase_if(*tabela, [&](const Escritor& e) { return !codigos.contains(e.codigo); });
            for (Escritor& e : *tabela)
                if (escritoresTeste_.count(e.codigo)) e.gera = escritoresTeste_.at(e.codigo);
        }
        o.pasta = saida_;
        o.orgao = orgao;
        o.unidade = QStringLiteral("01");
        o.zipar = false;
        o.itensMarcados = int(codigos.size());
        if (ajusta) ajusta(o);
        return run_->BtnConfirmaClick(o);
    }
};
