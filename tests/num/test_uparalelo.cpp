// The parallel loop: results by index whatever the schedule, per-worker state touched by one thread,
// the failure of the lowest failed index, the last index on the calling thread, ordered consumption.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "num/uparalelo.h"

namespace {

// A task whose cost varies with its index, so that workers finish out of order.
double Trabajo(int i) {
  // (i*7)%5 runs from 0 to 4, so a task takes 2000 to 10000 steps.
  double s = 0;
  for (int k = 0; k < 2000 * (1 + (i * 7) % 5); ++k)
    s += std::sin(k * 0.001 + i);
  return s;
}

// Per-worker state. The first task records its thread, so a later task on another thread shows the
// state was shared between threads.
struct TEstadoTrabajador {
  std::thread::id hilo;
  int tareas = 0;
  std::vector<int> indices;
};

} // namespace

// For every worker count, the results must equal the serial ones, and each state must be used by
// one thread only. The task counts must add up to n; with 100 workers for 57 tasks, at least 43
// states get no task.
TEST(ParallelFor, ResultadosPorIndiceYEstadoDeCadaTrabajadorEnUnSoloHilo) {
  const int n = 57;
  std::vector<double> esperado(n);
  for (int i = 0; i < n; ++i)
    esperado[size_t(i)] = Trabajo(i);
  for (int trabajadores : {1, 2, 3, 8, 100}) {
    std::vector<double> r(n, -1);
    std::vector<TEstadoTrabajador> estados(static_cast<size_t>(trabajadores));
    std::atomic<bool> mezclado{false};
    ParallelFor(estados, n, [&](TEstadoTrabajador& e, int i) {
      if (e.tareas++ == 0)
        e.hilo = std::this_thread::get_id();
      else if (e.hilo != std::this_thread::get_id())
        mezclado = true;
      r[size_t(i)] = Trabajo(i);
    });
    EXPECT_EQ(r, esperado) << trabajadores;
    EXPECT_FALSE(mezclado) << trabajadores;
    if (estados[0].tareas > 0) {
      EXPECT_EQ(estados[0].hilo, std::this_thread::get_id()) << "worker 0 is the calling thread";
    }
    int total = 0;
    for (const auto& e : estados)
      total += e.tareas;
    EXPECT_EQ(total, n);
  }
  // With zero tasks and four workers, the body must never run.
  ParallelFor(0, 4, [](int, int) { FAIL() << "no task"; });
}

// With ultimaEnTrabajador0, index 19 runs on worker 0 after all of its other tasks and on no other
// worker. progreso is called once per task of worker 0.
TEST(ParallelFor, LaUltimaEnElTrabajador0DespuesDeSusOtrasTareas) {
  for (int trabajadores : {1, 2, 4}) {
    std::vector<TEstadoTrabajador> estados(static_cast<size_t>(trabajadores));
    int progresos = 0;
    TOpcionesParalelo op;
    op.ultimaEnTrabajador0 = true;
    op.progreso = [&] { ++progresos; };
    ParallelFor(
        estados, 20,
        [&](TEstadoTrabajador& e, int i) {
          Trabajo(i);
          e.indices.push_back(i);
        },
        op);
    ASSERT_FALSE(estados[0].indices.empty());
    EXPECT_EQ(estados[0].indices.back(), 19) << trabajadores;
    for (size_t w = 1; w < estados.size(); ++w)
      for (int i : estados[w].indices)
        EXPECT_NE(i, 19);
    EXPECT_EQ(progresos, int(estados[0].indices.size())) << "progress after each task of worker 0";
  }
}

// Tasks 9, 13 and 30 throw. Whatever the schedule, the exception rethrown is the one from index 9,
// and indices 0 to 8 have all finished by then.
TEST(ParallelFor, FallaConLaExcepcionDelMenorIndiceFallido) {
  for (int trabajadores : {1, 2, 4}) {
    // Atomic flags, because workers mark their tasks at the same time.
    std::vector<std::atomic<int>> hecha(40);
    try {
      ParallelFor(40, trabajadores, [&](int, int i) {
        if (i == 9 || i == 13 || i == 30) throw std::runtime_error("tarea " + std::to_string(i));
        Trabajo(i);
        hecha[size_t(i)] = 1;
      });
      FAIL() << "expected a failure";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "tarea 9") << trabajadores;
    }
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(hecha[size_t(i)], 1) << "every lower index ran: " << i;
  }
}

// Tasks may start once the object is built, and Esperar(i) returns when task i is done. From the
// first failure at 17 on, Esperar rethrows that same exception even for 18 and 25, so the one from
// 21 is never seen.
TEST(ParaleloEnOrden, ResultadosEnOrdenYFallaDesdeLaPrimeraTareaFallida) {
  for (int trabajadores : {1, 2, 3}) {
    const int n = 30;
    std::vector<double> r(n, -1);
    std::atomic<int> corridas{0};
    {
      TParaleloEnOrden p(n, trabajadores, [&](int, int i) {
        ++corridas;
        if (i == 17) throw std::runtime_error("muestra 17");
        if (i == 21) throw std::runtime_error("muestra 21");
        r[size_t(i)] = Trabajo(i);
      });
      if (trabajadores == 1) {
        EXPECT_EQ(corridas, 0) << "nothing runs ahead with one worker";
      }
      for (int i = 0; i < 17; ++i) {
        p.Esperar(i);
        EXPECT_EQ(r[size_t(i)], Trabajo(i)) << i;
      }
      for (int i : {17, 18, 25}) {
        try {
          p.Esperar(i);
          FAIL() << i;
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "muestra 17") << trabajadores << " " << i;
        }
      }
    }
    // With one worker, tasks run only inside Esperar: indices 0 to 17 ran and the failure stopped
    // the rest, for 18 runs in all.
    if (trabajadores == 1) {
      EXPECT_EQ(corridas, 18);
    }
  }
}
