/*
 * Ties a client dataset over one table to a hand-built edit panel, so the shared record screen
 * runs with only a few fields. The dataset half is constructed first and handed to TFrmRegistro,
 * whose panel, layout and field bindings the constructor then fills. Each editor is created before
 * it is bound to its column, and bound before it is registered as required.
 */
#pragma once

// A small record form over KAVRO_ALT_ORGAO built on the shared base, as a screen would be.
#include "data/data_module.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/dataset/sql_provider.h"
#include "registration/aparencia_grade.h"
#include "registration/entidade.h"
#include "registration/frm_registro.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

struct DadosAltOrgao {
    explicit DadosAltOrgao(TDM& dm) : Dsp(dm.Conexao) {
        Cds.setProvider(&Dsp);
        Cds.setCommandText(QStringLiteral("SELECT * FROM KAVRO_ALT_ORGAO ORDER BY ID"));
        // A new row takes the highest ID plus one: 1 on an empty table, 3 when the highest is 2.
        // The lambda keeps a reference to dm, which must therefore outlive the dataset.
        Cds.onNewRecord = [&dm](ds::ClientDataset& d) {
            d.fieldByName(QStringLiteral("ID"))
                .setValue(dm.Conexao.scalar(
                    QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM KAVRO_ALT_ORGAO")));
        };
    }
    // Declared before Cds, which receives its address, so it is destroyed after Cds.
    ds::SqlProvider Dsp;
    ds::ClientDataset Cds{QStringLiteral("CdsAltOrg")};
};

// DadosAltOrgao must stay the first base: bases are constructed in this order, and TFrmRegistro
// takes Cds in its constructor. As a member of this class, Cds would not exist yet at that point.
class TFrmTesteAltOrgao : public DadosAltOrgao, public TFrmRegistro {
  public:
    explicit TFrmTesteAltOrgao(TDM& dm) : DadosAltOrgao(dm), TFrmRegistro(dm, Cds) {
        setWindowTitle(QStringLiteral("Alteração de Órgão/Unidade"));
        DsDados->setColumns({{QStringLiteral("EMPRESA"), QStringLiteral("Entidade"), {}},
                             {QStringLiteral("JUSTIFICATIVA"), QStringLiteral("Justificativa"), {}}});
        DbEmpresa = new QLineEdit(PanelEdicao);
        DbEmpresa->setObjectName(QStringLiteral("DbEmpresa"));
        LocEmpresa = new QToolButton(PanelEdicao);
        LocEmpresa->setObjectName(QStringLiteral("LocEmpresa"));
        LABELEMPRESA = new QLabel(PanelEdicao);
        auto* linhaEntidade = new QHBoxLayout;
        linhaEntidade->addWidget(DbEmpresa);
        linhaEntidade->addWidget(LocEmpresa);
        linhaEntidade->addWidget(LABELEMPRESA, 1);
        LayoutEdicao->addRow(QStringLiteral("Entidade"), linhaEntidade);
        DbOrgao = new QLineEdit(PanelEdicao);
        LayoutEdicao->addRow(QStringLiteral("Órgão"), DbOrgao);
        DbInicio = new QLineEdit(PanelEdicao);
        LayoutEdicao->addRow(QStringLiteral("Data Início"), DbInicio);
        DbJustificativa = new QLineEdit(PanelEdicao);
        LayoutEdicao->addRow(QStringLiteral("Justificativa"), DbJustificativa);

        Campos.liga(DbEmpresa, QStringLiteral("EMPRESA"));
        Campos.liga(DbOrgao, QStringLiteral("ORGAO_ORI"));
        Campos.ligaData(DbInicio, QStringLiteral("DATA_INICIO"));
        Campos.liga(DbJustificativa, QStringLiteral("JUSTIFICATIVA"));
        for (QWidget* w : {DbEmpresa, DbOrgao, DbInicio, DbJustificativa}) LigaNavegacaoTeclado(w);
        Entidade = new LigacaoEntidade(dm, DbEmpresa, LocEmpresa, LABELEMPRESA, true);

        adicionaObrigatorio(DbEmpresa, QStringLiteral("Entidade"));
        adicionaObrigatorioData(DbInicio, QStringLiteral("Data Início"));
        PrimeiroControle = DbEmpresa;
    }

    QLineEdit* DbEmpresa;
    QToolButton* LocEmpresa;
    QLabel* LABELEMPRESA;
    QLineEdit* DbOrgao;
    QLineEdit* DbInicio;
    QLineEdit* DbJustificativa;
    LigacaoEntidade* Entidade;
};
