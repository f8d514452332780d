/*
 * Prints every item of the annex lists, and then the special-funds listing, to PDF files in one
 * folder without a user. For the length of a run, Imprime replaces the three things that would
 * wait for someone: report display writes a PDF, message boxes answer themselves, and modal
 * screens are filled, printed and closed by a timer. Each item then runs through one helper, which
 * names its files, calls the screen's own print method and records the files and messages that
 * came out. An exception in one item becomes a message and the next item still runs.
 */
#include "reports/galeria.h"

#include "controls/ev_date_edit.h"
#include "data/data_module.h"
#include "platform/report/report.h"
#include "platform/widgets/dialogs.h"
#include "reports/acompanhamento.h"
#include "reports/anexos.h"
#include "reports/demonstrativo_financeiro.h"
#include "reports/empenhos.h"
#include "reports/pesquisas.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>

#include <exception>
#include <optional>
#include <utility>

namespace galeria {

// Keeps the display handler found in dm and puts its own in place until destruction. The handler
// captures this object, so the object must stay where it is while dm can call it.
ImpressaoPdf::ImpressaoPdf(TDM& dm, QString pasta, ObservadorPaginas observador)
    : dm_(dm), pasta_(std::move(pasta)), observador_(std::move(observador)), anterior_(dm.MostraRelatorio) {
    dm_.MostraRelatorio = [this](report::Report& r) {
        ++vezes_;
        // The first report after defineNome gets the plain name and later ones a number:
        // "bal-03-balanco.pdf", then "bal-03-balanco-2.pdf".
        const QString nome = vezes_ == 1 ? nome_ : nome_ + QStringLiteral("-%1").arg(vezes_);
        const QString arquivo = QDir(pasta_).filePath(nome + QStringLiteral(".pdf"));
        r.setDevice(report::ReportDevice::Pdf);
        r.setOutputFileName(arquivo);
        if (observador_)
            r.setGeneratedObserver([this, arquivo](const report::PageModel& m) { observador_(arquivo, m); });
        // The observer refers to this object, while the report belongs to the caller and may live
        // longer. The guard removes it even when printing raises.
        const auto solta = qScopeGuard([&r] { r.setGeneratedObserver({}); });
        r.printToDevice();
        // Reached only when printing did not raise, so a failed report is not listed.
        arquivos_ << arquivo;
    };
}

ImpressaoPdf::~ImpressaoPdf() {
    dm_.MostraRelatorio = anterior_;
}

// Must come before each item: without the reset, its first file would carry on the numbering of
// the item before.
void ImpressaoPdf::defineNome(const QString& nome) {
    nome_ = nome;
    vezes_ = 0;
}

// Turns a legend into lower-case letters, digits and single hyphens. Decomposition splits "ç" into
// "c" and a mark, and the mark is dropped without a hyphen, so "Anexo 12 - Balanço" gives
// "anexo-12-balanco". A legend with no letter a to z or digit gives an empty name.
QString NomeArquivo(const QString& legenda) {
    QString r;
    for (const QChar c : legenda.normalized(QString::NormalizationForm_KD).toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            r += c;
        else if (c.category() != QChar::Mark_NonSpacing && !r.isEmpty() && !r.endsWith(u'-'))
            r += u'-';
    }
    // The cut at 70 can fall just after a hyphen, so trailing hyphens are removed after it and not
    // before.
    r = r.left(70);
    while (r.endsWith(u'-')) r.chop(1);
    return r;
}

namespace {

// Answers every message as a user who goes on, and keeps what was shown. A question with "Não"
// is answered "Não" unless an answer of its own is set for the run.
class RespostasGaleria : public ui::Dialogs {
  public:
    int show(const ui::MessageRequest& pedido) override {
        mensagens << pedido.caption + QStringLiteral(": ") + QString(pedido.text).replace(u'\r', u' ');
        // Applies to every message of the run that offers this button; the others fall through to
        // "Não" or to the first button.
        if (resposta && pedido.hasButton(*resposta)) return *resposta;
        if (pedido.hasButton(ui::mrNo)) return ui::mrNo;
        return pedido.buttons.empty() ? ui::mrOk : pedido.buttons.front().result;
    }
    QStringList mensagens;
    std::optional<int> resposta;
};

// The trial balances print an analytic and a synthetic form, chosen by the first question.
bool DuasFormas(const ItemAnexo& item) {
    return item.classe == QLatin1String("TFrmPrest_Anexo_II") ||
           item.classe == QLatin1String("TFrmPrest_Anexo_III");
}

// While alive, the screens of the parameterised reports that the dispatcher shows modally are
// filled for the month, printed by their own button and closed; any other modal window is
// cancelled, so the run never waits for a user.
class ModaisGaleria {
  public:
    explicit ModaisGaleria(const QDate& fimMes) : fimMes_(fimMes) {
        // A modal screen runs its own event loop, which still delivers timer events; that is how
        // this code gets control while the dispatcher waits.
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] { trata(); });
        timer_.start();
    }

  private:
    void trata() {
        QWidget* w = QApplication::activeModalWidget();
        // A click below can run a nested event loop in which the timer fires again; ocupado_ keeps
        // that call out. tratado_ keeps a window from being handled twice while it remains active.
        if (!w || ocupado_ || w == tratado_) return;
        ocupado_ = true;
        tratado_ = w;
        if (auto* f = qobject_cast<TFrmAcompOrc*>(w)) {
            f->dataref->setText(fimMes_.toString(QStringLiteral("dd/MM/yyyy")));
            f->BtnImprimir->click();
        } else if (auto* f = qobject_cast<TFrmFinanceiro*>(w)) {
            f->BitBtn1->click();
        } else if (auto* f = qobject_cast<TFrmEmpPorCod*>(w)) {
            f->DATAINICIAL->setDateValue(QDate(fimMes_.year(), fimMes_.month(), 1));
            f->DATAFINAL->setDateValue(fimMes_);
            f->BtnImprimir->click();
        }
        // The click may already have closed and deleted the window. The QPointer is then null,
        // where a plain pointer would dangle.
        if (tratado_) {
            if (auto* d = qobject_cast<QDialog*>(tratado_.data()))
                d->reject();
            else
                tratado_->close();
        }
        ocupado_ = false;
    }

    QDate fimMes_;
    QTimer timer_;
    QPointer<QWidget> tratado_;
    bool ocupado_ = false;
};

QString prefixo(AbaAnexos aba) {
    switch (aba) {
        case AbaAnexos::INS:
            return QStringLiteral("ins");
        case AbaAnexos::BAL:
            return QStringLiteral("bal");
        case AbaAnexos::LRF:
            return QStringLiteral("lrf");
    }
    return {};
}

}  // namespace

// Expects mes from 1 to 12. The replacements are local objects, so they are undone on return, and
// respostas is declared before dialogos so that it outlives its use there.
std::vector<ItemGaleria> Imprime(TDM& dm, const QString& pasta, int mes,
                                 const std::function<void(const QString&)>& progresso,
                                 const ObservadorPaginas& observador) {
    QDir().mkpath(pasta);
    RespostasGaleria respostas;
    ui::ScopedDialogs dialogos(respostas);
    ImpressaoPdf impressao(dm, pasta, observador);
    const int ano = dm.ExercicioAtual.toInt();
    // An exercise that is not a number reads as 0, and the current year is used instead.
    const QDate inicio(ano > 0 ? ano : QDate::currentDate().year(), mes, 1);
    // The last day of the month is the day before the first of the next: for February 2024, 1
    // March less one day gives 29 February.
    ModaisGaleria modais(inicio.addMonths(1).addDays(-1));
    std::vector<ItemGaleria> itens;

    auto executa = [&](const QString& legenda, const QString& nome, const std::function<void()>& roda,
                       std::optional<int> resposta = std::nullopt) {
        if (progresso) progresso(legenda);
        ItemGaleria item;
        item.legenda = legenda;
        impressao.defineNome(nome);
        // The list of files grows over the whole run; the items added after this count belong to
        // this entry, even if it raises later.
        const int antes = static_cast<int>(impressao.arquivos().size());
        respostas.mensagens.clear();
        respostas.resposta = resposta;
        const auto semResposta = qScopeGuard([&respostas] { respostas.resposta.reset(); });
        try {
            roda();
        } catch (const std::exception& e) {
            respostas.mensagens << QString::fromLocal8Bit(e.what());
        }
        item.arquivos = impressao.arquivos().mid(antes);
        item.mensagens = respostas.mensagens;
        itens.push_back(std::move(item));
    };

    // The dispatcher, consolidated: every list item; those printed by another module of the suite
    // only show their notice.
    TFrmAnexos anexos(dm);
    anexos.show();
    for (AbaAnexos aba : {AbaAnexos::INS, AbaAnexos::BAL, AbaAnexos::LRF}) {
        // The value of the enumerator serves as the tab index, so both must keep the same order.
        anexos.PageGeral->setCurrentIndex(static_cast<int>(aba));
        const std::vector<ItemAnexo>& lista = ItensAnexos(aba);
        for (int i = 0; i < static_cast<int>(lista.size()); ++i) {
            const ItemAnexo& item = lista[static_cast<std::size_t>(i)];
            // The two-digit position keeps the files in list order and apart when legends repeat:
            // the third item of BAL starts with "bal-03-".
            const QString nome = prefixo(aba) + QStringLiteral("-%1-").arg(i + 1, 2, 10, QLatin1Char('0')) +
                                 NomeArquivo(item.legenda);
            // Sets entity, row and month each time, so that nothing depends on what the item
            // before left on the screen.
            auto roda = [&] {
                anexos.defineRgEntidade(0);
                anexos.lista(aba)->setCurrentRow(i);
                anexos.CheckAnexosClick(aba);
                // On LRF one index covers two months: July gives (7 - 1) / 2 = 3 and December 5.
                // On the other tabs July is 6.
                anexos.EdtMes->setCurrentIndex(aba == AbaAnexos::LRF ? (mes - 1) / 2 : mes - 1);
                anexos.BtnImprimirClick();
            };
            if (DuasFormas(item)) {
                executa(item.legenda + QStringLiteral(" - Analítica"), nome + QStringLiteral("-analitica"),
                        roda, ui::mrYes);
                executa(item.legenda + QStringLiteral(" - Sintética"), nome + QStringLiteral("-sintetica"),
                        roda, ui::mrNo);
            } else {
                executa(item.legenda, nome, roda);
            }
        }
    }
    anexos.close();

    // The special-funds listing, by its "Imprimir".
    executa(QStringLiteral("Cadastro de Fundos - FUNDOS ESPECIAIS"), QStringLiteral("fundos-especiais"), [&] {
        // The form is never shown, so its list stays closed; BitBtn4Click opens the data it needs.
        TFrmFundos fundos(dm);
        fundos.BitBtn4Click();
    });
    return itens;
}

}  // namespace galeria
