#pragma once

// The folder layer acting as on a network share (NFS, SMB) for as long as the object lives.
#include "platform/system/pasta_compartilhada.h"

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
