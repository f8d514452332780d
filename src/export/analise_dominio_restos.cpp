/*
 * Lists past-year liquidations whose original allocation differs from that of their commitment, as
 * one memo block that says where to mend them and gives one line for each.
 */
#include "export/analisa_inconsistencias.h"

#include "data/data_module.h"
#include "export/dotacao_restos.h"

// Stored values of past-year liquidations that the court files would leave out, match to nothing or rewrite.
void AnaliseInconsistencias::dominioRestos() {
    if (!gera("RSP")) return;
    const std::vector<dotacao_restos::LiquidacaoSemEmpenho> semEmpenho = dotacao_restos::LiquidacoesSemEmpenho(
        dm_.CdsAux, EmpresaGeracao.trimmed(), Unidade, CheckDotacao2012);
    // The query has already run in the call above, so the window gets its turn here, also when
    // nothing was found. The callback is optional, hence the test.
    if (processaEventos) processaEventos();
    if (semEmpenho.empty()) return;
    QStringList l{
        QStringLiteral("########## => VERIFICANDO A DOTAÇÃO ORIGINAL DAS LIQUIDAÇÕES DE RESTOS A PAGAR"), QString(),
        QStringLiteral("Atenção! Existe liquidação de restos a pagar com a Dotação Original diferente da dotação "
                       "do seu empenho: o arquivo RSP levaria os valores do empenho, não o Valor Original e o "
                       "Valor da Baixa registrados."),
        QStringLiteral("Corrigir em ORDAX > Cadastros > Liq.Restos > Campo Dotação Original")};
    for (const dotacao_restos::LiquidacaoSemEmpenho& s : semEmpenho) l << s.descricao();
    achou_ = true;
    fecha(l);
}
