#include "platform/dataset/work_pulse.h"

#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

using namespace ds;

// A read thread beats all the while the window's thread makes and destroys pulses (windows opened
// and closed while a read runs): it never reaches them, neither their actions nor their memory.
TEST(WorkPulse, AReadThreadNeverReachesThePulsesOfTheWindowsThread) {
    const std::thread::id janela = std::this_thread::get_id();
    std::atomic<bool> fim{false};
    std::atomic<long> batidasLeitura{0};
    std::atomic<int> acoesAlheias{0};
    int acoes = 0;
    std::thread leitura([&] {
        while (!fim) {
            WorkPulse::beat();
            ++batidasLeitura;
        }
    });
    while (batidasLeitura == 0) std::this_thread::yield();
    for (int i = 0; i < 20000; ++i) {
        auto pulso = std::make_unique<WorkPulse>(
            [&] {
                if (std::this_thread::get_id() == janela)
                    ++acoes;
                else
                    ++acoesAlheias;
            },
            0);
        WorkPulse::beat();
    }
    fim = true;
    leitura.join();
    EXPECT_EQ(acoes, 20000);
    EXPECT_EQ(acoesAlheias, 0);
}
