// Every button of the main window on the demo workspace, with every screen linked in.
#include "app/frm_principal.h"
#include "app/group_bar.h"
#include "app/screen_registry.h"
#include "demo_fixture.h"
#include "janela_na_tela.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/report/report.h"
#include "reports/anexos.h"
#include "reports/itens_anexos.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <map>

namespace {

// The demo workspace as scripts/demo-workspace.sh leaves it: beside the demo fixture's year, the
// previous year's database and the report signatures of the entities' responsible persons.
class TelasDemoTest : public DemoFixture {
  protected:
    void SetUp() override {
        DemoFixture::SetUp();
        QDir().mkpath(base() + "ARQ2024");
        db::Connection anterior;
        schema::createSuiteDatabase(anterior, base() + "ARQ2024/VENK2024.FDB");
        demo::Options o;
        o.year = 2024;
        o.chained = false;
        demo::DemoGenerator(anterior, o).run();
        ConcedeAcessoLoginSuite(anterior);
        anterior.disconnect();
        GravaAssinaturasResponsaveis(owner(), base() + "ARQ2025/ASSINATURA_RELATORIO.XML");
        owner().disconnect();
    }
    void TearDown() override {
        janela_.reset();
        DmFixture::TearDown();
    }

    // The main window on the demo workspace, once its first showing is done (reports print
    // nowhere).
    TFrmPrincipalMS8_Ordax& abreJanela() {
        janela_ = std::make_unique<TFrmPrincipalMS8_Ordax>();
        janela_->ImprimeRelatorio = [](report::Report&) {};
        janela_->resize(1280, 800);
        janela_->show();
        QElapsedTimer t;
        t.start();
        while (!janela_->formShowExecutado() && t.elapsed() < 120000) QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return *janela_;
    }

    std::unique_ptr<TFrmPrincipalMS8_Ordax> janela_;
};

}  // namespace

// Each button is pressed in turn; a modal screen is closed once it runs, an MDI screen after it
// opened. No button shows a message box, but the few whose box is their normal first step on the
// demo workspace, each with its own text: the error log before any run has written one, and the
// comparison of bank accounts, which serves the 2014 year only.
TEST_F(TelasDemoTest, EveryButtonOpensWithoutAMessageBox) {
    QStringList enderecos;
    TFrmPrincipalMS8_Ordax& w = abreJanela();
    w.AbreUrl = [&](const QUrl& u) { enderecos << u.toString(); };
    ASSERT_TRUE(w.formShowExecutado());
    const std::map<std::string, QStringList> caixasEsperadas = {
        {"btnErros", {"Atenção | Não há registros para Imprimir!!!"}},
        {"btnCompararContas", {" | Configuração válida apenas no de Exercício 2014. "}},
    };

    // Closes the modal screen on top; one that will not close is ended.
    int tentativas = 0;
    QTimer fecha;
    fecha.setInterval(50);
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        auto* d = qobject_cast<QDialog*>(modal);
        if (++tentativas > 20 && d)
            d->done(QDialog::Rejected);
        else
            modal->close();
    });

    for (const TFrmPrincipalMS8_Ordax::Botao& b : TFrmPrincipalMS8_Ordax::Botoes()) {
        SCOPED_TRACE(b.nome);
        const QString nome = QString::fromLatin1(b.nome);
        QPushButton* botao = w.botao(nome);
        ASSERT_NE(botao, nullptr);
        EXPECT_TRUE(botao->isEnabled()) << botao->toolTip().toStdString();
        dialogs.clear();
        tentativas = 0;
        fecha.start();
        botao->click();
        QCoreApplication::processEvents();
        fecha.stop();
        QStringList caixas;
        for (const ui::MessageRequest& m : dialogs.shown()) caixas << m.caption + " | " + m.text;
        const auto esperada = caixasEsperadas.find(b.nome);
        const QStringList esperadas = esperada == caixasEsperadas.end() ? QStringList() : esperada->second;
        EXPECT_EQ(caixas.join('\n').toStdString(), esperadas.join('\n').toStdString());
        // The screen opened, unless its box refused it.
        using A = TFrmPrincipalMS8_Ordax::Abertura;
        if (b.abertura == A::FilhoMdi || b.abertura == A::FilhoMdiAnexos) {
            EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
        } else if (b.abertura != A::Especial && esperadas.isEmpty()) {
            EXPECT_GT(tentativas, 0);
        }
        for (QMdiSubWindow* s : w.mdiArea()->subWindowList()) {
            EXPECT_TRUE(s->close());
            QCoreApplication::processEvents();
        }
    }
    EXPECT_EQ(enderecos, QStringList{TFrmPrincipalMS8_Ordax::EnderecoAnalisador});
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

namespace {

QString semAtalho(QString t) {
    return t.remove(u'&').trimmed();
}

template <class W>
QList<W*> visiveis(QWidget* tela) {
    QList<W*> r;
    for (W* w : tela->findChildren<W*>())
        if (w->isVisibleTo(tela) && w->isEnabled()) r << w;
    return r;
}

// What the user sees of a screen and what it holds unsaved: texts, choices, enabled states, the
// rows of its grids and the change logs and states of the datasets behind them.
QStringList estado(QWidget* tela) {
    QStringList e;
    int i = 0;
    for (QWidget* w : tela->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(tela)) continue;
        const QString id =
            QStringLiteral("%1 %2 %3").arg(i++).arg(w->metaObject()->className(), w->objectName());
        const QString habilitado =
            w->isEnabled() ? QStringLiteral("habilitado") : QStringLiteral("desabilitado");
        if (auto* l = qobject_cast<QLineEdit*>(w))
            e << id + ": " + l->text() + " " + habilitado;
        else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
            e << id + ": " + t->toPlainText() + " " + habilitado;
        else if (auto* c = qobject_cast<QComboBox*>(w))
            e << id + ": " + c->currentText() + " " + habilitado;
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            e << id + ": " + b->text() + (b->isChecked() ? " marcado " : " ") + habilitado;
        else if (auto* r = qobject_cast<QLabel*>(w))
            e << id + ": " + r->text();
        else if (auto* a = qobject_cast<QTabWidget*>(w))
            e << id + ": página " + QString::number(a->currentIndex());
        else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && !qobject_cast<QHeaderView*>(w)) {
            QAbstractItemModel* m = v->model();
            if (!m) continue;
            e << id + QStringLiteral(": %1 linhas ").arg(m->rowCount()) + habilitado;
            for (int linha = 0; linha < std::min(m->rowCount(), 200); ++linha) {
                QStringList celulas;
                for (int coluna = 0; coluna < m->columnCount(); ++coluna)
                    celulas << m->index(linha, coluna).data().toString();
                e << "  " + celulas.join(u'|');
            }
            if (auto* d = qobject_cast<ds::DatasetTableModel*>(m))
                e << QStringLiteral("  pendentes %1, estado %2")
                         .arg(d->dataset().changeCount())
                         .arg(int(d->dataset().state()));
        }
    }
    return e;
}

// Makes a change as a user would, where the screen allows one, and tells what it did (empty when
// nothing could be changed): a record edited ("Alterar", or a new one on an empty list) with
// digits typed into its first edit; else a cell of a grid edited, or cleared by DELETE; else a
// choice (a check box, a combo).
QString FazAlteracao(QWidget* tela, const ui::ScriptedDialogs& caixas) {
    auto processa = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    // Digits typed into the first edit that takes them, then the focus leaves it (its exit runs);
    // the edit's name, or empty.
    auto digita = [&]() -> QString {
        for (QLineEdit* l : visiveis<QLineEdit>(tela)) {
            if (l->isReadOnly() || qobject_cast<QComboBox*>(l->parentWidget()) ||
                qobject_cast<QAbstractSpinBox*>(l->parentWidget()))
                continue;
            const QString texto = l->text();
            l->setFocus();
            l->end(false);
            QTest::keyClicks(l, QStringLiteral("12"));
            if (l->text() == texto) {
                l->selectAll();
                QTest::keyClicks(l, QStringLiteral("34"));
            }
            l->clearFocus();
            processa();
            if (l->text() != texto) return l->objectName();
        }
        return {};
    };
    for (const QString& acao :
         {QStringLiteral("Alterar"), QStringLiteral("Incluir"), QStringLiteral("Inserir")}) {
        QAbstractButton* botao = nullptr;
        for (QAbstractButton* b : visiveis<QAbstractButton>(tela))
            if (semAtalho(b->text()) == acao && !qobject_cast<QCheckBox*>(b)) botao = b;
        if (!botao) continue;
        const std::size_t antes = caixas.count();
        botao->click();
        processa();
        if (caixas.count() > antes) continue;  // "Não há Registros para Alterar!"
        if (const QString campo = digita(); !campo.isEmpty())
            return acao + QStringLiteral(", digitado em ") + campo;
    }
    for (QTableView* v : visiveis<QTableView>(tela)) {
        QAbstractItemModel* m = v->model();
        if (!m) continue;
        for (int linha = 0;
             linha < std::min(m->rowCount(), 50) && v->editTriggers() != QAbstractItemView::NoEditTriggers;
             ++linha)
            for (int coluna = 0; coluna < m->columnCount(); ++coluna) {
                const QModelIndex i = m->index(linha, coluna);
                if (!(m->flags(i) & Qt::ItemIsEditable)) continue;
                const QVariant antes = i.data();
                v->setFocus();
                v->setCurrentIndex(i);
                v->edit(i);
                processa();
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                if (!editor) continue;
                editor->selectAll();
                QTest::keyClicks(editor, antes.toString() == QLatin1String("1") ? "2" : "1");
                QTest::keyClick(editor, Qt::Key_Return);
                processa();
                if (i.data() != antes)
                    return QStringLiteral("célula %1/%2 de %3 editada")
                        .arg(linha)
                        .arg(coluna)
                        .arg(v->objectName());
            }
        const QStringList antes = estado(tela);
        for (int linha = 0; linha < std::min(m->rowCount(), 50); ++linha) {
            v->setFocus();
            v->setCurrentIndex(m->index(linha, 0));
            QTest::keyClick(v, Qt::Key_Delete);
            processa();
            if (estado(tela) != antes)
                return QStringLiteral("DELETE na linha %1 de %2").arg(linha).arg(v->objectName());
        }
    }
    for (QCheckBox* c : visiveis<QCheckBox>(tela)) {
        c->click();
        processa();
        return QStringLiteral("caixa \"%1\" marcada ou desmarcada").arg(c->text());
    }
    for (QComboBox* c : visiveis<QComboBox>(tela)) {
        if (c->count() < 2) continue;
        c->setFocus();
        QTest::keyClick(c, c->currentIndex() + 1 < c->count() ? Qt::Key_Down : Qt::Key_Up);
        processa();
        return QStringLiteral("escolha \"%1\" em %2").arg(c->currentText(), c->objectName());
    }
    if (const QString campo = digita(); !campo.isEmpty()) return QStringLiteral("digitado em ") + campo;
    return {};
}

}  // namespace

// Every screen of the registry as the main window opens an MDI screen (a maximised MDI child): a
// change is made as a user makes it where the screen allows one (editing a record, a cell of its
// grid, a choice), the window is minimised and restored, and the change is still pending, the
// screen showing exactly what it showed before.
TEST_F(TelasDemoTest, EveryScreenKeepsItsPendingChangeWhenMinimisedAndRestored) {
    TFrmPrincipalMS8_Ordax& w = abreJanela();
    ASSERT_TRUE(w.formShowExecutado());
    // Modal windows a step opens (a picker, a question) are closed at once.
    QTimer fecha;
    fecha.setInterval(50);
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(QDialog::Rejected);
    });
    fecha.start();

    // Screens that cannot change anything on the demo workspace, and why.
    const std::map<QString, QString> semAlteracao = {
        {"TFrmCompararContaBancaria", "serve só o exercício de 2014 e se fecha"},
    };

    std::string relatorio;
    for (const QString& classe : app::RegistroTelas::instancia().classes()) {
        SCOPED_TRACE(classe.toStdString());
        dialogs.clear();
        QWidget* tela = app::RegistroTelas::instancia().cria(classe, nullptr);
        ASSERT_NE(tela, nullptr);
        QPointer<QWidget> guarda(tela);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = w.mdiArea()->addSubWindow(tela);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QMdiSubWindow> guardaSub(sub);
        sub->showMaximized();
        w.mdiArea()->setActiveSubWindow(sub);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        if (guarda.isNull() || !tela->isVisible()) {
            EXPECT_TRUE(semAlteracao.count(classe)) << "a tela se fechou ao abrir";
            relatorio += classe.toStdString() + ": fechou-se\n";
            if (guardaSub) delete guardaSub.data();
            continue;
        }
        const QStringList aberta = estado(tela);
        const QString feita = FazAlteracao(tela, dialogs);
        const QStringList alterada = estado(tela);
        relatorio += classe.toStdString() + ": " + feita.toStdString() + "\n";
        if (semAlteracao.count(classe)) {
            EXPECT_TRUE(feita.isEmpty()) << feita.toStdString();
        } else {
            EXPECT_FALSE(feita.isEmpty());
            EXPECT_TRUE(alterada != aberta) << feita.toStdString();
        }

        sub->showMinimized();
        QCoreApplication::processEvents();
        EXPECT_FALSE(tela->isVisible());
        sub->showMaximized();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        ASSERT_FALSE(guarda.isNull());
        EXPECT_TRUE(tela->isVisible());
        const QStringList restaurada = estado(tela);
        if (restaurada != alterada) {
            QStringList antes, depois;
            for (const QString& l : alterada)
                if (!restaurada.contains(l)) antes << l;
            for (const QString& l : restaurada)
                if (!alterada.contains(l)) depois << l;
            ADD_FAILURE() << "antes de minimizar:\n"
                          << antes.join('\n').toStdString() << "\ndepois de restaurar:\n"
                          << depois.join('\n').toStdString();
        }
        sub->close();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (guardaSub) delete guardaSub.data();
    }
    fecha.stop();
    std::printf("%s", relatorio.c_str());
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

namespace {

QString janelaDe(const QWidget* w) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
}

// The buttons of a screen that open a window over it: the pickers ("...") and the layouts.
QList<QAbstractButton*> abremJanela(QWidget* tela) {
    QList<QAbstractButton*> r;
    for (QAbstractButton* b : visiveis<QAbstractButton>(tela))
        if (const QString t = semAtalho(b->text()); t == QLatin1String("...") || t == QLatin1String("Layout"))
            r << b;
    return r;
}

// Every window shown while it watches is looked at on the screen once it is up; a modal one then
// has its pickers pressed (the windows they open looked at in turn) and is closed.
class Observador : public QObject {
  public:
    explicit Observador(QRect tela) : tela_(tela) { qApp->installEventFilter(this); }
    ~Observador() override { qApp->removeEventFilter(this); }

    QStringList vistas;
    std::map<QString, QStringList> problemas;

    void olha(QWidget* janela, const QString& nome) {
        vistas << nome;
        const QStringList p = testsupport::ForaDaTela(janela, tela_);
        if (!p.isEmpty()) problemas[nome] = p;
    }
    void abrePesquisas(QWidget* tela) {
        if (profundidade_ >= 2) return;
        ++profundidade_;
        for (QAbstractButton* b : abremJanela(tela)) {
            QPointer<QAbstractButton> guarda(b);
            if (b->isVisible() && b->isEnabled()) b->click();
            QCoreApplication::processEvents();
            if (!guarda) break;
        }
        --profundidade_;
    }

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::Show || !objeto->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(objeto);
        const Qt::WindowType tipo = w->windowType();
        if (!w->isWindow() || (tipo != Qt::Window && tipo != Qt::Dialog)) return false;
        examina(w, QThread::currentThread()->loopLevel(), 0);
        return false;
    }

  private:
    // Once a modal dialog runs its own loop (closing it sooner would leave its loop running with
    // nothing to end it), or at once for another window.
    void examina(QPointer<QWidget> janela, int nivel, int voltas) {
        QTimer::singleShot(0, janela, [this, janela, nivel, voltas] {
            if (!janela || !janela->isVisible()) return;
            if (janela->isModal() && QThread::currentThread()->loopLevel() <= nivel && voltas < 1000) {
                examina(janela, nivel, voltas + 1);
                return;
            }
            olha(janela, janelaDe(janela));
            if (!janela->isModal()) return;
            abrePesquisas(janela);
            if (!janela) return;
            if (auto* d = qobject_cast<QDialog*>(janela.data())) {
                d->reject();
                if (janela && d->isVisible()) d->done(QDialog::Rejected);
            } else {
                janela->close();
            }
        });
    }

    QRect tela_;
    int profundidade_ = 0;
};

}  // namespace

// On a 1366x768 screen every window of the program fits, frame included, and each of its buttons
// lies in its visible part or comes into it by scrolling: the main window with each group of its
// bar open, the screen of every button, the typing forms of the annexes, the modal items of the
// annex dispatcher, and the pickers and layouts each of them opens.
TEST_F(TelasDemoTest, EveryWindowFitsA1366x768ScreenWithEveryButtonReachable) {
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(tela, QRect(0, 0, 1366, 768));
    TFrmPrincipalMS8_Ordax& w = abreJanela();
    ASSERT_TRUE(w.formShowExecutado());
    // As the program shows it.
    w.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    w.showMaximized();
    QCoreApplication::processEvents();
    Observador observa(tela);

    for (int g = 0; g < TFrmPrincipalMS8_Ordax::Grupos().size(); ++g) {
        w.grupos()->setOpen(g, true);
        QCoreApplication::processEvents();
        observa.olha(&w, QStringLiteral("janela principal, grupo ") + TFrmPrincipalMS8_Ordax::Grupos()[g]);
    }

    QSet<QString> abertas;
    QSet<QString> digitacoes;
    auto olhaFilho = [&](const QString& nome) -> QWidget* {
        QMdiSubWindow* sub = w.mdiArea()->activeSubWindow();
        if (!sub) return nullptr;
        observa.olha(&w, nome);
        observa.abrePesquisas(sub->widget());
        return sub->widget();
    };
    auto fechaFilhos = [&] {
        for (QMdiSubWindow* s : w.mdiArea()->subWindowList()) {
            s->close();
            QCoreApplication::processEvents();
        }
    };
    using A = TFrmPrincipalMS8_Ordax::Abertura;
    for (const TFrmPrincipalMS8_Ordax::Botao& b : TFrmPrincipalMS8_Ordax::Botoes()) {
        if (b.abertura == A::Especial) continue;
        SCOPED_TRACE(b.nome);
        abertas << QString::fromLatin1(b.classe);
        w.grupos()->setOpen(b.grupo, true);
        w.botao(QString::fromLatin1(b.nome))->click();
        QCoreApplication::processEvents();
        QWidget* filho = olhaFilho(QString::fromLatin1(b.classe));
        if (auto* anexos = qobject_cast<TFrmAnexos*>(filho)) {
            // The dispatcher's items that open a form of their own.
            for (auto [aba, lista] :
                 {std::pair{0, anexos->CheckAnexosINS}, std::pair{1, anexos->CheckAnexosBAL}}) {
                anexos->PageGeral->setCurrentIndex(aba);
                const std::vector<ItemAnexo>& itens = ItensAnexos(aba == 0 ? AbaAnexos::INS : AbaAnexos::BAL);
                for (int i = 0; i < int(itens.size()); ++i) {
                    lista->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
                    if (!itens[size_t(i)].digitacao.isEmpty()) {
                        anexos->BtnDigita->click();
                        digitacoes << itens[size_t(i)].digitacao;
                    }
                    if (itens[size_t(i)].acao == AcaoAnexo::Modal) anexos->BtnImprimir->click();
                    QCoreApplication::processEvents();
                }
            }
        }
        fechaFilhos();
    }
    // Every screen of the registry was opened: by a button, or as the typing of an annex.
    for (const QString& classe : app::RegistroTelas::instancia().classes())
        EXPECT_TRUE(abertas.contains(classe) || digitacoes.contains(classe)) << classe.toStdString();

    std::string relatorio;
    for (const auto& [nome, p] : observa.problemas)
        relatorio += nome.toStdString() + ":\n  " + p.join(QStringLiteral("\n  ")).toStdString() + "\n";
    EXPECT_EQ(relatorio, "");
    std::printf("%s\n", qPrintable(observa.vistas.join('\n')));
    for (const char* janela : {"TFrmEmpPorCod", "TFrmAcompOrc", "TFrmFinanceiro", "TFrmGeraOrdax"})
        EXPECT_TRUE(observa.vistas.join('\n').contains(QString::fromLatin1(janela))) << janela;
}
