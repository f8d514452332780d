/*
 * Checks the configuration a run depends on and writes each gap to the run's log with the menu
 * path that mends it. Executa runs five checks in a fixed order: funding sources, source against
 * revenue nature, budget against available balance, and two on bank accounts. They share the data
 * module's CdsAux, one query at a time, and report through the kit, whose LogAdvertencia flag has
 * to be set before each Log call. Monthly and annual runs differ in which entities they read and
 * in what counts as an error or only an advertence.
 */
#include "export/checagens_configuracao.h"

#include "common/conversion_error.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/suite_settings.h"
#include "data/version_routines.h"
#include "export/codigos_tce.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/tabelas_tce.h"
#include "platform/dataset/client_dataset.h"

#include <QDir>

namespace {

const QString DQ = QStringLiteral("\"");
const QString kTipoArquivo = QStringLiteral("FonteDeRecurso");
const QString kResolverConta =
    QStringLiteral("Complete a informação em Contas > Conta Corrente > Manutenção");

// Delphi's Pos: an empty code is never found.
bool naLista(const QString& codigo, const QString& lista) {
    return !codigo.isEmpty() && lista.contains(codigo);
}

// The names compared here are the TIPO literals built into the query of FontesDeRecurso and have
// to stay equal to them. A name that matches neither test gets the budget path, which is how
// "Ficha de DESPESA no Orçamento" arrives there.
QString menuTipo(const QString& tipo) {
    if (tipo == QLatin1String("Conta Corrente"))
        return QStringLiteral("Acesse Contas > Conta Corrente > Manutencao > ");
    if (tipo == QLatin1String("Ficha de DESPESA no Contas"))
        return QStringLiteral("Acesse Contas > Despesa > Fichas da Despesa > Manutencao de Ficha > ");
    return QStringLiteral("Acesse Orcamento > Despesa > Orcamento da Despesa > ");
}

// Blank text counts as 0, so a record without a source can still be compared with the table: an
// empty FONCODIGO becomes "00" in FonteNaturezaReceita.
int inteiro(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return 0;
    return StrToInt(t);
}

}  // namespace

// These three lists are plain text that naLista searches, not SQL or a container. A new code is
// added inside the text, in quotes and after a comma, like its neighbours.
const QString ChecagensConfiguracao::kGrupos = QStringLiteral("'1','2' ");
const QString ChecagensConfiguracao::kEspecificacoes = QStringLiteral(
    "'00','01','02','03','04','05','10','12','13','14','15','16','17','18','19','20','21','22','23','24','25'"
    ",'26','27',"
    "'28','29','30','31','50','51','70','71','80','81','82','88','89','90','91','92','93','94' ");
const QString ChecagensConfiguracao::kDetalhamentos = QStringLiteral(
    "'002','003','004','005','006','007','008','009','010','011','012','013','014','015','016','017','019','"
    "020','021',"
    "'023','024','025','027','028','029','031','032','036','037','049','050','051','052','053','056','057','"
    "061','071',"
    "'072','073','074','501','502','503','504','505','000' ");

ChecagensConfiguracao::ChecagensConfiguracao(GeraOrdax& kit, TDM& dm, bool Anual, const QString& PastaTabelas)
    : kit_(kit), dm_(dm), anual_(Anual), pastaTabelas_(PastaTabelas) {}

bool ChecagensConfiguracao::temEntidade() const {
    return !EstaVazio(kit_.EmpresaGeracao);
}

bool ChecagensConfiguracao::temMes() const {
    return !EstaVazio(kit_.DataFinalSQL);
}

// A monthly run keeps accounts that are open or were closed on or after the month's last day: with
// 31 March as that day, an account closed on 31 March stays and one closed on 30 March drops out.
// An annual run keeps only accounts without a closing date. The text starts with AND, so it has to
// follow an existing WHERE condition, and monthly callers test temMes first because the date goes
// straight into the comparison.
QString ChecagensConfiguracao::condicaoEncerramento() const {
    if (mensal())
        return QStringLiteral("  AND ( (DATA_ENCERRA IS NULL) OR (DATA_ENCERRA >= ") +
               TextoSql(kit_.DataFinalSQL) + QStringLiteral(")) ");
    return QStringLiteral("  AND (DATA_ENCERRA IS NULL) ");
}

// Builds the key under which the revenue table stores a nature. "17180111" gives "1718.01.11", and
// the deduction "917180111" gives "91718.01.11". Digits beyond the eighth, or the ninth for
// deductions, are dropped, and an empty code gives "..".
QString ChecagensConfiguracao::ChaveReceita(const QString& CodigoMs) {
    const QString c = CodigoMs.trimmed();
    // Deductions carry one digit more (the leading 9) in front of the nature.
    if (c.startsWith(u'9')) return c.mid(0, 5) + u'.' + c.mid(5, 2) + u'.' + c.mid(7, 2);
    return c.mid(0, 4) + u'.' + c.mid(4, 2) + u'.' + c.mid(6, 2);
}

// The window answers between checks, so a long run does not freeze it. The order matters in one
// place: the result of FonteNaturezaReceita decides whether OrcamentoDisponivel runs. The two
// account checks run either way.
void ChecagensConfiguracao::Executa() {
    FontesDeRecurso();
    kit_.view().processaEventos();
    const bool fontes = FonteNaturezaReceita();
    kit_.view().processaEventos();
    if (fontes) OrcamentoDisponivel();
    kit_.view().processaEventos();
    ContasTce();
    kit_.view().processaEventos();
    ClassificacaoContas();
    kit_.view().processaEventos();
}

void ChecagensConfiguracao::FontesDeRecurso() {
    // A monthly run without an entity is stopped by the run itself.
    if (mensal() && !temEntidade()) return;
    const QString E = kit_.EmpresaGeracao.trimmed();
    // Builds the column list for one branch of the union. The three branches need the same columns
    // in the same order and with matching types, which is why the type name and the ficha or
    // account number are cast to a fixed VARCHAR.
    auto campos = [](const QString& tipo, const QString& alias, const QString& ficha) -> QString {
        return QStringLiteral("SELECT CAST('") + tipo +
               QStringLiteral("' AS VARCHAR(30)) AS TIPO, COALESCE(") + alias +
               QStringLiteral(".EMPRESA, '0') AS EMPRESA, CAST(") + ficha +
               QStringLiteral(" AS VARCHAR(20)) AS FICHA, ") + alias +
               QStringLiteral(".FONGRUPO AS FONTE_GRUPO, ") + alias +
               QStringLiteral(".FONCODIGO AS FONTE_ESPECIFICACAO, ") + alias +
               QStringLiteral(".VINGRUPO AS FONTE_DETALHAMENTO, Lpad(COALESCE(") + alias +
               QStringLiteral(".FONRO, '0'), 6, '0') AS DESTREC_CODIGO ");
    };
    QString sql =
        QStringLiteral("SELECT DISTINCT * FROM ( ") +
        campos(QStringLiteral("Ficha de DESPESA no Contas"), QStringLiteral("a"), QStringLiteral("a.FICHA")) +
        QStringLiteral("FROM DESDIS a WHERE a.FICHA_EXTRA IS NULL");
    // Without this condition, in an annual run, the query covers every entity.
    if (mensal()) sql += QStringLiteral(" AND a.EMPRESA = ") + E;
    sql += QStringLiteral(" UNION ALL ") +
           campos(QStringLiteral("Ficha de DESPESA no Orçamento"), QStringLiteral("C"),
                  QStringLiteral("C.FICHA")) +
           QStringLiteral("FROM DESORC C ");
    // This branch has no condition of its own, so the monthly filter brings the WHERE with it,
    // while the other two branches continue theirs with AND.
    if (mensal()) sql += QStringLiteral("WHERE C.EMPRESA = ") + E;
    sql += QStringLiteral(" UNION ALL ") +
           campos(QStringLiteral("Conta Corrente"), QStringLiteral("e"), QStringLiteral("e.contac")) +
           QStringLiteral("FROM descon e WHERE (e.DATA_ENCERRA IS NULL) ");
    if (mensal()) sql += QStringLiteral(" AND e.EMPRESA = ") + E;
    sql += QStringLiteral(" ) ORDER BY  1, 2, 3 ");

    // CdsAux is shared by the checks, so it is closed before the command text changes and again
    // when the loop ends. Nothing called inside the loop may open another query on it.
    ds::ClientDataset& aux = dm_.CdsAux;
    aux.close();
    aux.setCommandText(sql);
    aux.open();
    for (aux.first(); !aux.eof(); aux.next()) {
        const QString tipo = aux.fieldByName(QStringLiteral("TIPO")).asString();
        const QString grupo = aux.fieldByName(QStringLiteral("FONTE_GRUPO")).asString();
        const QString especificacao = aux.fieldByName(QStringLiteral("FONTE_ESPECIFICACAO")).asString();
        const QString detalhe = aux.fieldByName(QStringLiteral("FONTE_DETALHAMENTO")).asString();
        const QString arquivo =
            QStringLiteral(" Fonte de Recurso: ") + grupo + u'.' + especificacao + u'.' + detalhe;
        // Gives, for account 123 of entity 1, "Entidade/Conta Corrente - Conta: 1/123"; the first
        // five letters of the type serve as the short label.
        const QString descricao = QStringLiteral("Entidade/") + RetiraEspacosDireita(tipo) +
                                  QStringLiteral(" - ") + tipo.left(5) + QStringLiteral(": ") +
                                  RetiraEspacos(aux.fieldByName(QStringLiteral("EMPRESA")).asString() + u'/' +
                                                aux.fieldByName(QStringLiteral("FICHA")).asString());
        // In an annual run a bank account with a bad source is only an advertence, while a ficha
        // is an error. In a monthly run both are errors.
        const bool advertencia = anual_ && tipo == QLatin1String("Conta Corrente");
        auto falta = [&](const QString& mensagem) {
            // The flag lives in the kit and keeps the value the previous message left, so it is
            // set again for each one.
            kit_.LogAdvertencia = advertencia;
            kit_.Log(kTipoArquivo, arquivo, descricao, menuTipo(tipo) + mensagem, 0);
        };
        // The three parts of the source are tested independently, so one record can produce up to
        // three messages.
        if (!naLista(grupo, kGrupos))
            falta(
                QStringLiteral("Indique em Fonte de Recurso no campo GRUPO, um código válido, conf. Subanexo "
                               "V do ORDAX-MS"));
        if (!naLista(especificacao, kEspecificacoes))
            falta(
                QStringLiteral("Indique em Fonte de Recurso no campo CÓDIGO, uma ESPECIFICACÃO válida, conf. "
                               "Subanexo V do ORDAX-MS"));
        if (!naLista(detalhe, kDetalhamentos))
            falta(
                QStringLiteral("Indique em Código de Aplicação no campo GRUPO, um DETALHAMENTO válido, conf. "
                               "Subanexo V do ORDAX-MS"));
    }
    aux.close();
}

// Returns false only when the table file is missing, which makes Executa skip the budget check.
// Incompatible sources are logged but still give true, and so does a monthly run without an
// entity, where there is nothing to compare.
bool ChecagensConfiguracao::FonteNaturezaReceita() {
    const QString arquivoTabela = tabelas_tce::kValidaFonteRec;
    if (tabelas_tce::LocalizaArquivo(pastaTabelas_, arquivoTabela).isEmpty()) {
        ++kit_.TotalErros;
        kit_.LogAdvertencia = false;
        kit_.Log(kTipoArquivo, arquivoTabela,
                 QStringLiteral("Arquivo ") + DQ + arquivoTabela + DQ +
                     QStringLiteral(" não encontrado na pasta ") + DQ +
                     QDir::toNativeSeparators(pastaTabelas_),
                 QStringLiteral("Efetue a atualização dos ") + DQ +
                     QStringLiteral("Arquivos Auxiliares do Quorin (VORMA8)") + DQ +
                     QStringLiteral(" para a versão 8.0.0.163 ou superior!"),
                 0);
        return false;
    }
    if (mensal() && !temEntidade()) return true;

    ds::ClientDataset tabela(QStringLiteral("CdsFRitem"));
    // Each CODRE row carries its permitted sources in FONTEDADOS, a nested dataset that is read
    // below for the row locate has found.
    tabelas_tce::CarregaTabela(tabela, pastaTabelas_, arquivoTabela,
                               {QStringLiteral("CODRE"), QStringLiteral("FONTEDADOS")});

    QString sql = QStringLiteral(
        "select ficha, empresa, codre, fongrupo, foncodigo, vingrupo, cod_ms as codre_origem "
        "from recdis where extra = 'N' ");
    if (mensal()) sql += QStringLiteral("and empresa = ") + kit_.EmpresaGeracao.trimmed() + u' ';
    sql += QStringLiteral("order by ficha");
    ds::ClientDataset& aux = dm_.CdsAux;
    aux.close();
    aux.setCommandText(sql);
    aux.open();
    for (aux.first(); !aux.eof(); aux.next()) {
        const QString fongrupo = aux.fieldByName(QStringLiteral("FONGRUPO")).asString();
        const QString foncodigo = aux.fieldByName(QStringLiteral("FONCODIGO")).asString();
        const QString vingrupo = aux.fieldByName(QStringLiteral("VINGRUPO")).asString();
        const QString origem = aux.fieldByName(QStringLiteral("CODRE_ORIGEM")).asString();
        const QString chave = ChaveReceita(origem);
        // Both sides are brought to one form before comparing: the group as a number, the code as
        // two digits, so a stored "1" matches the table's "01".
        const int grupo = inteiro(fongrupo);
        const QString codigo = QString::number(inteiro(foncodigo)).rightJustified(2, u'0');

        // A nature whose key is not in the table stays incompatible and is logged.
        bool compativel = false;
        if (tabela.locate(QStringLiteral("CODRE"), chave)) {
            ds::ClientDataset* itens = tabela.fieldByName(QStringLiteral("FONTEDADOS")).nestedDataset();
            // Collects the details the table allows for this group and code under the nature
            // found.
            std::vector<QString> detalhes;
            if (itens) {
                for (itens->first(); !itens->eof(); itens->next())
                    if (inteiro(itens->fieldByName(QStringLiteral("FONGRUPO")).asString()) == grupo &&
                        itens->fieldByName(QStringLiteral("FONCODIGO")).asString().trimmed() == codigo)
                        detalhes.push_back(
                            itens->fieldByName(QStringLiteral("VINGRUPO")).asString().trimmed());
            }
            // With no row for this group and code, or with a first detail that starts with "XX",
            // the detail is not restricted. Only the first entry is tested for "XX", so the order
            // of the nested rows counts.
            if (detalhes.empty() || detalhes.front().startsWith(QLatin1String("XX"))) {
                compativel = true;
            } else {
                // "5XX" stands for any detail beginning with 5, so 501 and 504 both pass. Other
                // entries have to equal the stored detail exactly.
                for (const QString& d : detalhes)
                    if ((d == QLatin1String("5XX") && vingrupo.startsWith(u'5')) || d == vingrupo) {
                        compativel = true;
                        break;
                    }
            }
        }
        if (compativel) continue;
        const QString arquivo = QStringLiteral("Fonte de Recurso: ") + DQ + fongrupo + u'.' + foncodigo +
                                u'.' + vingrupo + DQ + u' ';
        kit_.LogAdvertencia = true;
        kit_.Log(
            kTipoArquivo, arquivo,
            QStringLiteral("Entidade/Ficha de Receita: ") +
                aux.fieldByName(QStringLiteral("EMPRESA")).asString() + QStringLiteral(" / ") +
                aux.fieldByName(QStringLiteral("FICHA")).asString() +
                QStringLiteral(" Fonte de Recurso não é compatível com a Natureza de Receita. ") +
                QStringLiteral(
                    "De acordo com o SUBANEXO VI (NATUREZA DA RECEITA X FONTE/DESTINAÇÃO DE RECURSOS) do "
                    "layout vigente, ") +
                QStringLiteral("a ") + arquivo + QStringLiteral(" não é compatível para ser utilizada ") +
                QStringLiteral("nesta conta ") + DQ + origem + DQ + u' ',
            QStringLiteral("(Neste Sistema) Acesse Configurações > Fonte de Recurso "), 0);
    }
    aux.close();
    return true;
}

// Reports budget fichas that have no available-balance ficha with the same number and the same
// three source parts. IS NOT DISTINCT FROM treats two nulls as equal, so a part left empty on both
// sides is no divergence, but one empty on a single side is. A ficha absent from the second table
// is reported too. No entity filter applies, not even in a monthly run.
void ChecagensConfiguracao::OrcamentoDisponivel() {
    auto parte = [](const QString& tipo, const QString& orcamento, const QString& disponivel) -> QString {
        return QStringLiteral("SELECT CAST('") + tipo +
               QStringLiteral("' AS VARCHAR(20)) AS TIPO, O.FICHA, O.EMPRESA FROM ") + orcamento +
               QStringLiteral(" O WHERE NOT EXISTS (SELECT 1 FROM ") + disponivel +
               QStringLiteral(
                   " D WHERE D.FICHA = O.FICHA AND D.FONGRUPO IS NOT DISTINCT FROM O.FONGRUPO "
                   "AND D.FONCODIGO IS NOT DISTINCT FROM O.FONCODIGO "
                   "AND D.VINGRUPO IS NOT DISTINCT FROM O.VINGRUPO) ");
    };
    ds::ClientDataset& aux = dm_.CdsAux;
    aux.close();
    aux.setCommandText(
        parte(QStringLiteral("Ficha de DESPESA "), QStringLiteral("DESORC"), QStringLiteral("DESDIS")) +
        QStringLiteral("UNION ALL ") +
        parte(QStringLiteral("Ficha de RECEITA "), QStringLiteral("RECORC"), QStringLiteral("RECDIS")) +
        QStringLiteral("ORDER BY 1, 2"));
    aux.open();
    for (aux.first(); !aux.eof(); aux.next()) {
        ++kit_.TotalErros;
        kit_.LogAdvertencia = false;
        kit_.Log(kTipoArquivo, QStringLiteral("ORCAMENTO X DISPONIVEL"),
                 QStringLiteral("Divergência da Fonte de Recurso na ") +
                     aux.fieldByName(QStringLiteral("TIPO")).asString() + QStringLiteral(": ") +
                     aux.fieldByName(QStringLiteral("FICHA")).asString() + QStringLiteral(" Ent: ") +
                     aux.fieldByName(QStringLiteral("EMPRESA")).asString(),
                 QStringLiteral(
                     "Efetue a manutenção da Fonte de Recurso na ficha, nos Módulos: Orçamento e Contas"),
                 0);
    }
    aux.close();
}

void ChecagensConfiguracao::ContasTce() {
    if (kit_.ContaTceAtual.trimmed() != QLatin1String("S")) return;
    // A monthly run needs its entity and the month's last day.
    if (mensal() && (!temEntidade() || !temMes())) return;
    ds::ClientDataset& aux = dm_.CdsAux;
    aux.close();
    // In SQL a null CLASSPI fails the <> '3' test as well, so unclassified accounts are not read
    // here; ClassificacaoContas looks for them.
    aux.setCommandText(
        QStringLiteral("SELECT Empresa, ClassPi, Agencia, Banco, Conta, Balco_tce, Agencia_Xml, "
                       "DVAgencia_xml, Conta_XML, DV_Conta_xml FROM DesCon WHERE (CLASSPI <> '3')") +
        condicaoEncerramento() + QStringLiteral(" ORDER BY Empresa, Conta"));
    aux.open();
    for (aux.first(); !aux.eof(); aux.next()) {
        const QString empresa = aux.fieldByName(QStringLiteral("EMPRESA")).asString();
        // Without an entity this is false for each account, so an annual run then examines them
        // all. With one, the annual run passes over that entity's own accounts.
        const bool daEntidade = temEntidade() && codigos_tce::MesmoCodigo(empresa, kit_.EmpresaGeracao);
        // Monthly: the entity's own accounts, as errors; annual: the other entities', as advertences.
        if (mensal() != daEntidade) continue;
        const QString conta = aux.fieldByName(QStringLiteral("CONTA")).asString();
        // Each missing field counts separately: an account lacking both agency and number adds 2
        // to TotalErros. The total also rises in annual runs, where the message is logged as an
        // advertence.
        auto falta = [&](const QString& texto) {
            ++kit_.TotalErros;
            kit_.LogAdvertencia = anual_;
            kit_.Log(QStringLiteral("CTB"), QStringLiteral("Conta Corrente"),
                     texto + conta + QStringLiteral(" / Ent: ") + empresa, kResolverConta, 0);
        };
        if (EstaVazio(aux.fieldByName(QStringLiteral("AGENCIA_XML")).asString()))
            falta(QStringLiteral("Agência_XML é Obrigatória em Conta Reduzida: "));
        if (EstaVazio(aux.fieldByName(QStringLiteral("CONTA_XML")).asString()))
            falta(QStringLiteral("Número da Conta_XML é Obrigatória em Conta Reduzida: "));
    }
    aux.close();
}

// Unlike ContasTce, this check needs an entity in annual runs too and reads only that entity's
// accounts.
void ChecagensConfiguracao::ClassificacaoContas() {
    if (!temEntidade() || (mensal() && !temMes())) return;
    ds::ClientDataset& aux = dm_.CdsAux;
    aux.close();
    // NOT IN gives no match for a null CLASSPI, hence the explicit IS NULL. The parentheses around
    // the OR keep the entity and closing-date conditions applied to both cases.
    aux.setCommandText(
        QStringLiteral("SELECT Empresa, ClassPi, Agencia, Banco, Conta, Balco_tce, Agencia_Xml, "
                       "DVAgencia_xml, Conta_XML, DV_Conta_xml FROM DesCon WHERE (CLASSPI NOT IN "
                       "('1','2','3','4','5') OR CLASSPI IS NULL)   and empresa = ") +
        TextoSql(kit_.EmpresaGeracao.trimmed()) + condicaoEncerramento() + QStringLiteral(" ORDER BY Conta"));
    aux.open();
    for (aux.first(); !aux.eof(); aux.next()) {
        ++kit_.TotalErros;
        // An account without a valid classification is an error in both kinds of run.
        kit_.LogAdvertencia = false;
        kit_.Log(QStringLiteral("CTB"), QStringLiteral("Conta Corrente"),
                 QStringLiteral("Classificação da Conta Corrente para o ORDAX-MS não definida na conta: ") +
                     aux.fieldByName(QStringLiteral("CONTA")).asString() + QStringLiteral(" / Ent: ") +
                     aux.fieldByName(QStringLiteral("EMPRESA")).asString(),
                 kResolverConta, 0);
    }
    aux.close();
}

// Runs the checks as a step of the generation; option type 0 selects the annual rules. The object
// lives only for this call, and its results remain in the context's kit as log lines and error
// count.
void ChecagensConfiguracaoGeracao(ContextoGeracao& contexto) {
    ChecagensConfiguracao checagens(contexto.kit, contexto.dm, contexto.opcoes.tipo == 0,
                                    Retorna_Caminho(QStringLiteral("TD")));
    checagens.Executa();
}
