/*
 * Reads the court's XML code tables with strict error reporting, checks account codes against the
 * court's chart, and writes the fictional tables of the demo. Both CarregaTabela overloads end in
 * carrega, which finds the file in an open folder, reads its bytes, loads them and demands the
 * fields the caller will use; a failure on that path becomes an ErroTabelaTce.
 * ContasDoArquivoPlano turns the chart file into a set of accounts, which VerificaContaTce then
 * takes to judge a code and DescreveFalhaContaTce puts the verdict into words. The writers fill
 * datasets from the constant arrays kept here and in the header and pass them to salva, once
 * criaPasta has made the folder.
 */
#include "export/tabelas_tce.h"

#include "common/routines.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_error.h"
#include "platform/system/pasta_compartilhada.h"

#include <QDir>

namespace tabelas_tce {

namespace {

using ds::ClientDataset;
using ds::FieldDef;
using ds::FieldType;

// Only for the text of messages: paths that are opened or saved keep Qt's own separators.
QString nomePasta(const QString& pasta) {
    return QDir::toNativeSeparators(pasta);
}

// The last step of each table writer. The folder must exist by now, because nothing here creates
// it.
void salva(ClientDataset& d, const QString& pasta, const QString& nome) {
    // Rows just appended are still logged as changes; merging first makes the file hold them as
    // plain data instead of as pending insertions.
    d.mergeChangeLog();
    d.saveToFile(QDir(pasta).filePath(nome), ds::PacketFormat::Xml);
}

// mkpath creates missing parents too and succeeds when the folder is already there, so writing
// again into the same folder is fine. The failure is a plain std::runtime_error, not an
// ErroTabelaTce, since no single table is at fault.
void criaPasta(const QString& pasta) {
    if (!QDir().mkpath(pasta))
        throw std::runtime_error(
            QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(pasta).toStdString());
}

// Codes are plain ASCII and go through fromLatin1; names carry accents, so they are UTF-16
// literals read by fromUtf16. Both pointers must be null-terminated, which string literals are.
struct CodigoNome {
    const char* codigo;
    const char16_t* nome;
};

// Writes one two-column table, Codigo and Descricao, with the rows in the order given. tamanho is
// the width of Codigo and must hold the longest code of the list: 2 for sources and functions, 3
// for subfunctions such as "031".
void gravaCodigos(const QString& pasta, const QString& arquivo, int tamanho,
                  std::initializer_list<CodigoNome> linhas) {
    ClientDataset d(QStringLiteral("CdsTabela"));
    d.addField(FieldDef::make(QStringLiteral("Codigo"), FieldType::String, tamanho));
    d.addField(FieldDef::make(QStringLiteral("Descricao"), FieldType::String, 200));
    d.createDataSet();
    for (const CodigoNome& l : linhas)
        d.appendRecord({QString::fromLatin1(l.codigo), QString::fromUtf16(l.nome)});
    salva(d, pasta, arquivo);
}

// Revenue natures: four digits "." two "." two; deductions five digits beginning with 9.
struct Receita {
    // Written to CODIGO as it stands, dots included: "1112.04.31" takes 10 characters and the
    // deduction "91721.01.02" takes 11.
    const char* codigo;
    const char16_t* especificacao;
    // True for a nature that is a leaf of the revenue tree, false for one that groups others; it
    // reaches the file as the word Analítica or Sintética.
    bool analitica;
    // Code of the parent row, empty for the roots 1000.00.00, 2000.00.00 and 7000.00.00. It is
    // spelled out because it can't be computed from the code: 2421.00.00 hangs straight from
    // 2000.00.00, with no level between. A deduction names the revenue it reduces, so 91721.01.02
    // points to 1721.01.02.
    const char* superior;
};

// Each parent named here is itself a row and comes before its children. Keep both when adding a
// nature, since the file is written in this order and nothing checks the links.
const Receita kNaturezasReceita[] = {
    {"1000.00.00", u"RECEITAS CORRENTES", false, ""},
    {"1100.00.00", u"RECEITA TRIBUTÁRIA", false, "1000.00.00"},
    {"1110.00.00", u"IMPOSTOS", false, "1100.00.00"},
    {"1112.00.00", u"IMPOSTOS SOBRE O PATRIMÔNIO E A RENDA", false, "1110.00.00"},
    {"1112.02.00", u"IMPOSTO SOBRE A PROPRIEDADE PREDIAL E TERRITORIAL URBANA", true, "1112.00.00"},
    {"1112.04.31", u"IMPOSTO DE RENDA RETIDO NAS FONTES SOBRE OS RENDIMENTOS DO TRABALHO", true,
     "1112.00.00"},
    {"1112.04.34", u"IMPOSTO DE RENDA RETIDO NAS FONTES SOBRE OUTROS RENDIMENTOS", true, "1112.00.00"},
    {"1112.50.01", u"IPTU - PRINCIPAL", true, "1112.00.00"},
    {"1113.00.00", u"IMPOSTOS SOBRE A PRODUÇÃO E A CIRCULAÇÃO", false, "1110.00.00"},
    {"1113.03.11", u"ITBI - PRINCIPAL", true, "1113.00.00"},
    {"1113.05.01", u"IMPOSTO SOBRE SERVIÇOS DE QUALQUER NATUREZA - ISS", true, "1113.00.00"},
    {"1114.00.00", u"IMPOSTOS SOBRE SERVIÇOS", false, "1110.00.00"},
    {"1114.51.11", u"ISSQN - PRINCIPAL", true, "1114.00.00"},
    {"1200.00.00", u"RECEITA DE CONTRIBUIÇÕES", false, "1000.00.00"},
    {"1215.00.00", u"CONTRIBUIÇÕES PARA O REGIME PRÓPRIO DE PREVIDÊNCIA", false, "1200.00.00"},
    {"1215.01.11", u"CONTRIBUIÇÃO DO SERVIDOR ATIVO CIVIL - PRINCIPAL", true, "1215.00.00"},
    {"1300.00.00", u"RECEITA PATRIMONIAL", false, "1000.00.00"},
    {"1321.00.00", u"REMUNERAÇÃO DE DEPÓSITOS BANCÁRIOS", false, "1300.00.00"},
    {"1321.00.11", u"REMUNERAÇÃO DE DEPÓSITOS BANCÁRIOS - PRINCIPAL", true, "1321.00.00"},
    {"1328.00.00", u"REMUNERAÇÃO DOS INVESTIMENTOS DO REGIME PRÓPRIO", false, "1300.00.00"},
    {"1328.00.11", u"REMUNERAÇÃO DOS INVESTIMENTOS DO RPPS - PRINCIPAL", true, "1328.00.00"},
    {"1700.00.00", u"TRANSFERÊNCIAS CORRENTES", false, "1000.00.00"},
    {"1713.00.00", u"TRANSFERÊNCIAS DA UNIÃO - SAÚDE", false, "1700.00.00"},
    {"1713.50.01", u"TRANSFERÊNCIAS DO SUS - ATENÇÃO BÁSICA", true, "1713.00.00"},
    {"1721.00.00", u"COTA-PARTE DO FUNDO DE PARTICIPAÇÃO DOS MUNICÍPIOS", false, "1700.00.00"},
    {"1721.01.02", u"COTA-PARTE DO FPM - COTA MENSAL", true, "1721.00.00"},
    {"1722.00.00", u"TRANSFERÊNCIAS DOS ESTADOS", false, "1700.00.00"},
    {"1722.01.01", u"COTA-PARTE DO ICMS", true, "1722.00.00"},
    {"1724.00.00", u"TRANSFERÊNCIAS DO FUNDEB", false, "1700.00.00"},
    {"1724.51.00", u"TRANSFERÊNCIAS DE RECURSOS DO FUNDEB", true, "1724.00.00"},
    {"2000.00.00", u"RECEITAS DE CAPITAL", false, ""},
    {"2421.00.00", u"TRANSFERÊNCIAS DE CONVÊNIOS DOS ESTADOS", false, "2000.00.00"},
    {"2421.01.11", u"CONVÊNIO ESTADUAL - PAVIMENTAÇÃO URBANA", true, "2421.00.00"},
    {"7000.00.00", u"RECEITAS CORRENTES INTRAORÇAMENTÁRIAS", false, ""},
    {"7215.00.00", u"CONTRIBUIÇÃO PATRONAL AO REGIME PRÓPRIO - INTRA", false, "7000.00.00"},
    {"7215.01.11", u"CONTRIBUIÇÃO PATRONAL DO SERVIDOR ATIVO CIVIL - INTRA", true, "7215.00.00"},
    {"91721.01.02", u"DEDUÇÃO DO FPM PARA FORMAÇÃO DO FUNDEB", true, "1721.01.02"},
    {"91722.01.01", u"DEDUÇÃO DO ICMS PARA FORMAÇÃO DO FUNDEB", true, "1722.01.01"},
    {"91328.00.11", u"DEDUÇÃO DA REMUNERAÇÃO DOS INVESTIMENTOS DO RPPS", true, "1328.00.11"},
};

// One funding source accepted for a revenue nature. The parts stay text: "00" and "03" would lose
// their zeros as numbers, and the detail may hold letters.
struct Fonte {
    const char* grupo;
    const char* codigo;
    // Three characters, either digits such as "000" or a form with letters such as "XXX" and
    // "5XX"; it is written unchanged to VINGRUPO.
    const char* detalhe;
};
struct Compatibilidade {
    // A revenue code in the dotted form of kNaturezasReceita; the two arrays are matched by this
    // text alone.
    const char* codre;
    // An initializer_list does not own its elements. These last because they belong to a constant
    // array at namespace scope; assigning a braced list to this member inside a function would
    // leave it dangling.
    std::initializer_list<Fonte> fontes;
};

// Source codes used here come from two tables: 03 is listed in kFontesIndiretaFundos, the others
// in kFontesRecursos. A new source has to be added to one of those lists as well, or the demo
// tables stop agreeing with each other.
const Compatibilidade kCompatibilidades[] = {
    {"1112.02.00", {{"1", "00", "XXX"}}},
    {"1112.04.31", {{"1", "00", "XXX"}}},
    {"1112.04.34", {{"1", "00", "XXX"}}},
    {"1112.50.01", {{"1", "00", "XXX"}}},
    {"1113.03.11", {{"1", "00", "XXX"}}},
    {"1113.05.01", {{"1", "00", "XXX"}}},
    {"1114.51.11", {{"1", "00", "XXX"}}},
    {"1215.01.11", {{"1", "03", "XXX"}}},
    {"1321.00.11", {{"1", "00", "XXX"}, {"1", "02", "000"}, {"1", "03", "000"}, {"1", "14", "000"}}},
    {"1328.00.11", {{"1", "03", "XXX"}}},
    {"1713.50.01", {{"1", "14", "XXX"}}},
    {"1721.01.02", {{"1", "00", "XXX"}, {"1", "01", "000"}, {"1", "02", "000"}}},
    {"1722.01.01", {{"1", "00", "XXX"}, {"1", "01", "000"}, {"1", "02", "000"}}},
    {"1724.51.00", {{"1", "18", "000"}, {"1", "19", "000"}}},
    {"2421.01.11", {{"1", "24", "5XX"}, {"1", "24", "000"}}},
    {"7215.01.11", {{"1", "03", "XXX"}}},
    {"91721.01.02", {{"1", "00", "XXX"}, {"1", "01", "000"}}},
    {"91722.01.01", {{"1", "00", "XXX"}, {"1", "01", "000"}}},
};

}  // namespace

// The message is kept twice: as UTF-8 in the base class, for handlers that only know what(), and
// as a QString for message(), which needs no conversion back.
ErroTabelaTce::ErroTabelaTce(const QString& arquivo, const QString& message)
    : std::runtime_error(message.toStdString()), arquivo_(arquivo), message_(message) {}

// An empty result covers both a folder that can't be opened and a name that isn't there, so a
// caller who must tell them apart should use CarregaTabela and its error. The folder is released
// on return; the path says only what stood there at that moment.
QString LocalizaArquivo(const QString& Pasta, const QString& Nome) {
    compartilhada::Pasta pasta;
    if (compartilhada::Pasta::abre(Pasta, pasta) != 0) return QString();
    // The name as it is spelled in the folder, which may differ in case from Nome; the path is
    // built from it because on a case-sensitive file system the requested spelling might not open.
    const QString nome = pasta.localiza(Nome);
    return nome.isEmpty() ? QString() : QDir(Pasta).filePath(nome);
}

namespace {

// The table through the held folder; `pasta` names the folder in messages.
void carrega(ds::ClientDataset& Dataset, const compartilhada::Pasta& aberta, const QString& pasta,
             const QString& Nome, const QStringList& Campos) {
    // From here on nome is the spelling found on disk, while Nome is what the caller asked for and
    // what the exception carries as its file. The dataset is not touched until the bytes have been
    // read, so a missing or unreadable file leaves it as it was.
    const QString nome = aberta.localiza(Nome);
    if (nome.isEmpty())
        throw ErroTabelaTce(
            Nome, QStringLiteral("Tabela do TCE \"%1\" não encontrada na pasta \"%2\".").arg(Nome, pasta));
    QByteArray bytes;
    // Reads through the folder already held open instead of by path, so the file comes from the
    // same folder in which the name was found. Zero means success; another value is turned into
    // words by motivoLeitura, which gets the same limit so it can quote it.
    const int erro = aberta.le(nome, kTamanhoMaximo, bytes);
    if (erro != 0)
        throw ErroTabelaTce(Nome, QStringLiteral("Tabela do TCE \"%1\" da pasta \"%2\" não foi lida: %3.")
                                      .arg(nome, pasta, compartilhada::motivoLeitura(erro, kTamanhoMaximo)));
    const QString caminho = aberta.caminhoDe(nome);
    // Parser errors are rewrapped so that callers handle one exception type and the user sees
    // which table and folder failed, with the parser's own text at the end.
    try {
        Dataset.loadFromBytes(bytes, caminho);
    } catch (const ds::DatasetError& e) {
        throw ErroTabelaTce(Nome,
                            QStringLiteral("Tabela do TCE \"%1\" da pasta \"%2\" vazia ou corrompida: %3")
                                .arg(Nome, pasta, e.message()));
    }
    // The content came from memory, so the dataset is told here which file it stands for.
    Dataset.setFileName(caminho);
    // Checking at load time lets callers use fieldByName on these names without a test of their
    // own. The first absent field ends the check; an empty list accepts any table that parses.
    for (const QString& campo : Campos)
        if (Dataset.fieldIndex(campo) < 0) {
            // Closed before throwing, so a caller that catches the error is not left with an open
            // table of the wrong shape.
            Dataset.close();
            throw ErroTabelaTce(Nome,
                                QStringLiteral("Tabela do TCE \"%1\" da pasta \"%2\" sem o campo \"%3\".")
                                    .arg(Nome, pasta, campo));
        }
}

}  // namespace

// Opens the folder for this one load. For several tables of one folder, the overload that takes an
// open Pasta avoids opening it again each time.
void CarregaTabela(ds::ClientDataset& Dataset, const QString& Pasta, const QString& Nome,
                   const QStringList& Campos) {
    compartilhada::Pasta pasta;
    // abre gives 0 on success and otherwise an errno value. With ENOENT the reason stays empty,
    // because "não encontrada" already says it; other errors add a colon and their cause after the
    // folder's name.
    if (const int erro = compartilhada::Pasta::abre(Pasta, pasta)) {
        // A link in the folder's place is told as the folder's fault, not the file's.
        const QString motivo = erro == ENOENT ? QString()
                                              : QStringLiteral(": ") + compartilhada::motivoLeitura(
                                                                           erro == ELOOP ? ENOTDIR : erro, 0);
        throw ErroTabelaTce(Nome, QStringLiteral("Tabela do TCE \"%1\" não encontrada na pasta \"%2\"%3.")
                                      .arg(Nome, nomePasta(Pasta), motivo));
    }
    carrega(Dataset, pasta, nomePasta(Pasta), Nome, Campos);
}

// nullopt and an empty set mean different things to VerificaContaTce: nullopt switches the chart
// check off, while an empty set makes each well-formed code fall outside the chart. An empty
// Pasta, a folder that can't be opened and a folder without the file all give nullopt.
std::optional<QSet<QString>> ContasDoArquivoPlano(const QString& Pasta) {
    if (Pasta.isEmpty() || LocalizaArquivo(Pasta, kPlanoContas).isEmpty()) return std::nullopt;
    ds::ClientDataset plano(QStringLiteral("CdsPlanoTce"));
    // BALCO_TCE is the only column demanded, so a chart file without BALCO or TITULO still serves.
    CarregaTabela(plano, Pasta, kPlanoContas, {QStringLiteral("BALCO_TCE")});
    QSet<QString> contas;
    // Taken once, before the loop: the field reads the current row, so its text changes as the
    // cursor moves.
    ds::Field& tce = plano.fieldByName(QStringLiteral("BALCO_TCE"));
    for (plano.first(); !plano.eof(); plano.next()) {
        const QString conta = ContaTceDoTexto(tce.asString());
        // Rows whose text is not a court account are passed over rather than failing the load. The
        // set also folds repeats, as when several BALCO rows share one BALCO_TCE.
        if (!conta.isEmpty()) contas.insert(conta);
    }
    plano.close();
    return contas;
}

// With the generated chart, "111110100" gives Nenhuma, "1111" gives Formato and "999999999" gives
// ForaDoPlano; when Plano is nullopt the last one gives Nenhuma too, as only the form can be
// judged.
FalhaContaTce VerificaContaTce(const QString& Codigo, const std::optional<QSet<QString>>& Plano) {
    // Must come before the form test: a blank code also yields no account, and would otherwise be
    // reported as Formato.
    if (EstaVazio(Codigo)) return FalhaContaTce::Nenhuma;
    const QString conta = ContaTceDoTexto(Codigo);
    if (conta.isEmpty()) return FalhaContaTce::Formato;
    // Compares the normalised account and not the raw text, because ContasDoArquivoPlano fills the
    // set through the same ContaTceDoTexto.
    if (Plano && !Plano->contains(conta)) return FalhaContaTce::ForaDoPlano;
    return FalhaContaTce::Nenhuma;
}

// Returns a phrase without its subject, to be placed after the code by the caller. Nenhuma gives
// an empty string.
QString DescreveFalhaContaTce(FalhaContaTce Falha) {
    switch (Falha) {
        case FalhaContaTce::Formato:
            return QStringLiteral("não tem os 9 algarismos de uma conta do plano de contas do TCE");
        case FalhaContaTce::ForaDoPlano:
            return QStringLiteral("não é uma conta do plano de contas do TCE (") + kPlanoContas +
                   QStringLiteral(")");
        // Listed instead of a default so that compilers which check enum switches can point here
        // when a new fault is added.
        case FalhaContaTce::Nenhuma:
            break;
    }
    return QString();
}

// The caller keeps the folder open and may load many tables through it. The folder's name in
// messages is taken from the handle itself.
void CarregaTabela(ds::ClientDataset& Dataset, const compartilhada::Pasta& Aberta, const QString& Nome,
                   const QStringList& Campos) {
    carrega(Dataset, Aberta, nomePasta(Aberta.caminho()), Nome, Campos);
}

namespace {

// Organs of the demo municipality (code 9047) as its budget numbers them (the health fund is organ
// 05, the pension institute organ 09), with the court's organ types and their names as the court
// spells them. The neighbour comes first: its organ 2 is of another type, so a look-up that forgets
// the municipality shows.
struct Orgao {
    int municipio;
    const char16_t* nomeMunicipio;
    // Unique only within its municipality: 1 and 2 occur under both 9012 and 9047, so an organ is
    // identified by municipio and codigo together.
    int codigo;
    const char16_t* nome;
    int tipo;
    const char16_t* nomeTipo;
};
// The single source of both organ files, which is what keeps them in agreement. Rows are written
// in array order, so new ones must stay grouped by ascending municipality.
const Orgao kOrgaos[] = {
    {9012, u"VILA DAS PALMEIRAS", 1, u"CÂMARA MUNICIPAL DE VILA DAS PALMEIRAS", 2, u"PODER LEGISLATIVO"},
    {9012, u"VILA DAS PALMEIRAS", 2, u"PREFEITURA MUNICIPAL DE VILA DAS PALMEIRAS", 5,
     u"ADM.INDIRETA - AUTARQUIA"},
    {9047, u"SÃO JOÃO DO PIQUIRI", 1, u"CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", 2, u"PODER LEGISLATIVO"},
    {9047, u"SÃO JOÃO DO PIQUIRI", 2, u"PREFEITURA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", 1, u"PODER EXECUTIVO"},
    {9047, u"SÃO JOÃO DO PIQUIRI", 5, u"FUNDO MUNICIPAL DE SAÚDE DE SÃO JOÃO DO PIQUIRI", 10,
     u"FMS - FUNDO MUNICIPAL DE SAÚDE"},
    {9047, u"SÃO JOÃO DO PIQUIRI", 9, u"INSTITUTO DE PREVIDÊNCIA DOS SERVIDORES DE SÃO JOÃO DO PIQUIRI", 9,
     u"RPPS(REGIME PRÓPRIO DE PREVIDÊNCIA SOCIAL)"},
};

// The court's table of the organs of every municipality, ordered by municipality.
void gravaMunicipioOrgaos(const QString& pasta) {
    ClientDataset d(QStringLiteral("CdsMunicipioOrgaos"));
    d.addField(FieldDef::make(QStringLiteral("codMunicipio"), FieldType::String, 6));
    d.addField(FieldDef::make(QStringLiteral("Municipio"), FieldType::String, 100));
    // Text here, though it is an integer field in the file of GravaTipoOrgao. QString::number adds
    // no zeros, so organ 5 is stored as "5" and not "05".
    d.addField(FieldDef::make(QStringLiteral("CodOrgao"), FieldType::String, 4));
    d.addField(FieldDef::make(QStringLiteral("Orgao"), FieldType::String, 250));
    d.addField(FieldDef::make(QStringLiteral("Tipo"), FieldType::String, 250));
    d.addField(FieldDef::make(QStringLiteral("CodTipoOrgao"), FieldType::String, 2));
    d.createDataSet();
    for (const Orgao& o : kOrgaos)
        d.appendRecord({QString::number(o.municipio), QString::fromUtf16(o.nomeMunicipio),
                        QString::number(o.codigo), QString::fromUtf16(o.nomeTipo), QString::fromUtf16(o.nome),
                        QString::number(o.tipo)});
    salva(d, pasta, kMunicipioOrgaos);
}

// The court's chart of accounts with its correlation: every account of the demo's court chart,
// analytic and synthetic, named by itself on both sides.
void gravaPlanoContas(const QString& pasta) {
    ClientDataset d(QStringLiteral("CdsPlano"));
    d.addField(FieldDef::make(QStringLiteral("BALCO"), FieldType::String, 20));
    d.addField(FieldDef::make(QStringLiteral("BALCO_TCE"), FieldType::String, 20));
    d.addField(FieldDef::make(QStringLiteral("TITULO"), FieldType::String, 150));
    d.createDataSet();
    // The map is sorted by code, so the file runs 100000000, 110000000, 111000000 and so on, each
    // parent ahead of its children. An analytic account can equal one of its own prefixes:
    // 621100000 cut at four digits and refilled with zeros is itself, and emplace then keeps the
    // title already stored.
    for (const auto& [codigo, titulo] : ContasPlanoTce()) d.appendRecord({codigo, codigo, titulo});
    salva(d, pasta, kPlanoContas);
}

}  // namespace

// The folder comes first because the writers below expect it. Tables are written one after
// another, and an exception stops the rest while those already saved stay on disk.
void GravaTabelasTce(const QString& Pasta) {
    criaPasta(Pasta);

    // Code 03 is absent on purpose of the split: it belongs to the next table, and no code appears
    // in both.
    gravaCodigos(Pasta, kFontesRecursos, 2,
                 {{"00", u"RECURSOS ORDINÁRIOS"},
                  {"01", u"RECEITAS DE IMPOSTOS E DE TRANSFERÊNCIAS DE IMPOSTOS - EDUCAÇÃO"},
                  {"02", u"RECEITAS DE IMPOSTOS E DE TRANSFERÊNCIAS DE IMPOSTOS - SAÚDE"},
                  {"04", u"CONTRIBUIÇÃO DE INTERVENÇÃO NO DOMÍNIO ECONÔMICO - CIDE"},
                  {"05", u"CONTRIBUIÇÃO PARA O CUSTEIO DA ILUMINAÇÃO PÚBLICA"},
                  {"10", u"TRANSFERÊNCIAS DO SALÁRIO-EDUCAÇÃO"},
                  {"12", u"OUTRAS TRANSFERÊNCIAS DO FNDE"},
                  {"13", u"TRANSFERÊNCIAS DE CONVÊNIOS - EDUCAÇÃO"},
                  {"14", u"TRANSFERÊNCIAS DO SISTEMA ÚNICO DE SAÚDE - SUS"},
                  {"15", u"TRANSFERÊNCIAS DE CONVÊNIOS - SAÚDE"},
                  {"16", u"TRANSFERÊNCIAS DO FUNDO NACIONAL DE ASSISTÊNCIA SOCIAL"},
                  {"17", u"TRANSFERÊNCIAS DE CONVÊNIOS - ASSISTÊNCIA SOCIAL"},
                  {"18", u"TRANSFERÊNCIAS DO FUNDEB - REMUNERAÇÃO DO MAGISTÉRIO"},
                  {"19", u"TRANSFERÊNCIAS DO FUNDEB - OUTRAS DESPESAS"},
                  {"20", u"ROYALTIES E COMPENSAÇÕES FINANCEIRAS"},
                  {"21", u"TRANSFERÊNCIAS DE CONVÊNIOS - OUTROS"},
                  {"22", u"OPERAÇÕES DE CRÉDITO INTERNAS"},
                  {"23", u"OPERAÇÕES DE CRÉDITO EXTERNAS"},
                  {"24", u"TRANSFERÊNCIAS DE CONVÊNIOS - INFRAESTRUTURA"},
                  {"25", u"ALIENAÇÃO DE BENS"},
                  {"26", u"OUTRAS TRANSFERÊNCIAS DA UNIÃO"},
                  {"27", u"OUTRAS TRANSFERÊNCIAS DO ESTADO"},
                  {"28", u"MULTAS DE TRÂNSITO"},
                  {"29", u"RECURSOS DE DOAÇÕES"},
                  {"30", u"TAXAS PELO EXERCÍCIO DO PODER DE POLÍCIA"},
                  {"31", u"OUTROS RECURSOS VINCULADOS"}});
    gravaCodigos(Pasta, kFontesIndiretaFundos, 2,
                 {{"03", u"CONTRIBUIÇÃO PARA O REGIME PRÓPRIO DE PREVIDÊNCIA SOCIAL"},
                  {"50", u"RECURSOS PRÓPRIOS DA ADMINISTRAÇÃO INDIRETA"},
                  {"51", u"RECURSOS PRÓPRIOS DOS FUNDOS ESPECIAIS"},
                  {"70", u"TAXA DE ADMINISTRAÇÃO DO RPPS"},
                  {"71", u"APORTES PARA COBERTURA DO DÉFICIT ATUARIAL"},
                  {"80", u"RECURSOS DE CONSÓRCIOS PÚBLICOS"},
                  {"81", u"TRANSFERÊNCIAS A CONSÓRCIOS PÚBLICOS"},
                  {"82", u"RECURSOS DE EMPRESAS ESTATAIS DEPENDENTES"},
                  {"88", u"RECURSOS EXTRAORÇAMENTÁRIOS"},
                  {"89", u"DEPÓSITOS JUDICIAIS"},
                  {"90", u"OUTROS RECURSOS NÃO VINCULADOS DA INDIRETA"},
                  {"91", u"RECURSOS DO FUNDO MUNICIPAL DE SAÚDE"},
                  {"92", u"RECURSOS DO FUNDO MUNICIPAL DE ASSISTÊNCIA SOCIAL"},
                  {"93", u"RECURSOS DO FUNDO MUNICIPAL DA CRIANÇA E DO ADOLESCENTE"},
                  {"94", u"RECURSOS DE OUTROS FUNDOS MUNICIPAIS"}});
    gravaCodigos(Pasta, kFuncao, 2,
                 {{"01", u"LEGISLATIVA"},
                  {"02", u"JUDICIÁRIA"},
                  {"03", u"ESSENCIAL À JUSTIÇA"},
                  {"04", u"ADMINISTRAÇÃO"},
                  {"05", u"DEFESA NACIONAL"},
                  {"06", u"SEGURANÇA PÚBLICA"},
                  {"07", u"RELAÇÕES EXTERIORES"},
                  {"08", u"ASSISTÊNCIA SOCIAL"},
                  {"09", u"PREVIDÊNCIA SOCIAL"},
                  {"10", u"SAÚDE"},
                  {"11", u"TRABALHO"},
                  {"12", u"EDUCAÇÃO"},
                  {"13", u"CULTURA"},
                  {"14", u"DIREITOS DA CIDADANIA"},
                  {"15", u"URBANISMO"},
                  {"16", u"HABITAÇÃO"},
                  {"17", u"SANEAMENTO"},
                  {"18", u"GESTÃO AMBIENTAL"},
                  {"19", u"CIÊNCIA E TECNOLOGIA"},
                  {"20", u"AGRICULTURA"},
                  {"21", u"ORGANIZAÇÃO AGRÁRIA"},
                  {"22", u"INDÚSTRIA"},
                  {"23", u"COMÉRCIO E SERVIÇOS"},
                  {"24", u"COMUNICAÇÕES"},
                  {"25", u"ENERGIA"},
                  {"26", u"TRANSPORTE"},
                  {"27", u"DESPORTO E LAZER"},
                  {"28", u"ENCARGOS ESPECIAIS"},
                  {"99", u"RESERVA DE CONTINGÊNCIA"}});
    // The one list with three-digit codes, hence the width of 3; "031" and "032" need their
    // leading zero to keep that length.
    gravaCodigos(Pasta, kSubFuncao, 3,
                 {{"031", u"AÇÃO LEGISLATIVA"},
                  {"032", u"CONTROLE EXTERNO"},
                  {"122", u"ADMINISTRAÇÃO GERAL"},
                  {"123", u"ADMINISTRAÇÃO FINANCEIRA"},
                  {"124", u"CONTROLE INTERNO"},
                  {"126", u"TECNOLOGIA DA INFORMAÇÃO"},
                  {"128", u"FORMAÇÃO DE RECURSOS HUMANOS"},
                  {"131", u"COMUNICAÇÃO SOCIAL"},
                  {"241", u"ASSISTÊNCIA AO IDOSO"},
                  {"243", u"ASSISTÊNCIA À CRIANÇA E AO ADOLESCENTE"},
                  {"244", u"ASSISTÊNCIA COMUNITÁRIA"},
                  {"271", u"PREVIDÊNCIA BÁSICA"},
                  {"272", u"PREVIDÊNCIA DO REGIME ESTATUTÁRIO"},
                  {"301", u"ATENÇÃO BÁSICA"},
                  {"302", u"ASSISTÊNCIA HOSPITALAR E AMBULATORIAL"},
                  {"303", u"SUPORTE PROFILÁTICO E TERAPÊUTICO"},
                  {"304", u"VIGILÂNCIA SANITÁRIA"},
                  {"305", u"VIGILÂNCIA EPIDEMIOLÓGICA"},
                  {"361", u"ENSINO FUNDAMENTAL"},
                  {"362", u"ENSINO MÉDIO"},
                  {"365", u"EDUCAÇÃO INFANTIL"},
                  {"366", u"EDUCAÇÃO DE JOVENS E ADULTOS"},
                  {"367", u"EDUCAÇÃO ESPECIAL"},
                  {"392", u"DIFUSÃO CULTURAL"},
                  {"451", u"INFRAESTRUTURA URBANA"},
                  {"452", u"SERVIÇOS URBANOS"},
                  {"482", u"HABITAÇÃO URBANA"},
                  {"512", u"SANEAMENTO BÁSICO URBANO"},
                  {"541", u"PRESERVAÇÃO E CONSERVAÇÃO AMBIENTAL"},
                  {"606", u"EXTENSÃO RURAL"},
                  {"782", u"TRANSPORTE RODOVIÁRIO"},
                  {"812", u"DESPORTO COMUNITÁRIO"},
                  {"841", u"REFINANCIAMENTO DA DÍVIDA INTERNA"},
                  {"843", u"SERVIÇO DA DÍVIDA INTERNA"},
                  {"845", u"OUTRAS TRANSFERÊNCIAS"},
                  {"846", u"OUTROS ENCARGOS ESPECIAIS"},
                  {"999", u"RESERVA DE CONTINGÊNCIA"}});

    {
        ClientDataset d(QStringLiteral("CdsPesqRec"));
        d.addField(FieldDef::make(QStringLiteral("CODIGO"), FieldType::String, 15));
        d.addField(FieldDef::make(QStringLiteral("ESPECIFICACAO"), FieldType::String, 100));
        // Wide enough for the two words written below, nine characters each.
        d.addField(FieldDef::make(QStringLiteral("TIPO"), FieldType::String, 10));
        d.addField(FieldDef::make(QStringLiteral("SUPERIOR"), FieldType::String, 15));
        d.createDataSet();
        for (const Receita& r : kNaturezasReceita)
            d.appendRecord({QString::fromLatin1(r.codigo), QString::fromUtf16(r.especificacao),
                            r.analitica ? QStringLiteral("Analítica") : QStringLiteral("Sintética"),
                            QString::fromLatin1(r.superior)});
        salva(d, Pasta, kReceitas);
    }

    {
        // A master table with a nested one: each row is a revenue code, and its FONTEDADOS field
        // holds a small dataset with the sources it accepts.
        ClientDataset d(QStringLiteral("CdsFRitem"));
        d.addField(FieldDef::make(QStringLiteral("CODRE"), FieldType::String, 11));
        // The child fields are put in place before the definition is added and the dataset
        // created, since together they give the layout of the nested rows.
        FieldDef fontes = FieldDef::make(QStringLiteral("FONTEDADOS"), FieldType::DataSet);
        fontes.children.push_back(FieldDef::make(QStringLiteral("FONGRUPO"), FieldType::String, 2));
        fontes.children.push_back(FieldDef::make(QStringLiteral("FONCODIGO"), FieldType::String, 2));
        fontes.children.push_back(FieldDef::make(QStringLiteral("VINGRUPO"), FieldType::String, 3));
        d.addField(fontes);
        d.createDataSet();
        for (const Compatibilidade& c : kCompatibilidades) {
            // Uses append and post instead of appendRecord, because the nested rows have to be
            // added while the master row is still being edited.
            d.append();
            d.fieldByName(QStringLiteral("CODRE")).setAsString(QString::fromLatin1(c.codre));
            // Fetched again for each row, as it stands for the nested rows of the current one. It
            // is only borrowed from the field and must not be deleted here.
            ClientDataset* itens = d.fieldByName(QStringLiteral("FONTEDADOS")).nestedDataset();
            // For 1321.00.11 this adds four rows under one master row: 1/00/XXX, 1/02/000,
            // 1/03/000 and 1/14/000.
            for (const Fonte& f : c.fontes)
                itens->appendRecord({QString::fromLatin1(f.grupo), QString::fromLatin1(f.codigo),
                                     QString::fromLatin1(f.detalhe)});
            // The nested dataset has a change log of its own, merged here before the master row is
            // posted; salva makes that call only on the outer dataset.
            itens->mergeChangeLog();
            d.post();
        }
        salva(d, Pasta, kValidaFonteRec);
    }
    gravaMunicipioOrgaos(Pasta);
    gravaPlanoContas(Pasta);
}

// Kept apart from GravaTabelasTce because this file lives in the data folder and not with the
// table definitions, so it makes its own folder. All six rows of kOrgaos are written, with the
// codes as integers.
void GravaTipoOrgao(const QString& Pasta) {
    criaPasta(Pasta);
    ClientDataset d(QStringLiteral("CdsEnt"));
    d.addField(FieldDef::make(QStringLiteral("CodMunicipio"), FieldType::Integer));
    d.addField(FieldDef::make(QStringLiteral("Municipio"), FieldType::String, 100));
    d.addField(FieldDef::make(QStringLiteral("CodOrgao"), FieldType::Integer));
    d.addField(FieldDef::make(QStringLiteral("Orgao"), FieldType::String, 250));
    d.addField(FieldDef::make(QStringLiteral("CodTipoOrgao"), FieldType::Integer));
    d.addField(FieldDef::make(QStringLiteral("TipoOrgao"), FieldType::String, 250));
    d.createDataSet();
    for (const Orgao& o : kOrgaos)
        d.appendRecord({o.municipio, QString::fromUtf16(o.nomeMunicipio), o.codigo,
                        QString::fromUtf16(o.nome), o.tipo, QString::fromUtf16(o.nomeTipo)});
    salva(d, Pasta, kTipoOrgao);
}

}  // namespace tabelas_tce
