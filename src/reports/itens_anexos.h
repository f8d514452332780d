#pragma once

// The annex dispatcher's lists (what each item runs) and the run parameters of a choice, without
// widgets.

#include "reports/parametros_anexos.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Dispatch tables and the run parameters, without widgets.

enum class AbaAnexos { INS = 0, BAL = 1, LRF = 2 };

enum class AcaoAnexo {
    SubAnexo,         // report of the sub-annex family, no Tag
    Mensal,           // monthly form, Tag = month
    MensalSemTag,     // monthly form run without a Tag
    Modal,            // a window of its own, shown modally
    Lrf,              // LRF data sheet, Tag = bimester
    AvisoZUV,         // printed by the personnel system
    AvisoLC101,       // printed by the LC 101 module
    AvisoConciliacao  // printed by the CONTAS module
};

struct ItemAnexo {
    QString legenda;
    AcaoAnexo acao;
    QString classe;     // report class (empty for notices)
    QString digitacao;  // data-entry form of "Digitação" (empty when none)
};

const std::vector<ItemAnexo>& ItensAnexos(AbaAnexos aba);

// Notice of an item: the text of LabMensagem and of the box that "Imprimir" shows.
struct AvisoAnexo {
    QString rotulo;
    QString caixa;
};
std::optional<AvisoAnexo> AvisoDoItem(const ItemAnexo& item);

// The choices of the screen that the run parameters are made of.
struct EscolhaAnexos {
    int escopo = 0;  // 0 Consolidado, 1 Entidade, 2 Grupo
    QString empresa;
    QString grupo;
    AbaAnexos aba = AbaAnexos::INS;
    QString textoMes;  // EdtMes text
    bool ultimaData = true;
    QString exercicio;  // fiscal year, four digits
    QDate hoje;
};

// "12" for "0012"; only the last four digits count; "0" for a text without digits.
QString CodigoEntidade(const QString& texto);
// MesATU, DataIni and DataFim of the choice (empty on the LRF tab).
void CalculaPeriodo(const EscolhaAnexos& e, ParametrosAnexos& p);
// The date printed above the signatures.
QString DataAssinatura(const EscolhaAnexos& e);
