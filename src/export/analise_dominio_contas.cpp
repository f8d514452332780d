#include "export/analisa_inconsistencias.h"

#include "common/routines.h"
#include "data/data_module.h"
#include "export/tabelas_tce.h"
#include "platform/dataset/client_dataset.h"

#include <optional>

namespace {

const QString kCabecalhoContas = QStringLiteral("########## => ");
const QString kAspas = QStringLiteral("\"");

// The journal rows (C) the run's LNC carries: the month's; in January also the opening entries
// (no key, no event) of any date; in July the sums of January to June with the month's own. The
// month as a range of days, which the index on the entity and the date serves.
QString periodoLnc(const QString& mm) {
    const QString exercicio = QStringLiteral("(SELECT MEXER FROM CADCLI)");
    if (mm == QLatin1String("'07'"))
        return QStringLiteral("C.DATAE < CAST(") + exercicio + QStringLiteral(" || '-08-01' AS DATE)");
    const QString inicio = QStringLiteral("CAST(") + exercicio + QStringLiteral(" || '-' || ") + mm +
                           QStringLiteral(" || '-01' AS DATE)");
    const QString mes = QStringLiteral("C.DATAE >= ") + inicio +
                        QStringLiteral(" AND C.DATAE < DATEADD(1 MONTH TO ") + inicio + u')';
    if (mm == QLatin1String("'01'"))
        return u'(' + mes + QStringLiteral(") OR (C.CHAVE IS NULL AND C.EVENTO IS NULL)");
    return mes;
}

}  // namespace

// Stored values of the plan of accounts (PCASP screen) that the court files would leave out,
// match to nothing or rewrite. The chart is the suite's, not an entity's: every account counts,
// since the PCT of each entity carries them all.
void AnaliseInconsistencias::dominioPlanoContas() {
    // PCT and LNC carry only accounts with a court code, and only with "Gerar Arquivos do Plano de
    // Contas" ticked.
    if (!CheckGerarPlanoConta || (!gera("PCT") && !gera("LNC"))) return;
    // The court's chart file, when the tables' folder holds it; a file that cannot be read leaves
    // the nine-digit rule alone.
    std::optional<QSet<QString>> plano;
    try {
        plano = tabelas_tce::ContasDoArquivoPlano(PastaTabelas);
    } catch (const tabelas_tce::ErroTabelaTce&) {
        plano.reset();
    }

    QStringList meses{kCabecalhoContas + QStringLiteral("PLANO DE CONTAS - Verificação do Mês Enviado TCE..."),
                      QString()};
    QStringList codigos{kCabecalhoContas + QStringLiteral("PLANO DE CONTAS - Verificação do Código TCE..."),
                        QString()};
    abre(QStringLiteral(
        "SELECT BALCO, TITCO, CODIGO_TCE, ENVIADO_TCE FROM CONPLA_TCE WHERE CODIGO_TCE IS NOT NULL "
        "AND TRIM(CODIGO_TCE) <> '' ORDER BY BALCO"));
    ds::ClientDataset& a = dm_.CdsAux;
    for (a.first(); !a.eof(); a.next()) {
        const QString conta = QStringLiteral("Conta: ") + campo("BALCO") + QStringLiteral(" - ") + campo("TITCO");
        const QString enviado = campo("ENVIADO_TCE");
        if (!MesGuardadoValido(enviado))
            meses << conta + QStringLiteral(" com o Enviado TCE ") + kAspas + enviado + kAspas;
        const QString codigo = campo("CODIGO_TCE");
        const tabelas_tce::FalhaContaTce falha = tabelas_tce::VerificaContaTce(codigo, plano);
        if (falha != tabelas_tce::FalhaContaTce::Nenhuma)
            codigos << conta + QStringLiteral(" com o Código TCE ") + kAspas + codigo + kAspas +
                           QStringLiteral(", que ") + tabelas_tce::DescreveFalhaContaTce(falha);
    }
    dm_.CdsAux.close();

    // A block with rows gets its warning and where to mend it after the heading.
    const auto mostra = [this](QStringList& l, const QString& atencao, const QString& corrigir) {
        if (l.size() <= 2) return;
        l.insert(2, atencao);
        l.insert(3, corrigir);
        achou_ = true;
        Mostra_Analise(l);
    };
    mostra(meses,
           QStringLiteral("Atenção! Existem contas do PCASP com o Enviado TCE fora dos meses 01 a 12: o arquivo "
                          "PCT as deixa de fora ou as envia no mês errado."),
           QStringLiteral("Corrigir em Cadastros > PCASP, coluna Enviado TCE."));
    mostra(codigos,
           QStringLiteral("Atenção! Existem contas do PCASP cujo Código TCE não é uma conta do plano de contas do "
                          "TCE: o arquivo PCT as escreve como outra conta."),
           QStringLiteral("Corrigir em Cadastros > PCASP, coluna Código TCE."));
}

// Accounts of the chart without a court code on which the entity's journal has entries that the
// month's LNC carries: the PCT never sends such an account, so the entries would name an account
// the court does not have (and, left out, would no longer balance).
void AnaliseInconsistencias::contasSemCodigo() {
    if (!CheckGerarPlanoConta || !gera("LNC")) return;
    abre(QStringLiteral(
             "SELECT P.BALCO, P.TITCO FROM CONPLA_TCE P WHERE COALESCE(TRIM(P.CODIGO_TCE), '') = '' "
             "AND EXISTS (SELECT 1 FROM CONDIA_TCE C WHERE C.BALCO = P.BALCO AND C.UG = ") +
         E_ + QStringLiteral(" AND (") + periodoLnc(MM_) + QStringLiteral(")) ORDER BY P.BALCO"));
    QStringList l{
        kCabecalhoContas + QStringLiteral("PLANO DE CONTAS - Verificação das Contas sem Código TCE..."),
        QString(),
        QStringLiteral("Atenção! Existem contas do PCASP sem Código TCE com lançamentos contábeis no "
                       "período: o arquivo PCT não as envia, e os lançamentos do arquivo LNC as citam."),
        QStringLiteral("Corrigir em Cadastros > PCASP, coluna Código TCE.")};
    ds::ClientDataset& a = dm_.CdsAux;
    for (a.first(); !a.eof(); a.next())
        l << QStringLiteral("Conta: ") + campo("BALCO") + QStringLiteral(" - ") + campo("TITCO");
    dm_.CdsAux.close();
    if (l.size() <= 4) return;
    achou_ = true;
    Mostra_Analise(l);
}

// Journal lines of the entity on accounts the chart does not hold (the suite's tables have no key
// between them): the LNC joins the chart and leaves such a line out, so its entry no longer carries
// the line's amount.
void AnaliseInconsistencias::lancamentosSemConta() {
    if (!CheckGerarPlanoConta || !gera("LNC")) return;
    abre(QStringLiteral(
             "SELECT C.BALCO, C.SEQUENCIA, C.DATAE, C.DEBIT, C.CREDI FROM CONDIA_TCE C WHERE C.UG = ") +
         E_ + QStringLiteral(" AND (") + periodoLnc(MM_) +
         QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM CONPLA_TCE P WHERE P.BALCO = C.BALCO) "
                        "ORDER BY C.BALCO, C.DATAE, C.SEQUENCIA"));
    QStringList l{
        kCabecalhoContas +
            QStringLiteral("PLANO DE CONTAS - Verificação dos Lançamentos em Contas fora do PCASP..."),
        QString(),
        QStringLiteral(
            "Atenção! Existem lançamentos contábeis no período em contas que não estão no PCASP: o "
            "arquivo LNC os deixa de fora, e os seus lançamentos ficam sem esses valores."),
        QStringLiteral(
            "Corrigir em Cadastros > PCASP, cadastrando a conta, ou no lançamento da contabilidade "
            "(Contas > Diário / Razão).")};
    ds::ClientDataset& a = dm_.CdsAux;
    const db::Decimal zero;
    for (a.first(); !a.eof(); a.next()) {
        const QString conta = campo("BALCO");
        QString linha =
            QStringLiteral("Conta: ") + (EstaVazio(conta) ? QStringLiteral("(em branco)") : conta) +
            QStringLiteral(" - Lançamento: ") + campo("SEQUENCIA") + QStringLiteral(" - Data: ") +
            a.fieldByName(QStringLiteral("DATAE")).asDate().toString(QStringLiteral("dd/MM/yyyy"));
        const db::Decimal debito = a.fieldByName(QStringLiteral("DEBIT")).asDecimal();
        const db::Decimal credito = a.fieldByName(QStringLiteral("CREDI")).asDecimal();
        if (debito != zero) linha += QStringLiteral(" - Débito: ") + debito.rounded(2).toPtBr();
        if (credito != zero) linha += QStringLiteral(" - Crédito: ") + credito.rounded(2).toPtBr();
        if (debito == zero && credito == zero)
            linha += QStringLiteral(" - Valor: ") + zero.rounded(2).toPtBr();
        l << linha;
    }
    dm_.CdsAux.close();
    if (l.size() <= 4) return;
    achou_ = true;
    Mostra_Analise(l);
}
