#include "export/analisa_inconsistencias.h"

#include "common/routines.h"
#include "data/data_module.h"
#include "export/tabelas_tce.h"
#include "platform/dataset/client_dataset.h"

#include <optional>

namespace {

const QString kCabecalhoContas = QStringLiteral("########## => ");
const QString kAspas = QStringLiteral("\"");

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
    const QString exercicio = QStringLiteral("(SELECT MEXER FROM CADCLI)");
    QString periodo = QStringLiteral("EXTRACT(YEAR FROM C.DATAE) = ") + exercicio +
                      QStringLiteral(" AND EXTRACT(MONTH FROM C.DATAE) = ") + MM_;
    if (MM_ == QLatin1String("'01'"))  // the opening entries, of any date
        periodo = u'(' + periodo + QStringLiteral(") OR (C.CHAVE IS NULL AND C.EVENTO IS NULL)");
    else if (MM_ == QLatin1String("'07'"))  // the sums of January to June, and July's own
        periodo = QStringLiteral("C.DATAE < CAST(") + exercicio + QStringLiteral(" || '-08-01' AS DATE)");
    abre(QStringLiteral(
             "SELECT P.BALCO, P.TITCO FROM CONPLA_TCE P WHERE COALESCE(TRIM(P.CODIGO_TCE), '') = '' "
             "AND EXISTS (SELECT 1 FROM CONDIA_TCE C WHERE C.BALCO = P.BALCO AND C.UG = ") +
         E_ + QStringLiteral(" AND (") + periodo + QStringLiteral(")) ORDER BY P.BALCO"));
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
