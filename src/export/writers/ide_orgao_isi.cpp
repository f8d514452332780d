/*
 * Builds the records that identify the municipality, its entities with their managers, and the
 * supplier's software, for the annual and the monthly set. A writer names its file in the kit,
 * gives up when Criar_Arquivo refuses it, reads its rows through the shared datasets CdsAux and
 * CdsAux2, logs what is blank or invalid and closes the file with the width its trailer needs, or
 * 0 for none. ISI reads no table: geraIsi takes the supplier's constants and serves both sets. The
 * generation date and the program version come through Ambiente_Identificacao, so replacing its
 * functions changes what the IDE and ISI writers put out.
 */
#include "export/writers/ide_orgao_isi.h"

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
#include "export/writers/fornecedor_sistema.h"
#include "platform/dataset/client_dataset.h"

namespace {

using namespace escrita;

// Asks the replaceable environment for the date instead of the system clock, so that a fixed date
// reaches both IDE files. The field takes 8 places.
QString hoje(GeraOrdax& k) {
    const QDate data = Ambiente_Identificacao().hoje();
    return k.Ret(DSBarra, data, 8);
}

// Both IDE files: when the municipality code is blank.
void logMunicipioVazio(GeraOrdax& k) {
    // The line is given as a fixed 1, where the ORGAO writers pass the kit's current
    // SequenciaLinha.
    k.Log(k.ArquivoTXT, QStringLiteral("Código do Municipio"),
          QStringLiteral("O código do municipio não pode ser vazio"),
          QStringLiteral("ORDAX > Configurações > Municipio > Campo Municipio"), 1);
}

// The supplier's identification, fields 2 to 16 of both ISI records.
QString corpoIsi(GeraOrdax& k) {
    namespace f = fornecedor_sistema;
    // The supplier's constants are plain char texts in UTF-8, and kSistema holds accented letters,
    // so they are decoded explicitly before Ret counts and pads characters.
    auto u = [](const char* t) { return QString::fromUtf8(t); };
    // The widths add up to 526: 14+1+100+50+20+20+2+8+10+80+11+50+100+50+10. The annual trailer
    // repeats this sum, so a changed width here has to be carried to Fechar_Arquivo in geraIsi.
    // The version keeps its digits alone, so "1.2.3" is passed on as "123".
    return k.Ret(S, u(f::kCnpj), 14) + k.Ret(S, QStringLiteral("2"), 1) + k.Ret(S, u(f::kNome), 100) +
           k.Ret(S, u(f::kEndereco), 50) + k.Ret(S, u(f::kBairro), 20) + k.Ret(S, u(f::kCidade), 20) +
           k.Ret(S, u(f::kUf), 2) + k.Ret(N, u(f::kCep), 8) + k.Ret(N, u(f::kTelefone), 10) +
           k.Ret(S, u(f::kEmail), 80) + k.Ret(N, u(f::kCpfResponsavel), 11) +
           k.Ret(S, u(f::kNomeResponsavel), 50) + k.Ret(S, u(f::kEmailResponsavel), 100) +
           k.Ret(S, u(f::kSistema), 50) + k.Ret(S, SoNumeros(Ambiente_Identificacao().versao()), 10);
}

// Writes the single record of an ISI file for either set. The period goes into the file name and
// nowhere else; `anual` decides whether the five closing fields are left out and which width the
// trailer gets.
void geraIsi(ContextoGeracao& c, const QString& periodo, bool anual) {
    GeraOrdax& k = c.kit;
    k.NomeArquivo = QStringLiteral("ISI") + periodo;
    k.RegistroAtual = QStringLiteral("10 – Arquivo das Informações do Sistema de Informática");
    if (!k.Criar_Arquivo()) return;
    QString linha = QStringLiteral("10") + corpoIsi(k);
    // The monthly layout has five more fields, 1+100+1+1+1 = 104 places, which must stand between
    // the common body and the line number.
    if (!anual)
        linha += k.Ret(S, QStringLiteral("0"), 1) + k.Ret(S, QString(), 100) +
                 k.Ret(S, QStringLiteral("1"), 1) + k.Ret(S, QStringLiteral("1"), 1) +
                 k.Ret(S, QStringLiteral("1"), 1);
    linha += numeroLinha(k);
    k.Grava_Linha(linha);
    k.view().avancaProgressoParcial();
    k.view().processaEventos();
    // The width leaves out the record type and the line number: 526 is the common body, and 630 is
    // that body plus the 104 places of the monthly fields.
    k.Fechar_Arquivo(anual ? 526 : 630);
}

}  // namespace

// Hands out one shared object by reference, so a function assigned to it stays in force for the
// later calls in the same process.
AmbienteIdentificacao& Ambiente_Identificacao() {
    // Built on the first call. The members are functions and not stored values, so the date is
    // asked for again at each use and a run past midnight gets the new day.
    static AmbienteIdentificacao a{[] { return QDate::currentDate(); }, [] { return VersaoPrograma(); }};
    return a;
}

// ---- annual set

void Gera_IDE_PPA(ContextoGeracao& c) {
    // The whole file is one record 40, made from the row of CADCLI with the plan's two years
    // fetched beside it.
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("IDE");
    if (!k.Criar_Arquivo()) return;
    k.view().avancaProgressoParcial();
    k.RegistroAtual = QStringLiteral("40 – Identificação do Município");
    // Both years from the same plan row: the first one that the law register numbers.
    const QString ppa = QStringLiteral(
        "from ppa_cadastro p where p.modulo = 'PPA' and p.tipo_lanc = 'NV' "
        "order by p.codlei) ");
    // The text in `ppa` ends with the parenthesis that closes the subselect opened just before it,
    // so each use needs its own "(select first 1". With no matching plan both years come back
    // NULL, while the row of CADCLI is still returned.
    k.Abre_Registro(QStringLiteral("select z.cod_munic as codmunicipio, z.mexer as anoreferencialoa, "
                                   "(select first 1 p.anoini ") +
                        ppa + QStringLiteral("as anoinicialPPA, (select first 1 p.anofim ") + ppa +
                        QStringLiteral("as anofinalPPA from CADCLI z"),
                    q);
    const QString municipio = campo(q, "CODMUNICIPIO");
    const QString anoLoa = campo(q, "ANOREFERENCIALOA");
    if (EstaVazio(municipio)) logMunicipioVazio(k);
    if (EstaVazio(anoLoa))
        k.Log(k.ArquivoTXT, QStringLiteral("Ano Referência LOA"),
              QStringLiteral("O ano de referência LOA não pode ser vazio"),
              QStringLiteral("Módulo Orçamento > Parâmetros > Orçamentário"), 1);
    // Blank fields have been logged by now and do not hold the record back; it is left out when
    // CADCLI gives no row. The fields take 4+4+4+4+8 places between the type and the line number.
    if (!q.isEmpty())
        k.Grava_Linha(QStringLiteral("40") + k.Ret(N, municipio, 4) + k.Ret(N, anoLoa, 4) +
                      k.Ret(N, campo(q, "ANOINICIALPPA"), 4) + k.Ret(N, campo(q, "ANOFINALPPA"), 4) +
                      hoje(k) + numeroLinha(k));
    q.close();
    k.Fechar_Arquivo(0);
}

// Lists the entities in one pass over TABEMPRESA. A faulty CPF is reported and the record is
// written all the same, so the file keeps one line per selected entity.
void Gera_ORGAO_PPA(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("ORGAO");
    if (!k.Criar_Arquivo()) return;
    comum::checaOrgaoDuplicado(c);
    k.RegistroAtual = QStringLiteral("10 – Órgãos");
    // Entities of one organ code come in the order of their codes, so that the file is the same
    // from one run to the next.
    k.Abre_Registro(QStringLiteral("SELECT A.Empresa, A.CODAUDESP AS CODORGAO, A.TIPO_TCE AS TipoOrgao, "
                                   "A.cpf_autorid AS CPFGESTOR, A.nome FROM TABEMPRESA A "
                                   "WHERE (A.Data_Ext IS NULL) OR "
                                   "(EXTRACT(YEAR FROM A.Data_Ext) >= (SELECT CADCLI.MEXER FROM CADCLI)) "
                                   "ORDER BY A.CodAudesp, A.Empresa"),
                    q);
    // Nothing in the body calls q.next(): the step to the next entity is left to Proximo_Registro,
    // so a path that skipped that call would stay on the same row.
    while (!q.eof()) {
        const QString orgao = campo(q, "CODORGAO");
        const QString cpf = campo(q, "CPFGESTOR");
        const QString nome = campo(q, "NOME");
        const QString tipo =
            c.validadores.Valida_Tipo_Orgao(campo(q, "EMPRESA"), orgao, campo(q, "TIPOORGAO"));
        const QString resolverCpf =
            QStringLiteral("ORDAX > Configurações > Entidade > Aba Autoridade > Campo CPF ");
        // The digits are tested rather than the raw text, so a CPF holding punctuation alone
        // counts as blank. The else keeps a blank one from being logged a second time as invalid.
        if (EstaVazio(SoNumeros(cpf)))
            k.Log(k.ArquivoTXT, QStringLiteral("CPF do Gestor"),
                  QStringLiteral("O número do CPF do gestor da entidade ") + nome +
                      QStringLiteral(" não pode ser vazio"),
                  resolverCpf, k.SequenciaLinha);
        else if (!controls::IsValidCpf(cpf))
            k.Log(k.ArquivoTXT, QStringLiteral("CPF do Gestor"),
                  QStringLiteral("O número do CPF do gestor da entidade ") + nome +
                      QStringLiteral(" esta inválido"),
                  resolverCpf, k.SequenciaLinha);
        k.Grava_Linha(QStringLiteral("10") + k.Ret(N, orgao, 2) + k.Ret(CPFSemPontos, cpf, 11) +
                      k.Ret(N, tipo, 2) + numeroLinha(k));
        k.Proximo_Registro();
    }
    q.close();
    // The width is 2+11+2 = 15: organ code, CPF and organ type.
    k.Fechar_Arquivo(15);
}

void Gera_ISI_PPA(ContextoGeracao& c) {
    geraIsi(c, c.kit.AnoExercicio, true);
}

// ---- monthly set

void Gera_IDE(ContextoGeracao& c) {
    // Municipality, year and month come from the kit, and the table supplies just the organ type.
    // TIPO_TCE is written as stored here, while the ORGAO writers pass it through
    // Valida_Tipo_Orgao.
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("IDE");
    if (!k.Criar_Arquivo()) return;
    const QString data = hoje(k);
    k.view().avancaProgressoParcial();
    if (EstaVazio(k.CodigoMunicipio)) logMunicipioVazio(k);
    k.RegistroAtual = QStringLiteral("10 – Identificação do Município");
    k.Abre_Registro(QStringLiteral("select * from tabempresa where empresa = ") + TextoSql(k.EmpresaGeracao),
                    q);
    // An entity that is not in TABEMPRESA leaves the file without a record; a blank municipality
    // code, logged above, does not.
    if (!q.isEmpty())
        k.Grava_Linha(QStringLiteral("10") + k.Ret(N, k.CodigoMunicipio, 4) +
                      k.Ret(N, campo(q, "TIPO_TCE"), 2) + k.Ret(N, k.AnoExercicio, 4) +
                      k.Ret(N, k.MesReferencia, 2) + data + numeroLinha(k));
    q.close();
    k.Fechar_Arquivo(0);
}

namespace {

// The manager's columns that the organ record needs, each logged when blank.
struct ChecagemGestor {
    // Column of RESPONSAVEIS, in the form that campo takes.
    const char* coluna;
    // Holds the label of the field, handed to Log as its second argument; it is not a file name.
    const char16_t* arquivo;
    // Ends in "Empresa/Orgão: " because the writer appends the entity and organ code to it.
    const char16_t* descricao;
};

// Gera_ORGAO walks this table for the manager's row, so a new blank check needs one more line here
// and no new code. Columns that are not listed, such as EMAIL or NUMERO, are written without a
// blank check.
constexpr ChecagemGestor kChecagensGestor[] = {
    {"ENDERECO", u"Logradouro Residêncial",
     u"O Logradouro Residêncial do GESTOR esta sem preenchimento. Empresa/Orgão: "},
    {"BAIRRO", u"Bairro Residêncial",
     u"O Bairro Residêncial do GESTOR esta sem preenchimento. Empresa/Orgão: "},
    {"CEP", u"CEP Residêncial", u"O CEP Residêncial do GESTOR esta sem preenchimento. Empresa/Orgão: "},
    {"MUNICIPIO", u"Cidade Residêncial",
     u"A Cidade Residêncial do GESTOR esta sem preenchimento. Empresa/Orgão: "},
    {"ESTADO", u"UF Residêncial", u"O Estado Residêncial do GESTOR esta sem preenchimento. Empresa/Orgão: "},
    {"CPF", u"CPF do Gestor", u"O CPF do GESTOR esta sem preenchimento. Empresa/Orgão: "},
    {"CARGO", u"Cargo do Gestor", u"O Cargo do GESTOR esta sem preenchimento. Empresa/Orgão: "},
    {"DATA_INICIO", u"Data Inicio de Mandato",
     u"A Data Inicio de Mandato do GESTOR esta sem preenchimento. Empresa/Orgão: "},
    {"DATA_FIM", u"Data Fim de Mandato",
     u"A Data Fim de Mandato do GESTOR esta sem preenchimento. Empresa/Orgão: "},
};

}  // namespace

// Writes the exported entity together with its manager: the outer query gives the entity, the
// inner one its GESTOR row, and the record is written inside the inner loop. An entity without a
// manager is therefore logged and gets no record 10.
void Gera_ORGAO(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    ds::ClientDataset& gestor = c.dm.CdsAux2;
    k.NomeArquivo = QStringLiteral("ORGAO");
    if (!k.Criar_Arquivo()) return;
    k.RegistroAtual = QStringLiteral("10 – Órgão e Gestor Responsável pela Chave Eletrônica");
    // The organ code is the option chosen for the run, selected as a constant, whereas the annual
    // writer reads CODAUDESP from the table.
    k.Abre_Registro(
        QStringLiteral("select A.EMPRESA, ") + TextoSql(c.opcoes.orgao) +
            QStringLiteral(" AS CODORGAO, A.TIPO_TCE AS TipoOrgao, a.Nome as DescOrgao, a.cgc as CNPJ "
                           "from TabEmpresa a where a.empresa = ") +
            TextoSql(k.EmpresaGeracao),
        q);
    // The run goes on after this log: the loop finds no row and the file is closed with its
    // trailer.
    if (q.isEmpty()) {
        // The empty result has no entity to name: the entity of the run is named instead.
        k.Log(k.ArquivoTXT, QStringLiteral("Orgão da Entidade"),
              QStringLiteral("Não existe cadastro de Orgão da entidade ") + k.EmpresaGeracao,
              QStringLiteral("ORDAX > Configurações > Entidade "), k.SequenciaLinha);
    }
    const QString resolverGestor =
        QStringLiteral("ORDAX > Configurações > Responsáveis > Procure por Gestor.");
    while (!q.eof()) {
        const QString empresa = campo(q, "EMPRESA");
        const QString orgao = campo(q, "CODORGAO").trimmed();
        const QString descOrgao = campo(q, "DESCORGAO");
        const QString cnpj = campo(q, "CNPJ");
        const QString chave = empresa + u'/' + orgao;
        const QString tipo = c.validadores.Valida_Tipo_Orgao(empresa, orgao, campo(q, "TIPOORGAO"));
        const QString resolverCnpj =
            QStringLiteral("ORDAX > Configurações > Entidade > Aba Dados Entidade > Campo CNPJ ");
        // A blank CNPJ is logged as it stands; one with text in it goes to the domain check, where
        // a non-empty answer means a fault and is reported as an advertence.
        if (EstaVazio(cnpj)) {
            k.Log(k.ArquivoTXT, QStringLiteral("CNPJ da Entidade"),
                  QStringLiteral("O número do CNPJ da entidade ") + descOrgao +
                      QStringLiteral(" não pode ser vazio"),
                  resolverCnpj, k.SequenciaLinha);
        } else if (!dominio_codigos::Cnpj(cnpj).isEmpty()) {
            // Written as it is: the court's check refuses it.
            k.LogAdvertencia = true;
            k.Log(k.ArquivoTXT, QStringLiteral("CNPJ da Entidade"),
                  QStringLiteral("O número do CNPJ da entidade ") + descOrgao + QStringLiteral(" \"") + cnpj +
                      QStringLiteral("\" esta inválido (dígitos verificadores)"),
                  resolverCnpj, k.SequenciaLinha);
        }

        // FIRST 1 holds the manager to a single row, so the inner loop writes at most one record
        // per entity. The second dataset is needed because q stays open on the entity. EMPRESA
        // goes in unquoted, as a number.
        k.Abre_Registro(QStringLiteral("SELECT First 1   * FROM   RESPONSAVEIS WHERE   EMPRESA = ") +
                            empresa + QStringLiteral("  and TIPO_RELAT IN ('GESTOR') "),
                        gestor);
        if (gestor.isEmpty())
            k.Log(k.ArquivoTXT, QStringLiteral("Responsaveis"),
                  QStringLiteral("Nenhum Responsavel Gestor foi cadastrado. Empresa/Orgão: ") + chave,
                  QStringLiteral("ORDAX > Configurações > Responsáveis"), k.SequenciaLinha);
        while (!gestor.eof()) {
            for (const ChecagemGestor& ch : kChecagensGestor)
                if (EstaVazio(campo(gestor, ch.coluna)))
                    k.Log(k.ArquivoTXT, QString::fromUtf16(ch.arquivo),
                          QString::fromUtf16(ch.descricao) + chave, resolverGestor, k.SequenciaLinha);
            const QString cpf = campo(gestor, "CPF");
            // The CPF is still written after this log, since the record always takes its place in
            // the line.
            if (!controls::IsValidCpf(cpf))
                k.Log(k.ArquivoTXT, QStringLiteral("CPF do Gestor"),
                      QStringLiteral("O CPF do GESTOR esta inválido. Empresa/Orgão: ") + chave,
                      resolverGestor, k.SequenciaLinha);

            // The period is always the reference month; a missing term date gives zeros.
            const QString mesAno = k.MesReferencia + k.AnoExercicio;
            // The stored date decides between zeros and the month, and its own day is not used: a
            // term begun on 10/03/2021 gives "01072025" in the file of July 2025.
            const QString inicio = EstaVazio(campo(gestor, "DATA_INICIO")) ? QStringLiteral("00000000")
                                                                           : QStringLiteral("01") + mesAno;
            // For the same July 2025 the end is "31072025", whatever the stored end date says.
            const QString fim = EstaVazio(campo(gestor, "DATA_FIM"))
                                    ? QStringLiteral("00000000")
                                    : UltimoDia(k.MesReferencia, k.AnoExercicio) + mesAno;
            // The comma is put in even when there is no number, and street and number share the 50
            // places.
            const QString endereco = campo(gestor, "ENDERECO") + u',' + campo(gestor, "NUMERO");
            // Punctuation is dropped before the zeros are filled in. The result goes into the line
            // without Ret, so its 10 places rest on CompletaZeros.
            const QString fone =
                CompletaZeros(SoNumeros(campo(gestor, "DDDFONE") + campo(gestor, "FONE")), 10);
            k.Grava_Linha(QStringLiteral("10") + k.Ret(N, orgao, 2) + k.Ret(CPFSemPontos, cpf, 11) + inicio +
                          fim + k.Ret(S, descOrgao, 50) + k.Ret(N, tipo, 2) + k.Ret(CPFSemPontos, cnpj, 14) +
                          k.Ret(S, campo(gestor, "NOME"), 50) + k.Ret(S, campo(gestor, "CARGO"), 50) +
                          k.Ret(S, endereco, 50) + k.Ret(S, campo(gestor, "BAIRRO"), 20) +
                          k.Ret(S, campo(gestor, "MUNICIPIO"), 20) + k.Ret(S, campo(gestor, "ESTADO"), 2) +
                          k.Ret(N, campo(gestor, "CEP").left(8), 8) + fone +
                          k.Ret(S, campo(gestor, "EMAIL"), 100) + numeroLinha(k));
            gestor.next();
        }
        gestor.close();
        // Moves the outer loop on, and comes after the manager's dataset is closed so that the
        // next entity can open it again.
        k.Proximo_Registro();
    }
    q.close();
    // The widths of record 10 add up to 405: 2+11+8+8+50+2+14+50+50+50+20+20+2+8+10+100.
    k.Fechar_Arquivo(405);
}

void Gera_ISI(ContextoGeracao& c) {
    geraIsi(c, c.kit.MesAno, false);
}
