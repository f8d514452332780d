// A workstation's run as far as its hold goes, for the tests of several processes confirming into
// one folder: ORDAX_POSSE_ESPERA_MS milliseconds after the file ORDAX_POSSE_GATILHO appears it takes the hold
// of the folder ORDAX_POSSE_PASTA, keeps it ORDAX_POSSE_MS milliseconds (renewed every
// ORDAX_POSSE_RENOVACAO_MS, 50 unless given) looking at it all the while (not with ORDAX_POSSE_VIGIA=0),
// then looks once more, as a run's end does, and lets it go. With ORDAX_POSSE_NFS=1 the folder answers
// as a network share without the exclusive rename that takes 1.5 s to remove a name. ORDAX_POSSE_BOOT,
// ORDAX_POSSE_MAQUINA and ORDAX_POSSE_PROCESSO make it another machine of the same host name (its boot
// id, machine id and process id); ORDAX_POSSE_PAREDE_MS steps its wall clock. Prints "TOMADA" or
// "RECUSADA <message>"; once kept, "PERDIDA" if the hold was ever found not its own, otherwise
// "SUCESSO"; then "FIM".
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
    if (qEnvironmentVariableIsSet("ORDAX_POSSE_BOOT")) {
        PossePasta::Identidade outra = PossePasta::identidadeAtual();
        outra.boot = qEnvironmentVariable("ORDAX_POSSE_BOOT");
        outra.maquina = qEnvironmentVariable("ORDAX_POSSE_MAQUINA");
        outra.processo = qEnvironmentVariable("ORDAX_POSSE_PROCESSO").toLongLong();
        outra.inicio = 1;
        PossePasta::simulaIdentidade(outra);
    }
    PossePasta::desviaRelogioParede(qEnvironmentVariable("ORDAX_POSSE_PAREDE_MS").toLongLong());
    const int renovacao = qEnvironmentVariableIntValue("ORDAX_POSSE_RENOVACAO_MS");
    PossePasta::definePeriodoRenovacao(renovacao > 0 ? renovacao : 50);
    const bool vigia = qEnvironmentVariable("ORDAX_POSSE_VIGIA") != QLatin1String("0");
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
            if (vigia) perdida = perdida || posse.perdida() || !posse.valida();
            std::this_thread::sleep_for(20ms);
        }
        perdida = perdida || posse.perdida() || !posse.valida();
        escreve(perdida ? QStringLiteral("PERDIDA") : QStringLiteral("SUCESSO"));
        posse.libera();
    }
    escreve(QStringLiteral("FIM"));
    return 0;
}
