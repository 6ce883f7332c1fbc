#pragma once
// The one parallel loop of the system: tasks 0 .. n - 1 shared out on demand among a fixed set of
// workers, each worker with its own working state (typically a copy of a model made once and kept by
// the caller), results written by index so that their order never depends on the schedule.
//
// Invariants:
// - Worker w only ever runs tarea(w, i) with its own w: state indexed by w is touched by one thread.
// - Tasks are claimed in increasing index order. When tasks fail, no further task is started and the
//   failure raised is the one of the lowest failed index (the one a sequential run raises first);
//   tasks with a lower index have all run to their end.
// - With one worker everything runs on the calling thread, in index order, without any thread.
// - Every thread started is joined before the call (or the destructor) returns, on every path.
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Workers for a job of independent tasks: one per processor, at least 1 and at most `maximo`.
int HilosPorOmision(int maximo = 8);

// Options of ParallelFor.
struct TOpcionesParalelo {
  // The last index runs on worker 0 (the calling thread) after all its other tasks, so the state of
  // worker 0 ends as a sequential run over every index leaves it.
  bool ultimaEnTrabajador0 = false;
  // Runs on the calling thread after each task of worker 0.
  std::function<void()> progreso;
};

// Runs tarea(w, i) for i = 0 .. nTareas - 1 on nTrabajadores workers: worker 0 is the calling thread,
// the others are threads started here. Returns when every task has run; raises the failure of the
// lowest failed index.
void ParallelFor(int nTareas, int nTrabajadores, const std::function<void(int trabajador, int i)>& tarea,
                 const TOpcionesParalelo& opciones = {});

// The same with one state per worker: tarea(estados[w], i).
template <class Estado, class Tarea>
void ParallelFor(std::vector<Estado>& estados, int nTareas, Tarea&& tarea,
                 const TOpcionesParalelo& opciones = {}) {
  ParallelFor(
      nTareas, static_cast<int>(estados.size()), [&](int w, int i) { tarea(estados[size_t(w)], i); },
      opciones);
}

// Tasks computed ahead by worker threads and taken in index order by the calling thread, which can
// use each result (write a row, print a line) as soon as it is ready. With one worker nothing runs
// ahead: Esperar(i) runs the tasks up to i on the calling thread.
class TParaleloEnOrden {
public:
  TParaleloEnOrden(int nTareas, int nTrabajadores, std::function<void(int trabajador, int i)> tarea);
  // Stops starting tasks and joins the threads (tasks not yet started never run).
  ~TParaleloEnOrden();
  TParaleloEnOrden(const TParaleloEnOrden&) = delete;
  TParaleloEnOrden& operator=(const TParaleloEnOrden&) = delete;

  // Returns once task i has run; raises the failure of the lowest failed index when that index is i
  // or lower (task i then failed, was not run, or ran after the failure). Call with increasing i, so
  // the caller meets the same failure at the same index whatever the schedule.
  void Esperar(int i);

private:
  enum : unsigned char { kPendiente = 0, kHecha = 1, kFallida = 2, kOmitida = 3 };
  void Trabajar(int w);
  void Registrar(int i, std::exception_ptr e);
  [[noreturn]] void RelanzarPrimera();

  int n_, nTrabajadores_;
  std::function<void(int, int)> tarea_;
  std::unique_ptr<std::atomic<unsigned char>[]> estado_;
  std::atomic<int> siguiente_{0};
  std::atomic<int> primerFallo_{std::numeric_limits<int>::max()}; // lowest failed index (-1: stop)
  std::mutex mError_;
  int indiceError_ = -1;
  std::exception_ptr error_;
  std::vector<std::thread> hilos_;
};
