// The unrestricted-power estimators and their workers.
#include "calibration/uestimadores_potencia.h"

#include <algorithm>

#include "farm/uparques_modeloteorico.h"

// Borrows the model without owning it, so the model must outlive this estimator. The model's
// wake-grid setting is recorded before it is switched off, and the destructor puts it back.
TEstimadorModeloCombinado::TEstimadorModeloCombinado(TParque_ModeloCombinado& MC)
    : MC_(&MC), guardarGrillaPrevio_(MC.ModeloTeorico->campo.guardarGrilla) {
  MC_->ModeloTeorico->campo.guardarGrilla = false;
}

// Owning form. propio_ is declared before MC_, so it is already filled when MC_ takes its pointer,
// and MC_ is valid when the setting is read.
TEstimadorModeloCombinado::TEstimadorModeloCombinado(std::unique_ptr<TParque_ModeloCombinado> propio)
    : propio_(std::move(propio)), MC_(propio_.get()),
      guardarGrillaPrevio_(MC_->ModeloTeorico->campo.guardarGrilla) {
  MC_->ModeloTeorico->campo.guardarGrilla = false;
}

// In the owning case propio_ is destroyed only after this body runs, so the restored setting lands
// on a model that still exists.
TEstimadorModeloCombinado::~TEstimadorModeloCombinado() {
  MC_->ModeloTeorico->campo.guardarGrilla = guardarGrillaPrevio_;
}

void TEstimadorModeloCombinado::CalcularPotencia(double v, double dir, double rho, double cgm,
                                                 bool soloTeorico, double& PConCGM, double& PSinCGM,
                                                 double& PTeoSinCGM) {
  MC_->CalcularPotencia(v, dir, rho, cgm, soloTeorico, PConCGM, PSinCGM, PTeoSinCGM);
}

std::unique_ptr<TEstimadorPotencia> TEstimadorModeloCombinado::Copia() const {
  // The copy wraps its own Create_Copia of the model, and its owning constructor switches off that
  // copy's grid independently of the original's setting.
  return std::make_unique<TEstimadorModeloCombinado>(MC_->Create_Copia());
}

// Slot 0 is always the caller's estimator and slots 1..n-1 are copies. With nHilos 1 no copy is
// made; with 0 or less the default count comes from HilosPorOmision(8).
TGrupoEstimadores::TGrupoEstimadores(TEstimadorPotencia& principal, int nHilos) {
  // One worker per core, at most 8 (each holds a whole copy of the model and its wake grid).
  if (nHilos <= 0) nHilos = HilosPorOmision(8);
  todos_.push_back(&principal);
  for (int i = 1; i < nHilos; ++i) {
    copias_.push_back(principal.Copia());
    todos_.push_back(copias_.back().get());
  }
}

TGrupoEstimadores::~TGrupoEstimadores() = default;

TEstimacionesEnParalelo::TEstimacionesEnParalelo(const TGrupoEstimadores& est, std::vector<TMuestra> muestras,
                                                 double PAut, bool soloTeorico)
    : est_(est), muestras_(std::move(muestras)), PAut_(PAut), soloTeorico_(soloTeorico),
      PSin_(muestras_.size()), PTeo_(muestras_.size()),
      trabajo_(static_cast<int>(muestras_.size()), est_.n(), [this](int w, int i) { Calcular(est_[w], i); }) {
}

void TEstimacionesEnParalelo::Obtener(size_t i, double& PSin, double& PTeo) {
  trabajo_.Esperar(static_cast<int>(i));
  PSin = PSin_[i];
  PTeo = PTeo_[i];
}

void TEstimacionesEnParalelo::Calcular(TEstimadorPotencia& e, int i) {
  const TMuestra& m = muestras_[size_t(i)];
  const double rho = DensidadAire(m.T, m.p, m.h);
  // No recorded setpoint: estimated as an unrestricted sample. A setpoint cannot be negative.
  const double limite = m.cgm <= -1 ? PAut_ : std::max(m.cgm, 0.0);
  double PCon, PSin, PTeo;
  e.CalcularPotencia(m.v, m.dir, rho, limite, soloTeorico_, PCon, PSin, PTeo);
  // Each sample index is written by one worker into its own slot. Obtener reads the slot only
  // after Esperar(i).
  PSin_[size_t(i)] = PSin;
  PTeo_[size_t(i)] = PTeo;
}
