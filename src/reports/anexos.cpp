#include "reports/anexos.h"

#include "app/screen_registry.h"
#include "app/windows/aguarde_vista.h"
#include "common/conversion_error.h"
#include "common/frm_pesquisar.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/suite_settings.h"
#include "data/version_routines.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/work_pulse.h"
#include "platform/db/connection.h"
#include "platform/widgets/dialogs.h"
#include "registration/entidade.h"
#include "registration/vinculo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString CR = QStringLiteral("\r");
const QString DQ = QStringLiteral("\"");
const QString Atencao = QStringLiteral("Atenção");

QString u8(const char* texto) {
    return QString::fromUtf8(texto);
}

// An edit that turns what is typed into upper case.
void Maiusculo(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo == texto) return;
        const int cursor = edit->cursorPosition();
        const QSignalBlocker bloqueio(edit);
        edit->setText(maiusculo);
        edit->setCursorPosition(cursor);
    });
}

void SoDigitos(QLineEdit* edit) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

}  // namespace

// =============================================================================================
// Report registry and the vínculo filter.

QString RETORNA_FILTRO(const QString& X, const QString& VinGrupo, const QString& VinCodigo) {
    QString filtro;
    if (!VinGrupo.trimmed().isEmpty())
        filtro += QStringLiteral(" AND ") + X + QStringLiteral(".VINGRUPO=") + TextoSql(VinGrupo);
    if (!VinCodigo.trimmed().isEmpty())
        filtro += QStringLiteral(" AND ") + X + QStringLiteral(".VINCODIGO=") + TextoSql(VinCodigo);
    return filtro;
}

RegistroRelatoriosAnexos& RegistroRelatoriosAnexos::instancia() {
    static RegistroRelatoriosAnexos registro;
    return registro;
}

void RegistroRelatoriosAnexos::registra(const QString& classe, FabricaRelatorioAnexo fabrica) {
    fabricas_[classe] = std::move(fabrica);
}

void RegistroRelatoriosAnexos::remove(const QString& classe) {
    fabricas_.erase(classe);
}

bool RegistroRelatoriosAnexos::existe(const QString& classe) const {
    return fabricas_.count(classe) > 0;
}

FabricaRelatorioAnexo RegistroRelatoriosAnexos::fabrica(const QString& classe) const {
    const auto it = fabricas_.find(classe);
    return it == fabricas_.end() ? FabricaRelatorioAnexo() : it->second;
}

std::unique_ptr<RelatorioAnexo> RegistroRelatoriosAnexos::cria(const QString& classe) const {
    const auto it = fabricas_.find(classe);
    if (it == fabricas_.end() || !it->second) return nullptr;
    return it->second();
}

// =============================================================================================
// Dispatch tables.

namespace {

ItemAnexo sub(const char* legenda, const char* classe, const char* digitacao = "") {
    return {u8(legenda), AcaoAnexo::SubAnexo, QString::fromLatin1(classe), QString::fromLatin1(digitacao)};
}
ItemAnexo aviso(const char* legenda, AcaoAnexo acao) {
    return {u8(legenda), acao, {}, {}};
}
ItemAnexo item(const char* legenda, AcaoAnexo acao, const char* classe) {
    return {u8(legenda), acao, QString::fromLatin1(classe), {}};
}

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

std::vector<ItemAnexo> itensLRF() {
    return {
        item("Dados para Digitação Receita", AcaoAnexo::Lrf, "TLrfSimplesReceita"),
        item("Dados pra Digitação Despesa", AcaoAnexo::Lrf, "TLrfSimplesDespesa"),
    };
}

}  // namespace

const std::vector<ItemAnexo>& ItensAnexos(AbaAnexos aba) {
    static const std::vector<ItemAnexo> ins = itensINS();
    static const std::vector<ItemAnexo> bal = itensBAL();
    static const std::vector<ItemAnexo> lrf = itensLRF();
    switch (aba) {
        case AbaAnexos::INS:
            return ins;
        case AbaAnexos::BAL:
            return bal;
        case AbaAnexos::LRF:
            break;
    }
    return lrf;
}

std::optional<AvisoAnexo> AvisoDoItem(const ItemAnexo& item) {
    const QString cancelada = u8("Impressão Cancelada!");
    switch (item.acao) {
        case AcaoAnexo::AvisoZUV:
            return AvisoAnexo{u8("Este Relatório esta disponivel Somente no ZUV!"),
                              u8("Este Relatório esta disponivel no ZUV!") + CR + cancelada};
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
        default:
            return std::nullopt;
    }
}

// =============================================================================================
// Run parameters.

QString CodigoEntidade(const QString& texto) {
    return QString::number(StrToInt(CompletaZeros(texto, 4)));
}

void CalculaPeriodo(const EscolhaAnexos& e, ParametrosAnexos& p) {
    if (e.aba == AbaAnexos::LRF) {
        p.MesATU.clear();
        p.DataIni.clear();
        p.DataFim.clear();
        return;
    }
    p.MesATU = e.textoMes.left(2);
    const QString mm = CompletaZeros(p.MesATU, 2);
    p.DataIni = QStringLiteral("01.") + mm + QStringLiteral(".") + e.exercicio;
    const int dias = UltimoDiaMes(StrToInt(mm), StrToInt(e.exercicio));
    p.DataFim = InteiroComZeros(dias, 2) + QStringLiteral(".") + mm + QStringLiteral(".") + e.exercicio;
}

QString DataAssinatura(const EscolhaAnexos& e) {
    const QString de = QStringLiteral(" de ");
    if (!e.ultimaData)
        return QString::number(e.hoje.day()) + de + NomeMes(QString::number(e.hoje.month())) + de +
               QString::number(e.hoje.year());
    QString mm;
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
    const int dias = DiasDoMes(QStringLiteral("01/") + mm + QStringLiteral("/") + e.exercicio);
    return InteiroComZeros(dias, 2) + de + NomeMes(mm) + de + e.exercicio;
}

// =============================================================================================
// Signatures.

QString AssinaturasEntidade::Sufixo(PosicaoAssinatura p) {
    switch (p) {
        case PosicaoAssinatura::ESQ:
            return QStringLiteral("ESQUERDA");
        case PosicaoAssinatura::CEN:
            return QStringLiteral("CENTRO");
        case PosicaoAssinatura::DIR:
            break;
    }
    return QStringLiteral("DIREITA");
}

const QStringList& AssinaturasEntidade::Papeis() {
    static const QStringList papeis{QString(),
                                    QStringLiteral("AUTORIDADE"),
                                    QStringLiteral("CONTADOR"),
                                    QStringLiteral("TESOUREIRO"),
                                    QStringLiteral("AUTORIZADOR DE DESPESA"),
                                    u8("SECRETÁRIO DE FINANÇAS")};
    return papeis;
}

QString AssinaturasEntidade::NormalizaCodigo(const QString& codigo) {
    return CodigoEntidade(codigo);
}

QString AssinaturasEntidade::arquivo() const {
    return Retorna_Caminho(QStringLiteral("D")) + QStringLiteral("ASSINATURA_RELATORIO.XML");
}

QString AssinaturasEntidade::RotuloEmpresa(const QString& codigo) {
    if (codigo != QLatin1String("0")) {
        dm_.CdsAux.close();
        dm_.CdsAux.setCommandText(QStringLiteral("SELECT * FROM TABEMPRESA WHERE EMPRESA = ") +
                                  TextoSql(codigo));
        dm_.CdsAux.open();
        const bool achou = !dm_.CdsAux.isEmpty();
        const QString nome = achou ? dm_.CdsAux.fieldByName(QStringLiteral("NOME")).asString() : QString();
        dm_.CdsAux.close();
        if (achou) return QStringLiteral(" Empresa: ") + codigo + QStringLiteral(" - ") + nome;
    }
    return QStringLiteral(" Empresa: ") + codigo + QStringLiteral(" - Consolidado. ");
}

void AssinaturasEntidade::PreparaArquivo() {
    ds::ClientDataset& cds = dm_.CdsAssinatura;
    cds.setFiltered(false);
    cds.setFilter(QString());
    cds.close();
    const QString f = arquivo();
    cds.setFileName(f);
    if (QFileInfo::exists(f)) return;
    cds.createDataSet();
    cds.emptyDataSet();
    cds.saveToFile(f, ds::PacketFormat::Binary);
    cds.close();
}

std::optional<BlocosAssinatura> AssinaturasEntidade::Carrega(const QString& codigo) {
    ds::ClientDataset& cds = dm_.CdsAssinatura;
    cds.open();
    if (!cds.locate(QStringLiteral("COD_EMPRESA"), codigo)) return std::nullopt;
    BlocosAssinatura blocos;
    for (int i = 0; i < 3; ++i) {
        const QString s = Sufixo(PosicaoAssinatura(i));
        BlocoAssinatura& b = blocos[size_t(i)];
        b.faz = cds.fieldByName(QStringLiteral("FAZ_") + s).asBoolean();
        b.nome = cds.fieldByName(QStringLiteral("NOME_") + s).asString();
        b.cargo = cds.fieldByName(QStringLiteral("CARGO_") + s).asString();
        b.cpf = cds.fieldByName(QStringLiteral("CPF_") + s).asString();
        b.tipo = cds.fieldByName(QStringLiteral("TIPO_") + s).asInteger();
    }
    return blocos;
}

std::optional<BlocoAssinatura> AssinaturasEntidade::DoPapel(const QString& codigo, const QString& papel) {
    static const std::map<QString, QString> prefixos{
        {QStringLiteral("AUTORIDADE"), QStringLiteral("AUTORID")},
        {QStringLiteral("CONTADOR"), QStringLiteral("CONT")},
        {QStringLiteral("TESOUREIRO"), QStringLiteral("TESOU")},
        {QStringLiteral("AUTORIZADOR DE DESPESA"), QStringLiteral("ORDENA")},
        {u8("SECRETÁRIO DE FINANÇAS"), QStringLiteral("FINAN")}};
    const auto it = prefixos.find(papel);
    if (it == prefixos.end()) return std::nullopt;
    ds::ClientDataset& aux = dm_.CdsAux;
    aux.close();
    aux.setCommandText(QStringLiteral("SELECT * FROM TABEMPRESA WHERE EMPRESA = ") + TextoSql(codigo));
    aux.open();
    if (aux.isEmpty()) {
        aux.close();
        return std::nullopt;
    }
    const QString& p = it->second;
    const QString cargo = p == QLatin1String("CONT") ? p + QStringLiteral("ADOR") : p;
    BlocoAssinatura b;
    b.nome = aux.fieldByName(QStringLiteral("NOME_") + p).asString();
    b.cargo = aux.fieldByName(QStringLiteral("CARGO_") + cargo).asString();
    b.cpf = aux.fieldByName(QStringLiteral("CPF_") + p).asString();
    aux.close();
    return b;
}

void AssinaturasEntidade::Grava(const QString& codigo, const BlocosAssinatura& blocos) {
    ds::ClientDataset& cds = dm_.CdsAssinatura;
    cds.open();
    if (cds.locate(QStringLiteral("COD_EMPRESA"), codigo))
        cds.edit();
    else
        cds.append();
    cds.fieldByName(QStringLiteral("COD_EMPRESA")).setAsString(codigo);
    for (int i = 0; i < 3; ++i) {
        const QString s = Sufixo(PosicaoAssinatura(i));
        const BlocoAssinatura& b = blocos[size_t(i)];
        cds.fieldByName(QStringLiteral("FAZ_") + s).setAsBoolean(b.faz);
        cds.fieldByName(QStringLiteral("NOME_") + s).setAsString(b.nome);
        cds.fieldByName(QStringLiteral("CARGO_") + s).setAsString(b.cargo);
        cds.fieldByName(QStringLiteral("CPF_") + s).setAsString(b.cpf);
        cds.fieldByName(QStringLiteral("TIPO_") + s).setAsInteger(b.tipo);
    }
    cds.post();
    cds.mergeChangeLog();
    cds.saveToFile(arquivo(), ds::PacketFormat::Binary);
}

TFDefineAssina::TFDefineAssina(TDM& dm, QWidget* owner) : QDialog(owner), dm_(dm), assinaturas_(dm) {
    setObjectName(QStringLiteral("TFDefineAssina"));
    const QString titulo = u8("Definições de Assinaturas para os Relatórios");
    setWindowTitle(titulo);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QVBoxLayout(this);
    auto* banner = new QLabel(titulo, this);
    QFont fonte = banner->font();
    fonte.setBold(true);
    fonte.setPointSizeF(fonte.pointSizeF() * 1.3);
    banner->setFont(fonte);
    layout->addWidget(banner);
    LabEMP = new QLabel(this);
    LabEMP->setObjectName(QStringLiteral("LabEMP"));
    layout->addWidget(LabEMP);

    const char* titulos[] = {"Assinatura da Esquerda", "Assinatura do Centro", "Assinatura da Direita"};
    const char* codigos[] = {"ESQ", "CEN", "DIR"};
    for (int i = 0; i < 3; ++i) {
        const QString c = QString::fromLatin1(codigos[i]);
        auto* caixa = new QGroupBox(QString::fromLatin1(titulos[i]), this);
        auto* grade = new QGridLayout(caixa);
        auto* check = new QCheckBox(QStringLiteral("Mostrar Assinatura no Relatorio"), caixa);
        check->setObjectName(QStringLiteral("Check") + c);
        check->setChecked(true);
        auto* tipo = new QComboBox(caixa);
        tipo->setObjectName(QStringLiteral("ComboTipo") + c);
        tipo->addItems(AssinaturasEntidade::Papeis());
        auto novoEdit = [&](const QString& nome, int tamanho) {
            auto* e = new QLineEdit(caixa);
            e->setObjectName(nome + c);
            e->setMaxLength(tamanho);
            Maiusculo(e);
            return e;
        };
        QLineEdit* nome = novoEdit(QStringLiteral("EdtNome"), 200);
        QLineEdit* cargo = novoEdit(QStringLiteral("EdtCargo"), 200);
        QLineEdit* cpf = novoEdit(QStringLiteral("EdtCpf"), 20);
        grade->addWidget(check, 0, 0, 1, 2);
        grade->addWidget(new QLabel(QStringLiteral("Redefinir para:"), caixa), 1, 0);
        grade->addWidget(tipo, 1, 1);
        grade->addWidget(new QLabel(QStringLiteral("Nome:"), caixa), 2, 0);
        grade->addWidget(nome, 2, 1);
        grade->addWidget(new QLabel(QStringLiteral("Cargo:"), caixa), 3, 0);
        grade->addWidget(cargo, 3, 1);
        grade->addWidget(new QLabel(QStringLiteral("CPF:"), caixa), 4, 0);
        grade->addWidget(cpf, 4, 1);
        layout->addWidget(caixa);

        const auto pos = PosicaoAssinatura(i);
        switch (pos) {
            case PosicaoAssinatura::ESQ:
                CheckESQ = check, ComboTipoESQ = tipo, EdtNomeESQ = nome, EdtCargoESQ = cargo,
                EdtCpfESQ = cpf;
                break;
            case PosicaoAssinatura::CEN:
                CheckCEN = check, ComboTipoCEN = tipo, EdtNomeCEN = nome, EdtCargoCEN = cargo,
                EdtCpfCEN = cpf;
                break;
            case PosicaoAssinatura::DIR:
                CheckDIR = check, ComboTipoDIR = tipo, EdtNomeDIR = nome, EdtCargoDIR = cargo,
                EdtCpfDIR = cpf;
                break;
        }
        // ComboTipoESQChange, ComboTipoCENChange, ComboTipoDIRChange
        connect(tipo, &QComboBox::currentIndexChanged, this,
                [this, pos, tipo](int) { RedefineAssinatura(pos, tipo->currentText()); });
    }

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    RzBitBtn3 = new QPushButton(QStringLiteral("Fechar"), this);
    RzBitBtn3->setObjectName(QStringLiteral("RzBitBtn3"));
    BtnConfirma = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirma->setObjectName(QStringLiteral("BtnConfirma"));
    botoes->addWidget(RzBitBtn3);
    botoes->addWidget(BtnConfirma);
    layout->addLayout(botoes);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TFDefineAssina::RzBitBtn3Click);
    connect(BtnConfirma, &QPushButton::clicked, this, &TFDefineAssina::BtnConfirmaClick);
}

void TFDefineAssina::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

TFDefineAssina::Painel TFDefineAssina::painel(PosicaoAssinatura p) const {
    switch (p) {
        case PosicaoAssinatura::ESQ:
            return {CheckESQ, ComboTipoESQ, EdtNomeESQ, EdtCargoESQ, EdtCpfESQ};
        case PosicaoAssinatura::CEN:
            return {CheckCEN, ComboTipoCEN, EdtNomeCEN, EdtCargoCEN, EdtCpfCEN};
        case PosicaoAssinatura::DIR:
            break;
    }
    return {CheckDIR, ComboTipoDIR, EdtNomeDIR, EdtCargoDIR, EdtCpfDIR};
}

void TFDefineAssina::FormShow() {
    VarCodEMP = AssinaturasEntidade::NormalizaCodigo(VarCodEMP);
    LabEMP->setText(assinaturas_.RotuloEmpresa(VarCodEMP));
    assinaturas_.PreparaArquivo();
    CarregaAssinatura(std::nullopt);
}

void TFDefineAssina::mostra(PosicaoAssinatura p, const BlocoAssinatura& b, bool comTipo) {
    const Painel w = painel(p);
    w.check->setChecked(b.faz);
    w.nome->setText(b.nome);
    w.cargo->setText(b.cargo);
    w.cpf->setText(b.cpf);
    if (comTipo) {
        const QSignalBlocker bloqueio(w.tipo);
        w.tipo->setCurrentIndex(b.tipo >= 0 && b.tipo < w.tipo->count() ? b.tipo : 0);
    }
}

void TFDefineAssina::CarregaAssinatura(std::optional<PosicaoAssinatura> P) {
    const std::optional<BlocosAssinatura> blocos = assinaturas_.Carrega(VarCodEMP);
    for (int i = 0; i < 3; ++i) {
        const auto p = PosicaoAssinatura(i);
        if (P && *P != p) continue;
        mostra(p, blocos ? (*blocos)[size_t(i)] : BlocoAssinatura{}, !P);
    }
}

void TFDefineAssina::RedefineAssinatura(PosicaoAssinatura P, const QString& papel) {
    if (papel.isEmpty()) {
        CarregaAssinatura(P);
        return;
    }
    const std::optional<BlocoAssinatura> b = assinaturas_.DoPapel(VarCodEMP, papel);
    if (!b) {
        CarregaAssinatura(P);
        return;
    }
    const Painel w = painel(P);
    w.nome->setText(b->nome);
    w.cargo->setText(b->cargo);
    w.cpf->setText(b->cpf);
}

void TFDefineAssina::BtnConfirmaClick() {
    BlocosAssinatura blocos;
    for (int i = 0; i < 3; ++i) {
        const Painel w = painel(PosicaoAssinatura(i));
        blocos[size_t(i)] = {w.check->isChecked(), w.nome->text(), w.cargo->text(), w.cpf->text(),
                             w.tipo->currentIndex()};
    }
    assinaturas_.Grava(VarCodEMP, blocos);
    ui::Dialogs::current().information(Atencao, QStringLiteral("Salvo com Sucesso!"), this);
}

void TFDefineAssina::RzBitBtn3Click() {
    reject();
}

// =============================================================================================
// The dispatcher.

TFrmAnexos* FrmAnexos = nullptr;

namespace {

QListWidget* novaLista(QWidget* pai, const QString& nome, AbaAnexos aba) {
    auto* l = new QListWidget(pai);
    l->setObjectName(nome);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const ItemAnexo& i : ItensAnexos(aba)) {
        auto* it = new QListWidgetItem(i.legenda, l);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    return l;
}

QWidget* abaComLista(const QString& banner, QListWidget*& lista, const QString& nome, AbaAnexos aba) {
    auto* pagina = new QWidget;
    auto* v = new QVBoxLayout(pagina);
    auto* rotulo = new QLabel(banner, pagina);
    QFont f = rotulo->font();
    f.setBold(true);
    rotulo->setFont(f);
    v->addWidget(rotulo);
    lista = novaLista(pagina, nome, aba);
    v->addWidget(lista, 1);
    return pagina;
}

std::optional<QString> pesquisaPadrao(TDM& dm, QWidget* owner, const QString& titulo, const QString& sql,
                                      const QString& campo) {
    TFrmPesquisar picker(dm.Conexao, owner);
    picker.LabTitulo->setText(titulo);
    picker.VarPesqSQL = sql;
    if (picker.exec() != 1) return std::nullopt;
    return picker.CdsPesquisa.fieldByName(campo).asString();
}

}  // namespace

TFrmAnexos::TFrmAnexos(TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
    setObjectName(QStringLiteral("TFrmAnexos"));
    setWindowTitle(QStringLiteral("Anexos"));
    FrmAnexos = this;

    Pesquisa = [this](QWidget* owner, const QString& titulo, const QString& sql, const QString& campo) {
        return pesquisaPadrao(dm_, owner, titulo, sql, campo);
    };
    AbreAssinaturas = [this](const QString& codigo) {
        TFDefineAssina dialogo(dm_, this);
        dialogo.VarCodEMP = codigo;
        dialogo.exec();
    };

    auto* principal = new QVBoxLayout(this);

    // Scope.
    RgEntidade = new QGroupBox(QStringLiteral("  Entidade  "), this);
    RgEntidade->setObjectName(QStringLiteral("RgEntidade"));
    RgEntidadeBotoes = new QButtonGroup(RgEntidade);
    auto* escopo = new QVBoxLayout(RgEntidade);
    auto* radios = new QHBoxLayout;
    const char* escopos[] = {"Consolidado", "Entidade", "Grupo"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(escopos[i]), RgEntidade);
        RgEntidadeBotoes->addButton(r, i);
        radios->addWidget(r);
    }
    RgEntidadeBotoes->button(0)->setChecked(true);
    escopo->addLayout(radios);

    PAINELEMPRESA = new QWidget(RgEntidade);
    PAINELEMPRESA->setObjectName(QStringLiteral("PAINELEMPRESA"));
    auto* pe = new QHBoxLayout(PAINELEMPRESA);
    pe->setContentsMargins(0, 0, 0, 0);
    pe->addWidget(new QLabel(QStringLiteral("Entidade"), PAINELEMPRESA));
    EdtEmpresa = new QLineEdit(PAINELEMPRESA);
    EdtEmpresa->setObjectName(QStringLiteral("EdtEmpresa"));
    SoDigitos(EdtEmpresa);  // EdtEmpresaKeyPress
    spEntidade = new QToolButton(PAINELEMPRESA);
    spEntidade->setObjectName(QStringLiteral("spEntidade"));
    spEntidade->setText(QStringLiteral("..."));
    spEntidade->setToolTip(QStringLiteral("Consulta tabela de Entidades"));
    NomeEmpresa = new QLabel(QStringLiteral("???"), PAINELEMPRESA);
    NomeEmpresa->setObjectName(QStringLiteral("NomeEmpresa"));
    pe->addWidget(EdtEmpresa);
    pe->addWidget(spEntidade);
    pe->addWidget(NomeEmpresa, 1);
    escopo->addWidget(PAINELEMPRESA);
    PAINELEMPRESA->hide();

    PAINELGRUPO = new QWidget(RgEntidade);
    PAINELGRUPO->setObjectName(QStringLiteral("PAINELGRUPO"));
    auto* pg = new QHBoxLayout(PAINELGRUPO);
    pg->setContentsMargins(0, 0, 0, 0);
    pg->addWidget(new QLabel(QStringLiteral("Grupo de Entidade"), PAINELGRUPO));
    EdtGrupo = new QLineEdit(PAINELGRUPO);
    EdtGrupo->setObjectName(QStringLiteral("EdtGrupo"));
    // Groups are numbers, and the group text goes into SQL: only digits are taken.
    SoDigitos(EdtGrupo);
    spGrupo = new QToolButton(PAINELGRUPO);
    spGrupo->setObjectName(QStringLiteral("spGrupo"));
    spGrupo->setText(QStringLiteral("..."));
    spGrupo->setToolTip(QStringLiteral("Consulta tabela de Grupo de Entidades"));
    NomeGrupo = new QLabel(PAINELGRUPO);
    NomeGrupo->setObjectName(QStringLiteral("NomeGrupo"));
    pg->addWidget(EdtGrupo);
    pg->addWidget(spGrupo);
    pg->addWidget(NomeGrupo, 1);
    escopo->addWidget(PAINELGRUPO);
    PAINELGRUPO->hide();
    principal->addWidget(RgEntidade);

    // Month, signatures and vínculo.
    auto* meio = new QHBoxLayout;
    GroupMES = new QGroupBox(u8("  Mês de Referência  "), this);
    GroupMES->setObjectName(QStringLiteral("GroupMES"));
    auto* gm = new QVBoxLayout(GroupMES);
    EdtMes = new QComboBox(GroupMES);
    EdtMes->setObjectName(QStringLiteral("EdtMes"));
    PreencheComboMes(EdtMes, false);
    EdtMes->setCurrentIndex(0);
    CheckData = new QCheckBox(u8("Exibir data de Impressão nos Relatórios "), GroupMES);
    CheckData->setObjectName(QStringLiteral("CheckData"));
    CheckUltimaData = new QCheckBox(u8("Exibir data de Assinatura do Mês de Referência"), GroupMES);
    CheckUltimaData->setObjectName(QStringLiteral("CheckUltimaData"));
    CheckUltimaData->setChecked(true);
    gm->addWidget(EdtMes);
    gm->addWidget(CheckData);
    gm->addWidget(CheckUltimaData);
    meio->addWidget(GroupMES);

    auto* botoesMeio = new QVBoxLayout;
    btnAssinaturas = new QPushButton(QStringLiteral("Assinaturas"), this);
    btnAssinaturas->setObjectName(QStringLiteral("btnAssinaturas"));
    BtnDigita = new QPushButton(u8("Digitação"), this);
    BtnDigita->setObjectName(QStringLiteral("BtnDigita"));
    BtnDigita->hide();
    botoesMeio->addWidget(btnAssinaturas);
    botoesMeio->addWidget(BtnDigita);
    botoesMeio->addStretch();
    meio->addLayout(botoesMeio);

    GrupoVinculo = new QGroupBox(QStringLiteral("  Vinculo Receita/Despesa  "), this);
    GrupoVinculo->setObjectName(QStringLiteral("GrupoVinculo"));
    auto* gv = new QGridLayout(GrupoVinculo);
    auto mascara = [this](const QString& nome) {
        auto* e = new QLineEdit(GrupoVinculo);
        e->setObjectName(nome);
        e->setInputMask(QStringLiteral("000"));
        e->setMaxLength(3);
        return e;
    };
    EdVingrupo = mascara(QStringLiteral("EdVingrupo"));
    EdVinCodigo = mascara(QStringLiteral("EdVinCodigo"));
    LGRUPO = new QLabel(GrupoVinculo);
    LGRUPO->setObjectName(QStringLiteral("LGRUPO"));
    LCODIGO = new QLabel(GrupoVinculo);
    LCODIGO->setObjectName(QStringLiteral("LCODIGO"));
    BtnConsultaPre = new QToolButton(GrupoVinculo);
    BtnConsultaPre->setObjectName(QStringLiteral("BtnConsultaPre"));
    BtnConsultaPre->setText(QStringLiteral("..."));
    gv->addWidget(new QLabel(QStringLiteral("Grupo"), GrupoVinculo), 0, 0);
    gv->addWidget(EdVingrupo, 0, 1);
    gv->addWidget(LGRUPO, 0, 2);
    gv->addWidget(BtnConsultaPre, 0, 3);
    gv->addWidget(new QLabel(QStringLiteral("Codigo"), GrupoVinculo), 1, 0);
    gv->addWidget(EdVinCodigo, 1, 1);
    gv->addWidget(LCODIGO, 1, 2);
    meio->addWidget(GrupoVinculo, 1);
    principal->addLayout(meio);

    // The three lists.
    PageGeral = new QTabWidget(this);
    PageGeral->setObjectName(QStringLiteral("PageGeral"));
    PageGeral->addTab(abaComLista(u8("Prestação de Contas Mensal - Instrução Normativa 035/2011"),
                                  CheckAnexosINS, QStringLiteral("CheckAnexosINS"), AbaAnexos::INS),
                      QStringLiteral("Anexos (I.N. 35/2011)"));
    PageGeral->addTab(abaComLista(QStringLiteral("Balancetes Mensais"), CheckAnexosBAL,
                                  QStringLiteral("CheckAnexosBAL"), AbaAnexos::BAL),
                      QStringLiteral("Balancetes Mensais"));
    PageGeral->addTab(abaComLista(QStringLiteral("LRF - Simples"), CheckAnexosLRF,
                                  QStringLiteral("CheckAnexosLRF"), AbaAnexos::LRF),
                      QStringLiteral("LRF - Simples"));
    principal->addWidget(PageGeral, 1);

    // Bottom panel.
    auto* rodape = new QHBoxLayout;
    LabMensagem = new QLabel(this);
    LabMensagem->setObjectName(QStringLiteral("LabMensagem"));
    LabMensagem->setWordWrap(true);
    BtnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    RzBitBtn2 = new QPushButton(QStringLiteral("Fechar"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    rodape->addWidget(LabMensagem, 1);
    rodape->addWidget(BtnImprimir);
    rodape->addWidget(RzBitBtn2);
    principal->addLayout(rodape);

    // Events.
    connect(RgEntidadeBotoes, &QButtonGroup::idClicked, this, [this](int) { RgEntidadeClick(); });
    connect(spEntidade, &QToolButton::clicked, this, &TFrmAnexos::spEntidadeClick);
    connect(spGrupo, &QToolButton::clicked, this, &TFrmAnexos::spGrupoClick);
    connect(BtnConsultaPre, &QToolButton::clicked, this, &TFrmAnexos::BtnConsultaPreClick);
    connect(PageGeral, &QTabWidget::currentChanged, this, [this](int) { PageGeralTabClick(); });
    const std::pair<QListWidget*, AbaAnexos> listas[] = {
        {CheckAnexosINS, AbaAnexos::INS}, {CheckAnexosBAL, AbaAnexos::BAL}, {CheckAnexosLRF, AbaAnexos::LRF}};
    for (const auto& [l, aba] : listas) {
        const AbaAnexos a = aba;
        connect(l, &QListWidget::itemSelectionChanged, this, [this, a] { CheckAnexosClick(a); });
        connect(l, &QListWidget::itemChanged, this, [this, a](QListWidgetItem* it) {
            // A click on an item's check box selects the item.
            QListWidget* lw = lista(a);
            if (lw->currentItem() != it) lw->setCurrentItem(it);
            CheckAnexosClick(a);
        });
    }
    connect(btnAssinaturas, &QPushButton::clicked, this, &TFrmAnexos::btnAssinaturasClick);
    connect(BtnDigita, &QPushButton::clicked, this, &TFrmAnexos::BtnDigitaClick);
    connect(BtnImprimir, &QPushButton::clicked, this, &TFrmAnexos::BtnImprimirClick);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TFrmAnexos::RzBitBtn2Click);
    for (QLineEdit* e : {EdtEmpresa, EdtGrupo, EdVingrupo, EdVinCodigo}) e->installEventFilter(this);
}

TFrmAnexos::~TFrmAnexos() {
    if (FrmAnexos == this) FrmAnexos = nullptr;
}

int TFrmAnexos::RgEntidadeIndice() const {
    return RgEntidadeBotoes->checkedId();
}

void TFrmAnexos::defineRgEntidade(int indice) {
    RgEntidadeBotoes->button(indice)->setChecked(true);
    RgEntidadeClick();
}

AbaAnexos TFrmAnexos::abaAtiva() const {
    return AbaAnexos(PageGeral->currentIndex());
}

QListWidget* TFrmAnexos::lista(AbaAnexos aba) const {
    switch (aba) {
        case AbaAnexos::INS:
            return CheckAnexosINS;
        case AbaAnexos::BAL:
            return CheckAnexosBAL;
        case AbaAnexos::LRF:
            break;
    }
    return CheckAnexosLRF;
}

void TFrmAnexos::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

bool TFrmAnexos::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        // EdVingrupoKeyDown
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Down) {
            focusNextPrevChild(true);
            return true;
        }
        if (tecla == Qt::Key_Up) {
            focusNextPrevChild(false);
            return true;
        }
    }
    if (edit && event->type() == QEvent::FocusOut) {
        // Leaving the edit; a window or a pop-up taking the focus is not leaving it.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            if (edit == EdtEmpresa)
                EdtEmpresaExit();
            else if (edit == EdtGrupo)
                EdtGrupoExit();
            else if (edit == EdVingrupo)
                EdVingrupoExit();
            else if (edit == EdVinCodigo)
                EdVinCodigoExit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmAnexos::FormShow() {
    {
        const QSignalBlocker bloqueio(PageGeral);
        PageGeral->setCurrentIndex(0);
    }
    CheckAnexosClick(AbaAnexos::INS);
    // Items printed elsewhere: greyed, no check box of their own, still selectable.
    for (AbaAnexos aba : {AbaAnexos::INS, AbaAnexos::BAL}) {
        const std::vector<ItemAnexo>& itens = ItensAnexos(aba);
        QListWidget* l = lista(aba);
        const QSignalBlocker bloqueio(l);
        for (int i = 0; i < int(itens.size()); ++i) {
            if (!AvisoDoItem(itens[size_t(i)])) continue;
            QListWidgetItem* it = l->item(i);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            it->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        }
    }
}

void TFrmAnexos::RgEntidadeClick() {
    switch (RgEntidadeIndice()) {
        case 0:
            PAINELEMPRESA->hide();
            PAINELGRUPO->hide();
            EdtEmpresa->clear();
            NomeEmpresa->clear();
            EdtGrupo->clear();
            NomeGrupo->clear();
            break;
        case 1:
            PAINELEMPRESA->show();
            PAINELGRUPO->hide();
            EdtGrupo->clear();
            NomeGrupo->clear();
            break;
        case 2:
            PAINELEMPRESA->hide();
            EdtEmpresa->clear();
            NomeEmpresa->clear();
            PAINELGRUPO->show();
            break;
        default:
            break;
    }
}

void TFrmAnexos::EdtEmpresaExit() {
    const QString texto = EdtEmpresa->text();
    if (EstaVazio(texto)) return;
    dm_.CdsAux.close();
    dm_.CdsAux.setCommandText(QStringLiteral("SELECT EMPRESA,NOME FROM TABEMPRESA WHERE EMPRESA = '") +
                              texto + QStringLiteral("' "));
    dm_.CdsAux.open();
    const bool achou = !dm_.CdsAux.isEmpty();
    const QString nome = achou ? dm_.CdsAux.fieldByName(QStringLiteral("NOME")).asString() : QString();
    dm_.CdsAux.close();
    if (achou) {
        NomeEmpresa->setText(nome);
        return;
    }
    NomeEmpresa->clear();
    spEntidadeClick();
}

void TFrmAnexos::EdtGrupoExit() {
    const QString texto = EdtGrupo->text();
    if (EstaVazio(texto)) return;
    dm_.CdsAux.close();
    dm_.CdsAux.setCommandText(QStringLiteral("SELECT GRUPO,DESCRICAO FROM TABEMPGRUPO WHERE GRUPO = '") +
                              texto + QStringLiteral("' "));
    dm_.CdsAux.open();
    const bool achou = !dm_.CdsAux.isEmpty();
    const QString nome = achou ? dm_.CdsAux.fieldByName(QStringLiteral("DESCRICAO")).asString() : QString();
    dm_.CdsAux.close();
    if (achou) {
        NomeGrupo->setText(nome);
        return;
    }
    NomeGrupo->clear();
    spGrupoClick();
}

void TFrmAnexos::spEntidadeClick() {
    const std::optional<QString> v =
        Pesquisa(this, QStringLiteral("Pesquisar Entidade"),
                 QStringLiteral("SELECT   EMPRESA,   NOME FROM   TABEMPRESA ORDER BY EMPRESA "),
                 QStringLiteral("EMPRESA"));
    if (v) EdtEmpresa->setText(*v);
    if (EdtEmpresa->isEnabled()) EdtEmpresa->setFocus();
}

void TFrmAnexos::spGrupoClick() {
    const std::optional<QString> v =
        Pesquisa(this, QStringLiteral("Pesquisar Grupo de Entidade"),
                 QStringLiteral("SELECT   GRUPO,   DESCRICAO FROM   TABEMPGRUPO ORDER BY GRUPO "),
                 QStringLiteral("GRUPO"));
    if (v) EdtGrupo->setText(*v);
    if (EdtGrupo->isEnabled()) EdtGrupo->setFocus();
}

void TFrmAnexos::EdVingrupoExit() {
    const QString grupo = EdVingrupo->text();
    if (EstaVazio(grupo)) {
        EdVinCodigo->clear();
        LGRUPO->clear();
        LCODIGO->clear();
        return;
    }
    ds::ClientDataset& q = dm_.QrAtualiza;
    q.close();
    q.setCommandText(QStringLiteral("select * FROM VINGRUPO WHERE VINGRUPO LIKE '") + grupo +
                     QStringLiteral("%'"));
    q.open();
    const bool achou = !q.isEmpty();
    const QString nome = achou ? q.fieldByName(QStringLiteral("vinGRUPONOME")).asString() : QString();
    q.close();
    if (achou) {
        LGRUPO->setText(nome);
        return;
    }
    ui::Dialogs::current().message(Atencao, u8("Não existem vinculos iniciando com ") + grupo,
                                   ui::DlgType::Warning, ui::mbOK, ui::mrNone, this);
    BtnConsultaPreClick();
}

void TFrmAnexos::EdVinCodigoExit() {
    const QString grupo = EdVingrupo->text();
    const QString codigo = EdVinCodigo->text();
    if (EstaVazio(codigo)) return;
    ds::ClientDataset& q = dm_.QrAtualiza;
    q.close();
    q.setCommandText(QStringLiteral("select * FROM VINCODIGO WHERE VINGRUPO LIKE '") + grupo +
                     QStringLiteral("%' and VINCODIGO like '") + codigo + QStringLiteral("%'"));
    q.open();
    const bool achou = !q.isEmpty();
    const QString nome = achou ? q.fieldByName(QStringLiteral("vinCODIGONOME")).asString() : QString();
    q.close();
    if (achou) {
        LCODIGO->setText(nome);
        return;
    }
    ui::Dialogs::current().message(Atencao,
                                   u8("Não existem vinculos iniciando com grupo ") + DQ + grupo + DQ +
                                       u8(" and subgrupo iniciando com ") + DQ + codigo + DQ,
                                   ui::DlgType::Warning, ui::mbOK, ui::mrNone, this);
    BtnConsultaPreClick();
}

void TFrmAnexos::BtnConsultaPreClick() {
    const std::optional<VinculoEscolhido> v = EscolheVinculo()(this);
    if (v) {
        EdVingrupo->setText(v->grupo);
        EdVinCodigo->setText(v->codigo);
        LGRUPO->setText(v->grupoNome);
        LCODIGO->setText(v->codigoNome);
    }
    EdVingrupo->setFocus();
}

void TFrmAnexos::PageGeralTabClick() {
    GroupMES->show();
    RgEntidade->show();
    BtnDigita->hide();
    GrupoVinculo->setVisible(abaAtiva() == AbaAnexos::BAL);
    LabMensagem->clear();
    const QSignalBlocker bloqueio(EdtMes);
    if (abaAtiva() == AbaAnexos::LRF) {
        EdtMes->clear();
        for (int b = 1; b <= 6; ++b) EdtMes->addItem(QString::number(b) + u8("º Bimestre"));
    } else {
        PreencheComboMes(EdtMes, false);
    }
    EdtMes->setCurrentIndex(0);
}

void TFrmAnexos::CheckAnexosClick(AbaAnexos aba) {
    GroupMES->show();
    RgEntidade->show();
    BtnDigita->hide();
    LabMensagem->clear();
    GrupoVinculo->setVisible(aba == AbaAnexos::BAL);

    QListWidget* l = lista(aba);
    QListWidgetItem* atual = l->currentItem();
    const bool selecionado = atual && atual->isSelected();
    {
        const QSignalBlocker bloqueio(l);
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setCheckState(selecionado && l->item(i) == atual ? Qt::Checked : Qt::Unchecked);
    }
    if (!selecionado) return;
    const ItemAnexo& item = ItensAnexos(aba)[size_t(l->row(atual))];
    if (const std::optional<AvisoAnexo> aviso = AvisoDoItem(item)) LabMensagem->setText(aviso->rotulo);
    if (!item.digitacao.isEmpty()) BtnDigita->show();
}

void TFrmAnexos::btnAssinaturasClick() {
    AbreAssinaturas(EdtEmpresa->text());
}

void TFrmAnexos::BtnDigitaClick() {
    QListWidgetItem* atual = CheckAnexosINS->currentItem();
    if (!atual) return;
    const ItemAnexo& item = ItensAnexos(AbaAnexos::INS)[size_t(CheckAnexosINS->row(atual))];
    if (item.digitacao.isEmpty()) return;
    app::RegistroTelas& registro = app::RegistroTelas::instancia();
    QWidget* tela = registro.existe(item.digitacao) ? registro.cria(item.digitacao, nullptr) : nullptr;
    if (!tela) {
        ui::Dialogs::current().information(
            Atencao, u8("A digitação deste anexo ainda não está disponível nesta versão."), this);
        return;
    }
    std::unique_ptr<QWidget> guarda(tela);
    if (auto* dialogo = qobject_cast<QDialog*>(tela)) {
        dialogo->exec();
    } else {
        QDialog moldura(this);
        moldura.setWindowTitle(tela->windowTitle());
        auto* l = new QVBoxLayout(&moldura);
        l->setContentsMargins(0, 0, 0, 0);
        tela->setParent(&moldura);
        l->addWidget(tela);
        guarda.release();  // the frame frees it
        moldura.exec();
    }
}

QString TFrmAnexos::RETORNA_FILTRO(const QString& X) const {
    return ::RETORNA_FILTRO(X, EdVingrupo->text(), EdVinCodigo->text());
}

ContextoAnexos TFrmAnexos::contexto(int tag) const {
    ContextoAnexos c;
    c.dm = &dm_;
    c.dono = const_cast<TFrmAnexos*>(this);
    c.Tag = tag;
    c.TextoMes = EdtMes->currentText();
    c.MostraDataImpressao = CheckData->isChecked();
    c.Escopo = RgEntidadeIndice();
    c.Empresa = EdtEmpresa->text();
    c.Grupo = EdtGrupo->text();
    c.NomeGrupo = NomeGrupo->text();
    c.VinGrupo = EdVingrupo->text();
    c.VinCodigo = EdVinCodigo->text();
    c.NomeVinGrupo = LGRUPO->text();
    c.NomeVinCodigo = LCODIGO->text();
    return c;
}

void TFrmAnexos::BtnImprimirClick() {
    ParametrosAnexos& p = parametros;
    p.CodEMP = QStringLiteral("0");
    p.CodEMPRESAS.clear();
    ui::Dialogs& dialogos = ui::Dialogs::current();
    const int escopo = RgEntidadeIndice();
    if (escopo == 1) {
        if (EdtEmpresa->text().isEmpty()) {
            dialogos.message(Atencao, QStringLiteral("Empresa deve ser informada!"), ui::DlgType::Warning,
                             ui::mbOK, ui::mrNone, this);
            return;
        }
        p.CodEMP = CodigoEntidade(EdtEmpresa->text());
    } else if (escopo == 2) {
        if (EdtGrupo->text().isEmpty()) {
            dialogos.message(Atencao, QStringLiteral("Grupo deve ser informado!"), ui::DlgType::Warning,
                             ui::mbOK, ui::mrNone, this);
            return;
        }
        const QString lista = Retorna_Empresas_Grupo(EdtGrupo->text());
        if (lista.isEmpty()) {
            dialogos.information(Atencao, QStringLiteral("Nenhuma Empresa foi Encontrada Nesse Grupo!"),
                                 this);
            return;
        }
        p.CodEMPRESAS = lista;
    }

    EscolhaAnexos e;
    e.escopo = escopo;
    e.empresa = EdtEmpresa->text();
    e.grupo = EdtGrupo->text();
    e.aba = abaAtiva();
    e.textoMes = EdtMes->currentText();
    e.ultimaData = CheckUltimaData->isChecked();
    e.exercicio = dm_.ExercicioAtual;
    e.hoje = QDate::currentDate();
    CalculaPeriodo(e, p);

    if (!dm_.VerificaAssinatura(p.CodEMP)) {
        btnAssinaturas->click();
        return;
    }
    ds::ClientDataset& assinatura = dm_.CdsAssinatura;
    const bool temLinha = assinatura.active() && !assinatura.isEmpty();
    auto faz = [&](const char* campo) {
        return temLinha && assinatura.fieldByName(QString::fromLatin1(campo)).asBoolean();
    };
    p.RegiaoESQ = faz("FAZ_ESQUERDA");
    p.RegiaoCEN = faz("FAZ_CENTRO");
    p.RegiaoDIR = faz("FAZ_DIREITA");
    p.vsDataAssinatura = DataAssinatura(e);

    std::unique_ptr<app::TfrmAguardeVista> aguarde(new app::TfrmAguardeVista);
    aguarde->show();
    aguarde->Img->repaint();
    // The wait window is painted and the program keeps answering while the report reads and
    // builds: events every 50 ms between rows and queries, the user's input left for after the
    // run (a click could close the dispatcher under it).
    const auto eventos = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    eventos();
    const ds::WorkPulse pulso(eventos, 50);
    // A query that holds the engine a while reads on another thread, the events going on.
    std::shared_future<void> emCurso;
    dm_.Conexao.setReadRunner([&](const QString&, const std::function<void()>& leitura) {
        db::runOnAnotherThread(leitura, eventos, emCurso);
    });
    const auto semLeitor = qScopeGuard([this] { dm_.Conexao.setReadRunner(nullptr); });

    const AbaAnexos aba = abaAtiva();
    QListWidget* l = lista(aba);
    QListWidgetItem* atual = l->currentItem();
    if (atual && atual->isSelected()) executa(aba, l->row(atual));
}

void TFrmAnexos::executa(AbaAnexos aba, int indice) {
    const ItemAnexo& item = ItensAnexos(aba)[size_t(indice)];
    if (const std::optional<AvisoAnexo> aviso = AvisoDoItem(item)) {
        ui::Dialogs::current().information(Atencao, aviso->caixa, this);
        return;
    }
    std::unique_ptr<RelatorioAnexo> relatorio = RegistroRelatoriosAnexos::instancia().cria(item.classe);
    if (!relatorio) {
        naoDisponivel(item.legenda);
        return;
    }
    int tag = 0;
    if (item.acao == AcaoAnexo::Mensal || item.acao == AcaoAnexo::Lrf) tag = EdtMes->currentIndex() + 1;
    relatorio->imprime(parametros, contexto(tag));
}

void TFrmAnexos::naoDisponivel(const QString& legenda) {
    ui::Dialogs::current().information(
        Atencao, u8("O relatório ") + DQ + legenda + DQ + u8(" ainda não está disponível nesta versão."),
        this);
}

void TFrmAnexos::RzBitBtn2Click() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

ORDAX_REGISTRA_TELA(TFrmAnexos, [](QWidget* owner) { return new TFrmAnexos(*DM, owner); })
