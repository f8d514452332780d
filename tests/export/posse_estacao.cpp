// A workstation's run as far as its hold goes, for the tests of several processes confirming into
// one folder: ORDAX_POSSE_ESPERA_MS milliseconds after the file ORDAX_POSSE_GATILHO appears it takes the hold
// of the folder ORDAX_POSSE_PASTA (trying again every 20 ms for ORDAX_POSSE_INSISTE_MS while refused),
// keeps it ORDAX_POSSE_MS milliseconds (renewed every ORDAX_POSSE_RENOVACAO_MS, 50 unless given) looking
// at it all the while (not with ORDAX_POSSE_VIGIA=0), then looks once more, as a run's end does, and lets
// it go. With ORDAX_POSSE_NFS=1 the folder answers as a network share without the exclusive rename that
// takes 1.5 s to remove a name. ORDAX_POSSE_BOOT, ORDAX_POSSE_MAQUINA and ORDAX_POSSE_PROCESSO make it
// another machine of the same host name (its boot id, machine id and process id); ORDAX_POSSE_PAREDE_MS
// steps its wall clock; ORDAX_POSSE_ABANDONO_MS is its stale span (and so its lease's).
// ORDAX_POSSE_FALHA_CONSULTA makes the look-ups of the hold file fail with EIO once it is taken, as a
// share's server that does not answer: "1" the first one only, "sempre" every one until right before
// the letting go; the folder layer tries a step again ORDAX_POSSE_REINTENTO_MS apart (50 unless given).
// ORDAX_POSSE_SEM_PERMISSOES=1 holds the process to the permissions of files, root or not (a hold file
// made read-only cannot be renewed). Prints "TOMADA" or "RECUSADA <message>"; once kept, "PERDIDA" if
// the hold was ever found not its own, otherwise "SUCESSO"; then "FIM". With ORDAX_POSSE_DETALHES=1 it
// also prints, before "FIM", "TOMADA_EM <ms>" (the monotonic clock once the hold was taken),
// "VALIDA_DESDE <ms>" (the clock as the last look that found it its own began) and "ESTADO <n>" (what
// the first look that did not find it its own found, as PossePasta::Situacao::Estado numbers it).
#include "export/posse_pasta.h"
#include "platform/system/pasta_compartilhada.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <memory>
#include <cstdio>
#include <thread>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void escreve(const QString& linha) {
    std::fputs(qPrintable(linha + u'\n'), stdout);
    std::fflush(stdout);
}

qint64 agoraMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The capabilities that pass over the permissions of files dropped from this thread's effective set,
// before any other thread is made (they inherit it).
void semPassarPermissoes() {
    __user_cap_header_struct cabecalho{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct dados[2]{};
    if (::syscall(SYS_capget, &cabecalho, dados) != 0) return;
    dados[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    ::syscall(SYS_capset, &cabecalho, dados);
}

}  // namespace

int main() {
    using namespace std::chrono;
    if (qEnvironmentVariable("ORDAX_POSSE_SEM_PERMISSOES") == QLatin1String("1")) semPassarPermissoes();
    compartilhada::Compartilhamento share;
    if (qEnvironmentVariable("ORDAX_POSSE_NFS") == QLatin1String("1")) {
        share.semRenomeacaoExclusiva = true;
        share.remocaoMs = 1500;
    }
    const int reintento = qEnvironmentVariableIntValue("ORDAX_POSSE_REINTENTO_MS");
    share.reintentoMs = reintento > 0 ? reintento : 50;
    compartilhada::simulaCompartilhamento(share);
    if (qEnvironmentVariableIsSet("ORDAX_POSSE_BOOT")) {
        PossePasta::Identidade outra = PossePasta::identidadeAtual();
        outra.boot = qEnvironmentVariable("ORDAX_POSSE_BOOT");
        outra.maquina = qEnvironmentVariable("ORDAX_POSSE_MAQUINA");
        outra.processo = qEnvironmentVariable("ORDAX_POSSE_PROCESSO").toLongLong();
        outra.inicio = 1;
        PossePasta::simulaIdentidade(outra);
    }
    PossePasta::desviaRelogioParede(qEnvironmentVariable("ORDAX_POSSE_PAREDE_MS").toLongLong());
    PossePasta::defineAbandono(qEnvironmentVariable("ORDAX_POSSE_ABANDONO_MS").toLongLong());
    const int renovacao = qEnvironmentVariableIntValue("ORDAX_POSSE_RENOVACAO_MS");
    PossePasta::definePeriodoRenovacao(renovacao > 0 ? renovacao : 50);
    const bool vigia = qEnvironmentVariable("ORDAX_POSSE_VIGIA") != QLatin1String("0");
    const bool detalhes = qEnvironmentVariable("ORDAX_POSSE_DETALHES") == QLatin1String("1");
    const QString falha = qEnvironmentVariable("ORDAX_POSSE_FALHA_CONSULTA");
    while (!QFile::exists(qEnvironmentVariable("ORDAX_POSSE_GATILHO"))) std::this_thread::sleep_for(2ms);
    std::this_thread::sleep_for(milliseconds(qEnvironmentVariableIntValue("ORDAX_POSSE_ESPERA_MS")));
    const QString pasta = qEnvironmentVariable("ORDAX_POSSE_PASTA");
    PossePasta posse(pasta);
    const auto insisteAte = steady_clock::now() + milliseconds(qEnvironmentVariableIntValue("ORDAX_POSSE_INSISTE_MS"));
    bool tomada = posse.toma();
    while (!tomada && steady_clock::now() < insisteAte) {
        std::this_thread::sleep_for(20ms);
        tomada = posse.toma();
    }
    QStringList detalhe;
    if (!tomada) {
        QString texto = PossePasta::mensagemOcupada(pasta, posse.ocupante());
        escreve(QStringLiteral("RECUSADA ") + texto.replace(u'\r', u' '));
    } else {
        detalhe << QStringLiteral("TOMADA_EM %1").arg(agoraMs());
        escreve(QStringLiteral("TOMADA"));
        if (!falha.isEmpty()) {
            // From here on, as a share's server that stops answering: the hold's look-ups fail.
            const bool sempre = falha == QLatin1String("sempre");
            auto vezes = std::make_shared<std::atomic<int>>(falha.toInt());
            share.falhaConsulta = [sempre, vezes](int, const QByteArray& nome) {
                if (nome != PossePasta::kArquivo) return 0;
                return sempre || vezes->fetch_sub(1) > 0 ? EIO : 0;
            };
            compartilhada::simulaCompartilhamento(share);
        }
        const auto fim = steady_clock::now() + milliseconds(qEnvironmentVariableIntValue("ORDAX_POSSE_MS"));
        bool perdida = false;
        qint64 validaDesde = 0;
        int estado = -1;
        const auto olha = [&] {
            const qint64 antes = agoraMs();
            const PossePasta::Situacao s = posse.situacao();
            if (s.estado == PossePasta::Situacao::Propria && !perdida) validaDesde = antes;
            if (s.estado != PossePasta::Situacao::Propria && estado < 0) estado = int(s.estado);
            perdida = perdida || s.estado != PossePasta::Situacao::Propria;
        };
        while (steady_clock::now() < fim) {
            if (vigia) olha();
            std::this_thread::sleep_for(20ms);
        }
        olha();
        if (posse.perdida() && estado < 0) estado = int(posse.perda().estado);
        perdida = perdida || posse.perdida();
        escreve(perdida ? QStringLiteral("PERDIDA") : QStringLiteral("SUCESSO"));
        // The share answers again as the run lets its hold go.
        share.falhaConsulta = nullptr;
        compartilhada::simulaCompartilhamento(share);
        posse.libera();
        detalhe << QStringLiteral("VALIDA_DESDE %1").arg(validaDesde) << QStringLiteral("ESTADO %1").arg(estado);
    }
    if (detalhes)
        for (const QString& linha : detalhe) escreve(linha);
    escreve(QStringLiteral("FIM"));
    return 0;
}
