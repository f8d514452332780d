/*
 * Writes the budget-unit file in two sets, one named by exercise year and one by month. Both open
 * a query on CdsAux, check each unit row, write its record 10 and close the file with a total
 * width. The monthly set also writes records 11 to 14 under each unit, reading the responsible
 * persons through CdsAux2 into a Pessoa that the checks and record builders share. Checks only
 * log, so a faulty row is still written. The file must be created before any record, and a unit's
 * record 10 goes before those of its persons.
 */
#include "export/writers/unidade_orcamentaria.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "controls/check_digits.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/dominio_codigos.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/validadores_tce.h"
#include "export/writers/comum.h"
#include "export/writers/escrita.h"
#include "platform/dataset/client_dataset.h"

namespace {

using namespace escrita;

// The unit name cut to its width, trimmed and formatted again.
QString nomeUnidade(GeraOrdax& k, const QString& nome) {
    // The first pass limits the raw text to 50 characters, and the second restores the fixed width
    // that trimming took away. Because the cut comes first, leading blanks use up room: two blanks
    // before a 50-letter name leave 48 of its letters.
    return k.Ret(S, k.Ret(S, nome, 50).trimmed(), 50);
}

// "PPA_ACOES A inner-joined to TABEMPRESA B": the actions that are new in the plan, or included by a
// plan law whose date column `dataLei` is on or before 1 January of the exercise year.
QString acoesDoPlano(const QString& dataLei) {
    // The text ends inside an open WHERE, so callers append ORDER BY or a further AND. The outer
    // parentheses around the OR make an appended AND apply to both kinds of action; without them
    // it would bind to the 'IN' branch alone. `dataLei` is pasted in as a column name of
    // PPA_CADASTRO, and the year subquery must yield a single row of CADCLI.
    return QStringLiteral(
               "FROM PPA_ACOES A INNER JOIN TABEMPRESA B ON (B.EMPRESA = A.EMPRESA) "
               "WHERE ((A.TIPO_LANC = 'NV') OR ((A.TIPO_LANC = 'IN') AND A.CODLEI IN "
               "(SELECT Z.CODLEI FROM PPA_CADASTRO Z WHERE Z.") +
           dataLei + QStringLiteral(" <= '01.01.'||(SELECT CAST(CADCLI.MEXER AS VARCHAR(4)) FROM CADCLI))))");
}

// Checks of a unit row shared by both sets. The monthly set also checks the organ code.
void checaUnidade(GeraOrdax& k, bool mensal, const QString& codOrgao, const QString& codUnid,
                  const QString& descUnid) {
    // Each check logs independently and returns nothing, so one row can raise several faults and
    // the caller writes its record in any case. The yearly set passes `mensal` as false.
    if (mensal && EstaVazio(codOrgao))
        k.Log(k.ArquivoTXT, QStringLiteral("Código do Órgão"),
              QStringLiteral("O código do órgão da unidade ") + descUnid +
                  QStringLiteral(" não pode ser vazio"),
              QStringLiteral("ORDAX > Configurações > Entidade > Campo Órgão "), k.SequenciaLinha);
    if (EstaVazio(codUnid))
        k.Log(k.ArquivoTXT, QStringLiteral("Código da Unidade"),
              QStringLiteral("O código da unidade ") + descUnid + QStringLiteral(" não pode ser vazio"),
              QString(), k.SequenciaLinha);
    // Blanks are removed and the code is filled to two digits before comparing, so "0", " 0" and
    // "00" are all caught by the one test.
    if (CompletaZeros(RetiraEspacos(codUnid), 2) == QLatin1String("00")) {
        QString resolver =
            QStringLiteral("Corrigir em Configurações > Unidade Orçamentária. Orgão: ") + codOrgao;
        if (!mensal) resolver += QStringLiteral(", Unidade: ") + descUnid;
        k.Log(k.ArquivoTXT, QStringLiteral("Código da Unidade"),
              QStringLiteral("O código da unidade não pode ser igual a zero. "), resolver, k.SequenciaLinha);
    }
    if (EstaVazio(descUnid))
        k.Log(k.ArquivoTXT, QStringLiteral("Nome da Unidade"),
              QStringLiteral("O nome da unidade ") + codUnid + QStringLiteral(" não pode ser vazio"),
              QString(), k.SequenciaLinha);
}

// ---- responsible persons of the monthly file

// One RESPONSAVEIS row as the records 11 to 14 use it.
struct Pessoa {
    QString empresa;  // of the unit row
    // `telefone` and `situacao` are already converted by lePessoa, while the others hold the
    // column text. `inicio` and `fim` serve the term check, and `inicio` also the duplicate check;
    // the records carry the period of the generation instead.
    QString codigo, tipo, cpf, nome, cargo, endereco, numero, bairro, municipio, estado, cep, telefone, email,
        crc, ufCrc, cnpjTerceiro, razaoTerceiro, inicio, fim, situacao;

    // "EMPRESA/CODIGO", the end of every person fault.
    QString chave() const { return empresa + u'/' + codigo; }
};

// PROVIMENTO as the court's situation of office; anything else is empty.
QString situacaoCargo(const QString& provimento) {
    // The comparison is exact, so a difference in case or spelling gives an empty code, which
    // checaRegistroESituacao then reports for the accountant and the legal officer.
    if (provimento == QLatin1String("CARGO EFETIVO")) return QStringLiteral("01");
    // QStringLiteral is needed here for the "Ã": QLatin1String would take each byte of a UTF-8
    // literal as a character of its own and the comparison would fail.
    if (provimento == QStringLiteral("CARGO COMISSÃO")) return QStringLiteral("02");
    if (provimento == QLatin1String("TERC. PESSOA FISICA")) return QStringLiteral("03");
    // The text stops at "JURIDIC", 20 characters in all, and has to match the column as it is.
    // Completing the word here would leave rows holding this value without "04", and their missing
    // CNPJ would no longer be reported as mandatory.
    if (provimento == QLatin1String("TERC. PESSOA JURIDIC")) return QStringLiteral("04");
    return {};
}

// Copies the current row without moving the cursor; geraResponsaveis advances it after the
// person's record is written.
Pessoa lePessoa(ds::ClientDataset& r, const QString& empresa) {
    Pessoa p;
    p.empresa = empresa;
    p.codigo = campo(r, "CODIGO");
    p.tipo = campo(r, "TIPO_RELAT");
    p.cpf = campo(r, "CPF");
    p.nome = campo(r, "NOME");
    p.cargo = campo(r, "CARGO");
    p.endereco = campo(r, "ENDERECO");
    p.numero = campo(r, "NUMERO");
    p.bairro = campo(r, "BAIRRO");
    p.municipio = campo(r, "MUNICIPIO");
    p.estado = campo(r, "ESTADO");
    p.cep = campo(r, "CEP");
    // Area code and number are joined first and then stripped to digits, so a 2-digit code and an
    // 8-digit number give exactly 10. The width matters because endereco() appends this value
    // without passing it through Ret.
    p.telefone = CompletaZeros(SoNumeros(campo(r, "DDDFONE") + campo(r, "FONE")), 10);
    p.email = campo(r, "EMAIL");
    p.crc = campo(r, "CRC");
    p.ufCrc = campo(r, "UF_CRC");
    p.cnpjTerceiro = campo(r, "CNPJ_EMPRESA_TERC");
    p.razaoTerceiro = campo(r, "RAZAO_EMPRESA_TERC");
    p.inicio = campo(r, "DATA_INICIO");
    p.fim = campo(r, "DATA_FIM");
    p.situacao = situacaoCargo(campo(r, "PROVIMENTO"));
    return p;
}

// `descricao` must end with the label that introduces the key, since "EMPRESA/CODIGO" is appended
// directly to it. The line number logged is the counter as it stands before the person's own
// record is built.
void logPessoa(GeraOrdax& k, const Pessoa& p, const QString& arquivo, const QString& descricao,
               const QString& resolver) {
    k.Log(k.ArquivoTXT, arquivo, descricao + p.chave(), resolver, k.SequenciaLinha);
}

// A value written in the file as another: an advertence, the file goes on.
void advertePessoa(GeraOrdax& k, const Pessoa& p, const QString& arquivo, const QString& descricao,
                   const QString& resolver) {
    k.LogAdvertencia = true;
    logPessoa(k, p, arquivo, descricao, resolver);
}

// Starts with a blank and ends with ": " so that it fits between the field and role in front and
// the key that logPessoa adds behind.
const QString kSemPreenchimento = QStringLiteral(" esta sem preenchimento. Código da Empresa/Responsável: ");

// The CRC/OAB cut to the width of its field (`escrito`, as the record holds it).
void checaCrcCortado(GeraOrdax& k, const Pessoa& p, const QString& escrito, const QString& resolver) {
    // The limit comes from dominio_codigos, but the cut itself is made by crcContador (11) and
    // registroJuridico (8). These have to change together, or a shortened number could go out
    // without its advertence. A limit of 0 means there is nothing to compare for that role.
    const int tamanho = dominio_codigos::TamanhoCrc(p.tipo);
    if (tamanho == 0 || p.crc.size() <= tamanho) return;
    // The order of the arg calls matters: the first fills %1 and %2 together, and each later one
    // takes the lowest marker left, so the width lands in %3 and the written text in %4.
    advertePessoa(k, p, QStringLiteral("Numero do CRC"),
                  QStringLiteral("O CRC/OAB \"%1\" do %2 passa das %3 posições do arquivo e foi gravado como "
                                 "\"%4\". Código da Empresa/Responsável: ")
                      .arg(p.crc, p.tipo)
                      .arg(tamanho)
                      .arg(escrito),
                  resolver);
}

// The checks of every person.
void checaPessoa(GeraOrdax& k, const Pessoa& p) {
    const QString resolver = QStringLiteral("ORDAX > Cadastro > Responsáveis > Procure por ") + p.tipo;
    // The digits are verified only when there is a CPF, so a blank one gives one fault instead of
    // two.
    if (EstaVazio(p.cpf))
        logPessoa(k, p, QStringLiteral("CPF"), QStringLiteral("CPF do ") + p.tipo + kSemPreenchimento,
                  resolver + QStringLiteral(" > CPF."));
    else if (!controls::IsValidCpf(p.cpf))
        logPessoa(k, p, QStringLiteral("CPF"),
                  QStringLiteral("CPF do ") + p.tipo +
                      QStringLiteral(" esta inválido. Código da Empresa/Responsável: "),
                  resolver + QStringLiteral(" > CPF."));
    // `valor` refers to the fields of `p` instead of copying them, which holds because the table
    // lives no longer than this call.
    struct Campo {
        const QString& valor;
        QString arquivo, resolver;
    };
    // `arquivo` is both the field label of the log and the start of its description: "Bairro" for
    // an accountant becomes "Bairro do CONTADOR esta sem preenchimento...". A new mandatory field
    // needs just another row here.
    const Campo campos[] = {
        {p.email, QStringLiteral("E-Mail"), QStringLiteral(" > E-Mail.")},
        {p.endereco, QStringLiteral("Endereço"), QStringLiteral(" > Endereço.")},
        {p.numero, QStringLiteral("Nº do Endereço"), QStringLiteral(" > Numero do Endereço.")},
        {p.bairro, QStringLiteral("Bairro"), QStringLiteral(" > Bairro.")},
        {p.municipio, QStringLiteral("Municipio"), QStringLiteral(" > Municipio.")},
        {p.estado, QStringLiteral("Estado"), QStringLiteral(" > Estado do Municipio.")},
    };
    for (const Campo& c : campos)
        if (EstaVazio(c.valor))
            logPessoa(k, p, c.arquivo, c.arquivo + QStringLiteral(" do ") + p.tipo + kSemPreenchimento,
                      resolver + c.resolver);
}

// A blank start or end of term; the role as the description and the resolver name it.
void checaMandato(GeraOrdax& k, const Pessoa& p, const QString& papelDescricao,
                  const QString& papelResolver) {
    // One fault covers either date or both being blank.
    if (EstaVazio(p.inicio) || EstaVazio(p.fim))
        logPessoa(k, p, QStringLiteral("Data Inicio/Fim de Mandato"),
                  QStringLiteral("A Data Inicio ou Fim de Mandato do ") + papelDescricao + kSemPreenchimento,
                  QStringLiteral("ORDAX > Cadastro > Responsáveis > Procure por ") + papelResolver +
                      QStringLiteral(" > Campo Data Inicio ou Fim de Mandato."));
}

// Accountant and legal officer: registration state, situation of office and, for an outsourced
// firm, its CNPJ. `papel` is the role as most texts write it ("CONTADOR"); the outsourcing texts
// write it their own way ("contador" in the description, "Contador" in the resolver).
void checaRegistroESituacao(GeraOrdax& k, const Pessoa& p, const QString& papel, const QString& papelTerceiro,
                            const QString& papelResolverTerceiro) {
    const QString resolver = QStringLiteral("ORDAX > Cadastro > Responsáveis > Procure por ") + papel;
    if (EstaVazio(p.ufCrc))
        logPessoa(k, p, QStringLiteral("UF do CRC"),
                  QStringLiteral("UF do CRC do ") + papel + kSemPreenchimento,
                  resolver + QStringLiteral(" > UF do CRC."));
    // Blank here means PROVIMENTO was empty or held a text that situacaoCargo does not know, so
    // the user may find the column filled in.
    if (EstaVazio(p.situacao))
        logPessoa(k, p, QStringLiteral("Situação do Cargo"),
                  QStringLiteral("Situação do Cargo do ") + papel + kSemPreenchimento,
                  resolver + QStringLiteral(" > Situação do Cargo."));
    const QString resolverCnpj = QStringLiteral("ORDAX > Cadastro > Responsáveis > Procure por ") +
                                 papelResolverTerceiro + QStringLiteral(" > Campo CNPJ da Empresa Terceirizada.");
    // A blank CNPJ is a fault only for situation "04", the outsourced firm. Everything else goes
    // to the check-digit test, where a non-empty result from Cnpj means a defect. So a CNPJ kept
    // on a person with another situation is tested too, but gives an advertence rather than a
    // fault.
    if (p.situacao == QLatin1String("04") && EstaVazio(p.cnpjTerceiro))
        logPessoa(k, p, QStringLiteral("CNPJ da Empresa Terceirizada"),
                  QStringLiteral("CNPJ da empresa terceirizada do ") + papelTerceiro +
                      QStringLiteral(" com preenchimento obrigatório. Código da Empresa/Responsável: "),
                  resolverCnpj);
    else if (!dominio_codigos::Cnpj(p.cnpjTerceiro).isEmpty())
        advertePessoa(k, p, QStringLiteral("CNPJ da Empresa Terceirizada"),
                      QStringLiteral("CNPJ da empresa terceirizada do ") + papelTerceiro + QStringLiteral(" \"") +
                          p.cnpjTerceiro +
                          QStringLiteral("\" inválido (dígitos verificadores). Código da Empresa/Responsável: "),
                      resolverCnpj);
}

// The accountant's CRC as record 12 writes it.
QString crcContador(GeraOrdax& k, const Pessoa& p) {
    // Record 12 and the check for a cut number both call this, so the message quotes exactly what
    // the file holds.
    return k.Ret(S, p.crc, 11);
}

void checaContador(GeraOrdax& k, const Pessoa& p) {
    const QString resolver =
        QStringLiteral("ORDAX > Cadastro > Responsáveis > Procure por CONTADOR > Numero do CRC.");
    if (EstaVazio(p.crc))
        logPessoa(k, p, QStringLiteral("Numero do CRC"),
                  QStringLiteral("Numero do CRC do CONTADOR") + kSemPreenchimento, resolver);
    // A blank number has length 0 and passes this check quietly, leaving the fault above as the
    // only one about the number.
    checaCrcCortado(k, p, crcContador(k, p), resolver);
    checaRegistroESituacao(k, p, QStringLiteral("CONTADOR"), QStringLiteral("contador"),
                           QStringLiteral("Contador"));
}

// The legal officer's registration number: the first 8 characters of the CRC column.
QString registroJuridico(const Pessoa& p) {
    return p.crc.left(8);
}

void checaJuridico(GeraOrdax& k, const Pessoa& p) {
    // The numeric test looks at the 8 characters kept, because record 14 writes them as a number.
    // "12345678-SP" therefore passes it, as the suffix is already gone, and the loss is left to
    // checaCrcCortado; "SP123456" is reported as invalid.
    const QString registro = registroJuridico(p);
    const QString resolver =
        QStringLiteral("ORDAX > Cadastro > Responsáveis > Procure por SETOR JURIDICO > Numero do CRC.");
    if (EstaVazio(registro))
        logPessoa(k, p, QStringLiteral("Numero do CRC"),
                  QStringLiteral("Numero do CRC do SETOR JURIDICO") + kSemPreenchimento, resolver);
    else if (TemNaoNumerico(registro))
        logPessoa(
            k, p, QStringLiteral("Numero do CRC"),
            QStringLiteral("Numero do CRC do SETOR JURIDICO com caracteres inválidos (Necessário somente "
                           "Numeros). Código da Empresa/Responsável: "),
            resolver);
    checaCrcCortado(k, p, registro, resolver);
    checaRegistroESituacao(k, p, QStringLiteral("SETOR JURIDICO"), QStringLiteral("Setor Juridico"),
                           QStringLiteral("Setor Juridico"));
}

// The address block that closes records 12 to 14 and sits in the middle of record 11.
QString endereco(GeraOrdax& k, const Pessoa& p) {
    // Street, comma and number share 50 positions, so a street of 48 characters leaves room for
    // the comma and one digit. The block adds up to 50 + 20 + 20 + 2 + 8 + 10 + 80 = 190
    // characters, a figure each person record relies on for its total.
    return k.Ret(S, p.endereco + u',' + p.numero, 50) + k.Ret(S, p.bairro, 20) + k.Ret(S, p.municipio, 20) +
           k.Ret(S, p.estado, 2) + k.Ret(N, p.cep, 8) + p.telefone + k.Ret(S, p.email, 80);
}

// Record type, organ, unit, CPF and the start of the period: positions 1 to 25 of records 11-14.
QString inicioRegistro(GeraOrdax& k, const char* tipo, const QString& orgao, const QString& unidade,
                       const Pessoa& p) {
    // 2 + 2 + 2 + 11 + 8 = 25 characters. The date is the start of the period being generated, not
    // the start of the person's term.
    return QLatin1String(tipo) + k.Ret(N, orgao, 2) + k.Ret(N, unidade, 2) + k.Ret(CPFSemPontos, p.cpf, 11) +
           k.Ret(DSBarra, k.DataInicial, 8);
}

// Situation of office and the outsourcing firm: fields of records 12 and 14.
QString terceiro(GeraOrdax& k, const Pessoa& p) {
    // 2 + 14 + 80 = 96 characters. The format used for the CPF also serves the CNPJ, with width
    // 14.
    return k.Ret(S, p.situacao, 2) + k.Ret(CPFSemPontos, p.cnpjTerceiro, 14) + k.Ret(S, p.razaoTerceiro, 80);
}

QString registro11(GeraOrdax& k, const QString& orgao, const QString& unidade, const Pessoa& p) {
    // The caller sends only GESTOR and ORDENADOR here, so "3" stands for ORDENADOR.
    const QString tipoOrdenador =
        p.tipo == QLatin1String("GESTOR") ? QStringLiteral("2") : QStringLiteral("3");
    // The blank tail brings the line to the width of the other monthly records: 25 + 1 + 8 + 50 +
    // 50 + 190 + 2 + 58 = 384 before the line number. A change to any field has to be made up in
    // the tail.
    return inicioRegistro(k, "11", orgao, unidade, p) + k.Ret(N, tipoOrdenador, 1) +
           k.Ret(DSBarra, k.DataFinal, 8) + k.Ret(S, p.nome, 50) + k.Ret(S, p.cargo, 50) + endereco(k, p) +
           k.Ret(N, QStringLiteral("06"), 2) + k.Ret(S, QString(), 58) + numeroLinha(k);
}

QString registro12(GeraOrdax& k, const QString& orgao, const QString& unidade, const Pessoa& p) {
    // This record fills the width without a blank tail: 25 + 8 + 50 + 11 + 2 + 96 + 190 + 2 = 384,
    // so a wider field here would mean widening every other monthly record.
    return inicioRegistro(k, "12", orgao, unidade, p) + k.Ret(DSBarra, k.DataFinal, 8) +
           k.Ret(S, p.nome, 50) + crcContador(k, p) + k.Ret(S, p.ufCrc, 2) + terceiro(k, p) +
           endereco(k, p) + k.Ret(N, QStringLiteral("06"), 2) + numeroLinha(k);
}

QString registro13(GeraOrdax& k, const QString& orgao, const QString& unidade, const Pessoa& p) {
    // With neither registration nor outsourcing fields, the content ends at 25 + 8 + 50 + 190 + 2
    // = 275, and 109 blanks complete the 384.
    return inicioRegistro(k, "13", orgao, unidade, p) + k.Ret(DSBarra, k.DataFinal, 8) +
           k.Ret(S, p.nome, 50) + endereco(k, p) + k.Ret(N, QStringLiteral("06"), 2) +
           k.Ret(S, QString(), 109) + numeroLinha(k);
}

QString registro14(GeraOrdax& k, const QString& orgao, const QString& unidade, const Pessoa& p) {
    // Unlike the other three, this record has no "06" after the address block: 25 + 8 + 50 + 8 + 2
    // + 96 + 190 = 379, plus 5 blanks, gives 384.
    return inicioRegistro(k, "14", orgao, unidade, p) + k.Ret(DSBarra, k.DataFinal, 8) +
           k.Ret(S, p.nome, 50) + k.Ret(N, registroJuridico(p), 8) + k.Ret(S, p.ufCrc, 2) + terceiro(k, p) +
           endereco(k, p) + k.Ret(S, QString(), 5) + numeroLinha(k);
}

// Records 11 to 14 of one unit row, with the faults of its persons and of the roles missing.
void geraResponsaveis(ContextoGeracao& c, const QString& empresa, const QString& orgao,
                      const QString& unidade) {
    GeraOrdax& k = c.kit;
    // Must be a different dataset from CdsAux, whose cursor Gera_UOC is still walking when it
    // calls this.
    ds::ClientDataset& r = c.dm.CdsAux2;
    // Indexes 0 to 3 stand for records 11 to 14, in the same order as `faltantes` below.
    bool marcado[4] = {false, false, false, false};
    QString chaveAnterior;

    // The persons are selected by EmpresaGeracao, while `empresa` only feeds the messages; the
    // caller's queries filter on the same entity, so the two agree. Ordering by ordemReg first
    // keeps the record types in sequence, and within record 11 GESTOR comes before ORDENADOR.
    k.Abre_Registro(
        QStringLiteral(
            "SELECT DISTINCT R.*, CASE WHEN R.TIPO_RELAT IN ('GESTOR', 'ORDENADOR') THEN '11' "
            "WHEN R.TIPO_RELAT = 'CONTADOR' THEN '12' WHEN R.TIPO_RELAT = 'CONTROLE INTERNO' THEN '13' "
            "WHEN R.TIPO_RELAT = 'SETOR JURIDICO' THEN '14' ELSE '0' END AS ordemReg "
            "FROM RESPONSAVEIS R WHERE R.EMPRESA = ") +
            TextoSql(k.EmpresaGeracao) +
            QStringLiteral(" AND R.TIPO_RELAT IN ('CONTADOR', 'GESTOR', 'ORDENADOR', 'CONTROLE INTERNO', "
                           "'SETOR JURIDICO') Order by ordemReg, Tipo_relat, Data_inicio"),
        r);
    // With no person at all, a single message replaces the four about missing roles.
    if (r.isEmpty()) {
        k.Log(k.ArquivoTXT, QStringLiteral("Responsaveis"),
              QStringLiteral("Nenhum Responsavel foi cadastrado. Empresa: ") + empresa,
              QStringLiteral("ORDAX > Cadastro > Responsáveis"), k.SequenciaLinha);
        r.close();
        return;
    }
    while (!r.eof()) {
        const Pessoa p = lePessoa(r, empresa);
        // Only consecutive rows are compared: the query orders them by role and start of term.
        const QString chave = p.tipo + p.inicio;
        // Two accountants with the same start of term, or both with a blank one, count as
        // duplicates; a manager and an authorising officer with the same start do not, since the
        // role is part of the key. The key is kept after a match, so three equal rows give two
        // messages. The duplicates still get their records.
        if (chave == chaveAnterior)
            k.Log(k.ArquivoTXT, QStringLiteral("Registro Duplicado"),
                  QStringLiteral("Existe mais de 1 ") + p.tipo + QStringLiteral(" cadastrado. Empresa: ") +
                      empresa,
                  QStringLiteral("ORDAX > Cadastro > Responsáveis > Procure por ") + p.tipo + u'.',
                  k.SequenciaLinha);
        else
            chaveAnterior = chave;
        checaPessoa(k, p);

        // Either role satisfies the requirement for record 11, so both set the same mark.
        if (p.tipo == QLatin1String("GESTOR") || p.tipo == QLatin1String("ORDENADOR")) {
            checaMandato(k, p, QStringLiteral("GESTOR ou ORDENADOR de Despesa"),
                         QStringLiteral("Gestor ou Ordenador"));
            k.Grava_Linha(registro11(k, orgao, unidade, p));
            marcado[0] = true;
        } else if (p.tipo == QLatin1String("CONTADOR")) {
            checaMandato(k, p, QStringLiteral("Contador"), QStringLiteral("Contador"));
            checaContador(k, p);
            k.Grava_Linha(registro12(k, orgao, unidade, p));
            marcado[1] = true;
        } else if (p.tipo == QLatin1String("CONTROLE INTERNO")) {
            checaMandato(k, p, QStringLiteral("Controle Interno"), QStringLiteral("Controle Interno"));
            k.Grava_Linha(registro13(k, orgao, unidade, p));
            marcado[2] = true;
        } else if (p.tipo == QLatin1String("SETOR JURIDICO")) {
            checaMandato(k, p, QStringLiteral("Setor Juridico"), QStringLiteral("Setor Juridico"));
            checaJuridico(k, p);
            k.Grava_Linha(registro14(k, orgao, unidade, p));
            marcado[3] = true;
        }
        k.view().processaEventos();
        r.next();
    }
    r.close();

    // The row order must follow `marcado`, because the index of an unset mark selects the text.
    const char16_t* const faltantes[4][2] = {
        {u"Ordenador/Gestor", u"Responsavel Ordenador/Gestor não foi cadastrado. Empresa: "},
        {u"Contador", u"Responsavel Contador não foi cadastrado.Empresa: "},
        {u"Controle Interno", u"Responsavel Controle Interno não foi cadastrado.Empresa: "},
        {u"Setor Juridico", u"Responsavel Setor Juridico não foi cadastrado.Empresa: "},
    };
    for (int i = 0; i < 4; ++i)
        if (!marcado[i])
            k.Log(k.ArquivoTXT, QString::fromUtf16(faltantes[i][0]),
                  QString::fromUtf16(faltantes[i][1]) + empresa,
                  QStringLiteral("ORDAX > Cadastro > Responsáveis"), k.SequenciaLinha);
}

}  // namespace

// The name is set before Criar_Arquivo, and a failed creation returns before any query is opened.
void Gera_UOC_PPA(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("UOC") + k.AnoExercicio;
    if (!k.Criar_Arquivo()) return;
    comum::checaOrgaoDuplicado(c);
    k.RegistroAtual = QStringLiteral("10 – Identificação do Arquivo das Unidades Orçamentárias");
    // DISTINCT reduces a unit with many plan actions to one row. ORDER BY goes by position, organ
    // then unit, so a column inserted ahead of them would change the order of the file.
    k.Abre_Registro(
        QStringLiteral("SELECT DISTINCT A.EMPRESA, B.CODAUDESP AS CODORGAO, B.COD_UNID AS CodUnid, "
                       "B.TIPO_TCE AS TipoOrgao, B.NOME AS DescUnid ") +
            acoesDoPlano(QStringLiteral("DTINIALT")) + QStringLiteral(" ORDER BY 2, 3"),
        q);
    while (!q.eof()) {
        const QString orgao = campo(q, "CODORGAO");
        const QString unidade = campo(q, "CODUNID");
        const QString descUnid = campo(q, "DESCUNID");
        checaUnidade(k, false, orgao, unidade, descUnid);
        // The record takes the type returned by the validator, not the column as read.
        const QString tipo =
            c.validadores.Valida_Tipo_Orgao(campo(q, "EMPRESA"), orgao, campo(q, "TIPOORGAO"));
        k.Grava_Linha(QStringLiteral("10") + k.Ret(N, orgao, 2) + k.Ret(N, unidade, 2) +
                      nomeUnidade(k, descUnid) + k.Ret(N, tipo, 2) + numeroLinha(k));
        // Nothing else in the loop moves the cursor, so its end depends on this call.
        k.Proximo_Registro();
    }
    q.close();
    // The record has 2 + 2 + 2 + 50 + 2 = 58 characters before the line number; the width passed
    // is that less the 2 of the record type.
    k.Fechar_Arquivo(56);
}

void Gera_UOC(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("UOC") + k.MesAno;
    if (!k.Criar_Arquivo()) return;
    k.view().avancaProgressoParcial();
    k.RegistroAtual = QStringLiteral("10 – Arquivo das Unidades Orçamentárias");

    const QString empresa = TextoSql(k.EmpresaGeracao);
    // Begins with the alias so that it can complete whichever unit expression stands before it:
    // the window's value in `atual`, or A.UNID_ORI in the second half of the UNION. Sharing it
    // also keeps both halves with the same columns, which UNION requires.
    const QString nomes =
        QStringLiteral(" AS CodUnid, B.NOME AS DescUnid, COALESCE(B.COD_TCE, '00') AS numConsolidacao, B.* ");
    // The window's organ and unit; the former pair of each organ change comes from its own table.
    const QString atual = QStringLiteral("B.TIPO_TCE AS TipoOrgao, ") + TextoSql(c.opcoes.orgao) +
                          QStringLiteral(" AS CODORGAO, ") + TextoSql(c.opcoes.unidade) + nomes;
    QString sql;
    // With gerarUoc the entity's own row is enough, whatever the plan holds. Otherwise the current
    // pair appears only if the entity has qualifying plan actions, while the former pairs from
    // KAVRO_ALT_ORGAO come in without that condition. UNION merges rows that are identical.
    if (c.opcoes.gerarUoc)
        sql = QStringLiteral("SELECT DISTINCT B.EMPRESA, ") + atual +
              QStringLiteral("FROM TABEMPRESA B WHERE B.EMPRESA = ") + empresa;
    else
        sql = QStringLiteral("SELECT DISTINCT A.EMPRESA, ") + atual + acoesDoPlano(QStringLiteral("DTLEI")) +
              QStringLiteral(" AND A.EMPRESA = ") + empresa +
              QStringLiteral(
                  " UNION SELECT DISTINCT A.EMPRESA, B.TIPO_TCE AS TipoOrgao, A.ORGAO_ORI AS CODORGAO, "
                  "A.UNID_ORI") +
              nomes +
              QStringLiteral(
                  "FROM KAVRO_ALT_ORGAO A INNER JOIN TABEMPRESA B ON (B.EMPRESA = A.EMPRESA) "
                  "WHERE A.EMPRESA = ") +
              empresa;
    k.Abre_Registro(sql, q);

    // An empty result is only logged: the loop is skipped and the file is still closed normally.
    if (q.isEmpty())
        k.Log(k.ArquivoTXT, QStringLiteral("Unidades Orçamentárias"),
              QStringLiteral("Nenhuma Unidade orçamentária foi Encontrada com cadastro de PPA/LDO. "),
              QStringLiteral("PPA/LDO > Programas PPA e LDO"), k.SequenciaLinha);
    while (!q.eof()) {
        const QString unidadeEmpresa = campo(q, "EMPRESA");
        const QString orgao = campo(q, "CODORGAO");
        const QString unidade = campo(q, "CODUNID");
        const QString descUnid = campo(q, "DESCUNID");
        checaUnidade(k, true, orgao, unidade, descUnid);
        const QString consolidacao = campo(q, "NUMCONSOLIDACAO");
        // Kept in a variable so that the record and the advertence show the same text; "7" becomes
        // "07".
        const QString consolidacaoEscrita = k.Ret(S, CompletaZeros(consolidacao, 2), 2);
        if (!dominio_codigos::Consolidacao(consolidacao).isEmpty()) {
            k.LogAdvertencia = true;
            k.Log(k.ArquivoTXT, QStringLiteral("Número de Consolidação"),
                  QStringLiteral("O número de consolidação \"%1\" da entidade %2 passa das 2 posições do arquivo e "
                                 "foi gravado como \"%3\".")
                      .arg(consolidacao, unidadeEmpresa, consolidacaoEscrita),
                  QStringLiteral("ORDAX > Configurações > Entidades > Campo Num. Consolid."), k.SequenciaLinha);
        }
        // 2 + 2 + 2 + 50 + 2 + 326 = 384 characters before the line number, the width shared with
        // records 11 to 14.
        k.Grava_Linha(QStringLiteral("10") + k.Ret(N, orgao, 2) + k.Ret(N, unidade, 2) +
                      nomeUnidade(k, descUnid) + consolidacaoEscrita + k.Ret(S, QString(), 326) +
                      numeroLinha(k));
        // Runs once per unit row, so when an organ change adds a former pair, the same persons are
        // written again under that pair and their faults are logged again.
        geraResponsaveis(c, unidadeEmpresa, orgao, unidade);
        k.Proximo_Registro();
    }
    q.close();
    // 384 less the 2 characters of the record type; it has to follow any change in the width of
    // the records.
    k.Fechar_Arquivo(382);
}
