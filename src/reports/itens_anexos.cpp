/*
 * Holds the three fixed lists behind the annex dispatcher and turns the choices of its screen into
 * run parameters, without touching a widget. The lists are built once, through small helpers that
 * pair a caption with an action and a class name, and are handed out by tab. For an item whose
 * action is a notice, a separate lookup supplies the text to show in place of a report. The
 * remaining functions do not use the lists: they derive the entity code, the period and the
 * signature date from the values passed in and keep no state between calls.
 */
#include "reports/itens_anexos.h"

#include "common/conversion_error.h"
#include "common/routines.h"
#include "data/version_routines.h"

namespace {

// Line break inside the notice boxes. The label version of a notice stays on one line and does
// without it.
const QString CR = QStringLiteral("\r");

// Captions carry accented letters and the literals are read as UTF-8; with fromLatin1 each
// accented letter would come out as two wrong characters. Class names are plain ASCII, so the
// helpers below use fromLatin1 for those.
QString u8(const char* texto) {
    return QString::fromUtf8(texto);
}

}  // namespace

// ---- // Dispatch tables.

namespace {

// Leaving out `digitacao` stores an empty string, which is how ItemAnexo marks an item without a
// data-entry form.
ItemAnexo sub(const char* legenda, const char* classe, const char* digitacao = "") {
    return {u8(legenda), AcaoAnexo::SubAnexo, QString::fromLatin1(classe), QString::fromLatin1(digitacao)};
}
// A notice has no class to run. Its text is not stored here either: AvisoDoItem picks it from
// `acao`, so a new kind of notice needs a case there as well.
ItemAnexo aviso(const char* legenda, AcaoAnexo acao) {
    return {u8(legenda), acao, {}, {}};
}
ItemAnexo item(const char* legenda, AcaoAnexo acao, const char* classe) {
    return {u8(legenda), acao, QString::fromLatin1(classe), {}};
}

// The position in this list is not the annex number: XIV and XXIII have no entry, so ANEXO XV sits
// at index 13. The caption prefix is no key either, since "ANEXO XII" appears twice, once for the
// ZUV notice and once for the LEI 4320/64 balance near the end.
std::vector<ItemAnexo> itensINS() {
    const AcaoAnexo ZUV = AcaoAnexo::AvisoZUV;
    return {
        sub("ANEXO I - Cadastro dos Responsáveis", "TFrmPrest_Anexo_I"),
        sub("ANEXO II - Balancete de Verificação do Sistema Financeiro", "TFrmPrest_Anexo_II"),
        sub("ANEXO III - Balancete de Verificação do Sistema Orçamentário", "TFrmPrest_Anexo_III"),
        sub("ANEXO IV - Demonstrativo das Ocorrências Mensais relativas aos repasses Concedidos",
            "TFrmPrest_Anexo_IV"),
        sub("ANEXO V - Demonstrativo Analítico dos Repasses Recebidos", "TFrmPrest_Anexo_V"),
        sub("ANEXO VI - Demonstrativo Analítico das ocorrências Mensais Relativas às Receitas e Despesas "
            "Extraorçamentárias",
            "TFrmPrest_Anexo_VI"),
        sub("ANEXO VII - Demonstrativo Analítico das Ocorrências Mensais Relativas às Contrib. Previd. ao "
            "Regime Próprio de Previd. Social (RPPS)",
            "TFrmPrest_Anexo_VII", "TFrmDigVII"),
        sub("ANEXO VIII - Demonstrativo Analítico das Ocorrências Mensais Relat. às Contrib. Previd. ao Reg. "
            "Geral de Previd. Social (RGPS – INSS)",
            "TFrmPrest_Anexo_VIII", "TFrmDigVIII"),
        sub("ANEXO IX - Demonstrativo Analítico das Ocorrências Mensais Relativas a Adiantamentos Concedidos",
            "TFrmPrest_Anexo_IX"),
        sub("ANEXO X - Demonstrativo Analítico das Ocorrências Mensais Relativas a Diárias Concedidas",
            "TFrmPrest_Anexo_X"),
        aviso("ANEXO XI - Demonstrativo Analítico do Lotacionograma (Sistema ZUV)", ZUV),
        aviso("ANEXO XII - Demonstrativo Analítico das Ocorrências Mensais Relativas ao Pessoal Admitido "
              "(Sistema ZUV)",
              ZUV),
        aviso("ANEXO XIII - Demonstrativo Analítico das Ocorrências Mensais Relativas ao Pessoal "
              "Exonerado/Demitido (Sistema ZUV)",
              ZUV),
        aviso("ANEXO XV - Demonstrativo Analítico das Ocorrências Mensais Relativas aos Concursos Públicos "
              "para Admissão de Pessoal (Sistema ZUV)",
              ZUV),
        sub("ANEXO XVI - Demonstrativo/Planilha dos Contratos com Vigência Ultrapassando o Exercício "
            "Financeiro",
            "TFrmPrest_Anexo_XVI"),
        sub("ANEXO XVII - Demonstrativo/Contrato/Instrumentos Hábeis/Provenientes de Processo Licitatório",
            "TFrmPrest_Anexo_XVII"),
        sub("ANEXO XVIII - Demonstrativo/Contratos/Termos Aditivos", "TFrmPrest_Anexo_XVIII"),
        sub("ANEXO XIX - Demonstrativo Analítico das Ocorrências Mensais Relativas a Alterações Contratuais",
            "TFrmPrest_Anexo_XIX"),
        sub("ANEXO XX - Demonstrativo Analítico das Ocorrências Mensais Relativas a Convênios",
            "TFrmPrest_Anexo_XX"),
        sub("ANEXO XXI - Demonstrativo Analítico das Ocorrências Mensais Relativas a Alterações de "
            "Convênios",
            "TFrmPrest_Anexo_XXI"),
        sub("ANEXO XXII - Demonstrativo Analítico das Ocorrências Mensais Relativas a Transferências de "
            "Convênios Recebidas e Concedidas",
            "TFrmPrest_Anexo_XXII"),
        sub("ANEXO XXIV - Demonstrativo Analítico das Ocorrências Mensais Relativas a Benefícios Fiscais "
            "Concedidos",
            "TFrmPrest_Anexo_XXIV", "TFrmDigXXIV"),
        sub("ANEXO XXV - Demonstrativo Analítico do Cadastro de Beneficiários de Benefícios Fiscais",
            "TFrmPrest_Anexo_XXV", "TFrmDigXXV"),
        sub("ANEXO XXVI - Demonstrativo Analítico das Ocorrências Mensais Relativas a Bens Móveis e Imóveis "
            "Adquiridos",
            "TFrmPrest_Anexo_XXVI"),
        sub("ANEXO XXVII - Demonstrativo Analítico das Ocorrências Mensais Relativas a bens Móveis e Imóveis "
            "Baixados",
            "TFrmPrest_Anexo_XXVII"),
        sub("ANEXO XXVIII - Demonstrativo Analítico das Contas Bancárias", "TFrmPrest_Anexo_XXVIII"),
        sub("ANEXO XXIX - Demonstrativo dos Processos de Tomadas de Contas Especiais Iniciados no mês",
            "TFrmPrest_Anexo_XXIX", "TFrmDigXXIX"),
        sub("ANEXO XXX - Demonstrativo dos Processos de Tomadas de Contas Especiais Concluídos no mês",
            "TFrmPrest_Anexo_XXX", "TFrmDigXXX"),
        sub("ANEXO XXXI - Demonstrativo Analítico das Ocorrências Mensais Relativas às Origens dos Recursos "
            "Previdenciários",
            "TFrmPrest_Anexo_XXXI", "TFrmDigXXXI"),
        sub("ANEXO XXXII - Demonstrativo Analítico da Utilização dos recursos", "TFrmPrest_Anexo_XXXII",
            "TFrmDigXXXII"),
        sub("ANEXO XXXIII - Demonstrativo do Valor Total da Remuneração Utilizada como base de Cálculo da "
            "Contribuição Previdenciária",
            "TFrmPrest_Anexo_XXXIII", "TFrmDigXXXIII"),
        sub("ANEXO XXXIV - Demonstrativo das Alíquotas de Contribuição ao RPPS", "TFrmPrest_Anexo_XXXIV",
            "TFrmDigXXXIV"),
        aviso("ANEXO XXXV - Demonstrativo dos Benefícios Previd. Custeados pelo RPPS (Termo da Avaliação "
              "Atuarial e da Lei da Previdência) (Sistema ZUV)",
              ZUV),
        aviso("ANEXO XXXVI - Demonstrativo Analítico dos Aposentados e Pensionistas do RPPS (Sistema ZUV)",
              ZUV),
        aviso("ANEXO XXXVII - Demonstrativo dos Processos de Concessão de Benefícios pelo RPPS, cujos Benef. "
              "com Tempo de Serv. Certif. pelo RGPS (Sistema ZUV)",
              ZUV),
        aviso("ANEXO XXXVIII - Demonstrativo Analítico dos Beneficiários do Salário família e Auxílio "
              "Reclusão pelo RPPS (Sistema ZUV)",
              ZUV),
        aviso("ANEXO XXXIX - Demonstrativo Analítico dos Servidores Vinculados ao RPPS: Cedidos, Licenciados "
              "e Afastados (Sistema ZUV)",
              ZUV),
        aviso("ANEXO XL - Demonstrativo da Remuneração, Proventos e Pensões dos Segurados Vinculados ao RPPS "
              "no Exercício Anterior (Sistema ZUV)",
              ZUV),
        aviso("ANEXO XII (LEI 4320/64) - Balancete Orçamentário (Sistema LC 101)", AcaoAnexo::AvisoLC101),
        item("Lista de Despesa por Local/Funcional/Categoria/Fornecedor", AcaoAnexo::Modal, "TFrmEmpPorCod"),
    };
}

// Almost every entry is a monthly form run with the month as its Tag. The ones that differ are the
// bank reconciliation, which is only a notice, the analytic balance, which runs without a Tag, and
// the last two, which open windows of their own.
std::vector<ItemAnexo> itensBAL() {
    const AcaoAnexo M = AcaoAnexo::Mensal;
    return {
        item("ANEXO I - Balancete Financeiro", M, "TFrmMen_Anexo_I"),
        aviso("ANEXO II - Conciliação Bancária (Sistema CONTAS)", AcaoAnexo::AvisoConciliacao),
        item("ANEXO III - Comparativo da Receita Orçada com a Arrecadada", M, "TFrmMen_Anexo_III"),
        item("ANEXO IV - Comparativo da Despesa Autorizada com a Realizada", M, "TFrmMen_Anexo_IV"),
        item("ANEXO V - Relação de Empenhos Emitidos", M, "TFrmMen_Anexo_V"),
        item("ANEXO VI - Relação dos Empenhos Pagos", M, "TFrmMen_Anexo_VI"),
        item("ANEXO VII - Relação dos Empenhos a Pagar no Ano", M, "TFrmMen_Anexo_VII"),
        item("ANEXO VIII - Alterações Orçamentárias", M, "TFrmMen_Anexo_VIII"),
        item("QUADRO - Rendas Locais", M, "TFrmMen_Anexo_rendas_Locais"),
        item("TERMO - Termo de Conferência de Caixa", M, "TFrmMen_Termo"),
        item("SAÚDE - Aplicação dos Recursos na Saúde E.C.29", M, "TFrmMen_Saude_I"),
        item("ENSINO - Aplicação na Manutenção do Ensino Art. 212 C.F.", M, "TFrm_Ensino_212"),
        item("FUNDEF/FUNDEB - Aplicação do FUNDEF/FUNDEB - Lei 11.494/97", M, "TFrm_Ensino_FUNDEF"),
        item("ORÇAMENTO - Análise da Execução para o Exercício Seguinte", M, "TFrmAnexo_I"),
        item("OUTROS - Balancete Analítico", AcaoAnexo::MensalSemTag, "TFrmMediaFicha"),
        item("OUTROS - Despesa por Elemento", M, "TFRM_Mensal_DespElem"),
        item("OUTROS - Disponibilidade por Codigo de Aplicação", M, "TFRMDISPONIVEL"),
        item("OUTROS - Balancete Financeiro VENK", AcaoAnexo::Modal, "TFrmFinanceiro"),
        item("OUTROS - Acompanhamento Orçamentário", AcaoAnexo::Modal, "TFrmAcompOrc"),
    };
}

// Both sheets take the bimester as their Tag, so the month text of the choice is read differently
// on this tab; see DataAssinatura.
std::vector<ItemAnexo> itensLRF() {
    return {
        item("Dados para Digitação Receita", AcaoAnexo::Lrf, "TLrfSimplesReceita"),
        item("Dados pra Digitação Despesa", AcaoAnexo::Lrf, "TLrfSimplesDespesa"),
    };
}

}  // namespace

// The references stay valid for the life of the program, so callers may keep pointers to items.
// All three lists are built on the first call, whichever tab is asked for, and are not changed
// afterwards.
const std::vector<ItemAnexo>& ItensAnexos(AbaAnexos aba) {
    static const std::vector<ItemAnexo> ins = itensINS();
    static const std::vector<ItemAnexo> bal = itensBAL();
    static const std::vector<ItemAnexo> lrf = itensLRF();
    switch (aba) {
        case AbaAnexos::INS:
            return ins;
        case AbaAnexos::BAL:
            return bal;
        // LRF leaves the switch and shares the final return, so the function returns a list for an
        // unexpected enum value too.
        case AbaAnexos::LRF:
            break;
    }
    return lrf;
}

// Returns nothing for items that run something, so the result also tells a notice from a report.
// `rotulo` is a single line for the label; `caixa` breaks its lines with CR and ends by saying
// that printing was cancelled.
std::optional<AvisoAnexo> AvisoDoItem(const ItemAnexo& item) {
    const QString cancelada = u8("Impressão Cancelada!");
    switch (item.acao) {
        case AcaoAnexo::AvisoZUV:
            return AvisoAnexo{u8("Este Relatório esta disponivel Somente no ZUV!"),
                              u8("Este Relatório esta disponivel no ZUV!") + CR + cancelada};
        // The same two sentences serve both texts: joined by a space for the label, by CR for the
        // box, which then has three lines with the cancellation.
        case AcaoAnexo::AvisoLC101: {
            const QString l1 = u8("Este Relatório esta disponivel no Módulo LC 101.");
            const QString l2 = u8("Acesse modulo LC 101 > S.T.N. >> RREO 407 >>> Anexo I");
            return AvisoAnexo{l1 + QStringLiteral(" ") + l2, l1 + CR + l2 + CR + cancelada};
        }
        case AcaoAnexo::AvisoConciliacao: {
            const QString t =
                u8("Para imprimir a Conciliação Bancária acesse o módulo CONTAS >> Conta Corrente >> "
                   "Conciliação Bancária");
            return AvisoAnexo{t, t + QStringLiteral(".") + CR + cancelada};
        }
        // A notice action added to the enum without a case above would land here and be treated as
        // an item that runs.
        default:
            return std::nullopt;
    }
}

// ---- // Run parameters.

QString CodigoEntidade(const QString& texto) {
    // Padding to four digits and converting to a number drops the leading zeros again: "12"
    // becomes "0012", then 12, then "12".
    return QString::number(StrToInt(CompletaZeros(texto, 4)));
}

// Fills only MesATU, DataIni and DataFim; the other fields of `p` are left as they were.
void CalculaPeriodo(const EscolhaAnexos& e, ParametrosAnexos& p) {
    // The fields are cleared rather than skipped because `p` may still hold the period of an
    // earlier choice made on another tab.
    if (e.aba == AbaAnexos::LRF) {
        p.MesATU.clear();
        p.DataIni.clear();
        p.DataFim.clear();
        return;
    }
    // The month is the first two characters of the screen text and is kept as typed. The padded
    // copy `mm` serves the dates only, so MesATU is not padded here.
    p.MesATU = e.textoMes.left(2);
    const QString mm = CompletaZeros(p.MesATU, 2);
    // Dates are built as dd.mm.yyyy with dots. A text starting with "02" and the year 2024 give
    // 01.02.2024 and, with 29 as the last day, 29.02.2024.
    p.DataIni = QStringLiteral("01.") + mm + QStringLiteral(".") + e.exercicio;
    // The last day is worked out with the fiscal year, not the current one, so February follows
    // the year being reported.
    const int dias = UltimoDiaMes(StrToInt(mm), StrToInt(e.exercicio));
    p.DataFim = InteiroComZeros(dias, 2) + QStringLiteral(".") + mm + QStringLiteral(".") + e.exercicio;
}

// Gives either today's date or the last day of the chosen period, written out with the month name
// between two " de ".
QString DataAssinatura(const EscolhaAnexos& e) {
    const QString de = QStringLiteral(" de ");
    // Today's date uses the plain day number, so the fifth prints as "5", while the last-day
    // branch below pads to two digits. The year here comes from `hoje`, not from the fiscal year.
    if (!e.ultimaData)
        return QString::number(e.hoje.day()) + de + NomeMes(QString::number(e.hoje.month())) + de +
               QString::number(e.hoje.year());
    QString mm;
    // On this tab the text starts with the bimester, and the month wanted is the second of the
    // pair, twice the bimester: "3" gives "06". Whatever is not 1 to 5, an empty text included,
    // counts as the sixth and gives "12".
    if (e.aba == AbaAnexos::LRF) {
        const QString b = e.textoMes.left(1);
        if (b == QLatin1String("1"))
            mm = QStringLiteral("02");
        else if (b == QLatin1String("2"))
            mm = QStringLiteral("04");
        else if (b == QLatin1String("3"))
            mm = QStringLiteral("06");
        else if (b == QLatin1String("4"))
            mm = QStringLiteral("08");
        else if (b == QLatin1String("5"))
            mm = QStringLiteral("10");
        else
            mm = QStringLiteral("12");
    } else {
        mm = e.textoMes.left(2);
    }
    // DiasDoMes is given a whole date, with slashes instead of the dots used for the period, so
    // that the year settles the length of February.
    const int dias = DiasDoMes(QStringLiteral("01/") + mm + QStringLiteral("/") + e.exercicio);
    return InteiroComZeros(dias, 2) + de + NomeMes(mm) + de + e.exercicio;
}
