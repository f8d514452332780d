// A workstation's run as far as its hold goes, for the tests of several processes confirming into
// one folder: ORDAX_POSSE_ESPERA_MS milliseconds after the file ORDAX_POSSE_GATILHO appears it takes the hold
// of the folder ORDAX_POSSE_PASTA, keeps it ORDAX_POSSE_MS milliseconds (renewed every 50) looking at it all
// the while, then lets it go. With ORDAX_POSSE_NFS=1 the folder answers as a network share without the
// exclusive rename that takes 1.5 s to remove a name. Prints "TOMADA" or "RECUSADA <message>",
// "PERDIDA" if the hold was ever found not its own while kept, and "FIM".
#include "export/posse_pasta.h"
#include "platform/system/pasta_compartilhada.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void escreve(const QString& linha) {
    std::fputs(qPrintable(linha + u'\n'), stdout);
    std::fflush(stdout);
}

}  // namespace

int main() {
    using namespace std::chrono;
    if (qEnvironmentVariable("ORDAX_POSSE_NFS") == QLatin1String("1"))
        compartilhada::simulaCompartilhamento({true, 1500});
    PossePasta::definePeriodoRenovacao(50);
    while (!QFile::exists(qEnvironmentVariable("ORDAX_POSSE_GATILHO"))) std::this_thread::sleep_for(2ms);
    std::this_thread::sleep_for(milliseconds(qEnvironmentVariableIntValue("ORDAX_POSSE_ESPERA_MS")));
    const QString pasta = qEnvironmentVariable("ORDAX_POSSE_PASTA");
    PossePasta posse(pasta);
    if (!posse.toma()) {
        QString texto = PossePasta::mensagemOcupada(pasta, posse.ocupante());
        escreve(QStringLiteral("RECUSADA ") + texto.replace(u'\r', u' '));
    } else {
        escreve(QStringLiteral("TOMADA"));
        const auto fim = steady_clock::now() + milliseconds(qEnvironmentVariableIntValue("ORDAX_POSSE_MS"));
        bool perdida = false;
        while (steady_clock::now() < fim) {
            perdida = perdida || posse.perdida() || !posse.valida();
            std::this_thread::sleep_for(20ms);
        }
        if (perdida) escreve(QStringLiteral("PERDIDA"));
        posse.libera();
    }
    escreve(QStringLiteral("FIM"));
    return 0;
}
