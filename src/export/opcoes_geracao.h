#pragma once

#include <QString>

// What the export window's controls hold when a run starts.
struct OpcoesGeracao {
    int tipo = 1;       // ComboTipo: 0 annual set, 1 monthly set, -1 none
    QString textoTipo;  // ComboTipo text
    QString textoMes;   // ComboMes text ("03 - MARÇO")
    int indiceMes = -1;
    QString textoEntidade;  // ComboTipoENT text ("0001 - PREFEITURA ...")
    int indiceEntidade = -1;
    QString pasta;           // edtLocal, ending in "/"
    QString orgao, unidade;  // EdtOrgao, EdtUnidade
    int descricaoExtra = 2;  // ComboDescrExtra index
    bool zipar = true;
    bool dotacao2012 = false;
    bool fazReg93 = false;
    bool gerarLicitacao = false;
    bool gerarPlanoConta = false;
    bool fornecedorContrato = true;
    bool cnpjCpf = true;
    bool gerarUoc = false;
    bool detalhamento = false;
    QString edit1;            // hidden filter list
    int itensMarcados = 0;    // ticked items of the file check list
    bool marcarTodos = true;  // "Marcar/Desmarcar Todos."
};
