#pragma once

// The folder layer acting as on a network share (NFS, SMB) for as long as the object lives.
#include "platform/system/pasta_compartilhada.h"

#include <QByteArray>

#include <atomic>
#include <cerrno>
#include <functional>
#include <utility>

class CompartilhamentoSimulado {
  public:
    explicit CompartilhamentoSimulado(compartilhada::Compartilhamento c) {
        compartilhada::simulaCompartilhamento(std::move(c));
    }
    ~CompartilhamentoSimulado() { compartilhada::simulaCompartilhamento({}); }
    CompartilhamentoSimulado(const CompartilhamentoSimulado&) = delete;
    CompartilhamentoSimulado& operator=(const CompartilhamentoSimulado&) = delete;
};

// A share whose look-ups and opens by name of `alvo` (the exact name, or any name holding it) fail with
// `erro` while `restantes` is not 0 (counted down; -1: every time). Each is counted, after `aoConsultar`
// is called; a momentary error is tried again `reintentoMs` later.
struct ConsultasQueFalham {
    enum Casa { Exato, Contendo };
    explicit ConsultasQueFalham(QByteArray alvo, Casa casa = Exato, int erro = EIO, int reintentoMs = 20) {
        compartilhada::Compartilhamento c;
        c.reintentoMs = reintentoMs;
        c.falhaConsulta = [this, alvo, casa, erro](int, const QByteArray& nome) {
            if (casa == Exato ? nome != alvo : !nome.contains(alvo)) return 0;
            ++consultas;
            if (aoConsultar) aoConsultar();
            if (restantes == 0) return 0;
            if (restantes > 0) --restantes;
            return erro;
        };
        compartilhada::simulaCompartilhamento(std::move(c));
    }
    ~ConsultasQueFalham() { compartilhada::simulaCompartilhamento({}); }
    ConsultasQueFalham(const ConsultasQueFalham&) = delete;
    ConsultasQueFalham& operator=(const ConsultasQueFalham&) = delete;

    std::atomic<int> consultas{0};
    std::atomic<int> restantes{0};
    std::function<void()> aoConsultar;
};
