// Two workstations on one database, over every screen that saves: whatever one of them saved, the
// other's later save, made on what it read before, never writes over it. The second save is refused
// with the reason, the first one's values stay, nothing else changes, and no box speaks of success.
#include "app/screen_registry.h"
#include "data/error_handler.h"
#include "data/suite_settings.h"
#include "demo_fixture.h"
#include "motivos_recusa.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/widgets/dialogs.h"
#include "registration/configuracao_entidade.h"
#include "registration/documentos.h"
#include "registration/envios.h"
#include "registration/frm_cadastro.h"
#include "registration/frm_configuracao_grade.h"
#include "registration/frm_registro.h"
#include "registration/licitacoes_cad.h"
#include "registration/plano_contas.h"
#include "registration/receitas_alteracoes.h"
#include "registration/tipos_extra.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/report/report_template.h"
#include "reports/digitacao.h"
#include "reports/leiautes.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <deque>
#include <functional>
#include <map>

namespace {

// Boxes of one workstation: every question answered "Yes", every box kept.
class CaixasDaEstacao : public ui::Dialogs {
  public:
    int show(const ui::MessageRequest& r) override {
        mostradas.push_back(r);
        if (r.hasButton(ui::mrYes)) return ui::mrYes;
        if (r.hasButton(ui::mrOk) || r.buttons.empty()) return ui::mrOk;
        return r.buttons.front().result;
    }
    QStringList textos() const {
        QStringList t;
        for (const ui::MessageRequest& m : mostradas) t << m.caption + " | " + m.text;
        return t;
    }
    std::vector<ui::MessageRequest> mostradas;
};

void processa() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// What a clerk uses on a screen: the list of its rows, the buttons that start an edit, save and
// delete (null when the screen has none; a grid's cells are edited where they stand, with no
// "Alterar").
struct Controles {
    QTableView* grade = nullptr;
    QAbstractButton* alterar = nullptr;
    QAbstractButton* gravar = nullptr;
    QAbstractButton* excluir = nullptr;
};

Controles ControlesDe(QWidget& tela) {
    if (auto* r = dynamic_cast<TFrmRegistro*>(&tela)) return {r->DBGrid1, r->BtnAlterar, r->BtnConfirma, r->BtnExcluir};
    if (auto* c = dynamic_cast<TFrmCadastro*>(&tela)) {
        c->PageControl->setCurrentWidget(c->TabVisualizar);
        return {c->GradeLista, c->BTNAlterar, c->BTNOk, c->BTNExcluir};
    }
    if (auto* g = dynamic_cast<TFrmConfiguracaoGrade*>(&tela)) return {g->DBGrid1, nullptr, g->BtnConfirma, nullptr};
    if (auto* e = dynamic_cast<TFrmEntidade*>(&tela)) return {e->DBGrid1, e->BtnAlterar, e->BtnConfirma, nullptr};
    if (auto* d = dynamic_cast<TFrmControleDocumento*>(&tela)) return {d->Grade, nullptr, d->BtnConfirma, nullptr};
    if (auto* t = dynamic_cast<TFrmControleTce*>(&tela)) return {t->DBGrid1, nullptr, t->BtnConfirma, nullptr};
    if (auto* l = dynamic_cast<TFrmCompletarLicitacao*>(&tela)) return {l->DBGrid1, l->BtnAlterar, l->BtnConfirma, nullptr};
    return {};
}

ds::DatasetTableModel* ModeloDe(QTableView* grade) {
    return grade ? qobject_cast<ds::DatasetTableModel*>(grade->model()) : nullptr;
}

// The edit of a screen's field: the edit of that name, else the edit bound to that field.
QWidget* EditDe(QWidget& tela, const QString& campo) {
    if (auto* w = tela.findChild<QWidget*>(campo)) return w;
    for (QWidget* w : tela.findChildren<QWidget*>())
        if (w->property("dataField").toString().compare(campo, Qt::CaseInsensitive) == 0 && w->isVisibleTo(&tela))
            return w;
    return nullptr;
}

QString TextoDoEdit(QWidget* w) {
    if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    return {};
}

void Digita(QWidget* w, const QString& texto) {
    w->setFocus();
    if (auto* l = qobject_cast<QLineEdit*>(w)) {
        l->selectAll();
        QTest::keyClick(l, Qt::Key_Delete);
        l->home(false);
        QTest::keyClicks(l, texto);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->selectAll();
        QTest::keyClick(p, Qt::Key_Delete);
        QTest::keyClicks(p, texto);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setCurrentIndex(c->findText(texto));
    }
    w->clearFocus();
    processa();
}

// Picks, in order, the first choice of each combo (an entity, a kind, a month) under which the
// screen's grid shows at least `minimo` rows, running `busca` (a search button) after each choice.
bool EscolheComLinhas(QWidget& tela, const std::vector<QComboBox*>& combos, int minimo = 2,
                      const std::function<void()>& busca = {}, size_t nivel = 0) {
    ds::DatasetTableModel* m = ModeloDe(ControlesDe(tela).grade);
    if (nivel == combos.size()) {
        if (busca) busca();
        processa();
        return m && m->rowCount() >= minimo;
    }
    for (int i = 0; i < combos[nivel]->count(); ++i) {
        combos[nivel]->setCurrentIndex(i);
        processa();
        if (EscolheComLinhas(tela, combos, minimo, busca, nivel + 1)) return true;
    }
    return false;
}

constexpr int kNenhuma = 1000;

// One screen of the table.
struct Tela {
    const char* nome;
    const char* classe;              // in the screen registry; else `cria` makes it
    QString campo;                   // the field edited: an edit's name, a bound field or a grid's column field
    QString textoA, textoB;          // what each workstation types there
    QString tabela;                  // the table the screen saves into, read back whole; a file of the
                                     // data folder when it ends in ".XML"
    QStringList dados = {};          // rows the demo lacks, added before either workstation reads
    std::function<void(QWidget&)> prepara = {};  // choices made before the rows show
    int linha = 0, outraLinha = 1;   // rows of the list acted on (-1 the last); none: no second row
    std::function<QWidget*(TDM&)> cria = {};
    // What a workstation types when the screen offers the values (textoA and textoB empty).
    std::function<QString(QWidget&, int estacao)> oferecido = {};
    // How the field takes the text when no edit takes typing (a picker): the text it showed before.
    std::function<QString(QWidget&, const QString& texto)> edita = {};
    // An annex form that fills a row of an entity and month by itself: that entity and month.
    QString entidadePreenchida = {}, mesPreenchido = {};
    // A screen whose edit is a link saved at once: the cases run by DuasEstacoes::vinculos.
    bool vincula = false;
    // The stored-layout manager: the cases run by DuasEstacoes::leiautes.
    bool leiautes = false;
};

std::ostream& operator<<(std::ostream& os, const Tela& t) {
    return os << t.nome;
}

enum class Caso {
    AmbosAlteramUmaLinha,       // both change one row
    AlteramLinhasDiferentes,    // both change different rows of what one screen shows
    UmExcluiOutroGrava,         // one deletes a row the other then saves
    UmAlteraOutroExclui,        // one changes a row the other then deletes
    ListaLidaAntes,             // one acts on a list read before the other's change
};

const char* NomeDoCaso(Caso c) {
    switch (c) {
        case Caso::AmbosAlteramUmaLinha:
            return "AmbosAlteramUmaLinha";
        case Caso::AlteramLinhasDiferentes:
            return "AlteramLinhasDiferentes";
        case Caso::UmExcluiOutroGrava:
            return "UmExcluiOutroGrava";
        case Caso::UmAlteraOutroExclui:
            return "UmAlteraOutroExclui";
        case Caso::ListaLidaAntes:
            return "ListaLidaAntes";
    }
    return "";
}

// A workstation: its data module, its boxes and the screen it has open.
struct Estacao {
    std::unique_ptr<TDM> dm;
    CaixasDaEstacao caixas;
    QPointer<QWidget> tela;
};

class DuasEstacoes : public DemoFixture, public ::testing::WithParamInterface<Tela> {
  protected:
    void SetUp() override {
        DemoFixture::SetUp();
        a_.dm = std::move(dm_);
        b_.dm = std::make_unique<TDM>();
        for (Estacao* e : {&a_, &b_}) e->dm->TerminaAplicacao = [this] { ++terminou_; };
    }

    void TearDown() override {
        fechaTelas();
        DM = a_.dm.get();
        LigaServicosErro(*a_.dm);
        ui::Dialogs::setCurrent(&dialogs);
        dm_ = std::move(a_.dm);
        b_.dm.reset();
        DmFixture::TearDown();
    }

    void fechaTelas() {
        for (Estacao* e : {&a_, &b_}) {
            usa(*e);
            delete e->tela.data();
            processa();
            e->caixas.mostradas.clear();
        }
    }

    // Each case on the demo database as generated, both workstations connected to it.
    void recomeca() {
        fechaTelas();
        for (Estacao* e : {&a_, &b_})
            if (e->dm->Conexao.connected()) e->dm->Conexao.disconnect();
        owner().disconnect();
        ASSERT_TRUE(QFile::remove(banco()));
        demo::Options o;
        o.year = 2025;
        testsupport::copiaDemo(banco(), o);
        tabelas_tce::GravaTipoOrgao(base() + "ARQ2025/");
        for (const QString& sql : GetParam().dados) owner().execute(sql);
        for (Estacao* e : {&a_, &b_}) e->dm->Conexao.connect();
    }

    // The workstation acting from now on: the program's data module and boxes are its own.
    void usa(Estacao& e) {
        DM = e.dm.get();
        LigaServicosErro(*e.dm);
        ui::Dialogs::setCurrent(&e.caixas);
    }

    void abre(Estacao& e) {
        usa(e);
        const Tela& t = GetParam();
        QWidget* w = t.cria ? t.cria(*e.dm) : app::RegistroTelas::instancia().cria(QString::fromLatin1(t.classe), nullptr);
        ASSERT_NE(w, nullptr) << t.classe;
        e.tela = w;
        w->show();
        processa();
        if (t.prepara) t.prepara(*w);
        processa();
        ASSERT_TRUE(ModeloDe(ControlesDe(*w).grade)) << "a tela não mostra uma grade de registros";
    }

    // Starts editing row `linha` and types `texto` into the field; the text the field showed before.
    QString digita(Estacao& e, int linha, const QString& texto) {
        usa(e);
        const Tela& t = GetParam();
        Controles c = ControlesDe(*e.tela);
        ds::DatasetTableModel* m = ModeloDe(c.grade);
        if (linha < 0) linha += m->rowCount();
        m->setCurrentRow(linha);
        processa();
        if (c.alterar) {
            c.alterar->click();
            processa();
            if (t.edita) return t.edita(*e.tela, texto);
            QWidget* edit = EditDe(*e.tela, t.campo);
            if (!edit) {
                ADD_FAILURE() << "nenhum campo " << t.campo.toStdString();
                return {};
            }
            const QString antes = TextoDoEdit(edit);
            Digita(edit, texto);
            return antes;
        }
        int coluna = -1;
        for (int i = 0; i < m->columnCount(); ++i)
            if (m->dataset().fieldDefs()[m->fieldIndexOfColumn(i)].name.compare(t.campo, Qt::CaseInsensitive) == 0)
                coluna = i;
        if (coluna < 0) {
            ADD_FAILURE() << "nenhuma coluna " << t.campo.toStdString();
            return {};
        }
        const QModelIndex i = m->index(linha, coluna);
        const QString antes = i.data().toString();
        c.grade->setCurrentIndex(i);
        if (m->isEditableColumn(coluna)) {
            EXPECT_TRUE(m->setData(i, texto, Qt::EditRole)) << "a célula não aceitou " << texto.toStdString();
        } else {
            // A code column takes what the screen's picker writes into the row.
            ds::ClientDataset& d = m->dataset();
            d.edit();
            d.fieldByName(t.campo).setValue(texto);
            d.post();
        }
        processa();
        return antes;
    }

    void grava(Estacao& e) {
        usa(e);
        ControlesDe(*e.tela).gravar->click();
        processa();
    }

    // Deletes row `linha` through the screen when it deletes; else as another program of the suite
    // would, by the values the screen read.
    void exclui(Estacao& e, int linha) {
        usa(e);
        Controles c = ControlesDe(*e.tela);
        ds::DatasetTableModel* m = ModeloDe(c.grade);
        if (linha < 0) linha += m->rowCount();
        m->setCurrentRow(linha);
        processa();
        ASSERT_TRUE(c.excluir) << "a tela não exclui";
        c.excluir->click();
        processa();
    }

    bool excluiPelaTela(Estacao& e) { return ControlesDe(*e.tela).excluir != nullptr; }

    // The table the screen saves into, every row and column as text, in one order.
    QStringList tabela() {
        if (GetParam().tabela.endsWith(QLatin1String(".XML"))) {
            QFile f(QDir(Retorna_Caminho(QStringLiteral("D"))).filePath(GetParam().tabela));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'>') : QStringList();
        }
        QStringList linhas;
        for (const QString& tabela : GetParam().tabela.split(u';'))
        for (const QVariantList& r : owner().queryAll("SELECT * FROM " + tabela)) {
            QStringList cols;
            for (const QVariant& v : r)
                cols << (v.isNull()                                         ? QStringLiteral("<null>")
                         : v.metaType() == QMetaType::fromType<db::Decimal>() ? v.value<db::Decimal>().toString()
                         : v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                               : v.toString());
            linhas << cols.join(u'|');
        }
        linhas.sort();
        return linhas;
    }

    static bool falaDeSucesso(const CaixasDaEstacao& c) {
        for (const ui::MessageRequest& m : c.mostradas)
            if (m.text.contains(QStringLiteral("sucesso"), Qt::CaseInsensitive)) return true;
        return false;
    }
    static bool recusou(const CaixasDaEstacao& c) {
        for (const ui::MessageRequest& m : c.mostradas)
            if (m.text.contains(QStringLiteral("alterado ou excluído por outro usuário"))) return true;
        return false;
    }

    void roda(Caso caso);
    void preenche();
    void vinculos(Caso caso);
    void leiautes(Caso caso);

    QString textoDe(Estacao& e, int estacao) {
        const Tela& t = GetParam();
        return t.oferecido ? t.oferecido(*e.tela, estacao) : estacao == 0 ? t.textoA : t.textoB;
    }

    Estacao a_, b_;
};

void DuasEstacoes::roda(Caso caso) {
    SCOPED_TRACE(NomeDoCaso(caso));
    const Tela& t = GetParam();
    if (caso == Caso::AlteramLinhasDiferentes && t.outraLinha == kNenhuma) return;  // the screen shows one row
    ASSERT_NO_FATAL_FAILURE(recomeca());
    const QStringList inicio = tabela();
    ASSERT_NO_FATAL_FAILURE(abre(a_));
    ASSERT_NO_FATAL_FAILURE(abre(b_));
    const int linha = t.linha;
    const int linhaB = caso == Caso::AlteramLinhasDiferentes ? t.outraLinha : t.linha;

    // B starts its edit, on what it read, before A saves (but where B acts on its list later).
    QString antesB;
    if (caso == Caso::AmbosAlteramUmaLinha || caso == Caso::AlteramLinhasDiferentes ||
        caso == Caso::UmExcluiOutroGrava)
        antesB = digita(b_, linhaB, textoDe(b_, 1));

    // A's action, which must work.
    QString antesA;
    if (caso == Caso::UmExcluiOutroGrava) {
        if (!excluiPelaTela(a_)) return;  // a screen that deletes nothing
        exclui(a_, linha);
    } else {
        antesA = digita(a_, linha, textoDe(a_, 0));
        grava(a_);
    }
    EXPECT_FALSE(recusou(a_.caixas)) << a_.caixas.textos().join('\n').toStdString();
    const QStringList depoisDeA = tabela();
    ASSERT_NE(depoisDeA, inicio) << "a ação da estação A não gravou nada: "
                                 << a_.caixas.textos().join('\n').toStdString();

    // B's action, on what it read before A's.
    if (caso == Caso::UmAlteraOutroExclui) {
        if (!excluiPelaTela(b_)) return;
        exclui(b_, linha);
    } else if (caso == Caso::ListaLidaAntes) {
        antesB = digita(b_, linha, textoDe(b_, 1));
        grava(b_);
    } else {
        grava(b_);
    }
    const QStringList depoisDeB = tabela();
    const QString caixasB = b_.caixas.textos().join('\n');
    EXPECT_FALSE(falaDeSucesso(b_.caixas) && depoisDeB == depoisDeA) << caixasB.toStdString();
    if (caso == Caso::ListaLidaAntes && antesB != antesA) {
        // The screen read the row again when B began its edit: B changed what A had saved.
        EXPECT_FALSE(recusou(b_.caixas)) << caixasB.toStdString();
        EXPECT_NE(depoisDeB, depoisDeA) << caixasB.toStdString();
        return;
    }
    if (caso == Caso::AlteramLinhasDiferentes && !recusou(b_.caixas)) {
        // Another row: B's save may stand, beside A's.
        for (const QString& l : depoisDeA) {
            if (!inicio.contains(l)) EXPECT_TRUE(depoisDeB.contains(l)) << "a alteração de A se perdeu: " << l.toStdString();
        }
        EXPECT_NE(depoisDeB, depoisDeA) << caixasB.toStdString();
        return;
    }
    EXPECT_TRUE(recusou(b_.caixas)) << "a estação B não foi recusada: " << caixasB.toStdString();
    EXPECT_FALSE(falaDeSucesso(b_.caixas)) << caixasB.toStdString();
    EXPECT_EQ(depoisDeB, depoisDeA);
}

// "Preencher Valores Automaticamente" on rows read before another workstation typed the row of that
// entity and month: the fill rewrites that row, never adds a second one.
void DuasEstacoes::preenche() {
    SCOPED_TRACE("Preenchimento");
    const Tela& t = GetParam();
    ASSERT_NO_FATAL_FAILURE(recomeca());
    const QString daLinha = " FROM " + t.tabela + " WHERE ENTIDADE = " + t.entidadePreenchida + " AND MES = '" +
                            t.mesPreenchido + "'";
    owner().execute("DELETE" + daLinha);
    ASSERT_NO_FATAL_FAILURE(abre(b_));
    ASSERT_NO_FATAL_FAILURE(abre(a_));
    auto comEntidadeEMes = [&](Estacao& e) {
        usa(e);
        auto& f = dynamic_cast<TFrmDigAnexo&>(*e.tela);
        f.BtnIncluir->click();
        processa();
        Digita(f.DBEdit2, t.entidadePreenchida);
        Digita(f.DBEdit1, t.mesPreenchido);
        return &f;
    };
    TFrmDigAnexo* a = comEntidadeEMes(a_);
    Digita(EditDe(*a, t.campo), t.textoA);
    grava(a_);
    ASSERT_EQ(owner().scalar("SELECT COUNT(*)" + daLinha).toInt(), 1) << a_.caixas.textos().join('\n').toStdString();

    TFrmDigAnexo* b = comEntidadeEMes(b_);
    b->findChild<QAbstractButton*>(QStringLiteral("BtnPreencheAuto"))->click();
    processa();
    EXPECT_EQ(owner().scalar("SELECT COUNT(*)" + daLinha).toInt(), 1) << b_.caixas.textos().join('\n').toStdString();
}

// "Ficha Extra": an item is linked to a class in the class screen opened over it, which reads the
// classes and saves the link at once. The other workstation acts while that screen is open: on the
// same item, on another item, or on the class chosen (deleted, or changed); or it links an item to a
// class that this workstation, on its list read before, then deletes.
void DuasEstacoes::vinculos(Caso caso) {
    SCOPED_TRACE(NomeDoCaso(caso));
    ASSERT_NO_FATAL_FAILURE(recomeca());
    // A class no item uses yet, the last code.
    const int livre = owner().scalar("SELECT MAX(CODIGO) FROM TIPO_EXTRA").toInt();
    ASSERT_NO_FATAL_FAILURE(abre(a_));
    ASSERT_NO_FATAL_FAILURE(abre(b_));
    const QStringList inicio = tabela();

    auto classes = [&](Estacao& e) {
        usa(e);
        auto* c = new TFrmCadTipoExtra(*e.dm);
        c->show();
        processa();
        return std::unique_ptr<TFrmCadTipoExtra>(c);
    };
    // Links row `linha` of the items to class `classe`; `durante` runs while the class screen is open.
    auto vincula = [&](Estacao& e, int linha, int classe, const std::function<void()>& durante = {}) {
        usa(e);
        auto& f = static_cast<TFrmExtraConfig&>(*e.tela);
        ModeloDe(f.DBGrid1)->setCurrentRow(linha);
        f.ExecutaModal = [&, classe, durante](QDialog& d) {
            auto& c = dynamic_cast<TFrmCadTipoExtra&>(d);
            c.show();
            processa();
            if (durante) {
                durante();
                usa(e);
            }
            EXPECT_TRUE(c.CdsSub.locate("CODIGO", classe));
            c.DBGrid1DblClick();
            processa();
            return 0;
        };
        f.DbgExtraDblClick();
        processa();
    };
    auto excluiClasse = [&](Estacao& e, int classe, const std::function<void()>& antes = {}) {
        auto c = classes(e);
        if (antes) {
            antes();
            usa(e);
        }
        EXPECT_TRUE(c->CdsSub.locate("CODIGO", classe));
        c->BtnExcluir->click();
        processa();
    };
    auto alteraClasse = [&](Estacao& e, int classe) {
        auto c = classes(e);
        EXPECT_TRUE(c->CdsSub.locate("CODIGO", classe));
        c->BtnAlterar->click();
        processa();
        Digita(c->Descr_subTipo, "DESCRICAO NOVA");
        c->BtnConfirma->click();
        processa();
    };

    QStringList depoisDeA;
    auto fimDeA = [&] {
        EXPECT_FALSE(recusou(a_.caixas)) << a_.caixas.textos().join('\n').toStdString();
        depoisDeA = tabela();
        EXPECT_NE(depoisDeA, inicio) << a_.caixas.textos().join('\n').toStdString();
    };
    switch (caso) {
        case Caso::AmbosAlteramUmaLinha:
            vincula(b_, 0, 3, [&] { vincula(a_, 0, 2), fimDeA(); });
            break;
        case Caso::AlteramLinhasDiferentes:
            vincula(b_, 1, 3, [&] { vincula(a_, 0, 2), fimDeA(); });
            break;
        case Caso::UmExcluiOutroGrava:
            vincula(b_, 0, livre, [&] { excluiClasse(a_, livre), fimDeA(); });
            break;
        case Caso::UmAlteraOutroExclui:
            excluiClasse(b_, livre, [&] { vincula(a_, 0, livre), fimDeA(); });
            break;
        case Caso::ListaLidaAntes:
            vincula(b_, 0, livre, [&] { alteraClasse(a_, livre), fimDeA(); });
            break;
    }
    const QStringList depoisDeB = tabela();
    const QString caixasB = b_.caixas.textos().join('\n');
    EXPECT_FALSE(falaDeSucesso(b_.caixas) && depoisDeB == depoisDeA) << caixasB.toStdString();
    if (caso == Caso::AlteramLinhasDiferentes) {
        EXPECT_FALSE(recusou(b_.caixas)) << caixasB.toStdString();
        for (const QString& l : depoisDeA) {
            if (!inicio.contains(l)) EXPECT_TRUE(depoisDeB.contains(l)) << "a alteração de A se perdeu: " << l.toStdString();
        }
        return;
    }
    // A class an item uses is refused by its own count; every other case for another's change.
    if (caso == Caso::UmAlteraOutroExclui)
        EXPECT_TRUE(caixasB.contains("não pode ser excluído")) << caixasB.toStdString();
    else
        EXPECT_TRUE(recusou(b_.caixas)) << "a estação B não foi recusada: " << caixasB.toStdString();
    EXPECT_FALSE(falaDeSucesso(b_.caixas)) << caixasB.toStdString();
    EXPECT_EQ(depoisDeB, depoisDeA);
}

// A report of one title, as the layout manager stores and edits it.
report::ReportDef Leiaute(const QString& titulo) {
    report::ReportDef d;
    d.name = QStringLiteral("Relatorio");
    report::ElementDef e;
    e.name = QStringLiteral("Titulo");
    e.text = titulo;
    e.width = 100;
    e.height = 5;
    d.addBand(report::BandKind::Title, 10).elements.push_back(e);
    return d;
}

// Names typed at the manager's prompts and the designer's work, in the order asked.
class InteracaoDaEstacao : public InteracaoLeiautes {
  public:
    std::deque<QString> nomes;
    QString titulo;  // what the designer leaves the layout saying
    std::optional<QString> pedeTexto(const QString&, const QString&, const QString&) override {
        if (nomes.empty()) return std::nullopt;
        QString n = nomes.front();
        nomes.pop_front();
        return n;
    }
    QString arquivoParaSalvar(const QString&, const QString&) override { return {}; }
    QString arquivoParaAbrir(const QString&) override { return {}; }
    void editaLeiaute(report::Report& r) override { r.setDefinition(Leiaute(titulo)); }
};

// The stored-layout manager of the commitments listing, two layouts of its pair: renamed, deleted
// or designed again by each workstation on the list its window read.
void DuasEstacoes::leiautes(Caso caso) {
    SCOPED_TRACE(NomeDoCaso(caso));
    ASSERT_NO_FATAL_FAILURE(recomeca());
    for (const char* nome : {"Layout 1", "Layout 2"}) {
        db::Statement st(owner(),
                         "INSERT INTO RB_RELATORIOS (PASTA, CODIGO, NOME, FORMULARIO, COMPONENTE, LAYOUT, PADRAO, "
                         "TIPO, MODIFICADO) VALUES (0, 0, :NOME, 'TFRMLISTAEMPENHOS', 'RELATORIO', :LAYOUT, 'N', 1, "
                         "46000.5)");
        st.bind("NOME", QString::fromLatin1(nome));
        st.bind("LAYOUT", report::saveTemplate(Leiaute(QString::fromLatin1(nome))));
        st.execute();
    }
    const QStringList inicio = tabela();
    report::Report relatorioA(Leiaute("ORIGINAL")), relatorioB(Leiaute("ORIGINAL"));
    InteracaoDaEstacao interacaoA, interacaoB;
    auto janela = [&](Estacao& e, report::Report& r, InteracaoDaEstacao& i) {
        usa(e);
        auto* f = new TFRelatorio;
        f->Formulario = QStringLiteral("TFRMLISTAEMPENHOS");
        f->Relatorio = &r;
        f->Rel_Original = &r;
        f->setInteracao(&i);
        f->show();
        processa();
        e.tela = f;
        return f;
    };
    TFRelatorio* a = janela(a_, relatorioA, interacaoA);
    TFRelatorio* b = janela(b_, relatorioB, interacaoB);
    auto renomeia = [&](Estacao& e, TFRelatorio* f, InteracaoDaEstacao& i, const QString& de, const QString& para) {
        usa(e);
        f->selecionaItem(de);
        i.nomes = {para};
        f->Renomear1->trigger();
        processa();
    };
    auto exclui = [&](Estacao& e, TFRelatorio* f, const QString& nome) {
        usa(e);
        f->selecionaItem(nome);
        f->BtnExcluir->click();
        processa();
    };
    auto desenha = [&](Estacao& e, TFRelatorio* f, InteracaoDaEstacao& i, const QString& nome, const QString& titulo) {
        usa(e);
        f->selecionaItem(nome);
        i.titulo = titulo;
        f->BtnAlterar->click();
        processa();
    };
    switch (caso) {
        case Caso::AmbosAlteramUmaLinha:
            renomeia(a_, a, interacaoA, "Layout 1", "Da Estacao A");
            break;
        case Caso::AlteramLinhasDiferentes:
            renomeia(a_, a, interacaoA, "Layout 1", "Da Estacao A");
            break;
        case Caso::UmExcluiOutroGrava:
            exclui(a_, a, "Layout 1");
            break;
        case Caso::UmAlteraOutroExclui:
        case Caso::ListaLidaAntes:
            desenha(a_, a, interacaoA, "Layout 1", "DESENHO DA ESTACAO A");
            break;
    }
    EXPECT_FALSE(recusou(a_.caixas)) << a_.caixas.textos().join('\n').toStdString();
    const QStringList depoisDeA = tabela();
    ASSERT_NE(depoisDeA, inicio) << a_.caixas.textos().join('\n').toStdString();
    switch (caso) {
        case Caso::AmbosAlteramUmaLinha:
        case Caso::UmExcluiOutroGrava:
            renomeia(b_, b, interacaoB, "Layout 1", "Da Estacao B");
            break;
        case Caso::AlteramLinhasDiferentes:
            renomeia(b_, b, interacaoB, "Layout 2", "Da Estacao B");
            break;
        case Caso::UmAlteraOutroExclui:
            exclui(b_, b, "Layout 1");
            break;
        case Caso::ListaLidaAntes:
            desenha(b_, b, interacaoB, "Layout 1", "DESENHO DA ESTACAO B");
            break;
    }
    const QStringList depoisDeB = tabela();
    const QString caixasB = b_.caixas.textos().join('\n');
    if (caso == Caso::AlteramLinhasDiferentes) {
        EXPECT_FALSE(recusou(b_.caixas)) << caixasB.toStdString();
        for (const QString& l : depoisDeA) {
            if (!inicio.contains(l)) EXPECT_TRUE(depoisDeB.contains(l)) << "a alteração de A se perdeu: " << l.toStdString();
        }
        EXPECT_NE(depoisDeB, depoisDeA);
        return;
    }
    EXPECT_TRUE(recusou(b_.caixas)) << "a estação B não foi recusada: " << caixasB.toStdString();
    EXPECT_FALSE(falaDeSucesso(b_.caixas)) << caixasB.toStdString();
    EXPECT_EQ(depoisDeB, depoisDeA);
}

TEST_P(DuasEstacoes, ASecondSaveOnWhatItReadBeforeIsRefused) {
    for (Caso c : {Caso::AmbosAlteramUmaLinha, Caso::AlteramLinhasDiferentes, Caso::UmExcluiOutroGrava,
                   Caso::UmAlteraOutroExclui, Caso::ListaLidaAntes})
        GetParam().vincula ? vinculos(c) : GetParam().leiautes ? leiautes(c) : roda(c);
    if (!GetParam().entidadePreenchida.isEmpty()) preenche();
}

const Tela kTelas[] = {
    {"Responsaveis", "TFrmCadResponsavel", "DbNome", "MARIA DA ESTACAO A", "MARIA DA ESTACAO B", "RESPONSAVEIS"},
    {"MunicipioOrgao", "TFrmMunicipio", "DbOrgao", "ORGAO DA ESTACAO A", "ORGAO DA ESTACAO B", "TIPO_ORGAO.XML"},
    {"AlterarOrgaoUnidade", "TFrmAltOrgUnid", "DbJustificativa", "JUSTIFICATIVA A", "JUSTIFICATIVA B",
     "KAVRO_ALT_ORGAO",
     {"UPDATE KAVRO_ALT_ORGAO SET EMPRESA = 1 WHERE ID = 2",
      "UPDATE KAVRO_ALT_ORGAO SET DATA_FIM = '2025-12-31' WHERE ID = 1"}},
    {"DecretoPregao", "TFrmCadDecretoPregao", "DbDataPublicacao", "15032021", "16032021", "CADDECRETOPREGAO"},
    {"ExtrasInvalidos", "TFrmCadExtra", "DbNumeroPara", "102", "103", "ORDAX_MS_EXTRA",
     {"INSERT INTO ORDAX_MS_EXTRA (EMPRESA, CATEGORIA, NUMERODE, NUMEROPARA) VALUES (1, 1, 2, 201)"}},
    {"ImplantacaoDeBancos", "TFrmCadFonteConta", "DbSaldoInicial", "111,11", "222,22", "KAVRO_DESCON_FR"},
    {"LiqRestos", "TFrmCadLiqRestos", "DbValorBaixa", "1,11", "2,22", "KAVRO_LIQRESTOS"},
    {"PublicacoesLic", "TFrmCadPublicLic", "DbNomPubl", "JORNAL A", "JORNAL B", "PUBLICLIC",
     {"UPDATE PUBLICLIC SET TIPOPUBL = 'Jornal Regional'"}},
    {"ControleDeEnvios", "TFrmCadTceEnvio", "DbDtEnvio", "15022025", "16022025", "TCE_ENVIO", {},
     [](QWidget& t) { static_cast<TFrmCadTceEnvio&>(t).ComboTipoENT->setCurrentIndex(0); }},
    {"AnexoVII", "TFrmDigVII", "EdtED_VALOR1", "1,11", "2,22", "NIVRA_ANX_VII", {}, {}, 0, 1, {}, {}, {}, "1", "05"},
    {"AnexoVIII", "TFrmDigVIII", "EdtED_VALOR1", "1,11", "2,22", "NIVRA_ANX_VIII", {}, {}, 0, 1, {}, {}, {}, "1", "05"},
    {"AnexoXXIV", "TFrmDigXXIV", "EdtFINALIDADE", "FINALIDADE A", "FINALIDADE B", "NIVRA_ANX_XXIV",
     {"INSERT INTO NIVRA_ANX_XXIV (CODIGO, ENTIDADE, DATA, LEI, TIPOBENEFICIO, SEGMENTO, FINALIDADE, VIGENCIA, "
      "VALOR) SELECT MAX(CODIGO) + 1, 1, '2025-04-01', 'LEI 1.300/2025', 'ISENCAO', 'COMERCIO', 'EMPREGO', "
      "'2027-12-31', 1000 FROM NIVRA_ANX_XXIV"}},
    {"AnexoXXV", "TFrmDigXXV", "EdtEMPRESA", "EMPRESA A", "EMPRESA B", "NIVRA_ANX_XXV",
     {"INSERT INTO NIVRA_ANX_XXV (CODIGO, ENTIDADE, DATA, LEI, EMPRESA, VIGENCIA) SELECT MAX(CODIGO) + 1, 1, "
      "'2025-04-01', 'LEI 1.300/2025', 'COMERCIAL LTDA', '2027-12-31' FROM NIVRA_ANX_XXV"}},
    {"AnexoXXIX", "TFrmDigXXIX", "EdtRESPONSAVEL", "RESPONSAVEL A", "RESPONSAVEL B", "NIVRA_ANX_XXIX"},
    {"AnexoXXX", "TFrmDigXXX", "EdtMOTIVO", "MOTIVO A", "MOTIVO B", "NIVRA_ANX_XXX"},
    {"AnexoXXXI", "TFrmDigXXXI", "EdtVALOR_SERV_PRF", "1,11", "2,22", "KAVRO_ANX_XXXI"},
    {"AnexoXXXII", "TFrmDigXXXII", "EdtVL_PROV", "1,11", "2,22", "NIVRA_ANX_XXXII"},
    {"AnexoXXXIII", "TFrmDigXXXIII", "EdtVL_PREF", "1,11", "2,22", "NIVRA_ANX_XXXIII"},
    {"AnexoXXXIV", "TFrmDigXXXIV", "EdtAL_PATRONAL", "11,00", "12,00", "NIVRA_ANX_XXXIV"},
    {"ConfiguracoesDaEntidade", "TFrmEntidade", "DbFone", "3333-1111", "3333-2222", "TABEMPRESA"},
    // The class of an item, linked in the class screen.
    {"FichaExtra", "TFrmExtraConfig", "", "", "", "EXTRA;TIPO_EXTRA",
     {"INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO, DESCR_SUBTIPO, EMPRESA) SELECT "
      "MAX(CODIGO) + 1, 5, 1, 0, 'SEM FICHAS', 1 FROM TIPO_EXTRA"},
     {}, 0, 1, {}, {}, {}, {}, {}, true},
    // The stored-layout manager of the commitments listing.
    {"GerenciadorDeLeiautes", "", "", "", "", "RB_RELATORIOS", {}, {}, 0, 1, {}, {}, {}, {}, {}, false, true},
    // Classes no item uses, which may be deleted: the last two of the list.
    {"TipoExtra", "", "Descr_subTipo", "CLASSE A", "CLASSE B", "TIPO_EXTRA",
     {"INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO, DESCR_SUBTIPO, EMPRESA) SELECT "
      "MAX(CODIGO) + 1, 5, 1, 0, 'SEM FICHAS 1', 1 FROM TIPO_EXTRA",
      "INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO, DESCR_SUBTIPO, EMPRESA) SELECT "
      "MAX(CODIGO) + 1, 5, 2, 0, 'SEM FICHAS 2', 1 FROM TIPO_EXTRA"},
     {}, -1, -2, [](TDM& dm) { return new TFrmCadTipoExtra(dm); }},
    {"ControleTce", "", "MES_INICIO", "3", "4", "TCE_CONTROLE",
     {"INSERT INTO TCE_CONTROLE (UF, EMPRESA, ANO, TIPO_CONTROLE, MES_INICIO, CONTROLE) SELECT UF, EMPRESA, 2024, "
      "TIPO_CONTROLE, MES_INICIO, CONTROLE FROM TCE_CONTROLE"},
     [](QWidget& t) {
         auto& f = static_cast<TFrmControleTce&>(t);
         EXPECT_TRUE(EscolheComLinhas(t, {f.ComboTipoEnt}));
     },
     0, 1, [](TDM& dm) { return new TFrmControleTce(dm); }},
    {"ControleDeDocumentos", "TFrmControleDocumento", "NUMERODOC", "777", "888", "VIEWLIQ", {},
     [](QWidget& t) {
         auto& f = static_cast<TFrmControleDocumento&>(t);
         EXPECT_TRUE(EscolheComLinhas(t, {f.ComboTipoEnt, f.ComboTipoDoc, f.ComboMes}, 2,
                                      [&f] { f.btnBuscar->click(); }));
     }},
    {"VinculoComOBalancoGeral", "TFrmConfigVinculo", "VINCULO", "", "", "CADVINCULO_FR_BG_MS", {},
     [](QWidget& t) {
         auto& f = static_cast<TFrmConfigVinculo&>(t);
         EXPECT_TRUE(EscolheComLinhas(t, {f.ComboTipoBalanco}));
     },
     0, 1, {},
     [](QWidget& t, int estacao) {
         const QStringList& l = static_cast<TFrmConfigVinculo&>(t).linhasOferecidas();
         return l.size() > estacao + 1 ? l[estacao + 1] : QString();
     }},
    {"Dotacoes", "TFrmDotacao", "TIPO_MS", "1", "2", "DESALD", {},
     [](QWidget& t) {
         auto& f = static_cast<TFrmDotacao&>(t);
         EXPECT_TRUE(EscolheComLinhas(t, {f.ComboEntidade, f.ComboMes}));
     }},
    // The bid of a commitment, from the bid picker.
    {"LicitacaoNoEmpenho", "TFrmCompletarLicitacao", "", "000012025", "000022025", "DESPES", {},
     [](QWidget& t) {
         auto& f = static_cast<TFrmCompletarLicitacao&>(t);
         EXPECT_TRUE(EscolheComLinhas(t, {f.ComboTipoENT, f.ComboMes}));
     },
     0, 1, {}, {},
     [](QWidget& t, const QString& processo) {
         auto& f = static_cast<TFrmCompletarLicitacao&>(t);
         const QString antes = f.EdProcLic->text();
         EscolheLicitacaoEmpenho() = [processo](QWidget*) {
             return std::optional<licitacao_empenho::LicitacaoEscolhida>(
                 licitacao_empenho::LicitacaoEscolhida{processo.left(5).toInt(), processo, processo.left(5), "PREGAO"});
         };
         f.sbPesq_Licitacao->click();
         processa();
         return antes;
     }},
    // A wrong funding source corrected through the group picker (F2).
    {"FonteRecurso", "TFrmConfigFonteRecurso", "FonteGrupo", "1", "2", "DESCON", {}, {}, 0, kNenhuma},
    {"Pcasp", "TFrmPcasp", "ENVIADO_TCE", "05", "06", "CONPLA_TCE"},
    {"CategEconRestos", "TFrmCatec2012", "FRG", "1", "3", "DESPES", {}, {}, 0, kNenhuma},
    {"ConfigReceitas", "TFrmConfigReceita", "COD_MS", "11125002", "11125003", "RECDIS"},
    {"DevolucaoDuodecimo", "TFrmConfigDevolucaoDuodecimo", "IDEXTRAANULADO_MS", "1989", "1990",
     "TRANSFENTIDADE", {}, {}, 0, kNenhuma},
};

INSTANTIATE_TEST_SUITE_P(Telas, DuasEstacoes, ::testing::ValuesIn(kTelas),
                         [](const ::testing::TestParamInfo<Tela>& i) { return std::string(i.param.nome); });

}  // namespace
