// Classification tables, sources of funds, charts of accounts, bank accounts and suppliers.
#include "demo_generator.h"
#include "demo_internal.h"
#include "export/tabelas_tce.h"

#include <QStringList>

#include <set>
#include <tuple>

namespace demo {

namespace {

// The entities' bank and cash accounts.
struct Account {
    // Must hold a plain number: banksAndAccounts() converts it with toInt() and derives the
    // agency, bank account number and check digits from it, so two accounts with the same code
    // would share them too.
    const char* conta;
    // Runs from 1 to 4 and indexes the organs and unitsOf arrays in banksAndAccounts(). A fifth
    // entity needs an entry in both, or the lookup reads past their end.
    int empresa;
    // Decides how the account is named to the court: "3" takes the fixed cash code, "4" and "5"
    // the ledger code, and the rest the bank account number. If it is empty, DESCON gets no
    // CLASSPI column.
    const char* classpi;
    const char* balco;     // the account of the suite's chart: cash 3111, movement 3112, collection
                           // 3113, investments 3114, other 3115, tied to a purpose 3121
    const char* contabil;  // its own account in the court chart, under a court account ending in 00
    // Should match a row that banksAndAccounts() writes to BANCOS. If it is empty, the agency and
    // account number columns of DESCON are left out.
    const char* banco;
    // Used to title the account in the court chart, with the code appended: "BB - MOVIMENTO" of
    // account 1001 becomes "BB - MOVIMENTO - CONTA 1001". The statements take recurso instead.
    const char16_t* nome;
    const char16_t* recurso;  // the short denomination the statements print (16 characters)
    // Order matters: the first source is the one DESCON shows for the whole account, while the
    // others appear just in the detail tables. An empty list gives an account with a zero opening
    // and no details.
    std::vector<std::pair<QString, std::int64_t>> sources;  // source, opening per scale unit (reais)
};
// The order of accounts and of their sources fixes the CONTAD numbers and the sequence of random
// draws, so a row added in the middle changes the openings after it. The contabil codes must be
// distinct, because chartsOfAccounts() keys a map by them and a repeated code would replace the
// earlier title.
const std::vector<Account> kAccounts = {
    {"1001",
     1,
     "1",
     "311201",
     "111110201",
     "001",
     u"BB - MOVIMENTO",
     u"MOVIMENTO GERAL",
     {{fonte::livre, 900000}, {fonte::ensino, 300000}}},
    {"1002",
     1,
     "1",
     "311201",
     "111110202",
     "104",
     u"CEF - MOVIMENTO",
     u"MOVIMENTO CEF",
     {{fonte::livre, 250000}}},
    {"1003",
     1,
     "1",
     "312101",
     "111110301",
     "001",
     u"BB - FUNDEB",
     u"FUNDEB",
     {{fonte::fundeb70, 200000}, {fonte::fundeb30, 80000}}},
    {"1004",
     1,
     "1",
     "312101",
     "111110302",
     "001",
     u"BB - CONVÊNIO PAVIMENTAÇÃO",
     u"CONVÊNIO PAVIM.",
     {{fonte::convenio, 150000}}},
    {"1005",
     1,
     "2",
     "311401",
     "111115001",
     "001",
     u"BB - APLICAÇÃO",
     u"APLICAÇÃO GERAL",
     {{fonte::livre, 1500000}}},
    {"1006",
     1,
     "3",
     "311101",
     "111110101",
     "",
     u"CAIXA DA TESOURARIA",
     u"CAIXA TESOURARIA",
     {{fonte::livre, 2000}}},
    {"1007",
     1,
     "4",
     "311301",
     "111110401",
     "748",
     u"SICREDI - ARRECADAÇÃO",
     u"ARRECADAÇÃO",
     {{fonte::livre, 50000}}},
    {"1008",
     1,
     "5",
     "311501",
     "111115101",
     "001",
     u"BB - ESCRITURAL DO CONVÊNIO",
     u"CONTA ESCRITURAL",
     {{fonte::convenio, 10000}}},
    {"2001",
     2,
     "1",
     "311201",
     "111110203",
     "001",
     u"BB - MOVIMENTO CÂMARA",
     u"MOVIMENTO CÂMARA",
     {{fonte::livre, 60000}}},
    {"2002",
     2,
     "2",
     "311401",
     "111115002",
     "001",
     u"BB - APLICAÇÃO CÂMARA",
     u"APLICAÇÃO CÂMARA",
     {{fonte::livre, 120000}}},
    {"2003",
     2,
     "3",
     "311101",
     "111110102",
     "",
     u"CAIXA DA CÂMARA",
     u"CAIXA DA CÂMARA",
     {{fonte::livre, 1000}}},
    {"3001",
     3,
     "1",
     "311201",
     "111110204",
     "001",
     u"BANCO DO BRASIL S/A - AG 1191 - FMS RECURSOS PRÓPRIOS - C/C 121037-1",
     u"FMS PRÓPRIOS",
     {{fonte::saude, 300000}}},
    {"3002",
     3,
     "1",
     "312101",
     "111110303",
     "104",
     u"CEF - FMS BLOCO SUS",
     u"FMS BLOCO SUS",
     {{fonte::sus, 200000}}},
    {"3003",
     3,
     "2",
     "311401",
     "111115003",
     "104",
     u"CEF - FMS APLICAÇÃO SUS",
     u"FMS APLIC. SUS",
     {{fonte::sus, 400000}}},
    {"4001",
     4,
     "1",
     "311201",
     "111110205",
     "001",
     u"BB - RPPS MOVIMENTO",
     u"RPPS MOVIMENTO",
     {{fonte::rpps, 500000}}},
    {"4002",
     4,
     "2",
     "311401",
     "111115004",
     "001",
     u"BB - RPPS APLICAÇÃO",
     u"RPPS APLICAÇÃO",
     {{fonte::rpps, 3000000}}},
    {"4003",
     4,
     "5",
     "311501",
     "111115102",
     "104",
     u"CEF - RPPS INVESTIMENTOS",
     u"RPPS FUNDOS INV.",
     {{fonte::rpps, 5000000}}},
    // Deliberate fault of the pension institute: an account without its court classification.
    {"4099", 4, "", "311201", "111110206", "748", u"SICREDI - RPPS (SEM CLASSIFICAÇÃO)", u"RPPS SICREDI", {}},
};

}  // namespace

// Writes fixed rows that depend neither on the options nor on the random generator, with parents
// ahead of the rows that refer to them. Other methods repeat these codes as literals, as
// banksAndAccounts() does with the organs, so a code changed here must be changed there too.
void DemoGenerator::classifications() {
    insert(QStringLiteral("TABPODER"),
           {{"PODER", QStringLiteral("01")}, {"NOME", QStringLiteral("PODER LEGISLATIVO")}});
    insert(QStringLiteral("TABPODER"),
           {{"PODER", QStringLiteral("02")}, {"NOME", QStringLiteral("PODER EXECUTIVO")}});
    // One entry describes a unit together with its organ, so the organ's name is repeated on each
    // of its units and is read from the first one.
    struct Unit {
        const char* poder;
        const char* orgao;
        const char* unidade;
        const char16_t* orgaoNome;
        const char16_t* nome;
    };
    // Units of the same organ must stay next to each other, because the loop compares an organ
    // with the previous one alone. Splitting the four units of organ 02 would write that organ
    // twice.
    const Unit units[] = {
        {"01", "01", "01", u"CÂMARA MUNICIPAL", u"CÂMARA MUNICIPAL"},
        {"02", "02", "01", u"PREFEITURA MUNICIPAL", u"GABINETE DO PREFEITO"},
        {"02", "02", "02", u"PREFEITURA MUNICIPAL", u"SECRETARIA DE ADMINISTRAÇÃO E FINANÇAS"},
        {"02", "02", "03", u"PREFEITURA MUNICIPAL", u"SECRETARIA DE EDUCAÇÃO"},
        {"02", "02", "04", u"PREFEITURA MUNICIPAL", u"SECRETARIA DE OBRAS E SERVIÇOS URBANOS"},
        {"02", "05", "01", u"FUNDO MUNICIPAL DE SAÚDE", u"FUNDO MUNICIPAL DE SAÚDE"},
        {"02", "09", "01", u"INSTITUTO DE PREVIDÊNCIA", u"INSTITUTO DE PREVIDÊNCIA"},
    };
    // Starts empty, so the first unit differs from it and gets its organ row written.
    QString lastOrgan;
    // Counts the units and gives each authoriser a different CPF seed.
    int n = 0;
    for (const Unit& u : units) {
        const QString poder = QLatin1String(u.poder), orgao = QLatin1String(u.orgao),
                      unidade = QLatin1String(u.unidade);
        // Power and organ are compared together, since an organ code has meaning only within its
        // power. The seven units give four organ rows: 0101, 0202, 0205 and 0209.
        if (poder + orgao != lastOrgan)
            insert(QStringLiteral("TABORGAO"),
                   {{"PODER", poder}, {"ORGAO", orgao}, {"NOME", QString::fromUtf16(u.orgaoNome)}});
        // Updated on each pass, including those that wrote no organ row, and before the continue
        // below can end the pass.
        lastOrgan = poder + orgao;
        // CODLO joins the three two-digit codes into six digits: power 02, organ 02 and unit 03
        // give "020203".
        insert(QStringLiteral("TABUNIDADE"), {{"PODER", poder},
                                              {"ORGAO", orgao},
                                              {"UNIDADE", unidade},
                                              {"CODLO", poder + orgao + unidade},
                                              {"NOME", QString::fromUtf16(u.nome)}});
        // Counted before the skip below, so a unit without an authoriser still uses up a number.
        // The CPFs of the other units would stay the same if it were given one, as long as it
        // keeps its place.
        ++n;
        // Deliberate fault: the pension institute's unit has no expense authoriser.
        if (orgao == QLatin1String("09")) continue;
        // The seed is spread by a fixed step so that neighbouring units do not get consecutive
        // numbers: the first unit uses 610000000 + 104729 = 610104729, the second 610209458.
        insert(QStringLiteral("TABAUTORIZADOR"),
               {{"PODER", poder},
                {"ORGAO", orgao},
                {"UNIDADE", unidade},
                {"NOME", QStringLiteral("ORDENADOR DA UNIDADE %1%2").arg(orgao, unidade)},
                {"CPF", makeCpf(610000000LL + n * 104729)}});
    }

    // Codes are kept as text because the leading zero is part of them: "04" stored as a number
    // would no longer match the two-digit code.
    const std::pair<const char*, const char16_t*> funcoes[] = {
        {"01", u"LEGISLATIVA"}, {"04", u"ADMINISTRAÇÃO"},      {"09", u"PREVIDÊNCIA SOCIAL"},
        {"10", u"SAÚDE"},       {"12", u"EDUCAÇÃO"},           {"15", u"URBANISMO"},
        {"26", u"TRANSPORTE"},  {"28", u"ENCARGOS ESPECIAIS"}, {"99", u"RESERVA DE CONTINGÊNCIA"}};
    for (const auto& [c, nome] : funcoes)
        insert(QStringLiteral("TABFUNCAO"),
               {{"FUNCAO", QLatin1String(c)}, {"NOME", QString::fromUtf16(nome)}});
    // Subfunction codes have three digits and stand on their own: nothing in this table ties one
    // to a function. The pairing is left to the rows that use both.
    const std::pair<const char*, const char16_t*> subfuncoes[] = {
        {"031", u"AÇÃO LEGISLATIVA"},
        {"122", u"ADMINISTRAÇÃO GERAL"},
        {"272", u"PREVIDÊNCIA DO REGIME ESTATUTÁRIO"},
        {"301", u"ATENÇÃO BÁSICA"},
        {"302", u"ASSISTÊNCIA HOSPITALAR E AMBULATORIAL"},
        {"361", u"ENSINO FUNDAMENTAL"},
        {"365", u"EDUCAÇÃO INFANTIL"},
        {"451", u"INFRAESTRUTURA URBANA"},
        {"782", u"TRANSPORTE RODOVIÁRIO"},
        {"843", u"SERVIÇO DA DÍVIDA INTERNA"},
        {"999", u"RESERVA DE CONTINGÊNCIA"}};
    for (const auto& [c, nome] : subfuncoes)
        insert(QStringLiteral("TABSUBFUNCAO"),
               {{"SUBFUNCAO", QLatin1String(c)}, {"NOME", QString::fromUtf16(nome)}});
    // The four-digit programme codes share their form with the action codes below, and "9999"
    // occurs in both lists. They go to different tables, so the two do not clash.
    const std::pair<const char*, const char16_t*> programas[] = {
        {"0001", u"PROCESSO LEGISLATIVO"},    {"0002", u"GESTÃO ADMINISTRATIVA"},
        {"0003", u"PREVIDÊNCIA DO SERVIDOR"}, {"0004", u"SAÚDE PARA TODOS"},
        {"0005", u"EDUCAÇÃO DE QUALIDADE"},   {"0006", u"CIDADE MELHOR"},
        {"0007", u"ESTRADAS VICINAIS"},       {"0099", u"OPERAÇÕES ESPECIAIS"},
        {"9999", u"RESERVA DE CONTINGÊNCIA"}};
    for (const auto& [c, nome] : programas)
        insert(QStringLiteral("TABPROGRAMA"),
               {{"PROGRAMA", QLatin1String(c)},
                {"NOME", QString::fromUtf16(nome)},
                {"OBJETIVO", QStringLiteral("PROMOVER ") + QString::fromUtf16(nome)}});
    // The first digit gives the kind of action: 1 for a project with an end, such as a paving
    // work, 2 for a continuing activity, 0 for a special operation such as debt repayment, and 9
    // for the contingency reserve.
    const std::pair<const char*, const char16_t*> acoes[] = {
        {"2001", u"MANUTENÇÃO DAS ATIVIDADES DA CÂMARA"},
        {"2002", u"MANUTENÇÃO DO GABINETE"},
        {"2003", u"MANUTENÇÃO DA ADMINISTRAÇÃO GERAL"},
        {"2004", u"MANUTENÇÃO DO INSTITUTO DE PREVIDÊNCIA"},
        {"2005", u"PAGAMENTO DE APOSENTADORIAS E PENSÕES"},
        {"2006", u"ATENÇÃO BÁSICA À SAÚDE"},
        {"2007", u"MANUTENÇÃO DO HOSPITAL MUNICIPAL"},
        {"2008", u"MANUTENÇÃO DO ENSINO FUNDAMENTAL"},
        {"2009", u"REMUNERAÇÃO DO MAGISTÉRIO - FUNDEB"},
        {"2010", u"MANUTENÇÃO DO FUNDEB - OUTRAS"},
        {"2011", u"MANUTENÇÃO DA EDUCAÇÃO INFANTIL"},
        {"2012", u"CONSERVAÇÃO DE ESTRADAS VICINAIS"},
        {"1001", u"PAVIMENTAÇÃO DE VIAS URBANAS"},
        {"1002", u"CONSTRUÇÃO DE UNIDADE BÁSICA DE SAÚDE"},
        {"1003", u"AMPLIAÇÃO DE ESCOLA MUNICIPAL"},
        {"0001", u"AMORTIZAÇÃO DA DÍVIDA CONTRATADA"},
        {"9999", u"RESERVA DE CONTINGÊNCIA"}};
    // Each entry is written at two levels, as a project or activity and as its single action, both
    // under the same code. The project row goes first because the action refers to it through
    // PROJATIV.
    for (const auto& [c, nome] : acoes) {
        insert(QStringLiteral("TABPROJATIV"), {{"PROJATIV", QLatin1String(c)},
                                               {"NOME", QString::fromUtf16(nome)},
                                               {"INDICADOR", QStringLiteral("AÇÕES REALIZADAS")},
                                               {"UNIDADE", QStringLiteral("UN")}});
        // The name is cut to 60 characters here but goes in full to TABPROJATIV. The present names
        // are all shorter, so the cut matters only when a longer one is added.
        insert(QStringLiteral("TABACAO"), {{"PROJATIV", QLatin1String(c)},
                                           {"ACAO", QLatin1String(c)},
                                           {"NOME", QString::fromUtf16(nome).left(60)}});
    }

    // Categories, groups and modalities are listed by hand, whereas the elements are derived from
    // the classification codes below. A new code there whose first digit, group or modality is
    // missing here would refer to a row that does not exist.
    insert(QStringLiteral("TABCATEGORIA"),
           {{"CATEGORIA", QStringLiteral("3")}, {"NOME", QStringLiteral("DESPESAS CORRENTES")}});
    insert(QStringLiteral("TABCATEGORIA"),
           {{"CATEGORIA", QStringLiteral("4")}, {"NOME", QStringLiteral("DESPESAS DE CAPITAL")}});
    insert(QStringLiteral("TABCATEGORIA"),
           {{"CATEGORIA", QStringLiteral("9")}, {"NOME", QStringLiteral("RESERVA DE CONTINGÊNCIA")}});
    const std::pair<const char*, const char16_t*> grupos[] = {{"1", u"PESSOAL E ENCARGOS SOCIAIS"},
                                                              {"3", u"OUTRAS DESPESAS CORRENTES"},
                                                              {"4", u"INVESTIMENTOS"},
                                                              {"6", u"AMORTIZAÇÃO DA DÍVIDA"},
                                                              {"9", u"RESERVA DE CONTINGÊNCIA"}};
    for (const auto& [c, nome] : grupos)
        insert(QStringLiteral("TABGRUPO"), {{"GRUPO", QLatin1String(c)}, {"NOME", QString::fromUtf16(nome)}});
    insert(QStringLiteral("TABMODALIDADE"),
           {{"MODALIDADE", QStringLiteral("90")}, {"NOME", QStringLiteral("APLICAÇÕES DIRETAS")}});
    insert(QStringLiteral("TABMODALIDADE"),
           {{"MODALIDADE", QStringLiteral("91")},
            {"NOME", QStringLiteral("APLICAÇÃO DIRETA - OPERAÇÕES INTRAORÇAMENTÁRIAS")}});
    insert(QStringLiteral("TABMODALIDADE"),
           {{"MODALIDADE", QStringLiteral("99")}, {"NOME", QStringLiteral("A DEFINIR")}});
    // The loop below cuts these codes at fixed positions, so each must keep the dotted form with
    // one, one, two, two and two digits. A different width would put digits or dots in the wrong
    // columns.
    const std::pair<const char*, const char16_t*> catecs[] = {
        {"3.1.90.01.00", u"APOSENTADORIAS DO RPPS"},
        {"3.1.90.03.00", u"PENSÕES DO RPPS"},
        {"3.1.90.11.00", u"VENCIMENTOS E VANTAGENS FIXAS"},
        {"3.1.90.13.00", u"OBRIGAÇÕES PATRONAIS"},
        {"3.1.91.13.00", u"OBRIGAÇÕES PATRONAIS - INTRA"},
        {"3.3.90.14.00", u"DIÁRIAS - CIVIL"},
        {"3.3.90.30.00", u"MATERIAL DE CONSUMO"},
        {"3.3.90.36.00", u"OUTROS SERVIÇOS DE TERCEIROS - PF"},
        {"3.3.90.39.00", u"OUTROS SERVIÇOS DE TERCEIROS - PJ"},
        {"4.4.90.51.00", u"OBRAS E INSTALAÇÕES"},
        {"4.4.90.52.00", u"EQUIPAMENTOS E MATERIAL PERMANENTE"},
        {"4.6.90.71.00", u"PRINCIPAL DA DÍVIDA CONTRATUAL"},
        {"9.9.99.99.00", u"RESERVA DE CONTINGÊNCIA"}};
    // Remembers the element codes already written, because several classifications can share one
    // element.
    QStringList elementos;
    for (const auto& [c, nome] : catecs) {
        const QString catec = QLatin1String(c);
        // The positions skip the dots: "3.1.91.13.00" gives category 3 at 0, group 1 at 2,
        // modality 91 at 4, element 13 at 7 and breakdown 00 at 10.
        insert(QStringLiteral("TABCATEC"), {{"CATEC", catec},
                                            {"CATEGORIA", catec.mid(0, 1)},
                                            {"GRUPO", catec.mid(2, 1)},
                                            {"MODALIDADE", catec.mid(4, 2)},
                                            {"ELEMENTO", catec.mid(7, 2)},
                                            {"DESDOBRO", catec.mid(10, 2)},
                                            {"NOME", QString::fromUtf16(nome)}});
        // An element takes its name from the first classification that uses it. Element 13 occurs
        // under modalities 90 and 91 and keeps the plain title because 3.1.90.13.00 comes first;
        // with the two swapped it would be named after the intra-budget one. The thirteen
        // classifications give twelve elements.
        if (!elementos.contains(catec.mid(7, 2))) {
            elementos << catec.mid(7, 2);
            insert(QStringLiteral("TABELEMENTO"),
                   {{"ELEMENTO", catec.mid(7, 2)}, {"NOME", QString::fromUtf16(nome)}});
        }
    }

    insert(QStringLiteral("CADFUNDO"), {{"FUNDO", 1},
                                        {"NOMEABREVIADO", QStringLiteral("FMS")},
                                        {"NOMEFUNDO", QStringLiteral("FUNDO MUNICIPAL DE SAÚDE")}});
    insert(QStringLiteral("CADFUNDO"),
           {{"FUNDO", 2},
            {"NOMEABREVIADO", QStringLiteral("FUNDEB")},
            {"NOMEFUNDO", QStringLiteral("FUNDO DE MANUTENÇÃO DA EDUCAÇÃO BÁSICA")}});
    insert(QStringLiteral("CADFUNDO"),
           {{"FUNDO", 3},
            {"NOMEABREVIADO", QStringLiteral("RPPS")},
            {"NOMEFUNDO", QStringLiteral("FUNDO DE PREVIDÊNCIA DOS SERVIDORES")}});
    const std::pair<const char*, const char16_t*> tipos[] = {
        {"OR", u"ORDINÁRIO"},         {"GL", u"GLOBAL"},         {"ES", u"ESTIMATIVO"},
        {"EX", u"EXTRAORÇAMENTÁRIO"}, {"RP", u"RESTOS A PAGAR"}, {"DA", u"ANULAÇÃO"}};
    for (const auto& [c, nome] : tipos)
        insert(QStringLiteral("TIPEMP"), {{"TIP", QLatin1String(c)}, {"DISCRI", QString::fromUtf16(nome)}});
    insert(QStringLiteral("EVCODIGO"), {{"EVGRUPO", QStringLiteral("001")},
                                        {"EVCODIGO", QStringLiteral("001")},
                                        {"EVNOME", QStringLiteral("CENTRO DE CUSTO GERAL")}});
    insert(QStringLiteral("EVCODIGO"), {{"EVGRUPO", QStringLiteral("001")},
                                        {"EVCODIGO", QStringLiteral("002")},
                                        {"EVNOME", QStringLiteral("FROTA MUNICIPAL")}});

    // The abbreviations used for the products further down must be in this list, since CADEST
    // stores just the abbreviation.
    const std::pair<const char*, const char16_t*> medidas[] = {{"UN", u"UNIDADE"},
                                                               {"KG", u"QUILOGRAMA"},
                                                               {"LT", u"LITRO"},
                                                               {"M2", u"METRO QUADRADO"},
                                                               {"CX", u"CAIXA"}};
    // Raised before use, so the units are numbered from 1 in list order. A unit inserted in the
    // middle renumbers those after it.
    int nivra = 0;
    for (const auto& [c, nome] : medidas)
        insert(QStringLiteral("CADUNIMEDIDA"), {{"SIGLA", QLatin1String(c)},
                                                {"DESCRICAO", QString::fromUtf16(nome)},
                                                {"NIVRA_COD", pad(++nivra, 2)}});
    // Runs parallel to unidades: the entry at a given index here is measured in the unit at the
    // same index there.
    const char16_t* produtos[] = {u"PAPEL A4 500 FOLHAS",
                                  u"ÓLEO DIESEL S10",
                                  u"CIMENTO PORTLAND 50 KG",
                                  u"MEDICAMENTO DIPIRONA 500 MG",
                                  u"MERENDA ESCOLAR - ARROZ 5 KG",
                                  u"COMPUTADOR DESKTOP",
                                  u"CADEIRA ESCOLAR",
                                  u"PNEU 275/80 R22",
                                  u"LUVA DE PROCEDIMENTO",
                                  u"MASSA ASFÁLTICA CBUQ"};
    // Must have as many entries as produtos, in the same order: index 1, diesel, is in "LT" and
    // index 9, asphalt mix, in "KG".
    const char* unidades[] = {"CX", "LT", "UN", "CX", "UN", "UN", "UN", "UN", "CX", "KG"};
    // The bound is written out, so a product added to both arrays is ignored until the 10 is
    // raised as well. Product codes start at 1 rather than at the array index.
    for (int i = 0; i < 10; ++i)
        insert(QStringLiteral("CADEST"), {{"CADPRO", i + 1},
                                          {"DISC1", QString::fromUtf16(produtos[i])},
                                          {"UNID1", QLatin1String(unidades[i])}});
}

// Writes the parts from which a source code is built: one character of group, two of code and
// three of tie group. banksAndAccounts() cuts its sources at the same places, so the widths used
// here and there must stay equal.
void DemoGenerator::sourcesOfFunds() {
    insert(QStringLiteral("FONGRUPO"), {{"FONGRUPO", QStringLiteral("1")},
                                        {"FONGRUPODESC", QStringLiteral("RECURSOS DO EXERCÍCIO CORRENTE")}});
    insert(QStringLiteral("FONGRUPO"),
           {{"FONGRUPO", QStringLiteral("2")},
            {"FONGRUPODESC", QStringLiteral("RECURSOS DE EXERCÍCIOS ANTERIORES")}});
    // The two-character codes correspond to the second and third characters of a source. A source
    // given to a bank account needs its code here, or the account's FONCODIGO has no description.
    const std::pair<const char*, const char16_t*> codigos[] = {
        {"00", u"RECURSOS ORDINÁRIOS"},
        {"01", u"RECEITAS DE IMPOSTOS E TRANSFERÊNCIAS DE IMPOSTOS - EDUCAÇÃO"},
        {"02", u"RECEITAS DE IMPOSTOS E TRANSFERÊNCIAS DE IMPOSTOS - SAÚDE"},
        {"03", u"CONTRIBUIÇÃO PARA O REGIME PRÓPRIO DE PREVIDÊNCIA"},
        {"14", u"TRANSFERÊNCIAS DO SISTEMA ÚNICO DE SAÚDE - SUS"},
        {"18", u"TRANSFERÊNCIAS DO FUNDEB - REMUNERAÇÃO DOS PROFISSIONAIS DO MAGISTÉRIO"},
        {"19", u"TRANSFERÊNCIAS DO FUNDEB - OUTRAS DESPESAS"},
        {"24", u"TRANSFERÊNCIAS DE CONVÊNIOS"}};
    // The code is written before the balance sheet ties that refer to it.
    for (const auto& [c, nome] : codigos) {
        insert(QStringLiteral("FONCODIGO"),
               {{"FONCODIGO", QLatin1String(c)}, {"FONCODIGODESC", QString::fromUtf16(nome)}});
        // Each code is tied to both balance sheets, so the eight codes give sixteen rows. They are
        // written for group 1 alone; the group of earlier years gets none.
        for (const char* balanco : {"ANEXO 13", "ANEXO 14C"})
            insert(QStringLiteral("CADVINCULO_FR_BG_MS"), {{"BALANCO", QLatin1String(balanco)},
                                                           {"FONGRUPO", QStringLiteral("1")},
                                                           {"FONCODIGO", QLatin1String(c)},
                                                           {"VINCULO", QString::fromUtf16(nome).left(100)}});
    }
    insert(QStringLiteral("FONINDUSO"),
           {{"FONINDUSO", 0}, {"DESCRICAO", QStringLiteral("NÃO DESTINADO À CONTRAPARTIDA")}});
    insert(QStringLiteral("FONINDUSO"),
           {{"FONINDUSO", 1}, {"DESCRICAO", QStringLiteral("CONTRAPARTIDA DE CONVÊNIOS")}});
    insert(QStringLiteral("VINGRUPO"),
           {{"VINGRUPO", QStringLiteral("000")}, {"VINGRUPONOME", QStringLiteral("SEM DETALHAMENTO")}});
    insert(QStringLiteral("VINGRUPO"),
           {{"VINGRUPO", QStringLiteral("501")}, {"VINGRUPONOME", QStringLiteral("CONVÊNIOS COM O ESTADO")}});
    // VINCODIGO identifies a tie only together with its group: both groups have a "001". This is
    // what lets banksAndAccounts() write "001" for an account whichever of the two groups its
    // source has.
    insert(QStringLiteral("VINCODIGO"), {{"VINGRUPO", QStringLiteral("000")},
                                         {"VINCODIGO", QStringLiteral("001")},
                                         {"VINCODIGONOME", QStringLiteral("GERAL")},
                                         {"CLASSE", QStringLiteral("1")},
                                         {"TIPO", QStringLiteral("L")},
                                         {"VINCODIGO_TCE", QStringLiteral("0001")}});
    // The agreement belongs to a single entity, so this row carries EMPRESA, which the general tie
    // leaves unset.
    insert(QStringLiteral("VINCODIGO"), {{"VINGRUPO", QStringLiteral("501")},
                                         {"VINCODIGO", QStringLiteral("001")},
                                         {"VINCODIGONOME", QStringLiteral("CONVÊNIO PAVIMENTAÇÃO URBANA")},
                                         {"CLASSE", QStringLiteral("2")},
                                         {"TIPO", QStringLiteral("V")},
                                         {"EMPRESA", 1},
                                         {"DETALHAMENTO", QStringLiteral("CONVÊNIO 012/SEINFRA")},
                                         {"VINCODIGO_TCE", QStringLiteral("1001")}});

    // Court classes of extra-budget items (seed list and the entity's own table).
    struct TipoExtra {
        // The three numbers together identify a class. A desdobra of 0 marks the transfers, which
        // are not divided further.
        int tipo, subtipo, desdobra;
        const char16_t* subtipoNome;
        const char16_t* desdobraNome;
    };
    // The position in this list becomes the CODIGO of TIPO_EXTRA, from 1 to 7, and the payroll
    // consignations follow from 8. A row added anywhere but at the end renumbers those after it,
    // and a row added at the end still moves the consignations.
    const TipoExtra tiposExtra[] = {
        {1, 1, 1, u"CONSIGNAÇÕES", u"INSS RETIDO"},
        {1, 1, 2, u"CONSIGNAÇÕES", u"CONTRIBUIÇÃO AO RPPS RETIDA"},
        {1, 2, 1, u"DEPÓSITOS DE DIVERSAS ORIGENS", u"CAUÇÕES"},
        {2, 1, 0, u"TRANSFERÊNCIAS FINANCEIRAS", u"TRANSFERÊNCIA FINANCEIRA RECEBIDA"},
        {3, 1, 1, u"RESTOS A PAGAR", u"RESTOS A PAGAR PROCESSADOS"},
        {3, 1, 2, u"RESTOS A PAGAR", u"RESTOS A PAGAR NÃO PROCESSADOS"},
        {2, 2, 0, u"TRANSFERÊNCIAS FINANCEIRAS", u"TRANSFERÊNCIA FINANCEIRA CONCEDIDA"},
    };
    // Copied to a vector because the number of payroll consignations is set by kConsignacoesFolha,
    // not by this method.
    std::vector<TipoExtra> tipos(std::begin(tiposExtra), std::end(tiposExtra));
    // The subtraction places the consignations after the two fixed ones of type 1, subtype 1: an
    // extra of 8 would give breakdown 3. An extra of 6 or 7 would repeat the INSS or RPPS class.
    for (const ConsignacaoFolha& k : kConsignacoesFolha)
        tipos.push_back({1, 1, k.extra - 5, u"CONSIGNAÇÕES", k.nome});
    int codigo = 0;
    for (const TipoExtra& t : tipos) {
        // The same class goes to two tables with different column names: here it is known by its
        // three numbers alone, while TIPO_EXTRA adds a running code. Both must receive the same
        // list.
        insert(QStringLiteral("KAVRO_TIPOEXTRA"), {{"CODTIPO", t.tipo},
                                                   {"CODSUBTIPO", t.subtipo},
                                                   {"CODDESDSUBTIPO", t.desdobra},
                                                   {"DESCSUBTIPO", QString::fromUtf16(t.subtipoNome)},
                                                   {"DESCR_DESDOBRA", QString::fromUtf16(t.desdobraNome)}});
        insert(QStringLiteral("TIPO_EXTRA"), {{"CODIGO", ++codigo},
                                              {"CODTIPO", t.tipo},
                                              {"CODSUBTIPO", t.subtipo},
                                              {"CODDESDSUBTIPO", t.desdobra},
                                              {"DESCR_SUBTIPO", QString::fromUtf16(t.subtipoNome)},
                                              {"DESCR_DESDOBRA", QString::fromUtf16(t.desdobraNome)}});
    }
}

// Writes two separate charts: the suite's, with a common copy and one for each entity, and the
// court's nine-digit chart. The court accounts of individual creditors are added by suppliers(),
// through the same courtAccount().
void DemoGenerator::chartsOfAccounts() {
    // The suite's six-character chart, common and per entity: the first digit is the system
    // (1 budgetary, 3 patrimonial, 4 result); codes ending in "00" are the summaries. Money accounts
    // sit under 311 (available) and 312 (tied), extra-budget deposits under 323, carried-over
    // commitments under 321.
    struct Conta {
        // The balco of each bank account in kAccounts must be one of these codes, and a detail
        // code rather than a summary.
        const char* balco;
        const char16_t* titulo;
        // 'D' for a debit balance and 'C' for a credit one. It is given by hand because, unlike in
        // the court chart, the first digit does not settle it: within system 3, assets are 'D' and
        // liabilities 'C'.
        char natureza;
    };
    const Conta plain[] = {{"100000", u"SISTEMA ORÇAMENTÁRIO", 'D'},
                           {"150000", u"RECEITA ORÇAMENTÁRIA", 'D'},
                           {"151100", u"RECEITA A REALIZAR", 'D'},
                           {"151101", u"RECEITA PREVISTA A REALIZAR", 'D'},
                           {"153100", u"RECEITA REALIZADA", 'D'},
                           {"153101", u"RECEITA ARRECADADA", 'D'},
                           {"160000", u"DESPESA ORÇAMENTÁRIA", 'C'},
                           {"161100", u"CRÉDITO DISPONÍVEL", 'C'},
                           {"161101", u"CRÉDITO ORÇAMENTÁRIO DISPONÍVEL", 'C'},
                           {"163100", u"DESPESA REALIZADA", 'C'},
                           {"163101", u"DESPESA EMPENHADA", 'C'},
                           {"190000", u"CONTROLE DA EXECUÇÃO ORÇAMENTÁRIA", 'C'},
                           {"191100", u"PREVISÃO DA RECEITA", 'C'},
                           {"191101", u"PREVISÃO INICIAL DA RECEITA", 'C'},
                           {"192100", u"FIXAÇÃO DA DESPESA", 'D'},
                           {"192101", u"DOTAÇÃO INICIAL E CRÉDITOS ADICIONAIS", 'D'},
                           {"300000", u"SISTEMA PATRIMONIAL", 'D'},
                           {"310000", u"ATIVO FINANCEIRO", 'D'},
                           {"311100", u"CAIXA", 'D'},
                           {"311101", u"CAIXA DA TESOURARIA", 'D'},
                           {"311200", u"BANCOS CONTA MOVIMENTO", 'D'},
                           {"311201", u"BANCOS CONTA MOVIMENTO - LIVRES", 'D'},
                           {"311300", u"BANCOS CONTA ESPECIAL", 'D'},
                           {"311301", u"CONTAS DE ARRECADAÇÃO", 'D'},
                           {"311400", u"APLICAÇÕES FINANCEIRAS", 'D'},
                           {"311401", u"APLICAÇÕES DE LIQUIDEZ IMEDIATA", 'D'},
                           {"311500", u"OUTRAS DISPONIBILIDADES", 'D'},
                           {"311501", u"CONTAS ESCRITURAIS E INVESTIMENTOS", 'D'},
                           {"312100", u"BANCOS CONTA VINCULADA", 'D'},
                           {"312101", u"BANCOS CONTA VINCULADA", 'D'},
                           {"320000", u"PASSIVO FINANCEIRO", 'C'},
                           {"321100", u"RESTOS A PAGAR", 'C'},
                           {"321101", u"RESTOS A PAGAR PROCESSADOS", 'C'},
                           {"321102", u"RESTOS A PAGAR NÃO PROCESSADOS", 'C'},
                           {"321104", u"RESTOS A PAGAR NÃO PROCESSADOS - PESSOAL", 'C'},
                           {"321105", u"RESTOS A PAGAR NÃO PROCESSADOS - OBRIGAÇÕES PATRONAIS", 'C'},
                           {"323100", u"CONSIGNAÇÕES", 'C'},
                           {"323101", u"INSS RETIDO A RECOLHER", 'C'},
                           {"323102", u"CONTRIBUIÇÃO AO RPPS A RECOLHER", 'C'},
                           {"323200", u"DEPÓSITOS DE DIVERSAS ORIGENS", 'C'},
                           {"323201", u"CAUÇÕES E GARANTIAS EM DINHEIRO", 'C'},
                           {"323700", u"TRANSFERÊNCIAS FINANCEIRAS", 'C'},
                           {"323701", u"TRANSFERÊNCIA FINANCEIRA CONCEDIDA", 'C'},
                           {"323702", u"TRANSFERÊNCIA FINANCEIRA RECEBIDA", 'C'},
                           {"325100", u"DESPESA EMPENHADA A PAGAR", 'C'},
                           {"325101", u"EMPENHOS A PAGAR DO EXERCÍCIO", 'C'},
                           {"350000", u"ATIVO REAL LÍQUIDO", 'D'},
                           {"351101", u"ATIVO REAL LÍQUIDO DO EXERCÍCIO ANTERIOR", 'D'},
                           {"360000", u"SALDO PATRIMONIAL", 'C'},
                           {"361101", u"SALDO PATRIMONIAL DO EXERCÍCIO ANTERIOR", 'C'},
                           {"400000", u"SISTEMA DE RESULTADO", 'C'},
                           {"451100", u"RECEITA ORÇAMENTÁRIA", 'C'},
                           {"451101", u"RECEITA ORÇAMENTÁRIA DO EXERCÍCIO", 'C'},
                           {"461100", u"DESPESA ORÇAMENTÁRIA", 'D'},
                           {"461101", u"DESPESA ORÇAMENTÁRIA DO EXERCÍCIO", 'D'},
                           {"470000", u"INTERFERÊNCIAS PASSIVAS", 'D'},
                           {"471101", u"TRANSFERÊNCIAS FINANCEIRAS CONCEDIDAS", 'D'},
                           {"480000", u"INTERFERÊNCIAS ATIVAS", 'C'},
                           {"481101", u"TRANSFERÊNCIAS FINANCEIRAS RECEBIDAS", 'C'},
                           {"491100", u"RESULTADO DO EXERCÍCIO", 'C'},
                           {"491101", u"RESULTADO APURADO DO EXERCÍCIO", 'C'}};
    // The fixed accounts come first and the consignations are appended, so both go through the
    // same loop and reach the common chart and the entities' charts alike.
    std::vector<Conta> contas(std::begin(plain), std::end(plain));
    // Amounts withheld are owed to third parties, hence the credit nature. Nothing here drops
    // duplicates, so a consignation's balco must not repeat a code of the fixed list.
    for (const ConsignacaoFolha& k : kConsignacoesFolha) contas.push_back({k.balco, k.nome, 'C'});
    for (const Conta& c : contas) {
        // The nature goes through QLatin1Char and QString to be stored as the letter itself and
        // not as a character number.
        const QVariantMap row{{"BALCO", QLatin1String(c.balco)},
                              {"TITCO", QString::fromUtf16(c.titulo)},
                              {"D_C", QString(QLatin1Char(c.natureza))}};
        insert(QStringLiteral("CONPLA"), row);
        // The entities 1 to 4 are the ones kAccounts refers to. Each gets the whole chart, even
        // accounts it has no use for.
        for (int e = 1; e <= 4; ++e) {
            // Works on a copy so that EMPRESA does not leak into the row of the common chart or
            // from one entity to the next.
            QVariantMap daEntidade = row;
            daEntidade[QStringLiteral("EMPRESA")] = e;
            insert(QStringLiteral("CONPLA_VENK"), daEntidade);
        }
    }

    // The court chart: the analytic accounts of the court's table with their parents, and the
    // entity's own accounts that detail some of them (each bank account, the kinds of creditors, of
    // withholdings and of transfers owed; each creditor's own account comes with the creditors),
    // each correlated with the court account it details.
    std::map<QString, std::pair<QString, QString>> proprias;  // code -> (title, court account)
    for (const Account& a : kAccounts) {
        // The court account is found by replacing the last two digits with zeros: "111110201"
        // details "111110200". Accounts that share the first seven digits therefore share one
        // parent.
        const QString codigo = QLatin1String(a.contabil);
        proprias[codigo] = {QString::fromUtf16(a.nome) + QStringLiteral(" - CONTA ") + QLatin1String(a.conta),
                            codigo.left(7) + QStringLiteral("00")};
    }
    // These and the consignations below go into the same map as the bank accounts, so a code
    // present in two of the lists ends up once, with the title written last.
    for (const auto& [codigo, titulo] : conta::detalhesCredores)
        proprias[codigo] = {titulo, codigo.left(7) + QStringLiteral("00")};
    for (const ConsignacaoFolha& k : kConsignacoesFolha)
        proprias[QLatin1String(k.contaTce)] = {QString::fromUtf16(k.conta),
                                               QLatin1String(k.contaTce).left(7) + QStringLiteral("00")};
    // The court accounts that have details of their own. They are collected before the court chart
    // is written because that loop needs to know them to choose between analytic and summary.
    std::set<QString> detalhadas;
    for (const auto& [codigo, p] : proprias) detalhadas.insert(p.second);

    for (const auto& [code, title] : tabelas_tce::ContasPlanoTce()) {
        // The court's plan also returns the parent accounts, and only those listed in kContasTce
        // are analytic in it. The search is linear for each code, which is acceptable for a table
        // written once per run.
        const bool analytic =
            std::find_if(std::begin(tabelas_tce::kContasTce), std::end(tabelas_tce::kContasTce),
                         [&](const tabelas_tce::ContaTce& c) { return QLatin1String(c.codigo) == code; }) !=
            std::end(tabelas_tce::kContasTce);
        // An account detailed by the entity goes in as a summary even when the court has it as
        // analytic, so that entries belong to its details and are not counted at both levels. A
        // court account is correlated with itself.
        courtAccount(code, title, code, analytic && !detalhadas.count(code));
    }
    // The entity's own accounts come after the court's, so a parent is in the table before its
    // details. They are the lowest level and therefore analytic.
    for (const auto& [code, p] : proprias) courtAccount(code, p.first, p.second, true);
}

// Derives nature, system and levels from the digits of the code alone, so callers pass just the
// code, title, court account and level. The code must not be empty, since its first digit is read
// without a check, and the level columns assume nine digits.
void DemoGenerator::courtAccount(const QString& code, const QString& title, const QString& tce,
                                 bool analytic) {
    // Two examples: "111110201" is of debit nature, patrimonial and financial, while a code
    // starting with 52219 is of credit nature despite its odd class, budgetary by its first digit
    // and not financial.
    QVariantMap row{
        {"BALCO", code},
        {"TITCO", title},
        {"CODIGO_TCE", tce},
        // The cancellations of appropriations reduce the fixed expense: of credit nature.
        {"D_C", QString((code[0] == u'1' || code[0] == u'3' || code[0] == u'5' || code[0] == u'7') &&
                                !code.startsWith(u"52219")
                            ? u'D'
                            : u'C')},
        {"TIPO", analytic ? QStringLiteral("A") : QStringLiteral("S")},
        // The system of the account: budgetary ("O") for classes 5 and 6, patrimonial ("P")
        // below them and control ("C") above.
        {"GRUPO", code[0] == u'5' || code[0] == u'6' ? QStringLiteral("O")
                  : code[0] < u'5'                   ? QStringLiteral("P")
                                                     : QStringLiteral("C")},
        // Current assets and liabilities make the financial system.
        {"IDENTIFICADOR_SUP_FINAN",
         code.startsWith(u"11") || code.startsWith(u"21") ? QStringLiteral("F") : QStringLiteral("P")},
        {"ENVIADO_TCE", QStringLiteral("01")}};
    // N1 to N6 hold the account's ancestors, one for each level of the court's chart.
    for (int i = 0; i < 6; ++i) {
        const int l = tabelas_tce::kNiveisTce[i];
        // The prefix of the level is filled up with zeros to nine digits: a level three digits
        // long turns "111110201" into "111000000". A length above nine would give a negative count
        // of zeros.
        row[QStringLiteral("N%1").arg(i + 1)] = code.left(l) + QString(9 - l, u'0');
    }
    insert(QStringLiteral("CONPLA_TCE"), row);
}

// Tells just the chamber apart: any other creditor number gets the health fund's account,
// including one that receives no transfer. suppliers() must have run, since it stores the
// chamber's number in entityCodif_.
QString DemoGenerator::repasseDe(int codif) const {
    return codif == entityCodif_.at(2) ? conta::repasseCamara : conta::repasseSaude;
}

// Depends on the accounts that suppliers() handed out. A creditor without one, such as those left
// over when the two-digit details run out, falls back to the general account.
QString DemoGenerator::restosDe(int codif) const {
    // Uses find because the method is const and a missing creditor is a normal case that must not
    // add an entry.
    const auto proprio = creditorAccount_.find(codif);
    return proprio != creditorAccount_.end() ? proprio->second : conta::restosProcessados;
}

// Gives the liability account to post to for a creditor. The parameter conta does not hide the
// namespace of the same name, because a name followed by :: is looked up among scopes and not
// variables.
QString DemoGenerator::passivoDe(int codif, const QString& conta) const {
    // Accounts that are not split by creditor are returned untouched, so callers can pass any
    // liability account without testing it first.
    if (!conta::detalhadoPorCredor(conta)) return conta;
    const auto proprio = creditorAccount_.find(codif);
    // Without an account of its own the creditor stays on the account passed in, unlike in
    // restosDe(), which falls back to a fixed one.
    return proprio != creditorAccount_.end() ? proprio->second : conta;
}

// Turns kAccounts into the account rows and the Detail entries kept in details_, one for each pair
// of account and source. Openings come from the previous year where it has them and are drawn
// otherwise. Each opening is also entered in the ledger on the start date.
void DemoGenerator::banksAndAccounts(const CarryOver& previous) {
    // The bank codes used in kAccounts need a row here; an account on a bank not listed would
    // refer to nothing.
    insert(QStringLiteral("BANCOS"),
           {{"BANCO", QStringLiteral("001")}, {"NOME", QStringLiteral("BANCO DO BRASIL S.A.")}});
    insert(QStringLiteral("BANCOS"),
           {{"BANCO", QStringLiteral("104")}, {"NOME", QStringLiteral("CAIXA ECONÔMICA FEDERAL")}});
    insert(QStringLiteral("BANCOS"),
           {{"BANCO", QStringLiteral("748")}, {"NOME", QStringLiteral("BANCO COOPERATIVO SICREDI")}});

    // Indexed by entity, whose numbers do not follow the organ codes: entity 1, the prefeitura, is
    // organ 02 and entity 2, the chamber, is organ 01. Index 0 is a filler, as entities start at
    // 1.
    const char* organs[] = {"", "02", "01", "05", "09"};
    // The accounts are placed in the first unit of the entity's organ, so the prefeitura's go to
    // unit 01 although it has four units.
    const char* unitsOf[] = {"", "01", "01", "01", "01"};
    // Runs on across accounts without restarting: account 1001 with two sources takes 1 and 2,
    // account 1002 takes 3, and account 1003 takes 4 and 5.
    int contad = 0;
    for (const Account& a : kAccounts) {
        const QString conta = QLatin1String(a.conta);
        const QString classpi = QLatin1String(a.classpi);
        // Sum of the openings by source, in cents. DESCON stores this sum, so the account row and
        // its detail rows agree.
        std::int64_t total = 0;
        // The details wait here because the DESCON row needs their total and should be written
        // before the rows that refer to it.
        std::vector<Detail> mine;
        const int n = conta.toInt();
        // Account 1001 gives 1001 × 37 + 10000 = 47037 and digit 1. The digit is the last digit of
        // the code and not a computed check digit.
        const QString contaXml = pad(n * 37 + 10000, 11), digito = QString::number(n % 10);
        // Used twice with the same value: as the account's name to the court for types 4 and 5,
        // and as BALCO_TCE further down.
        const QString balcoTce = pad(n, 12);
        // The account as the court's transfer file names it: the fixed code of cash, the ledger
        // code of the type-4 and type-5 accounts, else the bank account number and digit.
        const QString contaTce = classpi == u"3"                      ? QStringLiteral("999999999999")
                                 : classpi == u"4" || classpi == u"5" ? balcoTce
                                 : QByteArray(a.banco).isEmpty()      ? QStringLiteral("000000000000")
                                                                      : contaXml + digito;
        for (const auto& [src, reais] : a.sources) {
            Detail d;
            // The sources of one account share this name, so it does not tell them apart; contad
            // and fonte do.
            d.contaTce = contaTce;
            d.contabil = QLatin1String(a.contabil);
            d.balco = QLatin1String(a.balco);
            d.contad = ++contad;
            d.empresa = a.empresa;
            d.conta = conta;
            d.fonte = src;
            d.classpi = classpi;
            d.banco = QLatin1String(a.banco);
            // The key joins account and source with a bar, and the closing balances in CarryOver
            // must be keyed in the same way. With another form nothing would be found and new
            // openings would be drawn without any error.
            const auto carried = previous.balances.find(conta + u'|' + src);
            // A carried balance is taken as it stands, without the scale. Otherwise account 1002
            // at scale 1 opens with 250000 × 100 = 25,000,000 cents plus a random part of up to
            // 99,999. The random part is drawn just in this case, so a run with carried balances
            // leaves the generator in a different state.
            d.opening = carried != previous.balances.end()
                            ? carried->second
                            : reais * 100 * options_.scale + rng_.range(0, 99999);
            // Starts equal to the opening, but the ledger call below changes it, which is why it
            // is restored at the end.
            d.balance = d.opening;
            total += d.opening;
            mine.push_back(d);
        }
        // Guards against an account without sources, where front() would be undefined.
        const QString main = a.sources.empty() ? QString() : a.sources.front().first;
        QVariantMap row{{"CONTA", conta},
                        {"EMPRESA", a.empresa},
                        {"RECUR", QString::fromUtf16(a.recurso)},
                        {"BALCO", QLatin1String(a.balco)},
                        {"SALDOINICIAL", money(total)},
                        {"FONINDUSO", QStringLiteral("0")}};
        // Columns that do not apply are left out of the row instead of being written as empty
        // text.
        if (!classpi.isEmpty()) row[QStringLiteral("CLASSPI")] = classpi;
        if (!main.isEmpty()) {
            // The source is cut as one, two and three characters; FONRO keeps it whole. These cuts
            // must match the ones used for DESCON_DETALHE below.
            row[QStringLiteral("FONGRUPO")] = main.left(1);
            row[QStringLiteral("FONCODIGO")] = main.mid(1, 2);
            row[QStringLiteral("VINGRUPO")] = main.mid(3, 3);
            row[QStringLiteral("VINCODIGO")] = QStringLiteral("001");
            row[QStringLiteral("FONRO")] = main;
        }
        if (!QByteArray(a.banco).isEmpty()) {
            // Agencies fall between 1100 and 1196. Account 1001 gives 1100 + 1001 % 97 = 1131.
            const QString agencia = pad(1100 + n % 97, 4);
            row[QStringLiteral("BANCO")] = QLatin1String(a.banco);
            row[QStringLiteral("AGENCIA")] = agencia;
            // The same number and digit as in the court's columns, just padded to eight digits:
            // 47037 and 1 for account 1001. The formula is repeated from contaXml, so both must
            // change together or the printed account would differ from the exported one.
            row[QStringLiteral("CONTAC")] = QStringLiteral("%1-%2").arg(pad(n * 37 + 10000, 8)).arg(n % 10);
            row[QStringLiteral("AGENCIA_XML")] = agencia;
            // The remainder by 9 keeps this to one digit, from 0 to 8; account 1001 gets 2.
            row[QStringLiteral("DVAGENCIA_XML")] = QString::number(n % 9);
            row[QStringLiteral("CONTA_XML")] = contaXml;
            row[QStringLiteral("DV_CONTA_XML")] = digito;
        }
        // The same two types for which contaTce is the ledger code, so both tests must name the
        // same types.
        if (classpi == u"4" || classpi == u"5") row[QStringLiteral("BALCO_TCE")] = balcoTce;
        // Written after the total is known and before the detail rows, which refer to this
        // account.
        insert(QStringLiteral("DESCON"), row);
        for (const Detail& d : mine) {
            insert(QStringLiteral("DESCON_DETALHE"), {{"CONTAD", d.contad},
                                                      {"CONTA", d.conta},
                                                      {"FONGRUPO", d.fonte.left(1)},
                                                      {"FONCODIGO", d.fonte.mid(1, 2)},
                                                      {"VINGRUPO", d.fonte.mid(3, 3)}});
            // Repeats the opening by source together with the organ and unit of the entity that
            // owns the account.
            insert(QStringLiteral("KAVRO_DESCON_FR"), {{"CONTA", d.conta},
                                                       {"FONTEREC", d.fonte},
                                                       {"CODORGAO", QLatin1String(organs[d.empresa])},
                                                       {"CODUNID", QLatin1String(unitsOf[d.empresa])},
                                                       {"SALDOINICIAL", money(d.opening)}});
            // Stored before the ledger call so that the entry works on the element that remains in
            // details_ and not on the local copy. A later push_back may move the elements, so
            // references to them must not be kept across passes.
            details_.push_back(d);
            // Enters the opening as the first movement of the account and source. A
            // brought-forward amount has no document behind it, hence the empty text and the
            // zeros.
            ledger(details_.back(), start_, d.opening, 0, QStringLiteral("SALDO ANTERIOR"), QString(), 0);
        }
    }
    // Ledger of the opening: the ledger call above moved the balance; set it back to the opening.
    for (Detail& d : details_) d.balance = d.opening;
}

// Numbers the creditors in a single CODIF sequence: companies, individuals, then the institutional
// creditors. Then it gives as many as fit an account in the court chart. It must run once, since
// the sequence starts from 0 while suppliers_ and persons_ are appended to, and before
// repasseDe(), restosDe() and passivoDe() are used.
void DemoGenerator::suppliers() {
    // Ten kinds and ten names give a hundred different companies. The loop below uses the sizes as
    // plain numbers, so they must change together with the arrays.
    const char16_t* kinds[] = {u"COMERCIAL", u"CONSTRUTORA", u"DISTRIBUIDORA", u"SERVIÇOS",  u"TRANSPORTES",
                               u"PAPELARIA", u"AUTO PEÇAS",  u"FARMÁCIA",      u"ALIMENTOS", u"INFORMÁTICA"};
    const char16_t* names[] = {u"PIQUIRI",  u"SÃO JOÃO", u"PANTANAL", u"BOM JESUS",  u"SERRA AZUL",
                               u"DOURADOS", u"IPÊ",      u"MARACAJU", u"AQUIDAUANA", u"CERRADO"};
    const char16_t* first[] = {u"JOÃO",   u"MARIA",  u"PEDRO",  u"LUCIA",
                               u"MARCOS", u"TEREZA", u"RAFAEL", u"SÔNIA"};
    const char16_t* last[] = {u"SANTOS",  u"FERREIRA", u"ALMEIDA", u"COSTA",
                              u"BARBOSA", u"MOREIRA",  u"TEIXEIRA"};
    insert(QStringLiteral("DESFOR_ATIV"),
           {{"CODATIV", 1}, {"DESCRICAO", QStringLiteral("COMÉRCIO VAREJISTA")}});
    insert(QStringLiteral("DESFOR_ATIV"),
           {{"CODATIV", 2}, {"DESCRICAO", QStringLiteral("CONSTRUÇÃO CIVIL")}});
    insert(QStringLiteral("DESFOR_ATIV"),
           {{"CODATIV", 3}, {"DESCRICAO", QStringLiteral("PRESTAÇÃO DE SERVIÇOS")}});
    // Grows with the scale: scale 1 gives 40 companies and 25 individuals, scale 3 gives 60 and
    // 35.
    const int companies = 30 + 10 * options_.scale;
    const int people = 20 + 5 * options_.scale;
    // Raised before each use, so numbering starts at 1. At scale 1 the companies take 1 to 40, the
    // individuals 41 to 65 and the payroll creditor 66.
    int codif = 0;
    for (int i = 0; i < companies; ++i) {
        ++codif;
        // The kind changes with each company and the name after every ten, so companies 0 and 10
        // are COMERCIAL PIQUIRI and COMERCIAL SÃO JOÃO. From the hundredth on the pairs repeat,
        // and a number after LTDA keeps the names distinct.
        const QString nome = QString::fromUtf16(kinds[i % 10]) + u' ' +
                             QString::fromUtf16(names[(i / 10) % 10]) + QStringLiteral(" LTDA") +
                             (i >= 100 ? QStringLiteral(" %1").arg(i / 100) : QString());
        // The registration seed and the contact fields are derived from the number, so they repeat
        // from run to run without using the random generator: company 1 uses the seed 10000000 +
        // 7331 = 10007331. Every third company, starting with the first, is a small one.
        insert(QStringLiteral("DESFOR"),
               {{"CODIF", codif},
                {"NOME", nome},
                {"NOM_FANT", nome.left(40)},
                {"INSMF", makeCnpj(10000000LL + codif * 7331)},
                {"CODTIP", QStringLiteral("01")},
                {"TIPO_EMPRESA", i % 3 == 0 ? QStringLiteral("ME") : QStringLiteral("OUTRAS")},
                {"INEST", QString::number(280000000 + codif)},
                {"ENDER", QStringLiteral("AVENIDA BRASIL, %1").arg(100 + codif)},
                {"CEP", QStringLiteral("79990-000")},
                {"CEPCI", QStringLiteral("SÃO JOÃO DO PIQUIRI")},
                {"UF", QStringLiteral("MS")},
                {"TELEF", QStringLiteral("(67) 3455-%1").arg(2000 + codif)},
                {"EMAIL", QStringLiteral("contato%1@fornecedor.com.br").arg(codif)},
                {"BLOQ_OPCAO", QStringLiteral("N")}});
        // The certificate number is the year followed by the creditor in six digits: 2024 and
        // creditor 7 give 2024000007. Issue falls within 60 days of the start and expiry at least
        // 180 days after it, so the period is never reversed. The two draws stay in this order
        // because a braced list is evaluated from left to right.
        insert(QStringLiteral("DESFORCRC"),
               {{"CODIF", codif},
                {"TIPOCERT_TCE", QStringLiteral("01")},
                {"DOCNUMCRC", QStringLiteral("%1%2").arg(options_.year).arg(codif, 6, 10, QLatin1Char('0'))},
                {"DATAEMICRC", start_.addDays(rng_.range(0, 60))},
                {"DATAFIM", start_.addDays(rng_.range(180, 364))}});
        // The activity follows the position and not the kind in the name, and must stay within the
        // three codes written above.
        insert(QStringLiteral("DESFOR_ATIVIDADES"), {{"CODIF", codif}, {"CODATIV", 1 + i % 3}});
        // Holds just the companies. Individuals go to persons_, and the institutional creditors
        // created further down are in neither list.
        suppliers_.push_back(codif);
        supplierNames_[codif] = nome;
    }
    for (int i = 0; i < people; ++i) {
        ++codif;
        // The first name cycles by 8, the first surname by 7 and the second surname changes every
        // 7 people, so a full name comes back only after 392 people. Unlike the companies, no
        // number is added then.
        supplierNames_[codif] = QString::fromUtf16(first[i % 8]) + u' ' + QString::fromUtf16(last[i % 7]) +
                                u' ' + QString::fromUtf16(last[(i / 7) % 7]);
        // Individuals get a CPF instead of a CNPJ, type 02, and no certificate or activity rows.
        insert(QStringLiteral("DESFOR"), {{"CODIF", codif},
                                          {"NOME", supplierNames_[codif]},
                                          {"INSMF", makeCpf(300000000LL + codif * 7919)},
                                          {"CODTIP", QStringLiteral("02")},
                                          {"ENDER", QStringLiteral("RUA DAS PALMEIRAS, %1").arg(codif)},
                                          {"CEP", QStringLiteral("79990-000")},
                                          {"CEPCI", QStringLiteral("SÃO JOÃO DO PIQUIRI")},
                                          {"UF", QStringLiteral("MS")},
                                          {"BLOQ_OPCAO", QStringLiteral("N")}});
        persons_.push_back(codif);
    }
    // A creditor's short name (NOM_FANT) titles its own account in the court chart.
    std::map<int, QString> titulos = supplierNames_;  // of every creditor's own account
    // Creates one creditor and returns its number, which it takes from the shared sequence. The
    // new creditor gets an entry in titulos but not in supplierNames_, suppliers_ or persons_, so
    // the caller has to keep the number.
    auto credor = [&](const QString& nome, const char16_t* fantasia, const QString& inscricao, bool pessoa,
                      const QVariantMap& endereco) {
        QVariantMap row{
            {"CODIF", ++codif},           {"NOME", nome},
            {"INSMF", inscricao},         {"CODTIP", pessoa ? QStringLiteral("02") : QStringLiteral("01")},
            {"UF", QStringLiteral("MS")}, {"BLOQ_OPCAO", QStringLiteral("N")}};
        // Merges the address columns into the row; an empty map adds nothing, which is how the
        // parties of the agreements go without an address.
        row.insert(endereco);
        if (fantasia) row[QStringLiteral("NOM_FANT")] = QString::fromUtf16(fantasia);
        // A creditor without a short name is titled by its full name, so each creditor created
        // here has a title when the court accounts are written.
        titulos[codif] = fantasia ? QString::fromUtf16(fantasia) : nome;
        insert(QStringLiteral("DESFOR"), row);
        return codif;
    };
    // These creditors share street and town and differ by the number alone.
    auto endereco = [](int numero) {
        return QVariantMap{{"ENDER", QStringLiteral("RUA CAMPO GRANDE, %1").arg(numero)},
                           {"CEP", QStringLiteral("79990-000")},
                           {"CEPCI", QStringLiteral("SÃO JOÃO DO PIQUIRI")}};
    };
    // Creditors of the payroll and of the retentions.
    payrollCodif_ = credor(QStringLiteral("FOLHA DE PAGAMENTO DOS SERVIDORES MUNICIPAIS"), nullptr,
                           makeCnpj(12345678), false, endereco(10));
    // The number is kept in a member because the account loop below places this creditor first.
    inssCodif_ = credor(QStringLiteral("INSTITUTO NACIONAL DO SEGURO SOCIAL - INSS"), nullptr,
                        makeCnpj(29979036), false, endereco(20));
    // Has a short name, so its court account is titled by that instead of the long legal name.
    rppsCodif_ = credor(QStringLiteral("INSTITUTO DE PREVIDÊNCIA DOS SERVIDORES DE SÃO JOÃO DO PIQUIRI"),
                        u"INSTITUTO DE PREVIDÊNCIA MUNICIPAL", makeCnpj(45678901), false, endereco(30));
    // The entities that receive the prefeitura's transfers, as creditors, and the parties of the
    // agreements: the municipality itself, the state that grants the paving and the association
    // the municipality grants to.
    const std::tuple<int*, const char16_t*, const char16_t*, std::int64_t> partes[] = {
        {&entityCodif_[2], u"CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", nullptr, 23456789},
        {&entityCodif_[3], u"FUNDO MUNICIPAL DE SAÚDE DE SÃO JOÃO DO PIQUIRI", nullptr, 34567890},
        {&entityCodif_[1], u"MUNICÍPIO DE SÃO JOÃO DO PIQUIRI", nullptr, 12345678},
        {&estadoCodif_, u"ESTADO DE MATO GROSSO DO SUL - SECRETARIA DE INFRAESTRUTURA", nullptr, 15412257},
        {&apaeCodif_, u"ASSOCIAÇÃO DE PAIS E AMIGOS DOS EXCEPCIONAIS DE SÃO JOÃO DO PIQUIRI",
         u"APAE DE SÃO JOÃO DO PIQUIRI", 3981504}};
    // Stores each new number through the pointer in the list, so the entityCodif_ entries must
    // stay in place until the loop ends. The municipality has the same registration seed as the
    // payroll creditor, so INSMF does not identify a single creditor in DESFOR.
    for (const auto& [destino, nome, fantasia, cnpj] : partes)
        *destino = credor(QString::fromUtf16(nome), fantasia, makeCnpj(cnpj), false, {});
    // The creditors of the payroll's consignations.
    for (const ConsignacaoFolha& k : kConsignacoesFolha)
        consignacaoCodif_[k.extra] = credor(QString::fromUtf16(k.credor), k.fantasia,
                                            k.pessoa ? makeCpf(k.inscricao) : makeCnpj(k.inscricao), k.pessoa,
                                            endereco(100 + k.extra));
    // Records the last number used, so it must come after the last credor call; a creditor created
    // later would leave this value behind.
    keys_[QStringLiteral("CODIF")] = codif;

    // The suppliers' court account detailed per creditor: the creditors of the withholdings and of
    // the consignations and the association the municipality grants to, then the companies and the
    // individuals, while the court's two digits last.
    std::vector<int> credores{inssCodif_, rppsCodif_};
    // Inside this loop the name credor is the creditor's number and hides the lambda.
    for (const auto& [extra, credor] : consignacaoCodif_) credores.push_back(credor);
    credores.push_back(apaeCodif_);
    // Companies go before individuals, so when the details run out it is the individuals who first
    // lose an account of their own. The list grows with the scale while the range of details does
    // not.
    credores.insert(credores.end(), suppliers_.begin(), suppliers_.end());
    credores.insert(credores.end(), persons_.begin(), persons_.end());
    // Advances once for each creditor served, so the order of credores decides which code a
    // creditor gets. Changing that order or the scale moves creditors to other codes.
    int detalhe = conta::kPrimeiroCredor;
    for (int c : credores) {
        // Running out is not an error: the remaining creditors get no entry in creditorAccount_,
        // and restosDe() and passivoDe() then answer with the shared account.
        if (detalhe > conta::kUltimoCredor) break;
        // Seven digits of the suppliers' account plus two of detail make the nine digits that
        // courtAccount() expects, so kUltimoCredor cannot go above 99.
        const QString codigo = conta::fornecedoresBens.left(7) + pad(detalhe++, 2);
        creditorAccount_[c] = codigo;
        // Using at() is possible because titulos starts as a copy of the companies' and
        // individuals' names and credor adds the rest; a creditor missing from it would throw. The
        // account is correlated with its parent, the code ending in 00.
        courtAccount(codigo, titulos.at(c), codigo.left(7) + QStringLiteral("00"), true);
    }
}

}  // namespace demo
