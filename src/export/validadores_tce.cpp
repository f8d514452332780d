/*
 * Checks codes and bank accounts for the file writers and reports faults through the engine's Log,
 * with the file and line that g_ holds at that moment. Table checks take their rows from linhas,
 * which keeps them in tabelas_; its errors travel up to the caller except in Valida_Tipo_Orgao,
 * which logs them. Valida_Conta_Corrente leaves its result in the account fields of g_, so a
 * writer has to call it before reading them. Sql_Conta_Corrente depends on ContaTceAtual being set
 * first, and Valida_Dotacao_2013 runs its own query on the shared CdsAux4.
 */
#include "export/validadores_tce.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/version_routines.h"
#include "export/codigos_tce.h"
#include "export/gera_ordax.h"
#include "export/tabelas_tce.h"
#include "platform/dataset/client_dataset.h"

#include <QFileInfo>

using codigos_tce::MesmoCodigo;
using codigos_tce::SoDigitos;

namespace {

const QChar Q = u'"';

QString aspas(const QString& t) {
    return Q + t + Q;
}

// A code that holds no digit other than zeros (blank included): not filled.
bool zerado(const QString& codigo) {
    // Only the digits 1 to 9 count as content, so letters are treated like a blank: "000", "" and
    // "AB" give true, "0010" gives false.
    for (QChar c : codigo)
        if (c >= u'1' && c <= u'9') return false;
    return true;
}

const QString kResolverTipo =
    QStringLiteral("Contas > Conta Corrente > Manutenção > Campo Classificação das Contas Correntes");

}  // namespace

ValidadoresTce::ValidadoresTce(GeraOrdax& geracao, const Datasets& datasets, const QString& PastaTabelas,
                               const QString& PastaDados)
    : g_(geracao), d_(datasets), pastaTabelas_(PastaTabelas), pastaDados_(PastaDados) {}

void ValidadoresTce::log(const QString& arquivo, const QString& descricao, const QString& resolver) {
    g_.Log(g_.ArquivoTXT, arquivo, descricao, resolver, g_.SequenciaLinha);
}

// Answers a reference into tabelas_. A later call can insert or replace an entry and invalidate
// it, so the caller has to finish with these rows before asking for another table.
const std::vector<QStringList>& ValidadoresTce::linhas(ds::ClientDataset& tabela, const QString& pasta,
                                                       const QString& arquivo, const QStringList& campos) {
    // The columns belong to the key because a kept row holds just the requested columns, in the
    // requested order.
    const QString chave = pasta + u'|' + arquivo + u'|' + campos.join(u',');
    auto lida = tabelas_.find(chave);
    if (lida != tabelas_.end()) {
        // The file is looked at on disk on each call for a table already held. If it is gone, or
        // its modification time or size differs, the table is loaded anew, so a table replaced
        // during a run is noticed.
        const QFileInfo f(lida->caminho);
        if (f.exists() && f.lastModified() == lida->modificado && f.size() == lida->tamanho)
            return lida->linhas;
    }
    // An exception from here leaves tabelas_ as it was, so no half-read table is kept.
    tabelas_tce::CarregaTabela(tabela, pasta, arquivo, campos);
    TabelaLida t;
    t.caminho = tabela.fileName();
    const QFileInfo f(t.caminho);
    t.modificado = f.lastModified();
    t.tamanho = f.size();
    std::vector<ds::Field*> colunas;
    for (const QString& c : campos) colunas.push_back(&tabela.fieldByName(c));
    for (tabela.first(); !tabela.eof(); tabela.next()) {
        QStringList linha;
        for (ds::Field* c : colunas) linha << c->asString();
        t.linhas.push_back(std::move(linha));
    }
    return tabelas_.insert(chave, std::move(t))->linhas;
}

bool ValidadoresTce::procuraCodigo(ds::ClientDataset& tabela, const QString& arquivo, const QString& valor) {
    // Ends at the first match. Rows with a blank code are passed over before the comparison, so a
    // blank value cannot be accepted through an empty table row.
    for (const QStringList& linha : linhas(tabela, pastaTabelas_, arquivo, {QStringLiteral("Codigo")}))
        if (!linha.front().trimmed().isEmpty() && MesmoCodigo(linha.front(), valor)) return true;
    return false;
}

// For "F" the second table is read only when the first has no match. Both use the same dataset,
// which works because linhas copies the rows out of it.
bool ValidadoresTce::Valida_Campos_Arquivos(const QString& Valor, const QString& Tipo) {
    if (Tipo == QLatin1String("D")) return true;
    if (Tipo == QLatin1String("F"))
        return procuraCodigo(d_.CdsPesqFontesRecursos, tabelas_tce::kFontesRecursos, Valor) ||
               procuraCodigo(d_.CdsPesqFontesRecursos, tabelas_tce::kFontesIndiretaFundos, Valor);
    if (Tipo == QLatin1String("FC")) return procuraCodigo(d_.CdsPesqFuncao, tabelas_tce::kFuncao, Valor);
    if (Tipo == QLatin1String("SF"))
        return procuraCodigo(d_.CdsPesqSubFuncao, tabelas_tce::kSubFuncao, Valor);
    if (Tipo != QLatin1String("R")) return false;

    const std::vector<QStringList>& tabela =
        linhas(d_.CdsPesqRec, pastaTabelas_, tabelas_tce::kReceitas, {QStringLiteral("Codigo")});
    const QString valor = QString(Valor).remove(u'.').trimmed();
    if (valor.isEmpty()) return false;
    // A value starting with 9 changes how each table code is read. The table code 917210102 loses
    // its second character and becomes 9 + 7210102 = 97210102, so the value 97210102 is accepted.
    const bool deducao = valor.startsWith(u'9');
    for (const QStringList& linha : tabela) {
        const QString c = linha.front().trimmed();
        if (c.isEmpty()) continue;
        // A deduction is compared with the table code without its second character.
        const QString comparado =
            deducao ? QString(c.left(1) + c.mid(2, 15).remove(u'.')) : QString(c).remove(u'.');
        if (MesmoCodigo(valor, comparado)) return true;
    }
    return false;
}

QString ValidadoresTce::Valida_Tipo_Orgao(const QString& Entidade, const QString& CodOrgao,
                                          const QString& TipoOrgao) {
    // tipoCerto stays empty when no row matches both the organ and the municipality. falhaTabela
    // tells the branches below that the table could not be loaded.
    QString tipoCerto, falhaTabela;
    try {
        // Codes are compared as numbers: the organ "02" of an entity is the table's organ 2.
        for (const QStringList& linha : linhas(d_.CdsEnt, pastaDados_, tabelas_tce::kTipoOrgao,
                                               {QStringLiteral("CodOrgao"), QStringLiteral("CodMunicipio"),
                                                QStringLiteral("CodTipoOrgao")}))
            if (MesmoCodigo(linha.at(0), CodOrgao) && MesmoCodigo(linha.at(1), g_.CodigoMunicipio)) {
                tipoCerto = linha.at(2);
                break;
            }
    } catch (const tabelas_tce::ErroTabelaTce& e) {
        // The error is kept rather than passed on, so a missing table costs this one check and the
        // writer goes on.
        falhaTabela = e.message();
    }

    if (!g_.CdsLog.active()) return TipoOrgao;
    const QString resolverOrgao = QStringLiteral("ORDAX > Configurações > Entidade > Campo Órgão ");
    // A call logs one message at most. The comparison comes last because it needs a filled type
    // and a table that was read.
    if (EstaVazio(CodOrgao)) {
        log(QStringLiteral("Código do Órgão"),
            QStringLiteral("O código do órgão da Entidade ") + aspas(Entidade) +
                QStringLiteral(" não pode ser vazio"),
            resolverOrgao);
    } else if (EstaVazio(TipoOrgao)) {
        log(QStringLiteral("Tipo da Unidade Orçamentária"),
            QStringLiteral("O Tipo da Unidade Orçamentária da entidade ") + aspas(Entidade) +
                QStringLiteral(" não pode ser vazio"),
            resolverOrgao);
    } else if (!falhaTabela.isEmpty()) {
        log(QStringLiteral("Tipo da Unidade Orçamentária"),
            falhaTabela + QStringLiteral(" O Tipo da Unidade Orçamentária da Entidade ") + aspas(Entidade) +
                QStringLiteral(" não pôde ser conferido."),
            QStringLiteral("ORDAX > Configurações > Município"));
    } else if (!MesmoCodigo(TipoOrgao, tipoCerto)) {
        log(QStringLiteral("Tipo da Unidade Orçamentária"),
            QStringLiteral("O Tipo da Unidade Orçamentária da Entidade ") + aspas(Entidade) +
                QStringLiteral(" esta diferente dos relacionados pelo TCE (Informado: ") + aspas(TipoOrgao) +
                QStringLiteral(" - o Certo: ") + aspas(tipoCerto) + QStringLiteral(")."),
            QStringLiteral("ORDAX > Configurações > Entidade > Campo Código do Orgão"));
    }
    return TipoOrgao;
}

void ValidadoresTce::limpaConta() {
    g_.TipoContaTce.clear();
    g_.BancoConta.clear();
    g_.AgenciaConta.clear();
    g_.NumeroConta.clear();
    g_.DigitoConta.clear();
}

// Works in two steps: the account is first brought into the fields of g_, then those fields are
// checked. A fault found in the second step is only logged and the fields keep their values; a bad
// type clears them and ends the call.
void ValidadoresTce::Valida_Conta_Corrente(const QString& TipoConta, const QString& Empresa,
                                           const QString& Banco, const QString& Agencia,
                                           const QString& Conta) {
    const QString deConta = QStringLiteral(" da Empresa ") + aspas(Empresa);
    if (EstaVazio(TipoConta)) {
        log(QStringLiteral("Tipo de Conta Corrente"),
            QStringLiteral("O Tipo da Conta Corrente ") + aspas(Conta) + deConta +
                QStringLiteral(" não foi informado"),
            kResolverTipo);
        limpaConta();
        return;
    }
    // The classification is a number 1 to 5 ("03" is 3).
    const int tipo = SoDigitos(TipoConta) ? TipoConta.trimmed().toInt() : 0;
    // Text that is not all digits became 0 above, and so did a number too large for an int, since
    // toInt then gives 0. Both are refused here.
    if (tipo < 1 || tipo > 5) {
        log(QStringLiteral("Tipo de Conta Corrente"),
            QStringLiteral("O Tipo da Conta Corrente ") + aspas(Conta) + deConta +
                QStringLiteral(" não é válido (Informado: ") + aspas(TipoConta) + QStringLiteral(")"),
            kResolverTipo);
        limpaConta();
        return;
    }

    g_.TipoContaTce = QString::number(tipo);
    // The bank is cut to three characters as it was given, while the agency goes through SoNumeros
    // before its cut to four.
    g_.BancoConta = CompletaZeros(Banco.left(3), 3);
    g_.AgenciaConta = CompletaZeros(SoNumeros(Agencia).left(4), 4);
    if (tipo >= 3) {
        // Types 3 to 5 keep the account text whole, with no digit split off. Their fixed digits 9,
        // 8 and 7 agree with the repeated digits that Sql_Conta_Corrente gives for the same
        // classes.
        g_.NumeroConta = Conta;
        g_.DigitoConta = tipo == 3   ? QStringLiteral("9")
                         : tipo == 4 ? QStringLiteral("8")
                                     : QStringLiteral("7");
    } else {
        // The last character is the check digit; blanks never count as one.
        QString semEspacos = RetiraEspacos(Conta);
        // From 123456 the digit is 6 and 12345 is left for the number. An empty account gives an
        // empty digit, and chop does nothing on an empty text.
        g_.DigitoConta = semEspacos.right(1);
        semEspacos.chop(1);
        g_.NumeroConta = CompletaZeros(semEspacos, 12);
    }

    const QString resolverBanco =
        QStringLiteral("Contas > Conta Corrente > Manutenção > Campo Banco = ") + Conta;
    const QString resolverAgencia =
        QStringLiteral("Contas > Conta Corrente > Manutenção > Campo Agencia = ") + Conta;
    const QString resolverConta =
        QStringLiteral("Contas > Conta Corrente > Manutenção > Campo Conta = ") + Conta;
    const QString daConta = QStringLiteral(" da Conta Corrente ") + aspas(Conta) + deConta;
    if (tipo <= 2) {
        const QString deveSer =
            QStringLiteral(" deve ser válido quando a classificação da conta for diferente de 3,4,5");
        // The bank gets one message at most: only a code with a digit other than zero is looked up
        // in the list. The lookup receives Banco as passed in, not the shortened field.
        if (zerado(g_.BancoConta))
            log(QStringLiteral("Codigo do Banco"), QStringLiteral("O Codigo do Banco") + daConta + deveSer,
                resolverBanco);
        else
            Valida_Codigo_Banco(Banco, g_.NumeroConta, Empresa);
        if (zerado(g_.AgenciaConta))
            log(QStringLiteral("Codigo da Agencia"),
                QStringLiteral("O Codigo da Agencia") + daConta + deveSer, resolverAgencia);
        if (zerado(g_.NumeroConta))
            log(QStringLiteral("Codigo da Conta Corrente"),
                QStringLiteral("Existe algum Codigo de Conta Corrente da Empresa ") + aspas(Empresa) +
                    deveSer,
                resolverConta);
    } else {
        // Types 3 to 5 only need filled fields; their bank is not looked up in the court's list.
        const QString naoInformado = QStringLiteral(" não foi informado");
        if (zerado(g_.BancoConta))
            log(QStringLiteral("Codigo do Banco"),
                QStringLiteral("O Codigo do Banco") + daConta + naoInformado, resolverBanco);
        if (zerado(g_.AgenciaConta))
            log(QStringLiteral("Codigo da Agencia"),
                QStringLiteral("O Codigo da Agencia") + daConta + naoInformado, resolverAgencia);
        if (zerado(g_.NumeroConta))
            log(QStringLiteral("Codigo da Conta Corrente"),
                QStringLiteral("Existe algum Codigo de Conta Corrente da Empresa ") + aspas(Empresa) +
                    QStringLiteral(" que não foi informado"),
                resolverConta);
    }
}

void ValidadoresTce::Valida_Codigo_Banco(const QString& Banco, const QString& Conta, const QString& Empresa) {
    for (const QString& codigo : codigos_tce::BancosTce())
        if (MesmoCodigo(Banco, codigo)) return;
    log(QStringLiteral("Codigo do Banco"),
        QStringLiteral("O Codigo do Banco (") + Banco + QStringLiteral(") da Conta Corrente ") +
            aspas(Conta) + QStringLiteral(" da Empresa ") + aspas(Empresa) +
            QStringLiteral(
                " não consta na tabela de Códigos de Instituições Bancárias disponível no site do Tribunal"),
        QStringLiteral("Contas > Conta Corrente > Manutenção > Campo Banco"));
}

QString ValidadoresTce::Sql_Conta_Corrente(const QString& Alias) const {
    const QString& A = Alias;
    const bool contaTce = g_.ContaTceAtual == QLatin1String("S");
    // X and Y each close a coalesce( that the text below opens. X begins with a dot because the
    // alias is put before it there, whereas Y brings the alias itself.
    const QString X =
        contaTce ? QStringLiteral(".Agencia_Xml, '0000') ") : QStringLiteral(".AGENCIA, '0000') ");
    // With the XML columns the number and its check digit are joined. Their defaults of 11 zeros
    // and 1 zero add up to the 12 zeros used for the plain CONTA column.
    const QString Y = contaTce ? QString(A + QStringLiteral(".Conta_XML,'00000000000') || coalesce(") + A +
                                         QStringLiteral(".DV_Conta_xml, '0') "))
                               : QString(A + QStringLiteral(".CONTA, '000000000000') "));
    // Classes 3, 4 and 5 get repeated digits for bank and agency. For the account, class 3 gets
    // twelve nines while 4 and 5 take balco_tce. Alias goes into the text as it is, and the
    // closing comma means that another column has to follow in the select list.
    return QStringLiteral("  case     when ") + A + QStringLiteral(".CLASSPI = '3' then '999'  ") +
           QStringLiteral("    when ") + A + QStringLiteral(".CLASSPI = '4' then '888'  ") +
           QStringLiteral("    when ") + A + QStringLiteral(".CLASSPI = '5' then '777'  ") +
           QStringLiteral("    else Coalesce(") + A + QStringLiteral(".BANCO, '000') ") +
           QStringLiteral("  end AS BANCO, ") + QStringLiteral("  case ") + QStringLiteral("    when ") + A +
           QStringLiteral(".CLASSPI = '3' then '9999' ") + QStringLiteral("    when ") + A +
           QStringLiteral(".CLASSPI = '4' then '8888' ") + QStringLiteral("    when ") + A +
           QStringLiteral(".CLASSPI = '5' then '7777' ") + QStringLiteral("    else COALESCE(") + A + X +
           QStringLiteral("  end AS AGENCIA, ") + QStringLiteral("  case ") + QStringLiteral("    when ") +
           A + QStringLiteral(".CLASSPI = '3' then '999999999999' ") + QStringLiteral("    when ") + A +
           QStringLiteral(".CLASSPI = '4' then ") + A + QStringLiteral(".balco_tce ") +
           QStringLiteral("    when ") + A + QStringLiteral(".CLASSPI = '5' then ") + A +
           QStringLiteral(".balco_tce ") + QStringLiteral("    else coalesce(") + Y +
           QStringLiteral("  end AS CONTACORRENTE, ") + QStringLiteral("  ") + A +
           QStringLiteral(".Classpi as TipoConta,  ");
}

void ValidadoresTce::Valida_Fonte_Conta(const QString& Fonte, const QString& Conta) {
    const QString resolver = QStringLiteral("Contas > Conta Corrente > Manutenção > Fonte de Recurso ");
    // A blank source and one of up to five characters get different messages; from six characters
    // on, nothing is logged and the content is not looked at.
    if (EstaVazio(Fonte))
        log(QStringLiteral("Códigos da Fonte de Recurso"),
            QStringLiteral("O código da Fonte de Recurso não pode ser vazio. Conta: ") + aspas(Conta) + u' ',
            resolver);
    else if (RetiraEspacos(Fonte).size() <= 5)
        log(QStringLiteral("Códigos da Fonte de Recurso"),
            QStringLiteral("O código da Fonte de Recurso é inválido. Conta: ") + aspas(Conta) + u' ',
            resolver);
}

bool ValidadoresTce::Valida_Detalhamento_Fonte(const QString& Codigo) {
    return codigos_tce::DetalhamentosFonte().contains(CompletaZeros(Codigo, 3));
}

void ValidadoresTce::Valida_Dotacao_2013(const QString& NroEmpenho) {
    // Stays false for a number that is not all digits, so such a commitment gets the warning
    // without a query.
    bool preservada = false;
    // A commitment number that is not a number has no row (the query would not run).
    if (SoDigitos(NroEmpenho)) {
        // This scratch dataset is shared: closing it and setting a new command discards whatever a
        // caller was still reading from it.
        ds::ClientDataset& aux = d_.CdsAux4;
        aux.close();
        aux.setCommandText(
            QStringLiteral(
                "SELECT   dp.nempg,   dp.pkemp,   dp.Ficha,   dp.datae,   dp.catec_ant,   dp.catec_ant2 "
                "FROM   DESPES DP   INNER JOIN DESDIS C ON C.FICHA = DP.FICHA   INNER JOIN TABEMPRESA D "
                "ON D.EMPRESA = C.EMPRESA WHERE   EXTRACT(YEAR FROM DP.DATAE) <= '2013'   AND C.BALCO "
                "LIKE '3211%'   AND CAST(DP.VADEM AS NUMERIC(14,2)) > 0   and c.EMPRESA = ") +
            TextoSql(g_.EmpresaGeracao) + QStringLiteral("  and DP.nempg = ") +
            TextoSql(NroEmpenho.trimmed()));
        aux.open();
        aux.first();
        // The first row decides: the warning is left out only when that row exists and its
        // catec_ant2 is filled.
        preservada = !aux.eof() && !EstaVazio(aux.fieldByName(QStringLiteral("catec_ant2")).asString());
        aux.close();
    }
    if (preservada) return;

    // The message names the commitment of the writer's current row, as the user knows it.
    QString empenho = NroEmpenho;
    // The writer's row is used only when its dataset is open, not past the end and has an
    // NROEMPENHO field; otherwise the number passed in is shown.
    ds::ClientDataset& atual = g_.cdsAux();
    if (atual.active() && !atual.eof())
        if (ds::Field* f = atual.findField(QStringLiteral("NROEMPENHO"))) empenho = f->asString();
    g_.LogAdvertencia = true;
    log(QStringLiteral("Dotação de 2013"),
        QStringLiteral(
            "Alguns Empenhos de 2013 podem ocorrer inconsistências devido a sua validade para este periodo e "
            "será necessário parametriza-lo conforme foi declarado em 2012. Marque a opção nesta tela ") +
            aspas(QStringLiteral("Preservar dotação antiga")) +
            QStringLiteral(" e altere o parametro. Empenho: ") + aspas(empenho),
        QStringLiteral("Este Sistema > Configurações > Categoria Economica "));
}
