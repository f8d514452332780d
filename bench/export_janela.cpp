// The export run as the user waits for it: the program itself (its application, main window,
// styling and message boxes) on an X display, its export window opened from "Gerar TXT", the set
// chosen on the window and "Confirmar" clicked. Times from the click to the run's closing message
// box ("Arquivos Gerados com Sucesso!" or whichever closes it), notes the longest stretch without
// events, and prints the process's peak resident memory. Started by bench_export from a copy in
// the program folder of a workspace it prepared (VENK.INI and the databases beside it).
//
// Usage: bench_export_janela --tipo 0|1 [--entity 1] [--month 11] --saida FOLDER
// Prints lines "janela: NAME VALUE" for bench_export to read.
#include "app/frm_principal.h"
#include "app/programa.h"
#include "export/frm_gera_ordax.h"
#include "platform/dataset/client_dataset.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The closing messages of a run.
bool mensagemFinal(const QString& texto) {
    for (const char* m :
         {"Arquivos Gerados com Sucesso!", "Concluido com Sucesso", "Existem Arquivos Gerados com Erro!",
          "Saldo dos Arquivos Gerados com divergencias!", "Existem Configurações Inválidas!"})
        if (texto.contains(QString::fromUtf8(m))) return true;
    return false;
}

// Peak resident memory of this process, in kB.
long picoResidente() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+)")).match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// Watches the run: every turn of the event loop (a 5 ms timer), and every message box shown,
// which it answers as a user would (its default button) once noted.
class Observador : public QObject {
  public:
    QElapsedTimer desdeClique;
    qint64 fimMs = -1;  // the closing message appeared
    QString mensagem;
    qint64 maiorParadaMs = 0;
    QStringList longas;  // stretches over 0.3 s, with what the window said it was doing
    QPointer<QLabel> rotulo;

    Observador() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { marca(); });
    }
    void inicia() {
        desdeClique.start();
        relogio_.start();
        timer_.start();
        qApp->installEventFilter(this);
    }
    void para() {
        timer_.stop();
        qApp->removeEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType())
            if (auto* caixa = qobject_cast<QMessageBox*>(o)) {
                const QString texto = caixa->text();
                if (fimMs < 0 && mensagemFinal(texto)) {
                    fimMs = desdeClique.elapsed();
                    marca();
                    timer_.stop();
                }
                std::printf("janela: caixa %s\n", qPrintable(texto.simplified()));
                QTimer::singleShot(0, caixa, [caixa] { caixa->accept(); });
            }
        return false;
    }

  private:
    void marca() {
        const qint64 ms = relogio_.restart();
        maiorParadaMs = std::max(maiorParadaMs, ms);
        if (ms > 300)
            longas << QStringLiteral("%1 s em %2")
                          .arg(ms / 1000.0, 0, 'f', 3)
                          .arg(rotulo ? rotulo->text() : QString());
    }
    QTimer timer_;
    QElapsedTimer relogio_;
};

QString valor(const QStringList& args, const QString& nome, const QString& padrao = {}) {
    const qsizetype i = args.indexOf(nome);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : padrao;
}

}  // namespace

int main(int argc, char* argv[]) {
    ds::mergeBlocksAsFreed();  // as the program's main
    Observador* obs = nullptr;
    const int r = app::ExecutaPrograma(argc, argv, [&obs](TFrmPrincipalMS8_Ordax& w) {
        const QStringList args = QCoreApplication::arguments();
        const int tipo = valor(args, QStringLiteral("--tipo"), QStringLiteral("1")).toInt();
        const int entidade = valor(args, QStringLiteral("--entity"), QStringLiteral("1")).toInt();
        const int mes = valor(args, QStringLiteral("--month"), QStringLiteral("11")).toInt();
        const QString saida = valor(args, QStringLiteral("--saida"));
        std::printf("janela: acessibilidade %d\n", QAccessible::isActive() ? 1 : 0);

        w.atualizaBotoes();
        w.botao(QStringLiteral("btnGerar"))->click();
        QMdiSubWindow* filho = w.FilhoAtivo();
        auto* f = filho ? qobject_cast<TFrmGeraOrdax*>(filho->widget()) : nullptr;
        if (!f) {
            std::printf("janela: falha a janela de exportação não abriu\n");
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
            return;
        }
        // The choices as a user makes them on the window.
        f->ComboTipo->setCurrentIndex(tipo);
        f->ComboTipoChange();
        if (tipo == 1) {
            const QString prefixoEnt = QStringLiteral("%1 - ").arg(entidade, 4, 10, QChar(u'0'));
            for (int i = 0; i < f->ComboTipoENT->count(); ++i)
                if (f->ComboTipoENT->itemText(i).startsWith(prefixoEnt)) f->ComboTipoENT->setCurrentIndex(i);
            f->ComboTipoENTChange();
            const QString prefixoMes = QStringLiteral("%1 - ").arg(mes, 2, 10, QChar(u'0'));
            for (int i = 0; i < f->ComboMes->count(); ++i)
                if (f->ComboMes->itemText(i).startsWith(prefixoMes)) f->ComboMes->setCurrentIndex(i);
            f->ComboMesExit();
        }
        f->edtLocal->setText(saida);
        if (!f->CheckBoxTXT->isChecked()) f->CheckBoxTXT->click();
        f->CheckZipar->setChecked(false);  // as the stub: the files are compared, not an archive
        f->CheckGerarLicitacao->setChecked(true);
        f->CheckGerarPlanoConta->setChecked(true);
        std::printf("janela: escolha %s | %s | %s\n", qPrintable(f->ComboTipo->currentText()),
                    qPrintable(f->ComboTipoENT->currentText()), qPrintable(f->ComboMes->currentText()));
        std::fflush(stdout);

        obs = new Observador;
        obs->rotulo = f->LabRegAtu;
        QTimer::singleShot(200, f, [f, obs] {
            obs->inicia();
            f->BtnConfirma->click();  // the whole run, its closing message answered inside
            const qint64 total = obs->desdeClique.elapsed();
            obs->para();
            std::printf("janela: fim_ms %lld\n", static_cast<long long>(obs->fimMs));
            std::printf("janela: total_ms %lld\n", static_cast<long long>(total));
            std::printf("janela: maior_parada_ms %lld\n", static_cast<long long>(obs->maiorParadaMs));
            for (const QString& l : obs->longas) std::printf("janela: sem_eventos %s\n", qPrintable(l));
            std::printf("janela: pico_kb %ld\n", picoResidente());
            std::printf("janela: acessibilidade_fim %d\n", QAccessible::isActive() ? 1 : 0);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        });
    });
    delete obs;
    return r;
}
