#pragma once

// What the benchmarks watch while a run holds the GUI thread: the longest time between two turns
// of the event loop (a 5 ms timer notes each turn) and the wait window "Aguarde..." (whether it
// was shown, how often it was painted and how far its gauge went).

#include "app/windows/aguarde_vista.h"
#include "controls/ev_gauge.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace bench {

class VigiaEventos : public QObject {
  public:
    struct Resultado {
        qint64 maiorParadaMs = 0;
        qint64 maiorParadaDesdeMs = 0;  // when it began, from the start of the run
        bool esperaMostrada = false;
        int pinturasEspera = 0;  // paint events of the wait window and its parts
        int voltasEspera = 0;    // turns of the event loop while the wait window was on screen
        int gaugeMaximo = 0;     // the highest gauge position it reached
    };

    VigiaEventos() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { marca(); });
    }

    void inicia() {
        r_ = {};
        janela_.clear();
        qApp->installEventFilter(this);
        relogio_.start();
        inicio_.start();
        timer_.start();
    }

    Resultado para() {
        marca();
        timer_.stop();
        qApp->removeEventFilter(this);
        return r_;
    }

  protected:
    // The wait window is seen when it is shown, also when no timer can run before that.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && !janela_)
            if (auto* a = qobject_cast<app::TfrmAguardeVista*>(o)) {
                janela_ = a;
                r_.esperaMostrada = true;
            }
        if (janela_ && e->type() == QEvent::Paint && o->isWidgetType() &&
            (o == janela_ || janela_->isAncestorOf(static_cast<QWidget*>(o))))
            ++r_.pinturasEspera;
        return false;
    }

  private:
    void marca() {
        const qint64 parada = relogio_.restart();
        if (parada > 100 && qEnvironmentVariableIsSet("BENCH_PARADAS")) {
            timespec ts;
            clock_gettime(CLOCK_MONOTONIC, &ts);
            const double fim = ts.tv_sec + ts.tv_nsec / 1e9;
            std::fprintf(stderr, "PARADA %.6f %.6f\n", fim - parada / 1000.0, fim);
        }
        if (parada > r_.maiorParadaMs) {
            r_.maiorParadaMs = parada;
            r_.maiorParadaDesdeMs = inicio_.elapsed() - parada;
        }
        if (janela_ && janela_->isVisible()) {
            ++r_.voltasEspera;
            r_.gaugeMaximo = std::max(r_.gaugeMaximo, janela_->PROGRESS->Progress());
        }
    }

    QTimer timer_;
    QElapsedTimer relogio_;
    QElapsedTimer inicio_;
    QPointer<app::TfrmAguardeVista> janela_;
    Resultado r_;
};

}  // namespace bench
