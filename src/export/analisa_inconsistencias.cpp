/*
 * Checks the records of one entity and month for problems that have to be corrected before the
 * court's files are generated, and gathers them as readable Portuguese text. The free function at
 * the end copies the run's choices into an AnaliseInconsistencias, runs it and passes the
 * collected Memo to the window hook. The checks run one after another over the same dataset,
 * CdsAux, so each must finish reading before the next query opens. A check builds its own list
 * and, when it finds something, sets achou_ and moves the list to Memo. E_ and MM_ have to be
 * filled before any check, since they are concatenated into the SQL. The unit of measure check
 * also writes to the database.
 */
#include "export/analisa_inconsistencias.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "controls/ev_check_document.h"
#include "data/data_module.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/validadores_tce.h"
#include "platform/dataset/client_dataset.h"

#include <map>

namespace {

const QString Q = QStringLiteral("\"");
const QString kCabecalho = QStringLiteral("########## => ");

// Commitment, supplier and work numbers as six digits.
QString seis(const QString& numero) {
    // Text that is not a number, empty text included, comes back unchanged. Six is a minimum
    // width: "123" becomes "000123", while "1234567" keeps its seven digits.
    bool ok = false;
    const qlonglong v = numero.trimmed().toLongLong(&ok);
    return ok ? QStringLiteral("%1").arg(v, 6, 10, QLatin1Char('0')) : numero;
}

// "##.##0.00;-###.##0.00" in the system's number format.
QString valor(const db::Decimal& v) {
    return v.rounded(2).toPtBr(true);
}

// One text that identifies a unit. CodigoUnidadeMedida compares it with input already trimmed and
// lower-cased, so texto must be written in lower case ("r$", not "R$") or it can never match.
struct Regra {
    bool descricao;  // true: the description; false: the abbreviation
    const char16_t* texto;
};
// A unit's code and the texts that lead to it. An initializer_list does not own its elements; here
// they live as long as the table because they are brace-initialised in place at namespace scope.
// Keep these types plain aggregates, as a constructor taking the list would lose that.
struct CodigoUnidade {
    const char* codigo;
    std::initializer_list<Regra> regras;
};

// Searched from top to bottom with the first match winning, so row order decides for a text that
// stands in two rows, as the abbreviation "m" does in 11 and 53.
const CodigoUnidade kUnidades[] = {
    {"01", {{true, u"unidade"}, {false, u"un"}}},
    {"02", {{true, u"milheiro"}, {false, u"mil"}}},
    {"03", {{true, u"conjunto"}, {false, u"cj"}}},
    {"04", {{true, u"porcentagem"}, {false, u"%"}}},
    {"05", {{true, u"barra"}, {false, u"br"}}},
    {"06", {{true, u"litro"}, {false, u"l"}}},
    {"07", {{true, u"mililitro"}, {false, u"ml"}}},
    {"11", {{true, u"metro"}, {false, u"m"}}},
    {"12", {{true, u"m²"}, {false, u"m²"}}},
    {"13", {{true, u"m³"}, {false, u"m³"}}},
    {"14", {{true, u"centímetro"}, {false, u"cm"}}},
    {"15", {{true, u"cm³"}, {true, u"centímetro cúbico"}, {false, u"cm³"}}},
    {"16", {{true, u"decímetro"}, {false, u"dm"}}},
    {"17", {{true, u"dm³"}, {true, u"decímetro cúbico"}, {false, u"dm³"}}},
    {"21", {{true, u"quilograma"}, {false, u"kg"}}},
    {"22", {{true, u"grama"}, {false, u"g"}}},
    {"23", {{true, u"tonelada"}, {false, u"t"}}},
    {"24", {{true, u"tonelada por quilometro"}, {false, u"t/km"}}},
    {"31", {{true, u"quilometro"}, {false, u"km"}}},
    {"32", {{true, u"hectare"}, {false, u"ha"}}},
    {"33", {{true, u"quilometro quadrado"}, {false, u"km²"}}},
    {"41", {{true, u"hora"}, {false, u"h"}}},
    {"42", {{true, u"minutos"}, {false, u"min"}}},
    {"51", {{true, u"dia"}, {false, u"d"}}},
    {"52", {{true, u"semana"}, {false, u"s"}}},
    {"53", {{true, u"mês"}, {false, u"m"}}},
    {"54", {{true, u"ano"}, {false, u"a"}}},
    {"61", {{true, u"real"}, {false, u"r$"}}},
    {"62", {{true, u"dólar"}, {false, u"u$"}}},
    {"99", {{true, u"grupo"}, {false, u"gp"}}},
};

using SomaDiaria = std::map<QDate, db::Decimal>;

}  // namespace

// Holds the function that displays the report. It is returned by reference so that the window
// layer can assign it, and being a local static it exists from the first call, whatever the
// initialisation order of other files. It starts empty, so test it before calling.
MostraJanelaAnaliseFn& MostraJanelaAnalise() {
    static MostraJanelaAnaliseFn f;
    return f;
}

AnaliseInconsistencias::AnaliseInconsistencias(TDM& dm) : dm_(dm) {}

// Both texts of a unit are tried before moving to the next unit, and one match is enough:
// description " Litro " with abbreviation "LT" gives "06" through the description alone. Without a
// match the result is a null string, which unidadesMedida takes as "leave the unit uncoded".
QString AnaliseInconsistencias::CodigoUnidadeMedida(const QString& Descricao, const QString& Sigla) {
    const QString d = Descricao.trimmed().toLower();
    const QString s = Sigla.trimmed().toLower();
    for (const CodigoUnidade& u : kUnidades)
        for (const Regra& r : u.regras)
            if ((r.descricao ? d : s) == QString::fromUtf16(r.texto)) return QString::fromLatin1(u.codigo);
    return QString();
}

// Replaces whatever CdsAux held, so calling it inside a loop over an earlier result would cut that
// loop short. Checks that need a second query first copy the rows they still need.
void AnaliseInconsistencias::abre(const QString& sql) {
    dm_.CdsAux.close();
    dm_.CdsAux.setCommandText(sql);
    dm_.CdsAux.open();
    if (processaEventos) processaEventos();
}

// Reads from the current row of CdsAux, so it is valid only between abre and the closing of the
// dataset.
QString AnaliseInconsistencias::campo(const char* nome) {
    return dm_.CdsAux.fieldByName(QString::fromLatin1(nome)).asString();
}

// Ends a check that found something. The rows are gone afterwards, so every line of the list must
// be built before this call.
void AnaliseInconsistencias::fecha(QStringList& lista) {
    dm_.CdsAux.close();
    Mostra_Analise(lista);
}

// With no ArquivoSelecionado installed, every file code counts as selected.
bool AnaliseInconsistencias::gera(const char* codigo) const {
    return !ArquivoSelecionado || ArquivoSelecionado(QString::fromLatin1(codigo));
}

// Adds the section to Memo between two blank lines and empties the caller's list. Memo is appended
// to, not replaced, so the sections appear in the order in which the checks ran.
void AnaliseInconsistencias::Mostra_Analise(QStringList& Lista) {
    Memo << QString() << Lista << QString();
    Lista.clear();
}

// Returns true when at least one check found something. False means either that nothing was found
// or that the entity or the month was blank, in which case no check runs.
bool AnaliseInconsistencias::Analisa_Inconsistencias(const QString& Mes) {
    achou_ = false;
    E_ = EmpresaGeracao.trimmed();
    // Only the first two characters count as the month, so "03/2024" gives "03".
    MM_ = Mes.left(2).trimmed();
    if (E_.isEmpty() || MM_.isEmpty()) return false;
    // Converted to SQL literals once, here. The checks insert E_ and MM_ as they are and must not
    // pass them through TextoSql again.
    E_ = TextoSql(E_);
    MM_ = TextoSql(MM_);

    // The window answers between the checks.
    const auto pausa = [this] {
        if (processaEventos) processaEventos();
    };
    // The two checks that depend on a choice of the window are tested here, at the call. The order
    // of the calls is also the order of the sections in the report.
    if (CheckCnpjCpf) fornecedores();
    pausa();
    reforcos();
    pausa();
    unidadeObra();
    pausa();
    obras();
    pausa();
    if (CheckFornecedorContrato) fornecedorContrato();
    pausa();
    vigenciaContratos();
    pausa();
    publicacaoContratos();
    pausa();
    historicoOrdens();
    pausa();
    fichasExtra();
    pausa();
    restosPagar();
    pausa();
    saldoContasCorrentes();
    pausa();
    unidadesMedida();
    pausa();
    fonteDespesas();
    pausa();
    dominioPlanoContas();
    pausa();
    dominioCodigos();
    pausa();
    dominioRestos();
    pausa();
    contasSemCodigo();
    pausa();
    lancamentosSemConta();
    pausa();
    fechamento();
    pausa();

    // Leaves the shared dataset closed and without a command, so that its next user does not find
    // the last check's query in it.
    dm_.CdsAux.close();
    dm_.CdsAux.setCommandText(QString());
    return achou_;
}

// Month MM and the exercise year of a date column.
static QString noMes(const QString& coluna, const QString& mm) {
    // The fragment begins with AND, so it must follow an existing WHERE condition. The year comes
    // from MEXER through a scalar subquery, which requires CADCLI to return a single row. Rows
    // with a null date are left out, since a comparison with null is not true.
    return QStringLiteral(" AND EXTRACT(MONTH FROM ") + coluna + QStringLiteral(") = ") + mm +
           QStringLiteral(" AND EXTRACT(YEAR FROM ") + coluna +
           QStringLiteral(") = (SELECT MEXER FROM CADCLI) ");
}

// Each supplier is reported at most once, however many commitments it has in the month, because
// the codes are made distinct before the join with DESFOR.
void AnaliseInconsistencias::fornecedores() {
    QStringList l{kCabecalho + QStringLiteral("VERIFICANDO CPF/CNPJ DOS FORNECEDORES"), QString()};
    // The suppliers of the month's commitments, read from the commitments once (the supplier's key
    // finds each), not one search of the commitments per supplier.
    abre(QStringLiteral(
             "SELECT F.CODIF, F.NOME, F.INSMF, F.CODTIP FROM (SELECT DISTINCT P.CODIF FROM DESPES P "
             "INNER JOIN DESDIS D ON D.FICHA = P.FICHA INNER JOIN TABEMPRESA T ON T.EMPRESA = D.EMPRESA "
             "WHERE D.EMPRESA = ") +
         E_ + noMes(QStringLiteral("P.DATAE"), MM_) +
         QStringLiteral(") K INNER JOIN DESFOR F ON F.CODIF = K.CODIF ORDER BY F.CODIF"));
    ds::ClientDataset& a = dm_.CdsAux;
    for (a.first(); !a.eof(); a.next()) {
        // The type decides which validation applies: "01" is checked as a CNPJ and "02" as a CPF.
        // With any other type, blank included, the supplier is reported without looking at the
        // number.
        const QString tipo = campo("CODTIP").trimmed();
        const QString doc = campo("INSMF");
        const QString inicio =
            QStringLiteral("Fornecedor: ") + seis(campo("CODIF")) + QStringLiteral(" - ") + campo("NOME");
        if (tipo == QLatin1String("01")) {
            if (!controls::TEvCheckCNPJ::IsValid(doc)) l << inicio + QStringLiteral(" com o CNPJ inválido");
        } else if (tipo == QLatin1String("02")) {
            if (!controls::TEvCheckCPF::IsValid(doc)) l << inicio + QStringLiteral(" com o CPF inválido");
        } else {
            l << inicio + QStringLiteral(" com o CPF/CNPJ inválido");
        }
    }
    // The list starts with two lines, the title and a blank, so more than two means that something
    // was found. The other checks that use this test rely on the same start; adding a line to the
    // heading means changing the limit too.
    if (l.size() > 2) {
        achou_ = true;
        fecha(l);
    }
    dm_.CdsAux.close();
}

// Here every row returned is a finding. The condition VADEM <> 0 matches the solution printed in
// the report: once a commitment's value is set to zero, it leaves the list.
void AnaliseInconsistencias::reforcos() {
    QStringList l{kCabecalho + QStringLiteral("VERIFICANDO EMPENHOS DE REFORÇO"), QString()};
    abre(QStringLiteral(
             "SELECT P.NEMPG, P.TPEM, P.DATAE, P.FICHA, P.VADEM FROM DESPES P INNER JOIN DESDIS D ON "
             "D.FICHA = P.FICHA WHERE P.REFORCO = 'S' AND P.VADEM <> 0 AND D.EMPRESA = ") +
         E_ + QStringLiteral(" AND EXTRACT(MONTH FROM P.DATAE) = ") + MM_ +
         QStringLiteral(" ORDER BY P.NEMPG, P.PKEMP"));
    ds::ClientDataset& a = dm_.CdsAux;
    // Tests the dataset instead of the list size, because the explanation and the solution go in
    // before the first commitment.
    if (!a.isEmpty()) {
        l << QStringLiteral(
                 "Encontrados Empenhos de Reforço dentro do mês. Procedimento não permitido pelo SAEPC "
                 "(Sistema "
                 "de Análise e Envio de Prestação de Contas)")
          << QStringLiteral("Solução: Zerar o valor dos empenhos abaixo.");
        for (a.first(); !a.eof(); a.next())
            l << QStringLiteral("Empenho: ") + seis(campo("NEMPG")) + u'/' + campo("TPEM") +
                     QStringLiteral("   Data: ") + campo("DATAE") + QStringLiteral("   Ficha: ") +
                     campo("FICHA") + QStringLiteral("   Valor: ") +
                     valor(a.fieldByName(QStringLiteral("VADEM")).asDecimal());
        achou_ = true;
        fecha(l);
    }
    dm_.CdsAux.close();
}

// Covers the month's commitments of element 51 that are linked to a work. IS DISTINCT FROM also
// reports a pair where just one side is null, which a plain <> would miss; two nulls count as
// equal.
void AnaliseInconsistencias::unidadeObra() {
    QStringList l{kCabecalho + QStringLiteral("VERIFICANDO A UNIDADE EXECUTORA DA OBRA COM A DO EMPENHO"),
                  QString()};
    abre(QStringLiteral(
             "SELECT P.NEMPG, P.TPEM, O.CODLO AS CODLOOBRA, D.CODLO AS CODLODESDIS FROM DESPES P "
             "INNER JOIN DESDIS D ON D.FICHA = P.FICHA INNER JOIN CADOBRA O ON O.SEQUENCIAL = P.CODOBRA "
             "WHERE D.ELEMENTO = '51' AND O.CODLO IS DISTINCT FROM D.CODLO AND D.EMPRESA = ") +
         E_ + noMes(QStringLiteral("P.DATAE"), MM_) + QStringLiteral(" ORDER BY P.NEMPG, P.PKEMP"));
    ds::ClientDataset& a = dm_.CdsAux;
    for (a.first(); !a.eof(); a.next())
        l << QStringLiteral("Empenho: ") + seis(campo("NEMPG")) + u'/' + campo("TPEM") +
                 QStringLiteral(" - Unid.Executora da Obra (") + campo("CODLOOBRA") +
                 QStringLiteral(") diferente da Unid.Executora do Empenho (") + campo("CODLODESDIS") + u')';
    if (l.size() > 2) {
        achou_ = true;
        fecha(l);
    }
    dm_.CdsAux.close();
}

// Looks at every work of the entity, whatever the month. One work can produce several lines, one
// for each field that fails.
void AnaliseInconsistencias::obras() {
    QStringList l{kCabecalho + QStringLiteral("VERIFICANDO CADASTRO DE OBRAS"), QString()};
    // The executing unit is taken from characters 3 and 4 of CODLO, so "020501" gives "05". A
    // CODLO too short to reach the third character gives an empty text and is reported as not
    // informed.
    abre(QStringLiteral(
             "SELECT SITUACAO, SUBSTRING(CODLO FROM 3 FOR 2) AS UNIDADE_EXECUTORA, UNIDADE, QUANT, ANO, "
             "SEQUENCIAL, DESCRICAO, LAT_INICIAL, LONG_INICIAL, LOCALIZACAO FROM CADOBRA WHERE EMPRESA = ") +
         E_ + QStringLiteral(" ORDER BY SEQUENCIAL"));
    ds::ClientDataset& a = dm_.CdsAux;
    auto naoInformado = [](const QString& nome) -> QString {
        return QStringLiteral(" com o campo ") + Q + nome + Q + QStringLiteral(" não informado");
    };
    for (a.first(); !a.eof(); a.next()) {
        const QString obra = QStringLiteral("Obra: ") + seis(campo("SEQUENCIAL")) + u'/' + campo("ANO");
        if (EstaVazio(campo("SITUACAO"))) l << obra + naoInformado(QStringLiteral("Situação"));
        if (EstaVazio(campo("UNIDADE_EXECUTORA")))
            l << obra + naoInformado(QStringLiteral("Unidade Executora"));
        if (EstaVazio(campo("DESCRICAO"))) l << obra + naoInformado(QStringLiteral("Descrição da Obra"));
        if (EstaVazio(campo("LOCALIZACAO"))) l << obra + naoInformado(QStringLiteral("Localização da Obra"));
        for (const auto& [coluna, nome] : {std::pair{"LAT_INICIAL", QStringLiteral("Latitude Inicial")},
                                           std::pair{"LONG_INICIAL", QStringLiteral("Longitude Inicial")}}) {
            const QString v = campo(coluna);
            // A blank coordinate gets only the "não informado" line. Otherwise at least eight
            // characters must remain after SoNumeros: seven are reported, eight or more pass,
            // because left(8) ignores the surplus.
            if (EstaVazio(v))
                l << obra + naoInformado(nome);
            else if (SoNumeros(v).left(8).size() < 8)
                l << obra + QStringLiteral(" com o campo ") + Q + nome + Q +
                         QStringLiteral(
                             " inválido, efetue a correção de acordo com o Layout do ORDAX GGMMSSSS(Campo "
                             "Numérico - GG: Graus, MM: Minutos, SSSS: Segundos)");
        }
        if (EstaVazio(campo("UNIDADE"))) l << obra + naoInformado(QStringLiteral("Unidade de Medida"));
        if (EstaVazio(campo("QUANT"))) l << obra + naoInformado(QStringLiteral("Quantidade"));
    }
    if (l.size() > 2) {
        achou_ = true;
        fecha(l);
    }
    dm_.CdsAux.close();
}

// Compares the supplier of the commitment with that of its contract, for all the entity's
// commitments and not just the month's. The inner join leaves out commitments without a registered
// contract, and a supplier missing on only one side counts as a difference.
void AnaliseInconsistencias::fornecedorContrato() {
    QStringList l{kCabecalho + QStringLiteral("CONTRATOS - Verificação dos Fornecedores"), QString()};
    abre(QStringLiteral(
             "SELECT P.NEMPG, P.CONTRATO, P.CODIF AS CODIF_EMPENHO, C.CODIF AS CODIF_CONTRATO FROM DESPES P "
             "INNER JOIN DESDIS D ON D.FICHA = P.FICHA INNER JOIN CONTRATOS C ON C.CODIGO = P.CONTRATO "
             "WHERE P.CODIF IS DISTINCT FROM C.CODIF AND D.EMPRESA = ") +
         E_ + QStringLiteral(" ORDER BY P.NEMPG, P.PKEMP"));
    ds::ClientDataset& a = dm_.CdsAux;
    for (a.first(); !a.eof(); a.next())
        l << QStringLiteral("Empenho: ") + seis(campo("NEMPG")) + QStringLiteral(" - Contrato: ") +
                 campo("CONTRATO") + QStringLiteral(" fornecedor do empenho (") +
                 seis(campo("CODIF_EMPENHO")) + QStringLiteral(") diferente do fornecedor do contrato (") +
                 seis(campo("CODIF_CONTRATO")) + QStringLiteral(").");
    if (l.size() > 2) {
        achou_ = true;
        fecha(l);
    }
    dm_.CdsAux.close();
}

// Equal start and end dates pass. A contract with either date null is not listed, as the
// comparison is then not true.
void AnaliseInconsistencias::vigenciaContratos() {
    QStringList l{kCabecalho + QStringLiteral("CONTRATOS - Verificação da Data de Vigência..."), QString()};
    abre(QStringLiteral("SELECT CODIGO FROM CONTRATOS WHERE VIGENI > VIGENF AND EMPRESA = ") + E_ +
         QStringLiteral(" ORDER BY CODIGO"));
    ds::ClientDataset& a = dm_.CdsAux;
    for (a.first(); !a.eof(); a.next())
        l << QStringLiteral("Contrato: ") + campo("CODIGO") +
                 QStringLiteral(" com a Data Inicial maior que a Data Final da Vigência.");
    if (l.size() > 2) {
        achou_ = true;
        fecha(l);
    }
    dm_.CdsAux.close();
}

void AnaliseInconsistencias::publicacaoContratos() {
    QStringList l{kCabecalho + QStringLiteral("CONTRATOS - Verificação da Data de Publicação..."), QString()};
    // A contract is listed only if it was published after the exercise year and has a commitment
    // in the month: with MEXER 2024, a publication in January 2025 is reported and one in December
    // 2024 is not. The month condition belongs to the EXISTS subquery, so it must stay before its
    // closing parenthesis.
    abre(QStringLiteral("SELECT C.CODIGO, C.DTPUBL FROM CONTRATOS C WHERE C.EMPRESA = ") + E_ +
         QStringLiteral(" AND EXTRACT(YEAR FROM C.DTPUBL) > CAST((SELECT MEXER FROM CADCLI) AS INTEGER) "
                        "AND EXISTS (SELECT 1 FROM DESPES P WHERE P.CONTRATO = C.CODIGO") +
         noMes(QStringLiteral("P.DATAE"), MM_) + QStringLiteral(") ORDER BY C.CODIGO"));
    ds::ClientDataset& a = dm_.CdsAux;
    for (a.first(); !a.eof(); a.next())
        l << QStringLiteral("Contrato: ") + campo("CODIGO") + QStringLiteral(" com a Data de Publicação (") +
                 campo("DTPUBL") + QStringLiteral(") maior que o exercício atual.");
    if (l.size() > 2) {
        achou_ = true;
        fecha(l);
    }
    dm_.CdsAux.close();
}

// A history that is null or made only of spaces counts as empty. ORDPG is selected but not
// printed; it keeps two orders with the same ORDPGSEQ as separate rows under DISTINCT.
void AnaliseInconsistencias::historicoOrdens() {
    QStringList l{kCabecalho + QStringLiteral("ORDENS DE PAGAMENTO - Histórico da OP"), QString()};
    // The entity's items as EXISTS: the month's OPs are read once, each item looked up by its OP,
    // instead of every item of the year joined to its OP.
    abre(QStringLiteral("SELECT DISTINCT O.ORDPGSEQ, O.ORDPG FROM ORDPAG O "
                        "WHERE (O.PRODU IS NULL OR TRIM(O.PRODU) = '') AND EXTRACT(MONTH FROM O.DTPAG) = ") +
         MM_ +
         QStringLiteral(" AND EXISTS (SELECT 1 FROM SUBORD S INNER JOIN DESPES P ON P.PKEMP = S.PKEMP "
                        "INNER JOIN DESDIS D ON D.FICHA = P.FICHA WHERE S.ORDPG = O.ORDPG AND D.EMPRESA = ") +
         E_ + QStringLiteral(") ORDER BY 1, 2"));
    ds::ClientDataset& a = dm_.CdsAux;
    for (a.first(); !a.eof(); a.next())
        l << QStringLiteral("Ordem de Pagamento: ") + campo("ORDPGSEQ") +
                 QStringLiteral(" com o campo Histórico vazio.");
    if (l.size() > 2) {
        achou_ = true;
        fecha(l);
    }
    dm_.CdsAux.close();
}

void AnaliseInconsistencias::fichasExtra() {
    QStringList l{kCabecalho + QStringLiteral("VERIFICANDO FICHAS EXTRA-ORÇAMENTÁRIA"), QString()};
    // The left join keeps records that have no class, and a null T.CODIGO then shows that none was
    // found. COALESCE is needed because a null BALCO would make NOT LIKE unknown and drop the
    // record from the check.
    abre(QStringLiteral("SELECT E.EXTRA, E.COD_TIPOEXTRA, T.CODIGO, T.CODTIPO, T.CODSUBTIPO, "
                        "T.CODDESDSUBTIPO FROM EXTRA E "
                        "LEFT JOIN TIPO_EXTRA T ON T.CODIGO = E.COD_TIPOEXTRA WHERE COALESCE(E.BALCO, '') "
                        "NOT LIKE '3211%' "
                        "AND E.EMPRESA = ") +
         E_ + QStringLiteral(" ORDER BY E.EXTRA"));
    ds::ClientDataset& a = dm_.CdsAux;
    bool semClasse = false;
    for (a.first(); !a.eof(); a.next()) {
        const QString ficha = QStringLiteral("Ficha Extra: ") + campo("EXTRA");
        // Linked to a class that was deleted: the files would carry whatever class takes its code.
        if (!EstaVazio(campo("COD_TIPOEXTRA")) && EstaVazio(campo("CODIGO"))) {
            l << ficha + QStringLiteral(" vinculada ao Tipo de Lançamento ") + campo("COD_TIPOEXTRA") +
                     QStringLiteral(", que não existe no cadastro de tipos.");
            semClasse = true;
            // With no class row the three class columns are null as well, so going on would add
            // three more lines for the same cause. A record with no link at all does not come here
            // and gets those lines instead.
            continue;
        }
        if (EstaVazio(campo("CODTIPO"))) l << ficha + QStringLiteral(" sem informação do Tipo.");
        if (EstaVazio(campo("CODSUBTIPO"))) l << ficha + QStringLiteral(" sem informação do SubTipo.");
        if (EstaVazio(campo("CODDESDSUBTIPO")))
            l << ficha + QStringLiteral(" sem informação do Desdobramento do SubTipo.");
    }
    // The correction hints go in only after this test, since adding them earlier would make an
    // empty result look like a finding. The second hint appears only when a broken link was seen.
    if (l.size() > 2) {
        l << QString()
          << QStringLiteral(
                 "==> Para Corrigir (Neste Sistema) abra Menu Configurações - Tipo Ficha Extra - Procure os "
                 "campos que estiverem faltando informação na coluna Tipo, SubTipo e Desdobramento do "
                 "Subtipo");
        if (semClasse)
            l << QStringLiteral(
                "==> Ficha vinculada a um tipo que não existe: abra Menu Configurações - Ficha Extra, clique "
                "2 vezes na ficha e vincule a ela um Tipo de Lançamento existente");
        achou_ = true;
        fecha(l);
    }
    dm_.CdsAux.close();
}

// Tests only the length of the three earlier classification fields after trimming: at least 6, 21
// and 12 characters. A CODLO_ANT of "0205" has four and is reported. One commitment can yield up
// to three lines, and the month does not limit the search.
void AnaliseInconsistencias::restosPagar() {
    QStringList l{kCabecalho + QStringLiteral("VERIFICANDO RESTOS À PAGAR"), QString()};
    abre(QStringLiteral(
             "SELECT P.NEMPG, P.ANO_RESTO, P.CODLO_ANT, P.CFPRO_ANT, P.CATEC_ANT FROM DESPES P INNER JOIN "
             "DESDIS D ON D.FICHA = P.FICHA WHERE D.BALCO LIKE '3211%' AND D.EMPRESA = ") +
         E_ + QStringLiteral(" ORDER BY P.NEMPG, P.PKEMP"));
    ds::ClientDataset& a = dm_.CdsAux;
    for (a.first(); !a.eof(); a.next()) {
        const QString empenho =
            QStringLiteral("Empenho: ") + seis(campo("NEMPG")) + u'/' + campo("ANO_RESTO");
        if (campo("CODLO_ANT").trimmed().size() < 6)
            l << empenho + QStringLiteral(" com Unidade Executora inválida.");
        if (campo("CFPRO_ANT").trimmed().size() < 21)
            l << empenho + QStringLiteral(" com Funcional inválida.");
        if (campo("CATEC_ANT").trimmed().size() < 12)
            l << empenho + QStringLiteral(" com Categoria Econômica inválida.");
    }
    if (l.size() > 2) {
        l << QStringLiteral(
            "==> Para Corrigir abra o contas - Empenho - Quadro do Dados do Resto a Pagar - Campos Local, "
            "Funcional e "
            "Natureza");
        achou_ = true;
        fecha(l);
    }
    dm_.CdsAux.close();
}

// Reconciles cash entries with the budget records day by day. For each day, debits must equal
// payments, credits must equal revenue, and transfers must have equal debits and credits.
void AnaliseInconsistencias::saldoContasCorrentes() {
    QStringList l{kCabecalho + QStringLiteral("VERIFICANDO SALDO DAS CONTAS CORRENTES"), QString()};
    ds::ClientDataset& a = dm_.CdsAux;
    // The three fragments end inside a WHERE clause, so that noMes and further AND conditions can
    // follow. The second begins with a join on S.PKEMP and therefore needs a table aliased S
    // before it, while the other two bring their own FROM.
    const QString contasEntidade =
        QStringLiteral("FROM ORDCAI O INNER JOIN DESCON C ON C.CONTA = O.CONTA WHERE C.EMPRESA = ") + E_;
    const QString despesas = QStringLiteral(
                                 " INNER JOIN DESPES P ON P.PKEMP = S.PKEMP INNER JOIN DESDIS D ON D.FICHA = "
                                 "P.FICHA WHERE D.EMPRESA = ") +
                             E_;
    const QString despesasSemParcela =
        QStringLiteral("FROM DESPES P INNER JOIN DESDIS D ON D.FICHA = P.FICHA WHERE D.EMPRESA = ") + E_;

    // UNION removes repeated dates, so a day with cash entries, revenue and payments is compared
    // once.
    abre(QStringLiteral("SELECT DISTINCT DATA FROM (SELECT O.DTLAN AS DATA ") + contasEntidade +
         noMes(QStringLiteral("O.DTLAN"), MM_) +
         QStringLiteral(" UNION SELECT R.DTLAN FROM RECEIT R INNER JOIN RECDIS D ON D.FICHA = R.FICHA WHERE "
                        "D.EMPRESA = ") +
         E_ + noMes(QStringLiteral("R.DTLAN"), MM_) + QStringLiteral(" UNION SELECT P.DTPAG ") +
         despesasSemParcela + noMes(QStringLiteral("P.DTPAG"), MM_) + QStringLiteral(") ORDER BY 1"));
    // The dates are copied out because the sums below reuse CdsAux.
    std::vector<QDate> datas;
    for (a.first(); !a.eof(); a.next()) datas.push_back(a.fieldByName(QStringLiteral("DATA")).asDate());
    a.close();
    if (datas.empty()) return;

    // Daily sums of the entity (the six datasets of the check).
    auto soma = [&](const QString& sql, std::initializer_list<std::pair<const char*, SomaDiaria*>> colunas) {
        // One query can feed several maps, each column going to its own. Values are added to what
        // the day already holds, and NuloParaZero is applied because SUM gives null when all of a
        // day's values are null.
        abre(sql);
        for (a.first(); !a.eof(); a.next()) {
            const QDate d = a.fieldByName(QStringLiteral("DATA")).asDate();
            for (const auto& [coluna, mapa] : colunas)
                (*mapa)[d] += NuloParaZero(a.fieldByName(QString::fromLatin1(coluna)).value());
        }
        a.close();
    };
    // NTRANSF separates the cash entries: those that have it are compared only among themselves,
    // debit against credit, and the rest are compared with payments and revenue.
    SomaDiaria transfCred, transfDebit, credi, debit, receita, sub, emp, devolvido;
    // Only the days of the month are compared: the sums read the month alone.
    soma(QStringLiteral("SELECT O.DTLAN AS DATA, SUM(O.CREDI) AS TRANSFCRED, SUM(O.DEBIT) AS TRANSFDEBIT ") +
             contasEntidade + noMes(QStringLiteral("O.DTLAN"), MM_) +
             QStringLiteral(" AND O.NTRANSF IS NOT NULL GROUP BY O.DTLAN"),
         {{"TRANSFCRED", &transfCred}, {"TRANSFDEBIT", &transfDebit}});
    soma(QStringLiteral("SELECT O.DTLAN AS DATA, SUM(O.CREDI) AS CREDI, SUM(O.DEBIT) AS DEBIT ") +
             contasEntidade + noMes(QStringLiteral("O.DTLAN"), MM_) +
             QStringLiteral(" AND O.NTRANSF IS NULL GROUP BY O.DTLAN"),
         {{"CREDI", &credi}, {"DEBIT", &debit}});
    soma(QStringLiteral(
             "SELECT R.DTLAN AS DATA, SUM(R.VAREC) AS RECEITA FROM RECEIT R INNER JOIN RECDIS D ON D.FICHA = "
             "R.FICHA WHERE D.EMPRESA = ") +
             E_ + noMes(QStringLiteral("R.DTLAN"), MM_) + QStringLiteral(" GROUP BY R.DTLAN"),
         {{"RECEITA", &receita}});
    soma(QStringLiteral("SELECT S.DTPAG AS DATA, SUM(S.VAPAG) AS SUB FROM DESSUB S") + despesas +
             noMes(QStringLiteral("S.DTPAG"), MM_) +
             QStringLiteral(" AND S.VADEM <> 0 AND S.VAPAG <> 0 GROUP BY S.DTPAG"),
         {{"SUB", &sub}});
    soma(QStringLiteral("SELECT P.DTPAG AS DATA, SUM(P.VAPAG) AS EMP ") + despesasSemParcela +
             noMes(QStringLiteral("P.DTPAG"), MM_) +
             QStringLiteral(" AND P.SUBEM = 0 AND P.VADEM <> 0 AND P.VAPAG <> 0 GROUP BY P.DTPAG"),
         {{"EMP", &emp}});
    // The sign is inverted because these rows are also part of emp, where a negative VAPAG lowers
    // the total. Adding this sum back cancels that effect.
    soma(QStringLiteral("SELECT P.DTPAG AS DATA, - SUM(P.VAPAG) AS DEVOLVIDO ") + despesasSemParcela +
             noMes(QStringLiteral("P.DTPAG"), MM_) +
             QStringLiteral(" AND P.SUBEM = 0 AND P.VADEM < 0 AND P.TPEM = 'DA' GROUP BY P.DTPAG"),
         {{"DEVOLVIDO", &devolvido}});

    // A day without an entry counts as zero. Rounding both sides to two places lets the comparison
    // below use plain inequality.
    auto de = [](const SomaDiaria& m, const QDate& d) {
        const auto i = m.find(d);
        return ArredondaValor(i == m.end() ? db::Decimal() : i->second, 2);
    };
    for (const QDate& d : datas) {
        const QString texto = d.toString(QStringLiteral("dd/MM/yyyy"));
        // The first of January is not compared, in any year.
        if (texto.startsWith(QLatin1String("01/01"))) continue;
        // A returned amount counts as revenue instead of reducing payments. With a payment of 1000
        // and a return of -200 on the same day, emp is 800 and dev is 200: payments become 1000,
        // and revenue rises by 200. Debits and credits must match these adjusted totals.
        const db::Decimal dev = de(devolvido, d);
        const db::Decimal pagamentos = ArredondaValor(de(emp, d) + de(sub, d) + dev, 2);
        const db::Decimal receitas = ArredondaValor(de(receita, d) + dev, 2);
        if (de(debit, d) != pagamentos || de(credi, d) != receitas || de(transfDebit, d) != de(transfCred, d))
            l << QStringLiteral("Erro de Saldo de Conta Corrente na Data: ") + Q + texto + Q +
                     QStringLiteral(
                         ". Entre no Contas > Relatórios > Boletim de Caixa > e faça uma Analise de "
                         "Inconsistências do periodo gerado.");
    }
    if (l.size() > 2) {
        achou_ = true;
        // The list goes straight to Mostra_Analise, since soma has already closed the dataset.
        Mostra_Analise(l);
    }
}

// Works in two passes: it first stores a code for each uncoded unit that the table recognises,
// then reads again and reports those still without one. The register is not filtered by entity,
// and the updates happen even if nothing ends up in the report.
void AnaliseInconsistencias::unidadesMedida() {
    QStringList l{kCabecalho + QStringLiteral("UNIDADE DE MEDIDA - Verificação da Unidade de Medida..."),
                  QString()};
    ds::ClientDataset& a = dm_.CdsAux;
    abre(QStringLiteral("SELECT SIGLA, DESCRICAO FROM CADUNIMEDIDA WHERE NIVRA_COD IS NULL ORDER BY SIGLA"));
    if (a.isEmpty()) {
        a.close();
        return;
    }
    // The matches are collected before any update, so that CdsAux is closed when the register is
    // changed through CdsAux2. Units without a match are skipped here and stay null for the second
    // reading.
    std::vector<std::pair<QString, QString>> codificar;
    for (a.first(); !a.eof(); a.next()) {
        const QString codigo = CodigoUnidadeMedida(campo("DESCRICAO"), campo("SIGLA"));
        if (!codigo.isEmpty()) codificar.emplace_back(campo("SIGLA"), codigo);
    }
    a.close();
    for (const auto& [sigla, codigo] : codificar) {
        dm_.CdsAux2.close();
        dm_.CdsAux2.setCommandText(QStringLiteral("UPDATE CADUNIMEDIDA SET NIVRA_COD = ") + TextoSql(codigo) +
                                   QStringLiteral(" WHERE SIGLA = ") + TextoSql(sigla));
        dm_.CdsAux2.execute();
    }
    dm_.CdsAux2.close();

    // The same query again, now returning only what the updates left uncoded.
    abre(QStringLiteral("SELECT SIGLA, DESCRICAO FROM CADUNIMEDIDA WHERE NIVRA_COD IS NULL ORDER BY SIGLA"));
    if (!a.isEmpty()) {
        l << QStringLiteral(
                 "Atenção! Existe no Cadastro de Unidade de Medida, itens sem código do TCE configurado para "
                 "geração dos arquivos.")
          << QStringLiteral("Corrigir em Compras > Cadastros > Produtos > Cadastro de Unidades de Medida");
        for (a.first(); !a.eof(); a.next())
            l << QStringLiteral("Unidade de Medida: ") + campo("SIGLA") + QStringLiteral(" - ") +
                     campo("DESCRICAO");
        achou_ = true;
        fecha(l);
    }
    a.close();
}

// A budget record passes when at least one DESDIS row of the same entity and FICHA agrees in all
// three source fields. IS NOT DISTINCT FROM makes two nulls agree, which "=" would not. A record
// with no DESDIS row is reported too, and the source printed is the budget's.
void AnaliseInconsistencias::fonteDespesas() {
    QStringList l{kCabecalho + QStringLiteral("DESPESAS - Verificação da Fonte de Recurso..."), QString()};
    abre(
        QStringLiteral(
            "SELECT O.FICHA, O.FONINDUSO, O.FONGRUPO, O.FONCODIGO FROM DESORC O WHERE O.EMPRESA = ") +
        E_ +
        QStringLiteral(
            " AND NOT EXISTS (SELECT 1 FROM DESDIS D WHERE D.EMPRESA = O.EMPRESA AND D.FICHA = O.FICHA "
            "AND D.FONINDUSO IS NOT DISTINCT FROM O.FONINDUSO AND D.FONGRUPO IS NOT DISTINCT FROM O.FONGRUPO "
            "AND D.FONCODIGO IS NOT DISTINCT FROM O.FONCODIGO) ORDER BY O.FICHA"));
    ds::ClientDataset& a = dm_.CdsAux;
    if (!a.isEmpty()) {
        l << QStringLiteral(
                 "Atenção! Existe Despesa com a configuração da Fonte de Recurso divergente com o orçamento.")
          << QStringLiteral("Corrigir em Contas > Despesa > Fichas da Despesa > Manutenção de Ficha.");
        for (a.first(); !a.eof(); a.next())
            l << QStringLiteral("Ficha: ") + campo("FICHA") + QStringLiteral(" - ") + campo("FONINDUSO") +
                     campo("FONGRUPO") + campo("FONCODIGO");
        achou_ = true;
        fecha(l);
    }
    dm_.CdsAux.close();
}

// Only asks whether the entity has any closing at all, so one row is enough and the month plays no
// part.
void AnaliseInconsistencias::fechamento() {
    QStringList l{kCabecalho + QStringLiteral("FECHAMENTO - Verificação de Fechamento..."), QString()};
    abre(QStringLiteral("SELECT FIRST 1 UG FROM CONDIA_TCE WHERE UG = ") + E_);
    if (dm_.CdsAux.isEmpty()) {
        l << QStringLiteral(
            "Atenção! Não foi realizado nenhum fechamento mensal nesta Entidade. Acione em Contas > "
            "Diário / Razão");
        achou_ = true;
        fecha(l);
    }
    dm_.CdsAux.close();
}

// Runs the analysis with the window's choices. It returns true only when there is something to
// show, even if no window function is installed to show it.
bool Analisa_Inconsistencias(ContextoGeracao& contexto) {
    AnaliseInconsistencias analise(contexto.dm);
    analise.EmpresaGeracao = contexto.kit.EmpresaGeracao;
    analise.CheckCnpjCpf = contexto.opcoes.cnpjCpf;
    analise.CheckFornecedorContrato = contexto.opcoes.fornecedorContrato;
    analise.PastaTabelas = contexto.validadores.pastaTabelas();
    analise.Unidade = contexto.opcoes.unidade;
    analise.CheckDotacao2012 = contexto.opcoes.dotacao2012;
    analise.CheckGerarPlanoConta = contexto.opcoes.gerarPlanoConta;
    // A code for which ArquivoMarcado gives no answer counts as not selected, the opposite of what
    // gera assumes when no function is set. Capturing contexto by reference works because analise
    // ends with this function.
    analise.ArquivoSelecionado = [&contexto](const QString& codigo) {
        return contexto.kit.ArquivoMarcado(codigo).value_or(false);
    };
    analise.processaEventos = [&contexto] { contexto.kit.view().processaEventos(); };
    // The settings above must be in place before this call, which reads them. When it returns
    // false Memo is discarded with the object and no window opens.
    if (!analise.Analisa_Inconsistencias(contexto.kit.MesReferencia)) return false;
    if (MostraJanelaAnalise()) MostraJanelaAnalise()(analise.Memo);
    return true;
}
