#pragma once
// The unrestricted-power estimate of a sample and the workers that compute many of them: the
// estimator interface, the combined model as estimator, the group of per-worker estimators and the
// estimates of a window computed ahead in parallel and taken in sample order.
//
// Invariants:
// - An estimator's copy answers exactly as the original and shares no working state with it, so the
//   estimates of a run are the same whatever the number of workers.
// - Powers in MW, speeds in m/s, directions in degrees, air density in kg/m3.
#include <memory>
#include <vector>

#include "calibration/uparques_modelocombinado.h"
#include "num/uparalelo.h"

// The unrestricted-power estimate of one sample. The combined model is the one estimator of the
// system; tests put simple ones in its place. A Copia answers exactly as the original and shares no
// working state with it (one per worker thread).
class TEstimadorPotencia {
public:
  virtual ~TEstimadorPotencia() = default;
  // PConCGM, PSinCGM, PTeoSinCGM in MW (see the combined model's CalcularPotencia).
  virtual void CalcularPotencia(double v, double dir, double rho, double cgm, bool soloTeorico,
                                double& PConCGM, double& PSinCGM, double& PTeoSinCGM) = 0;
  virtual std::unique_ptr<TEstimadorPotencia> Copia() const = 0;
};

// The combined model as estimator. Does not own the model it was given; its copies own theirs.
class TEstimadorModeloCombinado : public TEstimadorPotencia {
public:
  // While the estimator exists its model's wake passes keep no grid (only the turbines and the
  // station are read back), which keeps each pass in cache; the previous setting comes back after.
  explicit TEstimadorModeloCombinado(TParque_ModeloCombinado& MC);
  explicit TEstimadorModeloCombinado(std::unique_ptr<TParque_ModeloCombinado> propio);
  ~TEstimadorModeloCombinado() override;
  void CalcularPotencia(double v, double dir, double rho, double cgm, bool soloTeorico, double& PConCGM,
                        double& PSinCGM, double& PTeoSinCGM) override;
  std::unique_ptr<TEstimadorPotencia> Copia() const override;
  TParque_ModeloCombinado& Modelo() const { return *MC_; }

private:
  std::unique_ptr<TParque_ModeloCombinado> propio_;
  TParque_ModeloCombinado* MC_;
  bool guardarGrillaPrevio_;
};

// The workers' estimators: the caller's one first, then copies of it. nHilos 0 means one per core
// (at most 8); 1 means a sequential computation on the caller's estimator alone.
class TGrupoEstimadores {
public:
  TGrupoEstimadores(TEstimadorPotencia& principal, int nHilos = 0);
  ~TGrupoEstimadores();
  int n() const { return static_cast<int>(todos_.size()); }
  TEstimadorPotencia& operator[](int i) const { return *todos_[i]; }

private:
  std::vector<std::unique_ptr<TEstimadorPotencia>> copias_;
  std::vector<TEstimadorPotencia*> todos_;
};

// The estimates of the samples that need one, computed ahead by the workers (each on its own
// estimator of the group, which must outlive this object) and taken in submission order by the
// caller's thread.
class TEstimacionesEnParalelo {
public:
  // One sample's readings: speed, direction, temperature, pressure, humidity and setpoint.
  struct TMuestra {
    double v, dir, T, p, h, cgm;
  };

  TEstimacionesEnParalelo(const TGrupoEstimadores& est, std::vector<TMuestra> muestras, double PAut,
                          bool soloTeorico);

  // Estimate i (in submission order): the power without setpoint and the theoretical model's, MW.
  // Waits for its worker, or computes it here when sequential. Call with increasing i.
  void Obtener(size_t i, double& PSin, double& PTeo);
  size_t n() const { return muestras_.size(); }

private:
  void Calcular(TEstimadorPotencia& e, int i);

  const TGrupoEstimadores& est_;
  std::vector<TMuestra> muestras_;
  double PAut_;
  bool soloTeorico_;
  std::vector<double> PSin_, PTeo_;
  TParaleloEnOrden trabajo_; // last: its workers stop before the vectors they write go
};
